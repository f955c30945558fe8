/*
 * Builds the main MDI frame and runs the program's start-up: it finds the program directory,
 * checks that it can be written, loads this computer's settings, checks that the data directory
 * can be reached and locked, and only then creates the client data module. Start-up problems set
 * StartFailed and are shown to the user, and FormClose then skips saving. Settings are saved to a
 * file per computer when the program directory holds NETWORK.DTA and the computer has a name. The
 * free functions at the end return an empty string when a directory can be used, or the message to
 * show when it cannot.
 */
#include "app/mainform.h"

#include <algorithm>
#include <filesystem>

#include "app/clientdatabase.h"
#include "app/smalldialogs.h"
#include "controls/opendocument.h"
#include "platform/rtl/cp1252.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/sharelocks.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/texthelpers.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/application.h"
#include "platform/vcl/graphics/colors.h"
#include "platform/win/hostinfo.h"
#include "platform/win/registry.h"
#include "tables/enginelibrary.h"

// Set by FormCreate, and cleared by the destructor only when it still points at this window.
TFMain* FMain = nullptr;
String TFMain::ProgramDirOverride;

namespace {

// The settings file used when not networking; when networking, each computer uses its own file
// named after it.
const char* const SettingsFile = "TOTUSER.USR";
const char* const NetworkMarker = "NETWORK.DTA";
// The key under the machine hive where the sibling programs' paths are read when the settings
// leave them empty.
const char* const ProductKey = "SOFTWARE\\KORVANE\\";

}  // namespace

TFMain::TFMain(TComponent* AOwner) : TForm(AOwner)
{
    SetName("FMain");
    SetFormStyle(fsMDIForm);
    SetWindowState(wsMaximized);
    SetColor(clBtnShadow);
    SetBounds(0, 0, 800, 600);

    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName("MainMenu1");
    Help1 = new TMenuItem(this);
    Help1->SetName("Help1");
    Help1->SetCaption("Help");
    Help1->OnClick = [this](TObject* Sender) { Help1Click(Sender); };
    MainMenu1->Items()->Add(Help1);
    Support1 = new TMenuItem(this);
    Support1->SetName("Support1");
    Support1->SetCaption("Support");
    Support1->OnClick = [this](TObject* Sender) { Support1Click(Sender); };
    MainMenu1->Items()->Add(Support1);
    SetMenu(MainMenu1);

    DaroruEnv1 = new TDaroruEnv(this);
    DaroruEnv1->SetName("DaroruEnv1");
    DaroruEnv1->SetApplyTo(TDaroruApplyTo {atLocal});

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
}

TFMain::~TFMain()
{
    // The global data module pointer is cleared as well, so nothing reaches the data module
    // through it once the window is gone.
    delete User;
    if (FMain == this)
        FMain = nullptr;
    DClientDataBase = nullptr;
}

void TFMain::FormCreate(TObject*)
{
    FMain = this;
    // The environment tried the engine as it loaded; without it the user has been told
    // why, and nothing can run.
    if (!XbeLoaded()) {
        // Returning early leaves User null; SaveUserSettings and FormClose both handle that.
        StartFailed = true;
        return;
    }
    ShortDateFormat = "mm/dd/yyyy";
    DateSeparator = '/';
    Version = "08-01.01.08";
    TaxYearText = {"2007", "2008", "2009"};
    SetCaption("Korvane 1099 Totamund - Version " + Version);
    // Every file is named from here; the current directory is never changed.
    ProgramDir =
            IncludeTrailingPathDelimiter(ProgramDirOverride.empty() ? ::ProgramDir() : ProgramDirOverride);
    // The checks run in order: program directory, then settings, then data-directory access, then
    // locking. A later check runs only when the earlier ones pass.
    String problem = ProgramDirProblem(ProgramDir);
    if (problem.empty()) {
        DaroruEnv1->SetDeleted(true);
        ComputerName = Trim(HostInfo().ComputerName());
        LoadUserSettings();
        // A data directory out of reach leaves the program without a client, so
        // that the configuration can name another one.
        if (const String unreachable = DataDirAccessProblem(DataDir); !unreachable.empty()) {
            ShowMessage(unreachable + "  The program starts without a current client; name another data "
                                      "directory in the configuration (command 05).");
            // No problem is set here, so the data module is still created and the configuration
            // command can name another data directory.
            User->DropClient();
        } else {
            // LockingProblem repeats the access check first, so its message names a missing
            // directory before it blames locking.
            problem = LockingProblem(DataDir);
        }
    }
    if (problem.empty())
        CreateDataModule();
    if (!problem.empty()) {
        StartFailed = true;
        ShowMessage(problem);
    }
}

void TFMain::CreateDataModule()
{
    DClientDataBase = Construct<TDClientDataBase>(this);
    DClientDataBase->ProgramDir = ProgramDir;
    DClientDataBase->DataDir = DataDir;
    DClientDataBase->User = User;
    DClientDataBase->OnAskYesNo = AskYesNo;
    DClientDataBase->OnShowMessage = ShowMessage;
    DClientDataBase->OnProgress = [this](int Position, int Maximum) { ShowProgress(Position, Maximum); };
}

void TFMain::ShowProgress(int Position, int Maximum)
{
    // The form is created lazily at the first report and reused for every later step.
    if (!FProgress) {
        FProgress = Construct<TFCreateStatus>(this);
        FProgress->Show();
    }
    FProgress->ProgressBar1->SetMax(Maximum);
    // The position is clamped because the closing call passes a Position past Maximum. With
    // Maximum 10, Position 11 draws a full bar of 10 and then frees the form.
    FProgress->ProgressBar1->SetPosition(std::min(Position, Maximum));
    Application->ProcessMessages();
    if (Position > Maximum) {
        FProgress->Free();
        FProgress = nullptr;
    }
}

void TFMain::LoadUserSettings()
{
    Today = TodayText();
    delete User;
    User = new TUser();
    // Networking needs both the marker file and a computer name. Without a name, every computer
    // would share one settings file.
    Networking = FileExists(ProgramDir + NetworkMarker) && !ComputerName.empty();
    User->Load(SettingsFileName());
    User->LastRunDate = Today;
    // An empty setting is the program's own folder, wherever it is now: a copy of
    // the folder works on its own clients.
    DataDir = IncludeTrailingPathDelimiter(NormalizePath(User->DataDir.empty() ? ProgramDir : User->DataDir));
    const std::pair<String*, const char*> siblings[] = {
            {&User->MoneyProgramDir, "KPX Program Path"},
            {&User->PayrollProgramDir, "Wagelorn Program Path"},
            {&User->LedgerProgramDir, "KVGL Program Path"},
    };
    // Only empty settings are filled from the registry, so a path set by the user wins. A value
    // that is found gets a backslash appended.
    for (const auto& [setting, valueName] : siblings) {
        if (!setting->empty())
            continue;
        String value = ReadMachineRegistryString(ProductKey, valueName);
        if (!value.empty())
            *setting = value + "\\";
    }
}

String TFMain::ReadMachineRegistryString(const String& Key, const String& Name)
{
    return Registry().ReadMachineString(Key, Name);
}

String TFMain::SettingsFileName() const
{
    // Example: networking on the computer "DESK1" gives ProgramDir + "DESK1.USR".
    if (Networking && !ComputerName.empty())
        return ProgramDir + ComputerName + ".USR";
    return ProgramDir + SettingsFile;
}

void TFMain::SaveUserSettings()
{
    if (!User)
        return;
    if (Networking && !ComputerName.empty()) {
        // The marker records this computer's name. A failed write throws, so the settings are not
        // saved under a mode the next start would not find.
        if (!WriteFileAtomically(ProgramDir + NetworkMarker, ComputerName + "\r\n"))
            throw EInOutError("Unable to write " + ProgramDir + NetworkMarker);
    } else if (!Networking) {
        // Removing the marker makes the next start read the shared settings file again.
        DeleteFile(ProgramDir + NetworkMarker);
    }
    User->Save(SettingsFileName());
}

void TFMain::FormClose(TObject*, TCloseAction&)
{
    // After a failed start, the settings are not written, so nothing half-loaded replaces them.
    if (StartFailed)
        return;
    SaveUserSettings();
}

void TFMain::DeleteTempPrintFiles()
{
    // Resets the page counter so that the next print run numbers its files from zero again.
    PageFileNumber = 0;
    for (const char* pattern : {"PRN*.PRN", "PRV*.BMP", "BMP*.BMP"}) {
        for (const String& name : ListFiles(ProgramDir, pattern))
            DeleteFile(ProgramDir + name);
    }
}

void TFMain::Help1Click(TObject*) { OpenHelpFile(ProgramDir + "DIRUZU.ZIV"); }

void TFMain::Support1Click(TObject*) { OpenDocument(ProgramDir + "status.txt"); }

String ProgramDirProblem(const String& Dir)
{
    // ProgramDir() is "" when Windows-1252 cannot spell the directory's name.
    if (Dir.empty()) {
        std::error_code error;
        // The error code absorbs a failed read, which gives an empty name in the message instead
        // of an exception. The name is converted to Windows-1252 so the message can show it.
        const std::string onDisk =
                std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
        return "The name of the program directory " + Utf8ToCp1252(onDisk) +
               " has a letter the program cannot spell (it uses Windows-1252). Move the program to a "
               "directory whose name has none and start it again.";
    }
    if (!DirectoryWritable(Dir)) {
        return "The program directory " + Dir +
               " cannot be written to. The program keeps its settings and work files there; "
               "give this user write access to it and start the program again.";
    }
    return "";
}

String DataDirAccessProblem(const String& Dir)
{
    if (!DirectoryExists(Dir))
        return "The data directory " + Dir + " does not exist.";
    if (!DirectoryWritable(Dir))
        return "The data directory " + Dir + " cannot be written to.";
    return "";
}

String LockingProblem(const String& Dir)
{
    if (String access = DataDirAccessProblem(Dir); !access.empty())
        return access;
    String failure = "File locking does not work in the data directory " + Dir +
                     ". Clients there could be damaged by two users at once, so the program stops. "
                     "Use a directory on a disk or network share that supports file locks.";
    // The access check runs first, so LocksWorkIn is only tried in a directory that exists and can
    // be written.
    return sharelocks::LocksWorkIn(Dir) ? String() : failure;
}
