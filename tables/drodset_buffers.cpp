// Record buffers and the conversion between them and the engine record image.

#include <cstring>
#include <utility>

#include "platform/db/dberror.h"
#include "platform/db/fieldkinds.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/floattext.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/twodigityear.h"
#include "platform/xbengine/xbe50.h"
#include "tables/drodset.h"
#include "tables/droerror.h"

namespace {

// Message raised when a converted value is wider than its field; PutRight raises it, so
// NativeToImage does too.
constexpr const char* OutOfBounds = "Translate error. Value out of bounds";
constexpr const char* NotEditing = "Data set must be in Edit or Insert mode to update";

// memcpy reads the value from a byte position with no alignment requirement; record buffers pack
// values right after a one-byte null flag, so they are rarely aligned.
template<class T> T Load(const char* At)
{
    T value;
    std::memcpy(&value, At, sizeof value);
    return value;
}

template<class T> void Store(char* At, T Value) { std::memcpy(At, &Value, sizeof Value); }

// Parses exactly Count characters and gives 0 when they are not a number; for example Count 2 over
// "0412" gives 4.
int Digits(const char* Text, int Count) { return StrToIntDef(String(Text, static_cast<size_t>(Count)), 0); }

// Text right-aligned in Width; refused when it does not fit.
void PutRight(char* At, int Width, const String& Text)
{
    if (static_cast<int>(Text.size()) > Width)
        throw EDaroruError(OutOfBounds);
    // Blank-fill first and then copy to the end, so Width 5 and "42" give "   42"; an empty Text
    // leaves only spaces, which is how a null number is written.
    std::memset(At, ' ', static_cast<size_t>(Width));
    std::memcpy(At + Width - Text.size(), Text.data(), Text.size());
}

// Leaves Data null and Length zero, so a second call only deletes nullptr.
void FreeEntryData(TDrBlobEntry& Entry)
{
    delete[] Entry.Data;
    Entry.Data = nullptr;
    Entry.Length = 0;
}

// One extra byte always holds a terminating zero, so memo text can also be read as a C string;
// Length 0 gives a one-byte buffer holding only that zero. With Data null the bytes stay unset for
// the caller to fill, as the blob read below does.
void SetEntryData(TDrBlobEntry& Entry, const void* Data, std::int32_t Length)
{
    FreeEntryData(Entry);
    Entry.Data = new char[static_cast<size_t>(Length) + 1];
    if (Length > 0 && Data)
        std::memcpy(Entry.Data, Data, static_cast<size_t>(Length));
    Entry.Data[Length] = 0;
    Entry.Length = Length;
}

}  // namespace

// A memory stream over one blob field of the active record: reading fetches the
// data from the engine once; what is written reaches the engine when the record
// is posted.
class TDrBlobStream : public TMemoryStream {
public:
    TDrBlobStream(TDaroruTable* Table, TField* Field, TBlobStreamMode Mode);
    ~TDrBlobStream() override;

private:
    TDaroruTable* FTable;
    TField* FField;
    TBlobStreamMode FMode;
};

TDrBlobStream::TDrBlobStream(TDaroruTable* Table, TField* Field, TBlobStreamMode Mode)
    : FTable(Table), FField(Field), FMode(Mode)
{
    TDrBlobEntry* entry = Table->GetBlobData(Field);
    // Write mode starts empty. A field with no entry, or a null field, also gives an empty stream.
    if (Mode == bmWrite || !entry || Field->IsNull())
        return;
    // In dsOldValue the data is always read again from the engine rather than from the cached
    // entry; otherwise the engine is asked only until Loaded is set.
    if (Table->State() == dsOldValue || !entry->Loaded) {
        Table->cs_Select(Table->FWorkArea);
        // The engine position is kept here and restored after the read, so loading a blob never
        // moves the table's current record.
        const XBLONG back = Table->cs_RecNo();
        // In dsFilter the cursor is left where it stands; other states move it to the active
        // buffer's record number first.
        if (Table->State() != dsFilter)
            Table->cs_Go(Table->RecNoOf(Table->ActiveBuffer()));
        const String name = Field->FieldName();
        if (Field->DataType() == ftMemo) {
            char* memo = Table->cs_GetMemo(name.c_str(), 0);
            // Memo length comes from strlen, so a memo ends at its first zero byte.
            const auto length = static_cast<std::int32_t>(memo ? std::strlen(memo) : 0);
            SetEntryData(*entry, memo, length);
            if (length > 0)
                Table->cs_MemDealloc(memo);
        } else {
            // The blob's length is asked first, the buffer is sized to it, and only then is the
            // data read into that buffer.
            const std::int32_t length = Table->cs_GetBlobLength(name.c_str());
            FreeEntryData(*entry);
            if (length > 0) {
                SetEntryData(*entry, nullptr, length);
                Table->cs_GetBlob(name.c_str(), entry->Data);
            }
        }
        // Marks the entry as filled, so later streams over the same record copy the cached bytes
        // and skip the engine.
        entry->Loaded = 0xFF;
        Table->cs_Go(back);
    }
    if (entry->Length > 0)
        Write(entry->Data, entry->Length);
    // Rewound so that a reader starts at the first byte after the Write above.
    SetPosition(0);
}

TDrBlobStream::~TDrBlobStream()
{
    // Only write and read-write streams hand their bytes back to the record buffer.
    if (FMode == bmRead)
        return;
    TDrBlobEntry* entry = FTable->GetBlobData(FField);
    if (!entry)
        return;
    SetEntryData(*entry, Memory(), static_cast<std::int32_t>(Size()));
    // Modified tells the posting code that this entry changed; the field-change event lets linked
    // controls refresh.
    entry->Modified = 0xFF;
    FTable->DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(FField));
}

std::unique_ptr<TStream> TDaroruTable::CreateBlobStream(TField* Field, TBlobStreamMode Mode)
{
    return std::make_unique<TDrBlobStream>(this, Field, Mode);
}

TDrBlobEntry* TDaroruTable::BlobEntries(TRecordBuffer Buffer) const
{
    // The entries hold pointers: their area starts on an 8-byte boundary.
    const int at = (FFieldAreaSize + CalcFieldsSize() + 7) / 8 * 8;
    return reinterpret_cast<TDrBlobEntry*>(Buffer + at);
}

TDrBlobEntry* TDaroruTable::GetBlobData(TField* Field)
{
    // FBlobIndex maps a field number minus one to its entry index and is negative for fields
    // without one; calculated fields (FieldNo 0 or less) never have an entry.
    if (Field->FieldNo() <= 0 || FBlobIndex[Field->FieldNo() - 1] < 0)
        return nullptr;
    TRecordBuffer buffer = State() == dsFilter ? FFilterBuffer : ActiveBuffer();
    return &BlobEntries(buffer)[FBlobIndex[Field->FieldNo() - 1]];
}

std::uint32_t TDaroruTable::RecNoOf(TRecordBuffer Buffer) const
{
    // The record number is four bytes at FRecInfoOffset; the same bytes serve as the bookmark.
    return Load<std::uint32_t>(Buffer + FRecInfoOffset);
}

void TDaroruTable::SetRecNoOf(TRecordBuffer Buffer, std::uint32_t RecNo) const
{
    Store(Buffer + FRecInfoOffset, RecNo);
}

void TDaroruTable::SetRecordInfo(TRecordBuffer Buffer, std::uint32_t RecNo, TBookmarkFlag Flag)
{
    SetRecNoOf(Buffer, RecNo);
    SetBookmarkFlag(Buffer, Flag);
}

// The size reported excludes the five trailing bytes: the record number and the bookmark flag.
int TDaroruTable::GetRecordSize() { return FRecInfoOffset; }

TRecordBuffer TDaroruTable::AllocRecordBuffer()
{
    // Five bytes follow FRecInfoOffset: a four-byte record number and a one-byte bookmark flag.
    const size_t size = static_cast<size_t>(FRecInfoOffset) + 5;
    TRecordBuffer buffer = new char[size];
    // Zero-filled so each blob entry starts with null Data, which lets the first ClearBlobEntries
    // free it without harm.
    std::memset(buffer, 0, size);
    return buffer;
}

void TDaroruTable::ClearBlobEntries(TRecordBuffer Buffer)
{
    TDrBlobEntry* entries = BlobEntries(Buffer);
    for (int i = 0; i < FBlobCount; ++i) {
        FreeEntryData(entries[i]);
        // The memset clears Loaded, Modified and the pointer left by FreeEntryData.
        std::memset(&entries[i], 0, sizeof entries[i]);
        // A blank reference: no memo, as the file writes it.
        std::memset(entries[i].Reference, ' ', sizeof entries[i].Reference);
    }
}

void TDaroruTable::FreeRecordBuffer(TRecordBuffer& Buffer)
{
    if (!Buffer)
        return;
    // Entries own heap data, so they are freed before the buffer that holds them.
    ClearBlobEntries(Buffer);
    delete[] Buffer;
    Buffer = nullptr;
}

void TDaroruTable::InternalInitRecord(TRecordBuffer Buffer)
{
    // Every field's flag byte becomes 0, so each field of a new record reads as null; calculated
    // fields are left as they are.
    std::memset(Buffer, 0, static_cast<size_t>(FFieldAreaSize));
    SetRecNoOf(Buffer, 0);
    ClearBlobEntries(Buffer);
}

void TDaroruTable::GetBookmarkData(TRecordBuffer Buffer, void* Data)
{
    std::memcpy(Data, Buffer + FRecInfoOffset, 4);
}

void TDaroruTable::SetBookmarkData(TRecordBuffer Buffer, const void* Data)
{
    // A null Data leaves the stored record number unchanged.
    if (Data)
        std::memcpy(Buffer + FRecInfoOffset, Data, 4);
}

TBookmarkFlag TDaroruTable::GetBookmarkFlag(TRecordBuffer Buffer)
{
    return static_cast<TBookmarkFlag>(Buffer[FRecInfoOffset + 4]);
}

void TDaroruTable::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value)
{
    Buffer[FRecInfoOffset + 4] = static_cast<char>(Value);
}

void TDaroruTable::ClearBuffers()
{
    TDataSet::ClearBuffers();
    // After the base class clears the buffers, the active buffer is reset so that no stale field
    // data or blob entries remain.
    if (FCursorOpen && BufferCount() > 0)
        InternalInitRecord(ActiveBuffer());
}

void TDaroruTable::ClearCalcFields(TRecordBuffer Buffer)
{
    std::memset(Buffer + FFieldAreaSize, 0, static_cast<size_t>(CalcFieldsSize()));
}

void TDaroruTable::RefreshInternalCalcFields(TRecordBuffer Buffer) { GetCalcFields(Buffer); }

TRecordBuffer TDaroruTable::CurrentBuffer() const
{
    // Chooses the buffer by state: calculated fields, filter tests and ordinary reads each work on
    // their own buffer; nullptr when there are no buffers.
    switch (State()) {
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return FFilterBuffer;
    default: return BufferCount() > 0 ? ActiveBuffer() : nullptr;
    }
}

bool TDaroruTable::GetFieldData(TField* Field, void* Buffer)
{
    TRecordBuffer record = FCursorOpen ? CurrentBuffer() : nullptr;
    if (!record)
        return false;
    // Every field is stored as one null-flag byte followed by DataSize bytes; table fields sit at
    // their BufferOffset, calculated fields after the field area.
    const char* at = Field->FieldNo() > 0 ? record + InfoOf(Field).BufferOffset
                                          : record + FFieldAreaSize + Field->Offset();
    if (at[0] == 0)
        return false;
    // A null Buffer only asks whether the field has a value.
    if (Buffer)
        std::memcpy(Buffer, at + 1, static_cast<size_t>(Field->DataSize()));
    return true;
}

void TDaroruTable::SetFieldData(TField* Field, const void* Buffer)
{
    // Ignored silently on a closed dataset.
    if (!Active())
        return;
    const bool calculated = Field->FieldNo() <= 0;
    // Calculated fields may be set in any state; table fields only while editing or inserting.
    if (!calculated && State() != dsEdit && State() != dsInsert)
        Raise(NotEditing);
    Field->Validate(Buffer);
    TRecordBuffer record = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
    char* at = calculated ? record + FFieldAreaSize + Field->Offset() : record + InfoOf(Field).BufferOffset;
    const size_t size = static_cast<size_t>(Field->DataSize());
    // A null Buffer writes a null: the flag becomes 0 and the data bytes are zeroed.
    at[0] = Buffer ? 1 : 0;
    if (Buffer)
        std::memcpy(at + 1, Buffer, size);
    else
        std::memset(at + 1, 0, size);
    // No change event while calculated fields are filled, a filter is tested or a new value is
    // set.
    if (State() != dsCalcFields && State() != dsFilter && State() != dsNewValue)
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
}

void TDaroruTable::ReadXBEToNative(TRecordBuffer Buffer)
{
    // An encrypted table opened without a password shows every field as present but masked.
    const bool masked = FEncrypted && FPassword.empty();
    for (TField* field : Fields()) {
        if (field->FieldNo() <= 0)
            continue;
        const TFieldInfo& info = InfoOf(field);
        char* d = Buffer + info.BufferOffset;
        const char* s = FScratch.data() + info.RecordOffset;
        const int w = info.Width;
        // The field's text without its padding, read only by the fields kept as numbers.
        const auto trimmed = [s, w] { return Trim(String(s, static_cast<size_t>(w))); };
        if (masked) {
            d[0] = 1;
            // Strings fill with '*' and the last byte becomes the terminator, leaving DataSize - 1
            // stars; other types hold zeros.
            std::memset(d + 1, field->DataType() == ftString ? '*' : 0,
                        static_cast<size_t>(field->DataSize()));
            if (field->DataType() == ftString)
                d[field->DataSize()] = 0;
            continue;
        }
        switch (field->DataType()) {
        case ftString: {
            d[0] = 1;
            // Trailing blanks are dropped and w + 1 bytes are zeroed, so the text stays
            // terminated; a string field is never null, even when it is blank.
            const String value = TrimRight(String(s, static_cast<size_t>(w)));
            std::memset(d + 1, 0, static_cast<size_t>(w) + 1);
            std::memcpy(d + 1, value.data(), value.size());
            break;
        }
        case ftSmallint:
        case ftInteger: {
            const String text = trimmed();
            // A blank field is null with value 0; "   42" gives 42.
            d[0] = text.empty() ? 0 : 1;
            if (field->DataType() == ftSmallint)
                Store<std::int16_t>(d + 1, text.empty() ? 0 : static_cast<std::int16_t>(StrToInt(text)));
            else
                Store<std::int32_t>(d + 1, text.empty() ? 0 : StrToInt(text));
            break;
        }
        case ftBoolean: {
            const String text = trimmed();
            d[0] = text.empty() ? 0 : 1;
            // True is read from the first raw byte only: 'T' or 'Y' give -1 and anything else
            // gives 0.
            Store<std::int16_t>(d + 1, !text.empty() && (s[0] == 'T' || s[0] == 'Y') ? -1 : 0);
            break;
        }
        case ftFloat:
        case ftCurrency: {
            const String text = trimmed();
            d[0] = text.empty() ? 0 : 1;
            String number = text;
            // Commas become spaces before the text is parsed.
            for (char& c : number)
                if (c == ',')
                    c = ' ';
            Store<double>(d + 1, text.empty() ? 0.0 : StrToFloat(number));
            break;
        }
        case ftDate: {
            // The raw date is eight characters: year digits 0-3, month 4-5, day 6-7. A blank or
            // zero second byte marks a null date.
            if (s[1] == ' ' || s[1] == 0) {
                d[0] = 0;
                Store<std::int32_t>(d + 1, 0);
                break;
            }
            d[0] = 1;
            // A month or day of "00" gives a date that is present but holds 0, not a null.
            if (std::memcmp(s + 4, "00", 2) == 0 || std::memcmp(s + 6, "00", 2) == 0) {
                Store<std::int32_t>(d + 1, 0);
                break;
            }
            const TDateTime date = EncodeDate(Digits(s, 4), Digits(s + 4, 2), Digits(s + 6, 2));
            Store<std::int32_t>(d + 1, static_cast<std::int32_t>(date) + DateDelta);
            break;
        }
        case ftMemo:
        case ftBlob: {
            TDrBlobEntry& entry = BlobEntries(Buffer)[FBlobIndex[field->FieldNo() - 1]];
            FreeEntryData(entry);
            entry.Modified = entry.Loaded = 0;
            // A record being appended at EOF keeps the blank reference set when it was initialised
            // instead of copying one from the scratch image.
            if (!(State() == dsInsert && GetEOF()))
                std::memcpy(entry.Reference, s, sizeof entry.Reference);
            // The field is null when its reference equals the blank literal.
            d[0] = std::memcmp(entry.Reference, "          ", sizeof entry.Reference) == 0 ? 0 : 1;
            break;
        }
        default: break;
        }
    }
}

void TDaroruTable::NativeToImage(TRecordBuffer Buffer, String& Image)
{
    for (TField* field : Fields()) {
        if (field->FieldNo() <= 0)
            continue;
        const TFieldInfo& info = InfoOf(field);
        const char* d = Buffer + info.BufferOffset;
        const bool null = d[0] == 0;
        char* s = Image.data() + info.RecordOffset;
        const int w = info.Width;
        switch (field->DataType()) {
        case ftString: {
            // Text is cut to the field width and padded with spaces; a null string writes only
            // spaces.
            const size_t length = null ? 0 : std::min(std::strlen(d + 1), static_cast<size_t>(w));
            std::memset(s, ' ', static_cast<size_t>(w));
            std::memcpy(s, d + 1, length);
            break;
        }
        case ftSmallint: PutRight(s, w, null ? String() : IntToStr(Load<std::int16_t>(d + 1))); break;
        case ftInteger: PutRight(s, w, null ? String() : IntToStr(Load<std::int32_t>(d + 1))); break;
        // Any nonzero value writes 'T', zero writes 'F' and a null writes a space.
        case ftBoolean: s[0] = null ? ' ' : Load<std::int16_t>(d + 1) ? 'T' : 'F'; break;
        case ftFloat:
        case ftCurrency: {
            String mask = "0";
            // Decimals 2 give the mask "0.00", so 3.14159 is formatted as "3.14" and at width 6 is
            // stored as "  3.14".
            if (info.Decimals > 0)
                mask += "." + String(static_cast<size_t>(info.Decimals), '0');
            // A number that does not fit its field is refused, not cut.
            PutRight(s, w, null ? String() : FormatFloat(mask, Load<double>(d + 1)));
            break;
        }
        case ftDate: {
            if (null) {
                std::memcpy(s, "        ", 8);
                break;
            }
            int year = 0, month = 0, day = 0;
            DecodeDate(static_cast<TDateTime>(Load<std::int32_t>(d + 1) - DateDelta), year, month, day);
            // A two-digit year is widened through the FEpoch window before it is written.
            if (year < 100)
                year = EpochWindowYear(year, FEpoch);
            // The year is padded to four digits: 987 gives "0000987", and four characters from
            // position 4 give "0987"; month and day get a leading zero below 10.
            const String text =
                    Copy("0000" + IntToStr(year), static_cast<int>(IntToStr(year).size()) + 1, 4) +
                    (month < 10 ? "0" : "") + IntToStr(month) + (day < 10 ? "0" : "") + IntToStr(day);
            std::memcpy(s, text.data(), 8);
            break;
        }
        case ftMemo:
        case ftBlob: {
            const TDrBlobEntry& entry = BlobEntries(Buffer)[FBlobIndex[field->FieldNo() - 1]];
            std::memcpy(s, entry.Reference, sizeof entry.Reference);
            break;
        }
        default: break;
        }
    }
}

void TDaroruTable::WriteNativeToXBE(TRecordBuffer Buffer)
{
    if (!Select())
        return;
    // When the dataset's field count differs from FFieldCount, the stored record is read first, so
    // bytes of fields not converted keep the file's values.
    if (FieldCount() != FFieldCount)
        cs_GetRecord(FScratch.data());
    NativeToImage(Buffer, FScratch);
    // The first byte is the deletion mark: blank for an insert, '*' kept for a record the engine
    // reports as deleted.
    if (State() == dsInsert)
        FScratch[0] = ' ';
    else if (cs_Deleted())
        FScratch[0] = '*';
    CheckWrite(cs_PutRecord(FScratch.c_str()), "write the record");
}

void TDaroruTable::CheckWrite(bool Ok, const char* What) const
{
    if (Ok) {
        // Written, but perhaps not on the disk: told once the write is over
        // (ReportFlushFailure). Any other note the engine leaves with a write
        // that succeeded (a peer's change it rolled back) is no failure of it.
        if (AccessMethod() == amLocal && XbeLastError() == XBE_E_NOT_FLUSHED)
            FFlushFailure = XbeLastErrorText();
        return;
    }
    // The engine's text is read before anything else can replace it.
    const String reason = XbeLastErrorText();
    Raise(String("Unable to ") + What + (reason.empty() ? String() : ": " + reason));
}

void TDaroruTable::ReportFlushFailure()
{
    if (FFlushFailure.empty())
        return;
    // The note is cleared before raising, so each flush failure is reported only once.
    const String failure = std::exchange(FFlushFailure, String());
    Raise(failure + "  What was written stays; check the disk and make a back-up.");
}

void TDaroruTable::GetBinary(const String& FieldName, void* Buffer)
{
    if (!Select())
        return;
    const TFieldInfo& info = InfoOf(FieldByName(FieldName));
    // Reads the stored record, not the edit buffer, and copies Width raw bytes with no conversion;
    // Buffer must hold that many.
    cs_Go(GetSXRecno());
    cs_GetRecord(FScratch.data());
    std::memcpy(Buffer, FScratch.data() + info.RecordOffset, static_cast<size_t>(info.Width));
}

void TDaroruTable::PutBinary(const String& FieldName, const void* Buffer)
{
    // With FSpeedMode the edit-state check and the closing Resync are both skipped, so the write
    // goes straight to the engine.
    CheckWritable();
    if (!FSpeedMode)
        CheckEditing();
    if (FWorkArea <= 0)
        return;
    const TFieldInfo& info = InfoOf(FieldByName(FieldName));
    Select();
    // Raw bytes overwrite the field inside FScratch, and that whole image is put as the record at
    // once.
    std::memcpy(FScratch.data() + info.RecordOffset, Buffer, static_cast<size_t>(info.Width));
    CheckWrite(cs_PutRecord(FScratch.c_str()), "write the record");
    if (!FSpeedMode)
        Resync({});
}

void TDaroruTable::CheckWritable() const
{
    // Raises only when FErrorFunc is -1; any other value lets the write go on silently.
    if (FReadOnly && FErrorFunc == -1)
        Raise(dbtext::DataSetReadOnly);
}

void TDaroruTable::CheckEditing() const
{
    if (State() != dsEdit && State() != dsInsert)
        Raise(NotEditing);
}

void TDaroruTable::SetWriteBlobHdr(WordBool Value)
{
    // Compared by truth value, so two different nonzero values count as equal and the engine is
    // not asked again.
    if ((Value != 0) == (FWriteBlobHdr != 0))
        return;
    FWriteBlobHdr = Value;
    SysProp(XBE_PROP_SET_BLOB_HEADER, Value ? XBPROP(-1) : XBPROP(0));
}
