// One operation of the program in a process of its own, for the tests that stop
// it or fail it at each of its changes of the disk (faultshim.c preloaded):
//   operation_peer <program dir> start
//   operation_peer <program dir> backup <back-up root>
//   operation_peer <program dir> restore <back-up folder>
//   operation_peer <program dir> yearend <new client ID>
//   operation_peer <program dir> reconstruct
//   operation_peer <program dir> post <recipient ID> <amount>
// The program starts in the program directory as it does (its settings, the
// start-up's repairs, the stored client opened), runs the operation with every
// question answered Yes, and ends as the main menu's close ends it. Each message
// shown is written to standard output, one a line, its line breaks as " | ".

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "app/mainform.h"
#include "app/smalldialogs.h"
#include "app/totstart.h"
#include "app/user.h"
#include "maintenance/datamaintenance.h"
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
