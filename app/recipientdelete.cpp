// A recipient's delete, the recipient first and its payments after, and the end
// the client's next opening gives one a stop cut off between the two.

#include "app/clientdatabase.h"
#include "app/user.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"

namespace {

// Names the recipient whose payments are still to go, while they go.
const char* const RecipientDeleteNote = ".totamund-deleting-recipient";

// Whether Recipients holds a recipient with that ID; the table stands on its
// first record afterwards.
bool HasRecipient(TDaroruTable* Recipients, const String& ID)
{
    bool found = false;
    for (Recipients->First(); !Recipients->Eof() && !found; Recipients->Next())
        found = Trim(Recipients->FieldByName("ID")->AsString()) == ID;
    Recipients->First();
    return found;
}

String PaymentsLeftMessage(const String& ID, const String& ClientID, const String& Why)
{
    return "The payments of the deleted recipient " + ID + " of " + ClientID +
           " could not be deleted yet: " + AsSentence(Why) +
           "  They are deleted at the client's next opening.";
}

}  // namespace

TRecipientDelete TDClientDataBase::DeleteRecipient(String& Failure)
{
    const String id = Trim(tblEmployee->FieldByName("ID")->AsString());
    const std::vector<int> payments = RecipientPayments(id);
    const String note = FOpenDir + RecipientDeleteNote;
    if (!payments.empty() && (!WriteFileAtomically(note, id) || !SyncDirectory(FOpenDir))) {
        Failure = "the note of the delete could not be written in " + FOpenDir;
        if (FileExists(note))
            DeleteFile(note);
        return TRecipientDelete::Kept;
    }
    // A failed write of the recipient's change leaves it undone or, where even
    // the undoing failed, for the table's next opening to undo: which of the two
    // only that opening knows, and the note has it settle the payments too.
    try {
        TDaroruWriteGroup group(tblEmployee);
        try {
            tblEmployee->Delete();
            tblEmployee->IndexOpen(FOpenDir + "EMPLOYEE.CDX");
            tblEmployee->Pack();
        } catch (...) {
            group.Abandon();
            throw;
        }
        group.Done();
    } catch (const Exception& E) {
        Failure = E.Message();
        return TRecipientDelete::Unsettled;
    }
    try {
        DeletePayments(payments);
    } catch (const Exception& E) {
        Failure = E.Message();
        return TRecipientDelete::PaymentsPending;
    }
    if (FileExists(note))
        DeleteFile(note);
    return TRecipientDelete::Done;
}

void TDClientDataBase::FinishRecipientDelete()
{
    const String note = FOpenDir + RecipientDeleteNote;
    if (!FileExists(note))
        return;
    TStringList lines;
    lines.LoadFromFile(note);
    const String id = lines.Count() > 0 ? Trim(lines[0]) : String();
    // A recipient that stands was not deleted: its payments are its own.
    if (!id.empty() && !HasRecipient(tblEmployee, id)) {
        try {
            DeletePayments(RecipientPayments(id));
        } catch (const Exception& E) {
            throw EInOutError(PaymentsLeftMessage(id, User->ClientID, E.Message()));
        }
    }
    DeleteFile(note);
}
