#pragma once
// The client data module: the tables of the current client (payer, recipients,
// transactions), the client pick list and the print-work table, and the
// operations that create, open, close and reindex them. It shows nothing itself:
// questions, messages and progress go out through its events, which the main
// window connects to its dialogs.

#include <functional>
#include <vector>

#include "app/clientschemas.h"
#include "platform/classes/datamodule.h"
#include "platform/db/datasource.h"
#include "platform/db/dberror.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/texthelpers.h"
#include "platform/rtl/types.h"
#include "tables/drodset.h"

class TUser;

// A client or recipient ID that cannot serve as a directory name, a file name or
// a value in a search expression.
class EInvalidID : public Exception {
public:
    using Exception::Exception;
};

// A client or recipient ID: 1 to 8 characters, each a letter, a digit, "-" or "_".
bool IsValidID(const String& ID);
// Raises EInvalidID, naming the ID, when IsValidID is false.
void CheckID(const String& ID);

// The transaction filter of one recipient. The ID is padded to the field's width, so
// that "A" does not match "AB" too. Raises EInvalidID for an ID that holds every
// delimiter of a literal.
String RecipientTransactionsFilter(const String& RecipientID);
// The recipient's ID as its transactions' EMP_ID holds it: padded to the field's width.
String RecipientTransactionsKey(const String& RecipientID);

// The message of a client whose tables another user holds.
extern const char* const ClientInUseMessage;
// A restore of the client was cut short and its remaining steps cannot be done now.
extern const char* const CutRestoreMessage;
// The message of a client whose tables could not be opened: the in-use message
// when another user holds them, else which file is wrong and why.
String ClientOpenFailureMessage(const Exception& E);
// A reason given in a message, as a sentence: with its full stop, one only.
String AsSentence(const String& Why);

// How a replacement of the pick list ended: Done; InUse or Failed with the old
// list standing as it was; IndexPending with the new list in place but its index
// not built, which its next opening builds.
enum class TListReplacement { Done, InUse, Failed, IndexPending };
// What the user is told of a replacement that did not end Done (Failure says why).
String ClientListReplacementMessage(TListReplacement Outcome, const String& Failure);

// How a recipient's delete ended: Done, the recipient and its payments gone;
// Kept, both there as before; PaymentsPending, the recipient gone and its
// payments left for the client's next opening; Unsettled, the recipient's change
// failed, and the client's next opening finds it undone, both kept, or done, its
// payments then deleted.
enum class TRecipientDelete { Done, Kept, PaymentsPending, Unsettled };

class TDClientDataBase : public TDataModule {
public:
    explicit TDClientDataBase(TComponent* AOwner);
    String ClassName() const override { return "TDClientDataBase"; }
    bool InheritsFrom(const String& name) const override;

    TDaroruTable* tblClientList;
    TDataSource* dsClientList;
    TDaroruTable* tblClient;
    TDataSource* dsClient;
    TDaroruTable* tblTransactions;
    TDataSource* dsTransactions;
    TDaroruTable* tblEmployee;
    TDataSource* dsEmployee;
    TDaroruTable* tblEmployeePrint;
    TDataSource* dsEmployeePrint;

    // The electronic-filing transmitter and 1096 contact data; the transmitter
    // forms load and save them.
    String TransmitterTIN;
    String ControlCode;
    String ForeignEntity;
    String TransmitterName;
    String ReplacementFileName;
    String ContactName;
    String ContactPhone;
    String ContactEmail;
    String Resubmission;
    String LastFiling;
    String CorrectionFile;
    String Interest1099;

    // Set by the main window: the program directory (the pick list, PRINT) and the
    // data directory (one subdirectory per client), both ending with "/", and the
    // settings whose ClientID names the current client.
    String ProgramDir;
    String DataDir;
    TUser* User = nullptr;

    // Any of the client's three tables is there (a client, or what is left of one).
    bool HasClientTables(const String& ID) const;
    // Makes the client's directory and its three tables: CLIENT with one record,
    // EMPLOYEE and TOTTRANS empty with their tags. Tables already there are never
    // replaced: the call is refused with EDatabaseError and nothing is touched.
    // Reports its steps through OnProgress.
    void CreateClientTables(const String& ID);
    // The same three tables in the directory Dir (made when missing), a client
    // being made aside; the open client is closed first.
    void CreateClientTablesIn(const String& Dir);
    // Asks, for each table of the client that is missing, whether to create it,
    // and creates it on Yes.
    void EnsureClientTables(const String& ID);

    // Opens the current client's tables: TOTTRANS and EMPLOYEE exclusively, CLIENT
    // shared. When any of them fails, all three are closed, the user is told and
    // there is no current client, none kept in the settings either unless the data
    // directory is missing or read-only. Nothing when that client is already open.
    void OpenClient();
    void CloseClient();
    // Opens the payer's table (CLIENT) of the client being made in Dir, alone,
    // standing on its record; CloseClient closes it.
    TDaroruTable* OpenPayerIn(const String& Dir);
    // Rebuilds the client's index files. False when the client has no CLIENT.DBF,
    // when a table is in use or when a rebuild fails; an index file is replaced
    // only by a complete new one. A client open here is reopened afterwards.
    bool ReindexClient(const String& ID);
    // Rebuilds the index files of the client tables in Dir, none of them open
    // here; false as ReindexClient.
    bool ReindexTablesIn(const String& Dir);

    // Replaces the pick list by an empty one with its tags. False when a file of
    // the list is in use or the new table cannot be made; the old list is then
    // left as it was.
    bool CreateClientList();
    // Makes the pick list anew with one row per directory of Names (under the
    // data directory) that holds a client's CLIENT.DBF, in their order: ID the
    // name, NAME the payer's NAME1 read through Reader, PATH the data directory
    // followed by the name. Adding is told each name as it goes in; Skipped gets
    // the names that are no client IDs or whose payer file cannot be opened. The
    // new list is made beside the old one and takes its place whole: on InUse or
    // Failed (Failure says why) the old list stands as it was.
    TListReplacement RebuildClientList(TDaroruTable* Reader, const std::vector<String>& Names,
                                       const std::function<void(const String& Name)>& Adding,
                                       std::vector<String>& Skipped, String& Failure);
    // Gives the client ID its pick-list row named Name (the row it has already,
    // renamed, or a new one). Raises the list's failure; the list is closed again.
    void EnterInPickList(const String& ID, const String& Name);
    // The payer's name (NAME1) the client ID's CLIENT.DBF holds; "" when it
    // cannot be read.
    String PayerName(const String& ID);
    // Start-up's care of the pick list: what a replacement stopped half-way left
    // beside it goes; a missing list is made, and a list without its tags (or
    // with a damaged index) gets them built anew. False when it could not.
    bool SettleClientList();
    // Opens the pick list.
    void OpenClientList();
    void CloseClientList();

    // Sets the six totals of the recipient tblEmployee stands on to the sums of
    // its transactions. A sum its field cannot hold is refused (EDatabaseError)
    // and the recipient keeps its stored totals; so is a call without recipients.
    void RecalcRecipientTotals();
    // Sets the totals of every recipient whose stored totals are not the sums of
    // its transactions (a program stopped between a payment's change and the
    // recalculation leaves them so); both tables stand on their first record
    // afterwards. A sum its field cannot hold is refused (EDatabaseError, naming the
    // recipient) before any total is written.
    void MendRecipientTotals();
    // The record numbers of the transactions of the recipient with that ID, whatever
    // restriction tblTransactions carries.
    std::vector<int> RecipientPayments(const String& ID);
    // Deletes those transactions and packs the table, as one change; the table keeps
    // its restriction and order, and stands on its first row.
    void DeletePayments(const std::vector<int>& Records);
    // Deletes the recipient tblEmployee stands on, then its payments, each one
    // change of its table; until both stand a note in the client's directory
    // names the recipient, so that a stop between them has the payments deleted
    // at the client's next opening. Failure says why when it ends other than
    // Done.
    TRecipientDelete DeleteRecipient(String& Failure);
    // At the client's opening: the payments of a recipient whose delete was cut
    // off between the two changes are deleted. Raises, saying so, when they
    // cannot be; the note stays for the next opening then.
    void FinishRecipientDelete();
    // Rebuilds PRINT in the program directory from the recipients of one form:
    // Mode 1 those of income type "I", any other mode the rest; only the current
    // recipient when OnlyCurrent.
    void BuildPrintTable(int Mode, bool OnlyCurrent);

    // Field layouts of the grids, set when the tables open.
    void tblClientListAfterOpen(TDataSet* DataSet);
    void tblEmployeeAfterOpen(TDataSet* DataSet);
    void tblTransactionsAfterOpen(TDataSet* DataSet);

    // Asked before a missing table is created; unset means No.
    TAskYesNo OnAskYesNo;
    std::function<void(const String& Message)> OnShowMessage;
    // A creation's progress: Position 1 at its start, then one more per table made;
    // a Position past Maximum ends it.
    std::function<void(int Position, int Maximum)> OnProgress;

protected:
    virtual bool DoAskYesNo(const String& Question);
    virtual void DoShowMessage(const String& Message);
    virtual void DoProgress(int Position, int Maximum);

public:
    // DataDir + ID + "/", after checking the ID.
    String ClientDir(const String& ID) const;

private:
    // Points Table at Dir + Name with the given access.
    static void Aim(TDaroruTable* Table, const String& Dir, const String& Name, bool Exclusive);
    // Writes a new, empty table file Dir + Schema.Name with the schema's fields.
    static void CreateTableFile(TDaroruTable* Table, const String& Dir, const TTableSchema& Schema);
    // One table of a client, by the schema: the file, then CLIENT's record or the tags.
    void CreateClientTable(TDaroruTable* Table, const String& Dir, const TTableSchema& Schema);
    // Builds the schema's tags anew in the table's structural index, made anew
    // (over a damaged one too), as one group of writes: a stop, a power cut or
    // a failure at any point leaves the old index, and the group's end the new
    // one whole. False on any failure.
    static bool RebuildTags(TDaroruTable* Table, const String& Dir, const TTableSchema& Schema);
    bool IsClientOpen(const String& Dir) const;
    // Removes what a replacement of the pick list stopped half-way left of the
    // new list; false when a file of it is in use.
    bool RemoveNewClientList() const;
    // Another open holds a file of the pick list.
    bool ClientListInUse() const;
    // The pick list opens with every tag of its layout.
    bool ClientListHasTags();
    // Makes a new pick list filled by Fill beside the old one, puts it in the old
    // one's place and builds its tags.
    TListReplacement ReplaceClientList(const std::function<void(TDaroruTable* List)>& Fill, String& Failure);
    // No current client after a failed opening (see OpenClient).
    void GiveUpClient();

    // The directory of the client whose tables are open; "" when none.
    String FOpenDir;
};

// The one data module, created by the main window.
extern TDClientDataBase* DClientDataBase;
