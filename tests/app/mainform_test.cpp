// The main window's start-up and shut-down: settings, networking marker,
// registry look-ups and the temporary page files.

#include <gmock/gmock.h>

#include <filesystem>

#include "app/programrun.h"
#include "controls/opendocument.h"
#include "platform/rtl/fileops.h"
#include "tables/enginelibrary.h"
#include "tests/support/shellfixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using MainFormTest = ShellFixture;

// Writes a settings file holding just a client ID and a money program directory, so a test can set
// what start-up will read before the main form exists; an empty MoneyDir leaves that directory
// unset.
void StoreSettings(const String& FileName, const String& ClientID, const String& MoneyDir = "")
{
    TUser user;
    user.ClientID = ClientID;
    user.MoneyProgramDir = MoneyDir;
    user.Save(FileName);
}

// Reads a settings file back into a fresh TUser and returns only its client ID, which the
// networking cases use to tell which of two files close wrote to.
String StoredClient(const String& FileName)
{
    TUser user;
    user.Load(FileName);
    return user.ClientID;
}

TEST_F(MainFormTest, FreshStartHasEmptySettingsInTheProgramDirectory)
{
    // Set before StartMain because start-up reads these keys to fill the sibling program
    // directories when no settings file gives them.
    Registry.Set("SOFTWARE\\KORVANE\\", "KPX Program Path", "C:\\KPX");
    Registry.Set("SOFTWARE\\KORVANE\\", "KVGL Program Path", "C:\\KVGL\\");
    StartMain();
    EXPECT_FALSE(FMain->StartFailed);
    EXPECT_EQ(FMain->Caption(), "Korvane 1099 Totamund - Version 08-01.01.08");
    // With no TOTUSER.USR present, both the program and data directories fall back to the
    // fixture's directory.
    EXPECT_EQ(FMain->ProgramDir, Dir.Path());
    EXPECT_EQ(FMain->DataDir, Dir.Path());
    EXPECT_EQ(FMain->Today, "12-31-2008");
    EXPECT_EQ(FMain->User->LastRunDate, "12-31-2008");
    EXPECT_EQ(FMain->User->ClientID, "");
    EXPECT_FALSE(FMain->Networking);
    EXPECT_EQ(FMain->ComputerName, "ACCT2");
    EXPECT_EQ(ShortDateFormat, "mm/dd/yyyy");
    EXPECT_EQ(FormatDateTime("ddddd", EncodeDate(2009, 1, 2)), "01/02/2009");
    // A value gets one backslash more, whether or not it has one already.
    EXPECT_EQ(FMain->User->MoneyProgramDir, "C:\\KPX\\");
    EXPECT_EQ(FMain->User->LedgerProgramDir, "C:\\KVGL\\\\");
    EXPECT_EQ(FMain->User->PayrollProgramDir, "");
    ASSERT_NE(DClientDataBase, nullptr);
    EXPECT_EQ(DClientDataBase->DataDir, Dir.Path());
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(MainFormTest, StoredSiblingDirectoryIsKeptOverTheRegistry)
{
    // The settings file already holds a money directory, so start-up must keep "/opt/kpx/" as
    // stored rather than take the registry's "C:\KPX" and add a backslash.
    StoreSettings(Dir / "TOTUSER.USR", "08ACME", "/opt/kpx/");
    Registry.Set("SOFTWARE\\KORVANE\\", "KPX Program Path", "C:\\KPX");
    StartMain();
    EXPECT_EQ(FMain->User->MoneyProgramDir, "/opt/kpx/");
    EXPECT_EQ(FMain->User->ClientID, "08ACME");
}

// The default data directory is stored as the program's own folder, not as its
// path: a copy of the program folder (another installation, a folder restored
// elsewhere) works on its own clients, while a chosen directory stays chosen.
TEST_F(MainFormTest, ACopiedProgramFolderWorksOnItsOwnClients)
{
    const String first = Dir / "first/";
    const String copy = Dir / "copy/";
    ForceDirectories(first);
    TFMain::ProgramDirOverride = first;
    StartMain();
    EXPECT_EQ(FMain->DataDir, first);
    TCloseAction action = caHide;
    // Closing the form writes TOTUSER.USR into the program directory, which the load below reads
    // back.
    FMain->FormClose(FMain, action);
    EndProgram();
    TUser saved;
    saved.Load(first + "TOTUSER.USR");
    EXPECT_EQ(saved.DataDir, "") << "the default stored as an absolute path";

    // Copies the program folder, TOTUSER.USR with it, so the copy starts from a settings file
    // whose stored data directory is empty.
    std::filesystem::copy(first.c_str(), copy.c_str());
    TFMain::ProgramDirOverride = copy;
    StartMain();
    // An empty stored data directory resolves to whichever program directory is running, so the
    // copy works in itself rather than in the first folder.
    EXPECT_EQ(FMain->DataDir, copy);
    EXPECT_EQ(DClientDataBase->DataDir, copy);
    EndProgram();

    const String chosen = Dir / "chosen/";
    ForceDirectories(chosen);
    TUser user;
    // A directory stored explicitly is used as it stands, even in the copied folder.
    user.DataDir = chosen;
    user.Save(copy + "TOTUSER.USR");
    StartMain();
    EXPECT_EQ(FMain->DataDir, chosen);
}

// Which settings file is read and written, and what becomes of NETWORK.DTA.
struct NetworkCase {
    const char* Name;
    // Whether NETWORK.DTA exists, holding another computer's name, before start-up.
    bool MarkerAtStart;
    // The computer name the host reports; an empty name stands for a machine without one.
    const char* Computer;
    // The networking flag set just before close, which decides where settings are saved.
    bool NetworkingAtClose;
    bool LoadsOwnFile;    // ACCT2.USR rather than TOTUSER.USR
    const char* SavedTo;  // the file written at close
    const char* Marker;   // NETWORK.DTA afterwards
};

class NetworkingTest : public ShellFixture, public ::testing::WithParamInterface<NetworkCase> { };

TEST_P(NetworkingTest, SettingsFileAndMarkerFollowTheMode)
{
    const NetworkCase& c = GetParam();
    TFixedHostInfo host(c.Computer);
    // Different client IDs in the two files show which one start-up loaded.
    StoreSettings(Dir / "TOTUSER.USR", "SHARED");
    StoreSettings(Dir / "ACCT2.USR", "OWN");
    if (c.MarkerAtStart)
        Dir.Write("NETWORK.DTA", "OTHER\r\n");
    StartMain();
    EXPECT_EQ(FMain->User->ClientID, c.LoadsOwnFile ? "OWN" : "SHARED");
    EXPECT_EQ(FMain->Networking, c.LoadsOwnFile);

    FMain->Networking = c.NetworkingAtClose;
    FMain->User->ClientID = "SAVED";
    TCloseAction action = caHide;
    FMain->FormClose(FMain, action);
    EXPECT_EQ(StoredClient(Dir / c.SavedTo), "SAVED");
    const String other = String(c.SavedTo) == "ACCT2.USR" ? "TOTUSER.USR" : "ACCT2.USR";
    // Only the file named by the case may receive the new client ID.
    EXPECT_NE(StoredClient(Dir / other), "SAVED");
    EXPECT_EQ(Dir.Read("NETWORK.DTA"), c.Marker);
}

// For example, MarkerAndName has a marker and a name, so ACCT2.USR is loaded and networking is on;
// it stays on at close, so ACCT2.USR is saved and the marker is rewritten with ACCT2.
// NoNameKeepsMarker turns networking on without a name, yet TOTUSER.USR is saved and OTHER stays.
INSTANTIATE_TEST_SUITE_P(
        Modes, NetworkingTest,
        ::testing::Values(
                NetworkCase {"MarkerAndName", true, "ACCT2", true, true, "ACCT2.USR", "ACCT2\r\n"},
                NetworkCase {"SwitchedOff", true, "ACCT2", false, true, "TOTUSER.USR", "<missing>"},
                NetworkCase {"SwitchedOn", false, "ACCT2", true, false, "ACCT2.USR", "ACCT2\r\n"},
                NetworkCase {"MarkerWithoutName", true, "", false, false, "TOTUSER.USR", "<missing>"},
                NetworkCase {"NoNameKeepsMarker", true, "", true, false, "TOTUSER.USR", "OTHER\r\n"}),
        [](const auto& Info) { return String(Info.param.Name); });

TEST_F(MainFormTest, TempPrintFilesAreDeletedInAnyCase)
{
    // Of these five files only PRNX.TXT and WMF00001.WMF are expected to survive the delete, which
    // also resets the page counter from 5 to 0.
    for (const char* name : {"PRN00001.PRN", "prv0001.bmp", "BMP00001.BMP", "WMF00001.WMF", "PRNX.TXT"})
        Dir.Write(name, "x");
    StartMain();
    FMain->PageFileNumber = 5;
    FMain->DeleteTempPrintFiles();
    EXPECT_EQ(FMain->PageFileNumber, 0);
    EXPECT_THAT(ListFiles(Dir.Path(), "*.*"), ElementsAre("PRNX.TXT", "WMF00001.WMF"));
}

TEST_F(MainFormTest, HelpAndSupportOpenTheirFilesInTheProgramDirectory)
{
    TRecordingLauncher launcher;
    StartMain();
    FMain->Help1->Click();  // no help file: the user is told where a copy would go
    EXPECT_THAT(Shown(), ElementsAre(NoHelpFileMessage(Dir / "DIRUZU.ZIV")));
    Dir.Write("DIRUZU.ZIV", "help");
    Dir.Write("status.txt", "support");
    FMain->Help1->Click();
    FMain->Support1->Click();
    EXPECT_THAT(launcher.Opened, ElementsAre(Dir / "DIRUZU.ZIV", Dir / "status.txt"));
    // Once both files exist no new message is shown: the single one is from the first click.
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(MainFormTest, UnusableProgramDirectoryStopsWithAReason)
{
    // A program directory that does not exist, so start-up cannot write its settings there.
    TFMain::ProgramDirOverride = Dir / "gone/";
    StartMain();
    EXPECT_TRUE(FMain->StartFailed);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_THAT(Shown()[0], HasSubstr(Dir / "gone/"));
    EXPECT_THAT(Shown()[0], HasSubstr("cannot be written"));
    TCloseAction action = caHide;
    FMain->FormClose(FMain, action);
    // Closing after a failed start must not create the missing directory.
    EXPECT_FALSE(DirectoryExists(Dir / "gone/"));
}

TEST_F(MainFormTest, UnusableProgramDirectoryEndsTheProcessWithAFailure)
{
    TFMain::ProgramDirOverride = Dir / "gone/";
    bool installed = false;
    // The callback passed to RunProgram is expected not to run when start-up fails.
    EXPECT_EQ(RunProgram([&] { installed = true; }), EXIT_FAILURE);
    EXPECT_FALSE(installed);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_THAT(Shown()[0], HasSubstr("cannot be written"));
}

TEST_F(MainFormTest, WithoutItsEngineTheProgramSaysSoInAnErrorBoxAndEndsWithAFailure)
{
    TXbeLoader missing = SystemXbeLoader();
    // A loader whose Open always returns null, so the engine library can never load.
    missing.Open = [](const String&) -> void* { return nullptr; };
    SetXbeLoader(missing);
    // Unloaded first so RunProgram must load the engine again through the failing loader.
    UnloadDLL();
    bool installed = false;
    const int status = RunProgram([&] { installed = true; });
    // Restored before the assertions, since the ASSERT_EQ below returns early on failure and would
    // otherwise leave later tests with the failing loader.
    SetXbeLoader(SystemXbeLoader());
    EXPECT_EQ(status, EXIT_FAILURE);
    EXPECT_FALSE(installed);
    EXPECT_EQ(FTotStart, nullptr);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, "DARORU: Unable to load required XBE50.DLL");
    EXPECT_EQ(Dialogs.Messages[0].Type, mtError);
    EXPECT_EQ(Dialogs.Messages[0].Buttons, TMsgDlgButtons {mbOK});
    // No client list table is created when the engine never loaded.
    EXPECT_FALSE(FileExists(Dir / "CLIENTLIST.DBF"));
}

TEST(LockingProblem, LocksWorkInALocalDirectory)
{
    TempDir dir;
    // An empty result means locking worked in the directory, and the probe leaves no files behind.
    EXPECT_EQ(LockingProblem(dir.Path()), "");
    EXPECT_THAT(ListFiles(dir.Path(), "*.*"), IsEmpty());
}

}  // namespace
