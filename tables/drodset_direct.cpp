// Direct record and field access: engine calls on the table's work area beside
// the data-set protocol.

#include <algorithm>

#include "platform/db/field.h"
#include "platform/rtl/datetime.h"
#include "platform/xbengine/xbe50.h"
#include "tables/drodset.h"
#include "tables/droerror.h"

namespace {
// Wraps the engine's calls on this table's work area for callers that work beside the data-set
// protocol: appends and commits, write groups, field reads, expression evaluation, locate, blobs,
// locks and encryption. Most methods call Select() first and fall back to an empty string, zero or
// false when it fails. Those that read the current record use SelectForSxCall(), so the engine
// sits on the data set's record first. With FSpeedMode set, the engine is read directly; otherwise
// values come through the data set's TField objects. TextOf turns a null engine string into an
// empty String. FWriteGroups counts open write groups and never drops below zero.
String TextOf(const char* Text) { return Text ? Text : ""; }
}  // namespace

// Outside speed mode this is the data set's own append. In speed mode a blank record is appended
// in the engine, and FBlankAppended remembers it, so Commit and a later InternalPost know the
// blank already exists and append no second one.
void TDaroruTable::Append()
{
    if (!FSpeedMode) {
        TDataSet::Append();
        return;
    }
    CheckWritable();
    if (!Select())
        return;
    CheckWrite(cs_AppendBlank(), "append a record");
    FBlankAppended = true;
}

// The counter is raised only after CheckWrite accepts the engine's answer, so if CheckWrite
// raises, FWriteGroups is unchanged.
void TDaroruTable::BeginWriteGroup()
{
    CheckWritable();
    // Cached updates go to the engine at the apply, not here.
    if (!FCachedUpdates && Select()) {
        CheckWrite(cs_SysProp(XBE_PROP_BEGIN_GROUP, 0) != 0, "begin a group of writes");
        ++FWriteGroups;
    }
}

void TDaroruTable::EndWriteGroup()
{
    if (!FCachedUpdates && Select()) {
        // Lowered before the engine call, so the counter drops even if CheckWrite raises for the
        // end; std::max keeps an unmatched end at zero.
        FWriteGroups = std::max(0, FWriteGroups - 1);
        CheckWrite(cs_SysProp(XBE_PROP_END_GROUP, 0) != 0, "write the group of writes");
        ReportFlushFailure();
    }
}

void TDaroruTable::AbandonWriteGroup()
{
    if (!FCachedUpdates && Select()) {
        FWriteGroups = std::max(0, FWriteGroups - 1);
        CheckWrite(cs_SysProp(XBE_PROP_ABANDON_GROUP, 0) != 0, "give up the group of writes");
        // The engine gave up the group's writes, so the buffers are reread to match what the table
        // holds now.
        Resync({});
    }
}

// FDone is set before the call so the destructor does not end the group a second time, even if
// EndWriteGroup raises.
void TDaroruWriteGroup::Done()
{
    FDone = true;
    FTable->EndWriteGroup();
}

void TDaroruWriteGroup::Abandon()
{
    FDone = true;
    FTable->AbandonWriteGroup();
}

TDaroruWriteGroup::~TDaroruWriteGroup()
{
    // Given up by an exception: what was written so far goes out all the
    // same, and the exception under way is the one reported.
    if (FDone || !FTable->Active())
        return;
    // The catch must stay: an exception leaving a destructor while another one unwinds calls
    // std::terminate.
    try {
        FTable->EndWriteGroup();
    } catch (const Exception&) {
    }
}

// Outside speed mode a pending edit or insert is posted, and in browse state nothing happens. In
// speed mode the engine commits the current record and FBlankAppended is cleared, which ends the
// append that Append began.
void TDaroruTable::Commit()
{
    if (!FSpeedMode) {
        if (State() == dsEdit || State() == dsInsert)
            Post();
        return;
    }
    CheckWritable();
    if (!Select())
        return;
    CheckWrite(cs_Commit(), "write the record");
    FBlankAppended = false;
    ReportFlushFailure();
}

// Deletes through the engine without the data-set delete events or checks, then resyncs so the
// buffers follow the engine.
void TDaroruTable::DaroruDelete()
{
    if (!SelectForSxCall())
        return;
    cs_Delete();
    Resync({});
}

// These field queries ask the engine by number or name; with no selectable work area they give an
// empty String or 0, so 0 also stands for no open table.
String TDaroruTable::FieldName(int Number)
{
    return Select() ? TextOf(cs_FieldName(static_cast<XBSHORT>(Number))) : String();
}
String TDaroruTable::FieldType(const String& Name)
{
    return Select() ? TextOf(cs_FieldType(Name.c_str())) : String();
}
int TDaroruTable::FieldWidth(const String& Name) { return Select() ? cs_FieldWidth(Name.c_str()) : 0; }
int TDaroruTable::FieldDecimals(const String& Name) { return Select() ? cs_FieldDecimals(Name.c_str()) : 0; }
int TDaroruTable::FieldNum(const String& Name) { return Select() ? cs_FieldNum(Name.c_str()) : 0; }
int TDaroruTable::FieldOffset(const String& Name) { return Select() ? cs_FieldOffset(Name.c_str()) : 0; }
int TDaroruTable::DaroruFieldCount() { return Select() ? cs_FieldCount() : 0; }
int TDaroruTable::Count() { return Select() ? cs_Count() : 0; }
// CheckIndexExpression treats a zero result from this engine test as an invalid expression.
int TDaroruTable::EvalTest(const String& Expression)
{
    return Select() ? cs_EvalTest(Expression.c_str()) : 0;
}
bool TDaroruTable::Found() { return Select() && cs_Found(); }
String TDaroruTable::GetTrimString(const String& Name)
{
    return Select() ? TextOf(cs_GetTrimString(Name.c_str())) : String();
}

// These evaluate against the current record, so SelectForSxCall first puts the engine on the data
// set's record when not in speed mode.
WordBool TDaroruTable::EvalLogical(const String& Expression)
{
    return SelectForSxCall() && cs_EvalLogical(Expression.c_str()) ? WordTrue : WordFalse;
}

double TDaroruTable::EvalNumeric(const String& Expression)
{
    return SelectForSxCall() ? cs_EvalNumeric(Expression.c_str()) : 0;
}

String TDaroruTable::EvalString(const String& Expression)
{
    return SelectForSxCall() ? TextOf(cs_EvalString(Expression.c_str())) : String();
}

bool TDaroruTable::GetDeleted() { return SelectForSxCall() && cs_Deleted(); }

// Outside speed mode, ftString text is padded with spaces to the field size so both paths give a
// fixed width; for example, a Size 10 field holding ABC comes back as ABC followed by seven
// spaces.
String TDaroruTable::GetString(const String& Name)
{
    if (!Select())
        return String();
    if (FSpeedMode)
        return TextOf(cs_GetString(Name.c_str()));
    TField* field = FieldByName(Name);
    String text = field->AsString();
    if (field->DataType() == ftString && static_cast<int>(text.size()) < field->Size())
        text += String(static_cast<size_t>(field->Size()) - text.size(), ' ');
    return text;
}

double TDaroruTable::GetDouble(const String& Name)
{
    if (!Select())
        return 0;
    return FSpeedMode ? cs_GetDouble(Name.c_str()) : FieldByName(Name)->AsFloat();
}

int TDaroruTable::GetLong(const String& Name)
{
    if (!Select())
        return 0;
    return FSpeedMode ? cs_GetLong(Name.c_str()) : FieldByName(Name)->AsInteger();
}

WordBool TDaroruTable::GetLogical(const String& Name)
{
    if (!Select())
        return WordFalse;
    if (FSpeedMode)
        return cs_GetLogical(Name.c_str()) ? WordTrue : WordFalse;
    return FieldByName(Name)->AsBoolean() ? WordTrue : WordFalse;
}

// In speed mode the engine's date text is parsed with StrToDate; empty text, or text starting with
// a space, is a blank date and gives 0 without parsing.
TDateTime TDaroruTable::GetDate(const String& Name)
{
    if (!Select())
        return 0;
    if (!FSpeedMode)
        return FieldByName(Name)->AsDateTime();
    const String text = TextOf(cs_GetDateString(Name.c_str()));
    if (text.empty() || text[0] == ' ')
        return 0;
    return StrToDate(text);
}

// FWorkArea is tested rather than Select() so that an unopened table returns 0 before any scroll
// event fires.
int TDaroruTable::DaroruLocate(const String& Expression, SmallInt Direction, SmallInt Continue)
{
    if (FWorkArea <= 0)
        return 0;
    BeginScroll();
    Select();
    const int result = cs_Locate(Expression.c_str(), Direction, Continue);
    // A result of zero or less means no match; the remembered expression is cleared and that
    // result is returned.
    if (result <= 0) {
        FLocateExpression.clear();
        return result;
    }
    // A positive result is the found record number; it is kept with the direction so
    // DaroruLocateNext can call again with Continue set to -1.
    FLocateExpression = Expression;
    FLocateDirection = Direction;
    if (!FSpeedMode)
        SetRecordInfo(ActiveBuffer(), static_cast<std::uint32_t>(result), bfCurrent);
    Resync({});
    EndScroll();
    return result;
}

int TDaroruTable::DaroruLocateNext() { return DaroruLocate(FLocateExpression, FLocateDirection, -1); }

String TDaroruTable::Alias() { return FWorkArea > 0 ? TextOf(cs_Alias(FWorkArea)) : String(); }
String TDaroruTable::BaseDate() { return Select() ? TextOf(cs_BaseDate()) : String(); }
String TDaroruTable::BaseName() { return Select() ? TextOf(cs_BaseName()) : String(); }

bool TDaroruTable::BlobToFile(const String& Name, const String& FileName)
{
    return Select() && cs_BlobToFile(Name.c_str(), FileName.c_str());
}

int TDaroruTable::FilterAlias(const String& AliasName, const String& Expression)
{
    return Select() ? cs_FilterAlias(AliasName.c_str(), Expression.c_str()) : 0;
}

String TDaroruTable::FilterDlg(XBHWND Window, const String& Title, const String& Expression, SmallInt Options)
{
    if (!Select())
        return String();
    // The dialog can change the filter, so the buffers are resynced after it returns.
    const String result = TextOf(cs_FilterDlg(Window, Title.c_str(), Expression.c_str(), Options));
    Resync({});
    return result;
}

bool TDaroruTable::FLock() { return Select() && cs_Flock(); }
bool TDaroruTable::GetQueryBit(int RecNo) { return Select() && cs_GetQueryBit(RecNo); }
String TDaroruTable::GetScope(SmallInt Which) { return Select() ? TextOf(cs_GetScope(Which)) : String(); }
int TDaroruTable::GetBlob(const String& Name, void* Buffer)
{
    return SelectForSxCall() ? cs_GetBlob(Name.c_str(), Buffer) : 0;
}
int TDaroruTable::GetBlobLength(const String& Name)
{
    return SelectForSxCall() ? cs_GetBlobLength(Name.c_str()) : 0;
}
int TDaroruTable::GetDateJulian(const String& Name)
{
    return SelectForSxCall() ? cs_GetDateJulian(Name.c_str()) : 0;
}
bool TDaroruTable::Empty(const String& Name) { return SelectForSxCall() && cs_Empty(Name.c_str()); }

char* TDaroruTable::GetMemo(const String& Name, Word LineWidth)
{
    return SelectForSxCall() ? cs_GetMemo(Name.c_str(), LineWidth) : nullptr;
}

// These three need only the engine library loaded, not an open table, so they call LoadDLL instead
// of Select().
String TDaroruTable::Descend(const String& Text)
{
    LoadDLL();
    return TextOf(cs_Descend(Text.c_str()));
}

int TDaroruTable::Encrypt(void* Buffer, const String& Password, int Length)
{
    LoadDLL();
    return cs_Encrypt(Buffer, Password.c_str(), Length);
}

int TDaroruTable::Decrypt(void* Buffer, const String& Password, int Length)
{
    LoadDLL();
    return cs_Decrypt(Buffer, Password.c_str(), Length);
}

// The text is held in FStringEx so the returned pointer stays valid until the next GetStringEx
// call on this table.
const char* TDaroruTable::GetStringEx(const String& Name)
{
    FStringEx = GetString(Name);
    return FStringEx.c_str();
}

Byte TDaroruTable::GetByte(const String& Name)
{
    if (!Select())
        return 0;
    // Returns the character code of the field text's first character, or 0 for empty text.
    const String text = FSpeedMode ? TextOf(cs_GetByte(Name.c_str())) : FieldByName(Name)->AsString();
    return text.empty() ? 0 : static_cast<Byte>(text[0]);
}

SmallInt TDaroruTable::GetInteger(const String& Name)
{
    if (!Select())
        return 0;
    return FSpeedMode ? cs_GetInteger(Name.c_str()) : static_cast<SmallInt>(FieldByName(Name)->AsInteger());
}

String TDaroruTable::GetDateString(const String& Name)
{
    if (!Select())
        return String();
    if (FSpeedMode)
        return TextOf(cs_GetDateString(Name.c_str()));
    return FormatDateTime(ShortDateFormat, FieldByName(Name)->AsDateTime());
}

// The list is read from the engine only while FLockListStale is set, then cached. A negative lock
// count becomes an empty list. An Index outside 0 to count minus one gives 0; with 3 locks,
// indexes 0 to 2 read the list and 3 returns 0.
int TDaroruTable::GetLockList(int Index)
{
    if (!Select())
        return 0;
    if (FLockListStale) {
        FLockList.assign(static_cast<size_t>(std::max<int>(0, cs_LockCount())), 0);
        if (!FLockList.empty())
            cs_DBRlockList(FLockList.data());
        FLockListStale = false;
    }
    return Index >= 0 && Index < static_cast<int>(FLockList.size()) ? FLockList[static_cast<size_t>(Index)]
                                                                    : 0;
}

// After the engine encrypts or decrypts, the buffers are reread, and FEncrypted is taken from
// IsEncrypted(0) rather than from the argument.
bool TDaroruTable::EncryptTable(bool Encrypt)
{
    CheckWritable();
    if (!Select())
        return false;
    const bool result = Encrypt ? cs_DbfEncrypt() : cs_DbfDecrypt();
    Resync({});
    FEncrypted = IsEncrypted(0);
    return result;
}

// With no active order there are no index fields, and 0 comes back without asking the engine. For
// example, fields LAST;FIRST hold one separator and give 2.
int TDaroruTable::GetIndexFieldCount()
{
    if (FIndexName.empty())
        return 0;
    // The number of fields, which is one more than the separators between them.
    const String fields = GetFieldsFromExpression(IndexKey());
    return fields.empty() ? 0 : static_cast<int>(std::count(fields.begin(), fields.end(), ';')) + 1;
}
