/*
 * Tests the runtime's file helpers against fixed cases and real temporary directories. The cases
 * cover path splitting and expansion, resolution of each path component ignoring case, copying,
 * renaming, deleting, making directories, DOS-style pattern matching and listing, the program's
 * own location, the writability probe and removal of temporaries that stopped copies leave. Most
 * tests write files under one spelling through TempDir and then call the helpers with another case
 * or with backslashes. The results are checked through TempDir reads or through the helpers
 * themselves.
 */
#include "platform/rtl/fileops.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/rtl/sharelocks.h"
#include "platform/rtl/streams.h"
#include "tests/support/tempdir.h"

namespace {

using Names = std::vector<String>;

TEST(FileOpsTest, PathFunctions)
{
    struct Case {
        String Path, FilePath, FileDir, FileName, FileExt, NoExt;
    };
    // Backslashes become slashes in every result, and doubled delimiters collapse to one. The
    // extension comes only from the last dot of the name, so "a.b/readme" has none. A trailing
    // delimiter gives an empty name.
    const Case cases[] = {
            {"/data/client.dbf", "/data/", "/data", "client.dbf", ".dbf", "/data/client"},
            {"C:\\DATA\\CLIENT.DBF", "C:/DATA/", "C:/DATA", "CLIENT.DBF", ".DBF", "C:/DATA/CLIENT"},
            {"a.b/readme", "a.b/", "a.b", "readme", "", "a.b/readme"},
            {"name.tar.gz", "", "", "name.tar.gz", ".gz", "name.tar"},
            {"/dir/", "/dir/", "/dir", "", "", "/dir/"},
            {"/file", "/", "/", "file", "", "/file"},
            {"\\\\server\\\\share\\x", "/server/share/", "/server/share", "x", "", "/server/share/x"},
            {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.Path), c.FilePath) << c.Path;
        EXPECT_EQ(ExtractFileDir(c.Path), c.FileDir) << c.Path;
        EXPECT_EQ(ExtractFileName(c.Path), c.FileName) << c.Path;
        EXPECT_EQ(ExtractFileExt(c.Path), c.FileExt) << c.Path;
        // With an empty extension the old one is dropped, and a path without one comes back
        // unchanged.
        EXPECT_EQ(ChangeFileExt(c.Path, ""), c.NoExt) << c.Path;
    }
    // The dot of "a.b" belongs to the directory, so ".CDX" is appended rather than replacing
    // anything.
    EXPECT_EQ(ChangeFileExt("/a.b/client", ".CDX"), "/a.b/client.CDX");
    EXPECT_EQ(ChangeFileExt("client.dbf", ".FPT"), "client.FPT");

    struct Trailing {
        String Path, Included, Excluded;
    };
    // The root keeps its only delimiter when excluding, and the empty path stays empty both ways.
    const Trailing trailing[] = {
            {"/data", "/data/", "/data"},
            {"/data/", "/data/", "/data"},
            {"C:\\DATA\\", "C:/DATA/", "C:/DATA"},
            {"/", "/", "/"},
            {"", "", ""},
    };
    for (const Trailing& t : trailing) {
        EXPECT_EQ(IncludeTrailingPathDelimiter(t.Path), t.Included) << t.Path;
        EXPECT_EQ(ExcludeTrailingPathDelimiter(t.Path), t.Excluded) << t.Path;
    }
}

TEST(FileOpsTest, ExpandFileName)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // A relative path expands against the working directory, taken here with a trailing delimiter.
    String here = IncludeTrailingPathDelimiter(cwd);
    struct Case {
        String Path, Expanded;
    };
    // ".." above the root stays at the root ("/../x" gives "/x"), and "/a/b/.." keeps a trailing
    // delimiter as "/a/".
    const Case cases[] = {
            {"/a/b/../c/./d.txt", "/a/c/d.txt"}, {"/a/b/..", "/a/"}, {"/../x", "/x"}, {"\\a\\\\b\\", "/a/b/"},
            {"sub/f.txt", here + "sub/f.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandFileName(c.Path), c.Expanded) << c.Path;
}

class ResolveTest : public ::testing::Test {
protected:
    // "exact" and "EXACT" differ only in case, so two files match one another ignoring case.
    void SetUp() override
    {
        dir.Write("Data.Files/Client/clientlist.dbf", "x");
        dir.Write("Data.Files/Client/CLIENT.CDX", "x");
        dir.Write("Data.Files/exact", "x");
        dir.Write("Data.Files/EXACT", "x");
    }
    TempDir dir;
};

TEST_F(ResolveTest, FindsEachComponentIgnoringCase)
{
    String root = dir.Path();
    struct Case {
        String Given, Resolved;
    };
    // Each component that exists takes its spelling on disk. From the first missing component on,
    // the given spelling stays, as it does after a file. Of "EXACT" and "exact", "EXACT" comes
    // first because 'E' is 0x45 and 'e' is 0x65.
    const Case cases[] = {
            {"data.files/CLIENT/CLIENTLIST.DBF", "Data.Files/Client/clientlist.dbf"},
            {"DATA.FILES\\client\\client.cdx", "Data.Files/Client/CLIENT.CDX"},
            {"data.files/client/", "Data.Files/Client/"},
            {"data.files/Exact", "Data.Files/EXACT"},  // several spellings: the first in byte order
            {"data.files/exact", "Data.Files/exact"},  // the exact spelling wins
            {"data.files/client/NEW.DBF", "Data.Files/Client/NEW.DBF"},
            {"data.files/MISSING/Sub/X.DBF", "Data.Files/MISSING/Sub/X.DBF"},
            {"data.files/client/clientlist.dbf/x", "Data.Files/Client/clientlist.dbf/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(root + c.Given), root + c.Resolved) << c.Given;

    EXPECT_TRUE(FileExists(root + "DATA.FILES/CLIENT/CLIENTLIST.DBF"));
    // FileExists is false for a directory, and DirectoryExists is false for a file.
    EXPECT_FALSE(FileExists(root + "DATA.FILES/CLIENT"));
    EXPECT_TRUE(DirectoryExists(root + "data.files\\client\\"));
    EXPECT_FALSE(DirectoryExists(root + "data.files/client/clientlist.dbf"));
    // The file holds the single byte "x"; a missing file gives -1.
    EXPECT_EQ(FileSize(root + "data.files/client/CLIENTLIST.dbf"), 1);
    EXPECT_EQ(FileSize(root + "nothing"), -1);
    TDateTime age = 0;
    EXPECT_TRUE(FileAge(root + "data.files/exact", age));
    // Only a lower bound is checked, because the file's time is whenever the test ran.
    EXPECT_GT(age, 40000.0);
    EXPECT_FALSE(FileAge(root + "nothing", age));
}

TEST_F(ResolveTest, OperationsUseTheExistingName)
{
    String root = dir.Path();
    // With true an existing target is refused, but Copy.dbf does not exist yet. The copy goes into
    // the existing Client directory under the new name as given.
    EXPECT_TRUE(
            CopyFile(root + "DATA.FILES/CLIENT/CLIENTLIST.DBF", root + "data.files/client/Copy.dbf", true));
    EXPECT_EQ(dir.Read("Data.Files/Client/Copy.dbf"), "x");
    // "COPY.DBF" finds the Copy.dbf just made.
    EXPECT_TRUE(RenameFile(root + "DATA.FILES/CLIENT/COPY.DBF", root + "data.files/client/Moved.dbf"));
    EXPECT_EQ(dir.Read("Data.Files/Client/Moved.dbf"), "x");
    EXPECT_TRUE(DeleteFile(root + "DATA.FILES/CLIENT/MOVED.DBF"));
    EXPECT_EQ(dir.Read("Data.Files/Client/Moved.dbf"), "<missing>");
    // The file is already gone, so a second delete fails.
    EXPECT_FALSE(DeleteFile(root + "DATA.FILES/CLIENT/MOVED.DBF"));

    // A rename to a spelling that differs only in case must leave a single file under the new
    // spelling.
    EXPECT_TRUE(
            RenameFile(root + "data.files/client/clientlist.dbf", root + "data.files/client/CLIENTLIST.DBF"));
    EXPECT_EQ(ListFiles(root + "data.files/client", "*.dbf"), Names {"CLIENTLIST.DBF"});
}

TEST(FileOpsTest, CopyFileReplacesOrKeeps)
{
    TempDir dir;
    dir.Write("src.txt", "new contents");
    dir.Write("dst.txt", "old");
    ::chmod((dir / "src.txt").c_str(), 0640);

    // With true the existing target is kept untouched.
    EXPECT_FALSE(CopyFile(dir / "src.txt", dir / "dst.txt", true));
    EXPECT_EQ(dir.Read("dst.txt"), "old");
    // With false the target is replaced, and the 0640 mode of the source carries over.
    EXPECT_TRUE(CopyFile(dir / "src.txt", dir / "dst.txt", false));
    EXPECT_EQ(dir.Read("dst.txt"), "new contents");
    struct stat st;
    ASSERT_EQ(::stat((dir / "dst.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // These fail: a missing source, a target whose directory is missing, and a directory as the
    // source.
    EXPECT_FALSE(CopyFile(dir / "none.txt", dir / "x.txt", false));
    EXPECT_FALSE(CopyFile(dir / "src.txt", dir / "no/dir/x.txt", false));
    EXPECT_FALSE(CopyFile(dir.Path(), dir / "x.txt", false));
    // Nothing half-written is left behind.
    EXPECT_EQ(ListFiles(dir.Path(), "*", lkAll), (Names {"dst.txt", "src.txt"}));
}

TEST(FileOpsTest, DirectoriesAreMadeAndRemoved)
{
    TempDir dir;
    // A trailing delimiter is accepted.
    EXPECT_TRUE(ForceDirectories(dir / "a/b/c/"));
    EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
    // Existing parts are found ignoring case, so d is made inside a/b rather than in a second
    // tree.
    EXPECT_TRUE(ForceDirectories(dir / "A/B/d"));  // existing parts found ignoring case
    EXPECT_TRUE(DirectoryExists(dir / "a/b/d"));
    // CreateDir makes one level only.
    EXPECT_FALSE(CreateDir(dir / "x/y"));
    EXPECT_TRUE(CreateDir(dir / "x"));
    EXPECT_FALSE(CreateDir(dir / "X"));  // exists already
    dir.Write("file", "");
    // A path running through a file cannot be made.
    EXPECT_FALSE(ForceDirectories(dir / "file/sub"));
    EXPECT_FALSE(RemoveDir(dir / "a/b"));  // not empty
    // RemoveDir resolves case and a trailing delimiter like the other operations.
    EXPECT_TRUE(RemoveDir(dir / "A/B/C/"));
    EXPECT_FALSE(DirectoryExists(dir / "a/b/c"));
    EXPECT_FALSE(ForceDirectories(""));
    // SyncDirectory needs an existing directory.
    EXPECT_TRUE(SyncDirectory(dir / "A/B/"));
    EXPECT_FALSE(SyncDirectory(dir / "a/b/c"));  // removed
    EXPECT_FALSE(SyncDirectory(dir / "file"));   // not a directory
}

TEST(FileOpsTest, PatternMatching)
{
    struct Case {
        String Name, Pattern;
        bool Matches;
    };
    // "*." matches only names without a dot, while "*.*" also matches names without one. "?" takes
    // exactly one character. Case is ignored for Windows-1252 letters too, as 0xE9 against 0xC9.
    const Case cases[] = {
            {"CLIENT01", "*.", true},
            {"client.dbf", "*.", false},
            {"PRN1.PRN", "PRN*.PRN", true},
            {"prn22.prn", "PRN*.PRN", true},
            {"PRN.PRN", "PRN*.PRN", true},
            {"PRN1.TXT", "PRN*.PRN", false},
            {"XPRN1.PRN", "PRN*.PRN", false},
            {"a.b.c", "*.c", true},
            {"abc", "a?c", true},
            {"ac", "a?c", false},
            {"README", "*.*", true},
            {"x.y", "*.*", true},
            {"PRN7", "PRN*.", true},
            {"PRN7.X", "PRN*.", false},
            {"anything", "*", true},
            {"\xE9t\xE9.txt", "\xC9T\xC9.TXT", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesPattern(c.Name, c.Pattern), c.Matches) << c.Name << " ~ " << c.Pattern;
}

TEST(FileOpsTest, ListFilesByPatternAndKind)
{
    TempDir dir;
    for (const char* name : {"CLIENT01/x", "client02/x", "Backup.old/x"})
        dir.Write(name, "");
    for (const char* name : {"PRN1.PRN", "prn2.prn", "PRN3.TXT", "NOEXT", "b.dbf"})
        dir.Write(name, "");

    // Lists compare in order, and they come in byte order: "Backup.old" < "CLIENT01" < "client02"
    // because 0x42 < 0x43 < 0x63. Without a kind, only files are listed.
    EXPECT_EQ(ListFiles(dir.Path(), "*.", lkDirectories), (Names {"CLIENT01", "client02"}));
    EXPECT_EQ(ListFiles(dir.Path(), "*.", lkFiles), (Names {"NOEXT"}));
    EXPECT_EQ(ListFiles(dir.Path(), "PRN*.PRN"), (Names {"PRN1.PRN", "prn2.prn"}));
    EXPECT_EQ(ListFiles(dir.Path(), "*", lkDirectories), (Names {"Backup.old", "CLIENT01", "client02"}));
    // The directory may lack its trailing delimiter, and the pattern's case is ignored.
    EXPECT_EQ(ListFiles(ExcludeTrailingPathDelimiter(dir.Path()), "*.DBF"), (Names {"b.dbf"}));
    EXPECT_TRUE(ListFiles(dir / "missing", "*").empty());
}

TEST(FileOpsTest, ProgramDirIsTheExecutablesDirectory)
{
    String dir = ProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir.front(), '/');
    EXPECT_TRUE(FileExists(ProgramFileName()));
    EXPECT_EQ(ExtractFilePath(ProgramFileName()), dir);
    EXPECT_EQ(ExtractFileName(ProgramFileName()), "rtl_tests");
}

}  // namespace

TEST(DirectoryWritable, ProbesWithoutLeavingAFile)
{
    // This uses gtest's temporary directory rather than TempDir, so it is removed by hand at the
    // end.
    const std::string dir = ::testing::TempDir() + "writable/";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(DirectoryWritable(dir));
    // The probe leaves nothing behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_FALSE(DirectoryWritable(dir + "missing"));
    // A probe file a killed process left, even one this user cannot write.
    {
        std::ofstream stale(dir + "WRITABLE.TMP");
    }
    ::chmod((dir + "WRITABLE.TMP").c_str(), 0);
    // A leftover WRITABLE.TMP that cannot be written does not make the probe fail.
    EXPECT_TRUE(DirectoryWritable(dir));
    std::filesystem::remove_all(dir);
}

// What a copy stopped half-way leaves beside its target goes; the files of the
// directory, a user's hidden files however much their names look like a
// temporary, and a temporary a copy is writing now, stay.
TEST(RemoveLeftTemporaries, RemovesWhatStoppedCopiesLeftAndNothingElse)
{
    TempDir dir;
    // These are names marked totamund- with six characters, and one with totamund-new- and a
    // number that differs from this process's id; each must go.
    for (const char* name : {".TOTTRANS.DBF.totamund-a1B2c3", ".TOTUSER.USR.totamund-Zz9yX8",
                             ".EMPLOYEE.BAK.totamund-000000", ".CLIENTLIST.DBF.totamund-new-999999999"})
        dir.Write(name, "part");
    // A table this process is making.
    const String making = ".PRINT.DBF.totamund-new-" + std::to_string(::getpid());
    dir.Write(making, "being made");
    // Names like the engine's without its mark are a user's, whatever their number.
    const Names kept {".budget.new-2025",     ".CLIENT.DBF.new-999999999",
                      ".1099 letter.draft1",  ".A.B.toolong7",
                      ".CLIENT.DBF.saved1",   ".hidden",
                      ".notes.backup",        ".short.abc",
                      ".TOTTRANS.DBF.a1B2c3", ".x.totamund-abc",
                      "TOTTRANS.DBF",         "X.DBF.abcdef",
                      "X.DBF.totamund-abcdef"};
    for (const String& name : kept)
        dir.Write(name, "kept");
    // This temporary is claimed through sharelocks as a copy still writing. While the claim is
    // held, the file stays and the call returns false. After reset releases the claim, the next
    // call removes it and returns true.
    dir.Write(".CLIENT.DBF.totamund-q1w2e3", "being written");
    auto writing = std::make_unique<sharelocks::FileClaim>();
    ASSERT_TRUE(writing->Claim(dir / ".CLIENT.DBF.totamund-q1w2e3"));
    EXPECT_FALSE(RemoveLeftTemporaries(dir.Path()));
    Names expected = kept;
    expected.push_back(".CLIENT.DBF.totamund-q1w2e3");
    expected.push_back(making);
    // The listing is compared without regard to order.
    const auto sorted = [](Names N) {
        std::sort(N.begin(), N.end());
        return N;
    };
    EXPECT_EQ(sorted(ListFiles(dir.Path(), "*")), sorted(expected));
    writing.reset();
    EXPECT_TRUE(RemoveLeftTemporaries(dir.Path()));
    EXPECT_FALSE(FileExists(dir / ".CLIENT.DBF.totamund-q1w2e3"));
    // A copy that ran to its end leaves nothing of the kind.
    ASSERT_TRUE(CopyFile(dir / "TOTTRANS.DBF", dir / "COPY.DBF", false));
    // This drops making and the removed q1w2e3 temporary, then puts making back beside COPY.DBF.
    expected.pop_back();
    expected.pop_back();
    expected.push_back(making);
    expected.push_back("COPY.DBF");
    EXPECT_EQ(sorted(ListFiles(dir.Path(), "*")), sorted(expected));
}
