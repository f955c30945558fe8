/*
 * A fixture that opens a client named ClientID, with the recipient list wired to its real form,
 * and helpers that add recipients and payments through the engine's tables and read them back,
 * either from the open tables or, after closing the client, from the file on disk.
 */
#include "tests/maintenance/recipientformsfixture.h"

#include "maintenance/employeestart.h"
#include "platform/rtl/strutils.h"
#include "tests/maintenance/recordsfixture.h"

// The recipients table must be open when SetUp ends, since every helper below works on it without
// opening it.
void RecipientFormsFixture::SetUp()
{
    ShellFixture::SetUp();
    StartMain();
    MakeClient(ClientID, "ACME SUPPLY");
    FMain->User->ClientID = ClientID;
    MenuForms.EmployeeStart = ShowEmployeeStart;
    StartMenu();
    ASSERT_TRUE(DClientDataBase->tblEmployee->Active());
}

void RecipientFormsFixture::AddRecipient(const String& ID, const String& Name)
{
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    recipients->Append();
    recipients->FieldByName("ID")->SetAsString(ID);
    recipients->FieldByName("NAME1")->SetAsString(Name);
    // LAST holds the name's last part as ExtractLastName gives it.
    recipients->FieldByName("LAST")->SetAsString(ExtractLastName(Name));
    recipients->Post();
}

void RecipientFormsFixture::AddTransactions(const String& EmpID, int Count)
{
    TDaroruTable* transactions = DClientDataBase->tblTransactions;
    for (int i = 0; i < Count; ++i) {
        transactions->Append();
        transactions->FieldByName("EMP_ID")->SetAsString(EmpID);
        // Every payment is 10, so Count payments add up to 10 times Count.
        transactions->FieldByName("AMOUNT")->SetAsFloat(10);
        transactions->Post();
    }
}

std::vector<String> RecipientFormsFixture::RecipientIDs()
{
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    const int order = recipients->IndexOrd();
    // Order 0 is used for the listing and the caller's order is put back afterwards; the cursor is
    // left at the end.
    recipients->SetOrder(0);
    std::vector<String> ids;
    for (recipients->First(); !recipients->Eof(); recipients->Next())
        ids.push_back(Trim(recipients->FieldByName("ID")->AsString()));
    recipients->SetOrder(order);
    return ids;
}

String RecipientFormsFixture::RecipientField(const String& ID, const char* Field)
{
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    for (recipients->First(); !recipients->Eof(); recipients->Next())
        if (Trim(recipients->FieldByName("ID")->AsString()) == ID)
            return recipients->FieldByName(Field)->AsString();
    return "<none>";
}

String RecipientFormsFixture::CurrentID()
{
    return Trim(DClientDataBase->tblEmployee->FieldByName("ID")->AsString());
}

std::vector<String> RecipientFormsFixture::TransactionIDsOnDisk() const
{
    // Closing first makes the engine write everything out before dbfread reads the file; the
    // client stays closed afterwards.
    DClientDataBase->CloseClient();
    return RecordsOnDisk(Dir / ClientID + "/TOTTRANS.DBF", {"EMP_ID"});
}

TColor PixelColor(const QImage& Image, int X, int Y)
{
    const QColor c = Image.pixelColor(X, Y);
    // TColor keeps red in the low byte: red 0x12, green 0x34, blue 0x56 give 0x563412.
    return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}
