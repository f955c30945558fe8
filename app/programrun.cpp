#include "app/programrun.h"

#include <cstdlib>

#include "app/mainform.h"
#include "app/totstart.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/application.h"
#include "tables/enginelibrary.h"

namespace {

// Started from the desktop, the program has no console: the user reads why it
// cannot run in an error box.
void ShowEngineLoadFailure(const String& Message) { MessageDlg(Message, mtError, {mbOK}, 0); }

}  // namespace

int RunProgram(const std::function<void()>& InstallForms)
{
    try {
        Application->Initialize();
        SetXbeLoadFailureHandler(ShowEngineLoadFailure);
        Application->CreateForm(FMain);
        if (FMain->StartFailed)
            return EXIT_FAILURE;
        InstallForms();
        Application->CreateForm(FTotStart);
        Application->Run();
    } catch (...) {
        Application->HandleException(nullptr);
    }
    return EXIT_SUCCESS;
}
