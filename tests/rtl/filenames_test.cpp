// The one place the program's Windows-1252 text and the file system's UTF-8
// names meet, and the file operations that pass through it on a real directory.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rtl/filenames.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/streams.h"
#include "tests/support/tempdir.h"

namespace {

// Every letter Windows-1252 has beyond ASCII, as the program holds it.
String Cp1252Letters()
{
    String letters = "\x8A\x8C\x8E\x9A\x9C\x9E\x9F\x83";
    for (int c = 0xC0; c <= 0xFF; ++c) {
        if (c != 0xD7 && c != 0xF7)
            letters += static_cast<char>(c);
    }
    return letters;
}

TEST(FileNames, ProgramTextAndTheSystemsNamesConvertBothWays)
{
    const struct {
        const char* what;
        String text;
        std::string onDisk;
    } cases[] = {
            {"ASCII", "CLIENTS/TOTTRANS.DBF", "CLIENTS/TOTTRANS.DBF"},
            {"a folder a file manager made", "/home/u/A\xF1o fiscal 2008/",
             "/home/u/A\xC3\xB1o fiscal 2008/"},
            {"the euro and quotes", "\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
            {"the five undefined bytes", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
            {"Š Œ Ž š œ ž Ÿ ƒ", "\x8A\x8C\x8E\x9A\x9C\x9E\x9F\x83",
             "\xC5\xA0\xC5\x92\xC5\xBD\xC5\xA1\xC5\x93\xC5\xBE\xC5\xB8\xC6\x92"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToSystemName(c.text), c.onDisk);
        String back;
        ASSERT_TRUE(FromSystemName(c.onDisk, back));
        EXPECT_EQ(back, c.text);
    }
    // Every letter, and every byte at all, comes back as it went.
    String all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    for (const String& text : {Cp1252Letters(), all}) {
        String back;
        ASSERT_TRUE(FromSystemName(ToSystemName(text), back));
        EXPECT_EQ(back, text);
    }
}

TEST(FileNames, ANameWindows1252CannotSpellOrThatIsNotUtf8IsRefused)
{
    const struct {
        const char* what;
        std::string onDisk;
    } cases[] = {
            {"Polish", "Wr\xC3\xB3"
                       "bel \xC5\x81ukasz"},
            {"Cyrillic", "\xD0\x96"},
            {"Chinese", "\xE4\xB8\xAD"},
            {"an emoji", "\xF0\x9F\x98\x80"},
            {"U+0080, which has no byte", "\xC2\x80"},
            {"Latin-1 bytes", "A\xF1o"},
            {"cut short", "a\xC3"},
            {"overlong", "\xC0\xAF"},
            {"a surrogate", "\xED\xA0\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        String text = "untouched";
        EXPECT_FALSE(FromSystemName(c.onDisk, text));
        EXPECT_EQ(text, "untouched");
    }
}

// What a user made in a file manager is found, listed and written to under the
// program's spelling of its name; a name it cannot spell is left out of lists.
TEST(FileNames, FileOperationsUseTheSystemsNames)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "A\xC3\xB1o fiscal 2008");
    dir.Write("A\xC3\xB1o fiscal 2008/N\xC3\xB3mina.txt", "payroll");
    dir.Write("\xC5\x81\xC3\xB3"
              "d\xC5\xBA.txt",
              "unspellable");
    dir.Write("Latin1-\xF1.txt", "not UTF-8");
    const String folder = dir.Path() + "A\xF1o fiscal 2008";
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_TRUE(DirectoryExists(dir.Path() + "A\xD1O FISCAL 2008"));  // any case
    EXPECT_TRUE(FileExists(folder + "/N\xF3mina.txt"));
    EXPECT_EQ(ListFiles(folder, "*"), std::vector<String> {"N\xF3mina.txt"});
    EXPECT_EQ(ListFiles(dir.Path(), "*", lkAll), std::vector<String> {"A\xF1o fiscal 2008"});

    ASSERT_TRUE(CopyFile(folder + "/N\xF3mina.txt", folder + "/Copia \x80.txt", true));
    ASSERT_TRUE(ForceDirectories(folder + "/Se\xF1or/D\xED"
                                          "a"));
    ASSERT_TRUE(RenameFile(folder + "/Copia \x80.txt", folder + "/Se\xF1or/D\xED"
                                                                "a/Copia.txt"));
    {
        TFileStream stream(folder + "/\xC9t\xE9.txt", fmCreate);
        stream.Write("summer", 6);
    }
    EXPECT_EQ(dir.Read("A\xC3\xB1o fiscal 2008/Se\xC3\xB1or/D\xC3\xAD"
                       "a/Copia.txt"),
              "payroll");
    EXPECT_EQ(dir.Read("A\xC3\xB1o fiscal 2008/\xC3\x89t\xC3\xA9.txt"), "summer");
    EXPECT_TRUE(DeleteFile(folder + "/\xC9t\xE9.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "A\xC3\xB1o fiscal 2008/\xC3\x89t\xC3\xA9.txt"));
}

}  // namespace
