// The Windows services: registry file, computer name, program launch, calculator, help.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/win/desktop.h"
#include "platform/win/servicedoubles.h"
#include "tests/support/tempdir.h"

using ::testing::ElementsAre;

namespace {

std::filesystem::path ScratchDir(const std::string& name)
{
    // One temporary root is made on the first call and shared by every test in the file; each test
    // gets its own subdirectory, and create_directories does nothing when it already exists.
    static const TempDir scratch("win-services");
    auto dir = std::filesystem::path(scratch.Root()) / name;
    std::filesystem::create_directories(dir);
    return dir;
}

std::string ReadAll(const std::filesystem::path& file)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RegistryFile, ReadsValuesOfAKeyIgnoringCaseAndTheTrailingBackslash)
{
    const auto file = ScratchDir("registry") / "REGISTRY.INI";
    // The file uses CR LF line ends, and the section for the other key holds a name that must not
    // be found under SOFTWARE\KORVANE.
    std::ofstream(file) << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KORVANE]\r\n"
                           "KPX Program Path=C:\\KPX\r\n"
                           "Wagelorn Program Path=\r\n"
                           "Calculator Command=calc --mode=basic;fast\r\n"
                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\OTHER]\r\n"
                           "KVGL Program Path=wrong\r\n";
    const TRegistryFile registry(file.string());
    // A key matches with or without its trailing backslash and in any case, as does the value
    // name; an empty value, a name found only under another key and a missing key all read as "",
    // and a value keeps everything after its first '=', including '=' and ';'.
    const struct {
        const char* Key;
        const char* Name;
        const char* Expected;
    } cases[] = {
            {"SOFTWARE\\KORVANE\\", "KPX Program Path", "C:\\KPX"},
            {"software\\korvane", "kpx program path", "C:\\KPX"},
            {"SOFTWARE\\KORVANE\\", "Wagelorn Program Path", ""},
            {"SOFTWARE\\KORVANE\\", "KVGL Program Path", ""},
            {"SOFTWARE\\KORVANE\\", "Calculator Command", "calc --mode=basic;fast"},
            {"SOFTWARE\\MISSING\\", "KPX Program Path", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registry.ReadMachineString(c.Key, c.Name), c.Expected) << c.Key << " " << c.Name;
    // A registry file that does not exist answers "" rather than failing.
    EXPECT_EQ(TRegistryFile((file.parent_path() / "none.ini").string())
                      .ReadMachineString("SOFTWARE\\KORVANE\\", "KPX Program Path"),
              "");
}

TEST(RegistryFile, DoubleReplacesTheFileForTheProgram)
{
    TMemoryRegistry registry;
    registry.Set("SOFTWARE\\KORVANE\\", "KPX Program Path", "C:\\KPX");
    // Registry() answers from the TMemoryRegistry created above, matching key and name without
    // regard to case, as the file does.
    EXPECT_EQ(Registry().ReadMachineString("software\\korvane", "KPX PROGRAM PATH"), "C:\\KPX");
    EXPECT_EQ(Registry().ReadMachineString("SOFTWARE\\KORVANE\\", "KVGL Program Path"), "");
}

TEST(HostInfo, ComputerNameIsTheShortNameInCapitals)
{
    // The system name must be non-empty, have no dot-separated domain part and contain no
    // lower-case letters.
    const String name = TSystemHostInfo().ComputerName();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.find('.'), String::npos);
    for (char c : name)
        EXPECT_FALSE(c >= 'a' && c <= 'z') << name;
    TFixedHostInfo fixed("ACCT2");
    // Once a TFixedHostInfo is created, HostInfo() reports its fixed name instead of the system's.
    EXPECT_EQ(HostInfo().ComputerName(), "ACCT2");
}

TEST(Launcher, RunWaitsAndGivesTheExitCode)
{
    TSystemLauncher launcher;
    // With waiting asked for, Run returns the exit status; a program killed by a signal gives 128
    // plus the signal number, so SIGTERM (15) gives 143, and a program that cannot start gives -1
    // whether or not waiting was asked for.
    EXPECT_EQ(launcher.Run("sh", {"-c", "exit 3"}, true), 3);
    // Ended by a signal (a calculator closed so), the program did start.
    EXPECT_EQ(launcher.Run("sh", {"-c", "kill -TERM $$"}, true), 128 + SIGTERM);
    EXPECT_EQ(launcher.Run("sh", {"-c", "kill -KILL $$"}, true), 128 + SIGKILL);
    EXPECT_EQ(launcher.Run("no-such-program-here", {}, true), -1);
    EXPECT_EQ(launcher.Run("no-such-program-here", {}, false), -1);
}

TEST(Launcher, ArgumentsPassAsTheyStandWithoutAShell)
{
    TSystemLauncher launcher;
    const auto out = ScratchDir("args") / "args.txt";
    const String tricky = "a b; rm -rf x 'q' \"$HOME\"";
    // The shell writes each argument after $0, followed by '|', into the file named by $0; the
    // tricky string and the trailing empty argument give tricky + "|" + "|", so nothing was split,
    // unquoted or expanded on the way.
    ASSERT_EQ(launcher.Run("sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out.string(), tricky, ""}, true), 0);
    EXPECT_EQ(ReadAll(out), tricky + "||");
}

TEST(Launcher, ShellOpenStartsTheDesktopOpener)
{
    // A stand-in xdg-open first on the PATH writes down what it was asked to open.
    const auto bin = ScratchDir("bin");
    const auto out = bin / "opened.txt";
    {
        // The block closes the script, so its contents are written before it is made executable
        // and run.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out.string() << "'\n";
    }
    // owner_all makes the script executable so the PATH lookup can run it.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH");
    // Prepending the scratch directory makes this xdg-open the first one found; PATH is restored
    // before the expectations are checked.
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    TSystemLauncher launcher;
    // ShellOpen does not wait for the opener; the loop that follows polls every 0.05 s for up to
    // 200 rounds, about 10 s, until the output file is non-empty.
    const bool opened = launcher.ShellOpen("https://fire.example/logon page");
    // The opener runs on its own; wait for it through a program that does wait.
    launcher.Run("sh",
                 {"-c", "i=0; while [ ! -s \"$0\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done",
                  out.string()},
                 true);
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_TRUE(opened);
    EXPECT_EQ(ReadAll(out), "https://fire.example/logon page");
}

TEST(Calculator, RunsTheConfiguredCommandAndWaits)
{
    TRecordingLauncher launcher;
    TMemoryRegistry registry;
    // The command is split on spaces and the empty piece between the two spaces is dropped,
    // leaving the program and one argument, and the run waits.
    SetCalculatorCommand("gnome-calculator  --mode=basic");
    EXPECT_TRUE(RunCalculator());
    ASSERT_EQ(launcher.Runs.size(), 1u);
    EXPECT_EQ(launcher.Runs[0].Program, "gnome-calculator");
    EXPECT_THAT(launcher.Runs[0].Args, ElementsAre("--mode=basic"));
    EXPECT_TRUE(launcher.Runs[0].Wait);

    SetCalculatorCommand("");
    // With the set command emptied, CalculatorCommand() falls back to the registry value under
    // SOFTWARE\KORVANE.
    registry.Set("SOFTWARE\\KORVANE\\", "Calculator Command", "xcalc -rpn");
    EXPECT_EQ(CalculatorCommand(), "xcalc -rpn");
    // A launch result of -1 makes RunCalculator report failure.
    launcher.RunResult = -1;
    EXPECT_FALSE(RunCalculator());
}

TEST(Help, OpensAnExistingFileOnly)
{
    TRecordingLauncher launcher;
    const auto dir = ScratchDir("help");
    std::ofstream(dir / "DIRUZU.ZIV") << "help";
    // The file was written as DIRUZU.ZIV but is asked for in lower case, and the name opened is
    // the one on disk; a missing file is refused without opening anything.
    EXPECT_TRUE(ShowDocument((dir / "diruzu.ziv").string()));
    EXPECT_FALSE(ShowDocument((dir / "status.txt").string()));
    EXPECT_THAT(launcher.Opened, ElementsAre((dir / "DIRUZU.ZIV").string()));
}

}  // namespace
