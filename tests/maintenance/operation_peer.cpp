// One operation of the program in a process of its own, for the tests that stop
// it or fail it at each of its changes of the disk (faultshim.c preloaded):
//   operation_peer <program dir> start
//   operation_peer <program dir> backup <back-up root>
//   operation_peer <program dir> restore <back-up folder>
//   operation_peer <program dir> yearend <new client ID>
//   operation_peer <program dir> reconstruct
//   operation_peer <program dir> post <recipient ID> <amount>
//   operation_peer <program dir> delete <recipient ID>
//   operation_peer <program dir> deleterecipient <recipient ID>
//   operation_peer <program dir> newpayment <recipient ID> <amount>
//   operation_peer <program dir> newclient <client ID>
//   operation_peer <program dir> choose <client ID> <amount>
// The program starts in the program directory as it does (its settings, the
// start-up's repairs, the stored client opened), runs the operation with every
// question answered Yes, and ends as the main menu's close ends it. Each message
// shown is written to standard output, one a line, its line breaks as " | ".
// "choose" is Change Client to the client ID, as a user who reads the list and
// picks it, or who picks it from a list read before (a row the list hides), then
// a payment to R1 there; it writes "LIST" and the IDs listed, then "POSTED" and
// the client when the payment went in.

#include <unistd.h>

#include <QTimer>

#include <cstdio>
#include <cstring>

#include "app/mainform.h"
#include "app/smalldialogs.h"
#include "app/totstart.h"
#include "app/user.h"
#include "maintenance/datamaintenance.h"
#include "maintenance/edittrans.h"
#include "maintenance/employeestart.h"
#include "maintenance/transactions.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/dialogs/scripteddialogs.h"
#include "platform/vcl/forms/application.h"
#include "platform/win/servicedoubles.h"
#include "tests/support/shellfixture.h"

namespace {

void Post(const String& Recipient, const String& Amount)
{
    TDaroruTable* payments = DClientDataBase->tblTransactions;
    payments->Append();
    payments->FieldByName("EMP_ID")->SetAsString(Recipient);
    payments->FieldByName("AMOUNT")->SetAsString(Amount);
    payments->Post();
    // The transaction grid recalculates the recipient's totals after a change.
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    for (recipients->First(); !recipients->Eof(); recipients->Next())
        if (Trim(recipients->FieldByName("ID")->AsString()) == Recipient) {
            DClientDataBase->RecalcRecipientTotals();
            break;
        }
}

// The recipient's transaction grid, with Script run on it once it is up.
void WithGrid(const String& Recipient, const std::function<void(TFTransactions*)>& Script)
{
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    for (recipients->First(); !recipients->Eof(); recipients->Next())
        if (Trim(recipients->FieldByName("ID")->AsString()) == Recipient)
            break;
    TDaroruTable* payments = DClientDataBase->tblTransactions;
    payments->SetFilter(RecipientTransactionsFilter(Recipient));
    payments->SetFiltered(true);
    payments->First();
    WhenShown<TFTransactions>([Script](TFTransactions* Grid) {
        Script(Grid);
        Grid->Close();
    });
    ShowTransactions();
}

// Delete on the first payment of the recipient's transaction grid.
void DeletePayment(const String& Recipient)
{
    WithGrid(Recipient, [](TFTransactions* Grid) {
        Grid->SetActiveControl(Grid->dwDBGrid1);
        PressKey(Grid, Qt::Key_Delete);
    });
}

// Delete on the recipient in the recipient list, with its payments.
void DeleteRecipient(const String& Recipient)
{
    WhenShown<TFEmployeeStart>([Recipient](TFEmployeeStart* List) {
        TDaroruTable* recipients = DClientDataBase->tblEmployee;
        for (recipients->First(); !recipients->Eof(); recipients->Next())
            if (Trim(recipients->FieldByName("ID")->AsString()) == Recipient)
                break;
        List->SetActiveControl(List->dwDBGrid1);
        PressKey(List, Qt::Key_Delete);
        List->Close();
    });
    ShowEmployeeStart();
}

// New Trans. in the recipient's grid: a payment of Amount typed into the editor,
// then Finished; an editor shown again (the payment refused) is cancelled.
void NewPayment(const String& Recipient, const String& Amount)
{
    WithGrid(Recipient, [Amount](TFTransactions* Grid) {
        bool typed = false;
        QTimer editors;
        QObject::connect(&editors, &QTimer::timeout, [&typed, Amount] {
            for (int i = Screen()->FormCount() - 1; i >= 0; --i) {
                auto* editor = dynamic_cast<TFEditTrans*>(Screen()->Forms(i));
                if (!editor || !editor->Modal() || editor->ModalResult() != mrNone)
                    continue;
                if (typed) {
                    editor->BitBtn4->Click();
                    return;
                }
                typed = true;
                TypeText(editor, "123108");
                for (int n = 0; n < 3; ++n)
                    PressKey(editor, Qt::Key_Return);
                TypeText(editor, Amount.c_str());
                PressKey(editor, Qt::Key_Return);
                editor->BitBtn2->Click();
                return;
            }
        });
        editors.start(20);
        Grid->BitBtn1->Click();
        editors.stop();
    });
}

// The pick list's IDs as Change Client shows them.
String Listed()
{
    String ids;
    DClientDataBase->OpenClientList();
    TDaroruTable* list = DClientDataBase->tblClientList;
    for (list->First(); !list->Eof(); list->Next())
        ids += " " + Trim(list->FieldByName("ID")->AsString());
    DClientDataBase->CloseClientList();
    return ids;
}

void Choose(const String& ID, const String& Amount)
{
    std::printf("LIST%s\n", Listed().c_str());
    MenuForms.ClientBasic = [](bool) {};
    MenuForms.ClientSelection = [ID](bool& NewClient) {
        NewClient = false;
        TDaroruTable* list = DClientDataBase->tblClientList;
        list->SetFiltered(false);
        for (list->First(); !list->Eof(); list->Next())
            if (Trim(list->FieldByName("ID")->AsString()) == ID)
                return true;
        return false;
    };
    FTotStart->KVButton4Click(nullptr);
    if (FMain->User->ClientID != ID || !DClientDataBase->tblClient->Active())
        return;
    Post("R1", Amount);
    std::printf("POSTED %s\n", ID.c_str());
}

void NewClient(const String& ID)
{
    MenuForms.ClientSelection = [](bool& NewClient) {
        NewClient = true;
        return true;
    };
    MenuForms.ClientBasic = [](bool) {
        DClientDataBase->tblClient->FieldByName("NAME1")->SetAsString("NEW CO");
    };
    WhenShown<TFGetFileID>([ID](TFGetFileID* Form) {
        TypeText(Form, ID.c_str());
        PressKey(Form, Qt::Key_Return);
    });
    FTotStart->KVButton4Click(nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const String operation = argv[2];
    const auto arg = [&](int i) { return argc > i ? String(argv[i]) : String(); };
    TScriptedDialogs dialogs;
    for (int i = 0; i < 8; ++i)
        dialogs.AnswerMessage(mrYes);
    TFixedHostInfo host {"ACCT2"};
    TMemoryRegistry registry;
    TFMain::ProgramDirOverride = argv[1];
    Application->Initialize();
    Application->CreateForm(FMain);
    if (FMain->StartFailed)
        return 3;
    Application->CreateForm(FTotStart);
    try {
        if (operation == "backup")
            BackupClientTo(arg(3));
        else if (operation == "restore")
            RestoreClientFrom(arg(3), FTotStart->tblNewClient);
        else if (operation == "reconstruct")
            ReconstructClientList(FTotStart, FTotStart->tblNewClient);
        else if (operation == "post")
            Post(arg(3), arg(4));
        else if (operation == "choose")
            Choose(arg(3), arg(4));
        else if (operation == "delete")
            DeletePayment(arg(3));
        else if (operation == "deleterecipient")
            DeleteRecipient(arg(3));
        else if (operation == "newpayment")
            NewPayment(arg(3), arg(4));
        else if (operation == "newclient")
            NewClient(arg(3));
        else if (operation == "yearend") {
            const String id = arg(3);
            WhenShown<TFGetFileID>([id](TFGetFileID* Form) {
                TypeText(Form, id.c_str());
                PressKey(Form, Qt::Key_Return);
            });
            FTotStart->KVButton7Click(nullptr);
        } else if (operation != "start")
            return 2;
        FMain->SaveUserSettings();
        DClientDataBase->CloseClient();
    } catch (const Exception& E) {
        std::printf("EXCEPTION %s\n", E.Message().c_str());
    }
    for (const TMessageRequest& message : dialogs.Messages) {
        String text = message.Text;
        for (size_t at = text.find('\n'); at != String::npos; at = text.find('\n', at))
            text.replace(at, 1, " | ");
        std::printf("MESSAGE %s\n", text.c_str());
    }
    std::fflush(stdout);
    // The forms and the engine need no tidying: the tables are closed.
    ::_exit(0);
}
