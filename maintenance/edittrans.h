#pragma once
// The transaction editor: one transaction of the current recipient typed straight
// into the current record of the transaction table. Date, number, description and
// amount are typed in turn; the focus then goes to the selection entry, from which
// '/' closes the form and the grid begins the next transaction. The editor never
// posts or cancels the record: its two buttons tell the grid what to do through the
// main window's flags.

#include <vector>

#include "controls/kvbevel.h"
#include "controls/kvdbdateeditamerican.h"
#include "controls/kvdbdoubleedit.h"
#include "controls/kvdbedit.h"
#include "controls/kvdbintedit.h"
#include "controls/kvforms.h"
#include "controls/kvheader.h"
#include "controls/kvlabel.h"
#include "controls/kvtoolbar.h"
#include "platform/vcl/controls/buttons.h"
#include "platform/vcl/controls/label.h"

// Shown after the third failed date check in a row.
extern const char* const DateFormatExplanation;
// Shown after the fourth, when today's date replaces the entry.
extern const char* const SystemDateSubstituted;
// Shown when a payment is to be posted without its date.
extern const char* const DateMissingMessage;
// Asked before a date outside the tax year is kept: such a payment counts in the
// year's totals, forms and filing all the same.
String OutOfYearDateQuestion(const String& Date, const String& TaxYear);

class TFEditTrans : public TKVMouseFreeForm {
public:
    explicit TFEditTrans(TComponent* AOwner);

    String ClassName() const override { return "TFEditTrans"; }

    TKVToolBar* KVToolBar1;
    TKVHeader* KVHeader1;
    TKVBevel* KVBevel1;
    TKVLabel* KVLabel1;
    TKVDBDateEditAmerican* KVDBDateEditAmerican1;
    TBitBtn* BitBtn1;
    TKVBevel* KVBevel2;
    TKVLabel* KVLabel2;
    TKVDBIntEdit* KVDBIntEdit1;
    TKVBevel* KVBevel3;
    TKVLabel* KVLabel3;
    TKVDBEdit* KVDBEdit1;
    TKVBevel* KVBevel4;
    TKVLabel* KVLabel4;
    TKVDBDoubleEdit* KVDBDoubleEdit1;
    TKVHeader* KVHeader2;
    TKVBevel* KVBevel5;
    TKVLabel* KVLabel5;
    TKVDBDoubleEdit* KVDBDoubleEdit2;
    TLabel* Label1;
    TKVBevel* KVBevel6;
    TKVLabel* KVLabel6;
    TKVDBDoubleEdit* KVDBDoubleEdit3;
    TKVBevel* KVBevel7;
    TKVLabel* KVLabel7;
    TKVDBDoubleEdit* KVDBDoubleEdit4;
    TLabel* Label2;
    TKVBevel* KVBevel8;
    TKVLabel* KVLabel8;
    TKVDBDoubleEdit* KVDBDoubleEdit5;
    TKVBevel* KVBevel9;
    TKVLabel* KVLabel9;
    TKVDBDoubleEdit* KVDBDoubleEdit6;
    TBitBtn* BitBtn4;
    TBitBtn* BitBtn2;
    TKVCommander* KVCommander1;

    // Set by the caller before showing: the record was just appended. Cleared when
    // the amount is left for the first time.
    bool NewTransaction = false;
    // Failed date checks in a row.
    int DateErrorCount = 0;
    // The Cancel button closed the form: an edited transaction goes back as it was.
    bool Cancelled = false;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    // While the transaction is new, every activation starts at the date.
    void FormPaint(TObject* Sender);
    void FormKeyPress(TObject* Sender, char& Key);
    // The form closes to post only what can be posted: what the focused field holds,
    // a date, one outside the tax year only when kept. Otherwise it stays open with what
    // was typed and says why.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void KVDBDateEditAmerican1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void BitBtn1Click(TObject* Sender);
    void KVDBDoubleEdit1Exit(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void BitBtn4Click(TObject* Sender);

    // Whether the transaction holds what it held when the form showed a new one: no
    // field typed into (those being typed included). False for a transaction
    // opened for a change.
    bool NothingTyped() const;
    // The new transaction's fields as they were first shown: the form shows the same
    // transaction again after a post it could not make, with what was typed before.
    std::vector<String> ShownValues;
    // A date outside the tax year ("mm/dd/yyyy") that the user chose to keep, or the one
    // the transaction had; it is not asked about again.
    String AcceptedDate;
    // Whether the transaction's date may stay: in the tax year, accepted before, or kept
    // by the user now. Read by the grid before it posts.
    bool KeepsItsDate();

protected:
    void Activate() override;

private:
    // Whether the close goes on to post the transaction.
    bool ClosesToPost() const;
    // The Enter check of the date field; false when the date is no date, or one outside
    // the tax year that the user does not keep.
    bool CheckDate();
    bool KeepsDate(TDateTime Date);

    // Whether '/' typed now would post a new payment, something typed into it, that has
    // no amount yet: the rest of the typing would go into the next payment.
    bool SlashWouldPostWithoutAmount() const;

    // Set by a failed date check: the Enter that ran it does not leave the field.
    bool FHoldEnter = false;
};
