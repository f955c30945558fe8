/*
 * Gives each engine test a fresh scratch directory and a fixed set of engine settings, so cases
 * don't depend on each other or on the engine's defaults; TearDown closes every area before
 * removing that directory. Helpers create a table from field specs, append a record and fill its
 * text fields, read a memo into a string, list visible record numbers forward or backward, and
 * read or overwrite whole files as raw bytes, which the damage tests use to alter a table on disk.
 */
#include "tests/xbengine/enginetest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/xbengine/settings.h"

void EngineTest::SetUp()
{
    // Dir is the scratch directory's path, used as the prefix of every table name.
    Scratch.emplace("xbengine");
    Dir = Scratch->Path();
    E.xb_CloseAll();
    E.xb_SetDeleted(0);
    E.xb_SetExact(0);
    E.xb_SetSoftSeek(0);
    E.xb_SetCentury(0);
    E.xb_SetDateFormat(0);
    E.xb_SetEpoch(1900);
    // The damage tests count memo blocks as the .FPT size divided by 64, so this size must stay.
    E.xb_SetMemoBlockSize(64);
    E.xb_SetLockTimeout(1);
    E.xb_ErrorLevel(1);
    E.xb_SetErrorFunc(nullptr, 0);
    E.xbx_SetCacheBudget(std::int64_t(Settings {}.CacheBytes));  // the engine's default
}

void EngineTest::TearDown()
{
    E.xb_CloseAll();
    Scratch.reset();
}

XBSHORT EngineTest::Create(const std::string& path, const std::vector<FieldSpec>& fields, XBSHORT type)
{
    // A returned area of zero or less means the create failed.
    XBSHORT area = E.xb_CreateNew(path.c_str(), "", type, XBSHORT(fields.size()));
    EXPECT_GT(area, 0) << E.xbx_LastErrorText();
    E.xb_Select(area);
    for (const FieldSpec& f : fields)
        E.xb_CreateField(f.Name, f.Type, XBSHORT(f.Width), XBSHORT(f.Decimals));
    EXPECT_NE(E.xb_CreateExec(), 0) << E.xbx_LastErrorText();
    return area;
}

void EngineTest::AppendTexts(const std::vector<std::pair<const char*, std::string>>& values)
{
    ASSERT_NE(E.xb_AppendBlank(), 0) << E.xbx_LastErrorText();
    for (const auto& [field, text] : values)
        ASSERT_NE(E.xb_Replace(field, 1024, text.c_str()), 0) << field << ": " << E.xbx_LastErrorText();
}

std::string EngineTest::Memo(const char* field)
{
    char* text = E.xb_GetMemo(field, 0);
    // The text is copied before xb_MemDealloc frees the engine's buffer.
    std::string result = text;
    E.xb_MemDealloc(text);
    return result;
}

std::vector<int> EngineTest::VisibleForward()
{
    std::vector<int> seen;
    for (E.xb_GoTop(); !E.xb_Eof(); E.xb_Skip(1))
        seen.push_back(E.xb_RecNo());
    return seen;
}

std::vector<int> EngineTest::VisibleBackward()
{
    std::vector<int> seen;
    for (E.xb_GoBottom(); !E.xb_Eof();) {
        seen.push_back(E.xb_RecNo());
        E.xb_Skip(-1);
        // A skip back from the first record sets Bof, which ends the walk after that record is
        // listed.
        if (E.xb_Bof())
            break;
    }
    return seen;
}

std::vector<unsigned char> EngineTest::ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty vector, since the failed stream's iterator equals the end
    // iterator.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void EngineTest::WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // Truncating makes a shorter damaged image replace the old file whole, with no stale tail
    // bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
