// Making tables: a client's three tables, the pick list, and the rebuild of a
// client's index files.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "app/clientdatabase.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sharelocks.h"
#include "platform/rtl/strutils.h"
#include "tables/droerror.h"

namespace {

// Table, schema and what the question asked before it is created calls it.
struct TClientTable {
    TDaroruTable* TDClientDataBase::*Table;
    const TTableSchema* Schema;
    const char* Database;
};

const TClientTable ClientTables[] = {
        {&TDClientDataBase::tblClient, &ClientSchema, "client"},
        {&TDClientDataBase::tblEmployee, &EmployeeSchema, "employee"},
        {&TDClientDataBase::tblTransactions, &TransactionSchema, "transactions"},
};

// The question before a missing table of a client is created.
String CreateQuestion(const TClientTable& Table)
{
    return String("The ") + Table.Database +
           " database does not exist at this data location.  Would you like to create it now?";
}

String FileOf(const String& Dir, const TTableSchema& Schema, const char* Extension)
{
    return Dir + Schema.Name + Extension;
}

// The name the new pick list is made under before it takes the list's place.
const char* const NewClientListName = "CLIENTLIST_NEW";

bool InUse(const String& FileName) { return sharelocks::FileInUse(ResolvePath(FileName)); }

// Opens the aimed table exclusively and builds every tag of the schema in its
// structural index; the table is closed again, also when a step fails.
void BuildTags(TDaroruTable* Table, const TTableSchema& Schema)
{
    Table->SetExclusive(WordTrue);
    Table->Open();
    try {
        for (const char* tag : Schema.Tags)
            Table->IndexTag("", tag, tag, 0, false, "");
    } catch (...) {
        Table->Close();
        throw;
    }
    Table->Close();
}

// Makes sure Dir exists; one level is created.
void NeedDirectory(const String& Dir)
{
    if (!DirectoryExists(Dir) && !CreateDir(Dir))
        throw EDatabaseError("Unable to create the directory " + Dir);
}

}  // namespace

void TDClientDataBase::CreateTableFile(TDaroruTable* Table, const String& Dir, const TTableSchema& Schema)
{
    if (!Table->CreateNew(Dir + Schema.Name, 2, static_cast<SmallInt>(Schema.Fields.size())))
        throw EDatabaseError("Unable to create the table " + FileOf(Dir, Schema, ".DBF"));
    for (const TFieldSchema& f : Schema.Fields)
        Table->CreateField(f.Name, String(1, f.Type), static_cast<SmallInt>(f.Width),
                           static_cast<SmallInt>(f.Decimals));
    Table->CreateExec();
}

void TDClientDataBase::CreateClientTable(TDaroruTable* Table, const String& Dir, const TTableSchema& Schema)
{
    CreateTableFile(Table, Dir, Schema);
    if (&Schema == &ClientSchema) {
        // The payer's one record.
        Aim(Table, Dir, Schema.Name, false);
        Table->Open();
        try {
            Table->Append();
            Table->FieldByName("DATA_VER")->SetAsInteger(1);
            Table->Post();
        } catch (...) {
            Table->Close();
            throw;
        }
        Table->Close();
        return;
    }
    // An index file left from an earlier table would not match the new one.
    const String cdx = FileOf(Dir, Schema, ".CDX");
    if (FileExists(cdx) && !DeleteFile(ResolvePath(cdx)))
        throw EDatabaseError("Unable to delete the old index file " + cdx);
    Aim(Table, Dir, Schema.Name, true);
    BuildTags(Table, Schema);
}

bool TDClientDataBase::HasClientTables(const String& ID) const
{
    const String dir = ClientDir(ID);
    return std::ranges::any_of(
            ClientTables, [&](const TClientTable& t) { return FileExists(FileOf(dir, *t.Schema, ".DBF")); });
}

void TDClientDataBase::CreateClientTables(const String& ID)
{
    const String dir = ClientDir(ID);
    if (HasClientTables(ID))
        throw EDatabaseError("The client " + ID + " already has its tables in " + dir +
                             "; they were left as they are.");
    CreateClientTablesIn(dir);
}

void TDClientDataBase::CreateClientTablesIn(const String& Dir)
{
    // The tables of the open client are the ones that make the files.
    CloseClient();
    const int steps = static_cast<int>(std::size(ClientTables));
    // One step at the start, one more after each table: the last goes past the end.
    int position = 1;
    DoProgress(position, steps);
    try {
        NeedDirectory(Dir);
        for (const TClientTable& t : ClientTables) {
            CreateClientTable(this->*t.Table, Dir, *t.Schema);
            DoProgress(++position, steps);
        }
    } catch (...) {
        // The progress shown ends with the failure.
        DoProgress(steps + 1, steps);
        throw;
    }
}

void TDClientDataBase::EnsureClientTables(const String& ID)
{
    const String dir = ClientDir(ID);
    // A data directory that is gone (a share not mounted) is no place for a
    // client: the opening that follows says what is missing.
    if (!DirectoryExists(DataDir))
        return;
    for (const TClientTable& t : ClientTables) {
        if (FileExists(FileOf(dir, *t.Schema, ".DBF")) || !DoAskYesNo(CreateQuestion(t)))
            continue;
        NeedDirectory(dir);
        CloseClient();
        CreateClientTable(this->*t.Table, dir, *t.Schema);
    }
}

bool TDClientDataBase::RebuildTags(TDaroruTable* Table, const String& Dir, const TTableSchema& Schema)
{
    Aim(Table, Dir, Schema.Name, true);
    try {
        Table->OpenToRebuildIndex();
    } catch (const Exception&) {
        return false;
    }
    bool built = false;
    try {
        TDaroruWriteGroup group(Table);
        try {
            Table->StartIndexAnew();
            for (const char* tag : Schema.Tags)
                Table->IndexTag("", tag, tag, 0, false, "");
            group.Done();
        } catch (...) {
            group.Abandon();
            throw;
        }
        // Records the engine found damaged (a write a full disk cut short in an
        // older build) go next, in a change of their own that keeps every other
        // record and builds the tags again over them.
        if (Table->RecordsDamagedAtOpen())
            Table->Reindex();
        built = true;
    } catch (const Exception&) {
    }
    Table->Close();
    // The index an earlier build of the program set aside while it rebuilt one
    // is of no use once the index is whole.
    const String aside = ResolvePath(FileOf(Dir, Schema, ".CDX")) + ".OLD";
    if (built && FileExists(aside))
        DeleteFile(aside);
    return built;
}

bool TDClientDataBase::ReindexClient(const String& ID)
{
    if (!IsValidID(ID))
        return false;
    const String dir = ClientDir(ID);
    if (!FileExists(dir + "CLIENT.DBF"))
        return false;
    const bool wasOpen = IsClientOpen(dir);
    if (wasOpen)
        CloseClient();
    const bool ok = ReindexTablesIn(dir);
    if (wasOpen)
        OpenClient();
    return ok;
}

bool TDClientDataBase::ReindexTablesIn(const String& Dir)
{
    // Both tables must be free before either index is touched.
    for (const TTableSchema* schema : {&TransactionSchema, &EmployeeSchema}) {
        const String dbf = FileOf(Dir, *schema, ".DBF");
        if (!FileExists(dbf) || InUse(dbf) || InUse(FileOf(Dir, *schema, ".CDX")))
            return false;
    }
    return RebuildTags(tblTransactions, Dir, TransactionSchema) &&
           RebuildTags(tblEmployee, Dir, EmployeeSchema);
}

bool TDClientDataBase::ClientListInUse() const
{
    return InUse(FileOf(ProgramDir, ClientListSchema, ".DBF")) ||
           InUse(FileOf(ProgramDir, ClientListSchema, ".CDX"));
}

TListReplacement TDClientDataBase::ReplaceClientList(const std::function<void(TDaroruTable* List)>& Fill,
                                                     String& Failure)
{
    const bool wasOpen = tblClientList->Active();
    CloseClientList();
    const ScopeExit reopen([&] {
        if (!wasOpen)
            return;
        try {
            OpenClientList();
        } catch (const Exception&) {
        }
    });
    // Another open of the list, here or on another computer, keeps it as it is.
    if (ClientListInUse())
        return TListReplacement::InUse;
    const TTableSchema freshSchema {NewClientListName, ClientListSchema.Fields, {}};
    const String fresh = FileOf(ProgramDir, freshSchema, ".DBF");
    const String list = FileOf(ProgramDir, ClientListSchema, ".DBF");
    const String index = FileOf(ProgramDir, ClientListSchema, ".CDX");
    const auto fail = [&](const String& Why) {
        tblClientList->Close();
        RemoveNewClientList();
        Failure = Why;
        return TListReplacement::Failed;
    };
    // The new list is made whole beside the old one, which stays in use until
    // the new one takes its name in one step.
    try {
        if (!RemoveNewClientList())
            return fail("the file " + fresh + " is in use");
        CreateTableFile(tblClientList, ProgramDir, freshSchema);
        Aim(tblClientList, ProgramDir, freshSchema.Name, true);
        tblClientList->Open();
        TDaroruWriteGroup group(tblClientList);
        Fill(tblClientList);
        group.Done();
        tblClientList->Close();
    } catch (const Exception& E) {
        return fail(E.Message());
    }
    if (ClientListInUse())
        return fail("the list was opened meanwhile");
    // The old index goes first: an index never stands beside a table it was
    // not built for. A list without its index gets one at its next opening.
    if (FileExists(index) && !DeleteFile(index))
        return fail("its index file " + index + " is in use");
    if (!SyncDirectory(ProgramDir) || !RenameFile(fresh, list) || !SyncDirectory(ProgramDir))
        return fail(String("the new list could not take the place of ") + list + ": " +
                    std::strerror(errno != 0 ? errno : EIO));
    if (!RebuildTags(tblClientList, ProgramDir, ClientListSchema)) {
        Failure = "the index file " + index + " could not be written";
        return TListReplacement::IndexPending;
    }
    return TListReplacement::Done;
}

bool TDClientDataBase::RemoveNewClientList() const
{
    bool removed = true;
    for (const char* extension : {".DBF", ".CDX", ".JNL"}) {
        const String file = ProgramDir + NewClientListName + extension;
        if (FileExists(file) && !DeleteFile(file))
            removed = false;
    }
    return removed;
}

bool TDClientDataBase::CreateClientList()
{
    String failure;
    return ReplaceClientList([](TDaroruTable*) {}, failure) == TListReplacement::Done;
}

TListReplacement TDClientDataBase::RebuildClientList(TDaroruTable* Reader, const std::vector<String>& Names,
                                                     const std::function<void(const String& Name)>& Adding,
                                                     std::vector<String>& Skipped, String& Failure)
{
    return ReplaceClientList(
            [&](TDaroruTable* List) {
                for (const String& name : Names) {
                    const String dir = DataDir + name + "/";
                    if (!FileExists(dir + "CLIENT.DBF"))
                        continue;
                    // A name the list cannot hold whole would later name no directory.
                    if (!IsValidID(name)) {
                        Skipped.push_back(name);
                        continue;
                    }
                    try {
                        Aim(Reader, dir, "CLIENT.DBF", false);
                        Reader->SetTableType(ttSXFOX);
                        Reader->Open();
                        const ScopeExit closeReader([Reader] { Reader->Close(); });
                        Adding(name);
                        List->Append();
                        List->FieldByName("ID")->SetAsString(name);
                        List->FieldByName("NAME")->SetAsString(Reader->FieldByName("NAME1")->AsString());
                        List->FieldByName("PATH")->SetAsString(DataDir + name);
                        List->Post();
                    } catch (const EDaroruOpenError&) {
                        Skipped.push_back(name);
                    }
                }
            },
            Failure);
}

void TDClientDataBase::EnterInPickList(const String& ID, const String& Name)
{
    OpenClientList();
    const ScopeExit closeList([this] { CloseClientList(); });
    TDaroruTable* list = tblClientList;
    try {
        list->SetOrder(list->TagArea("ID"));
        // The search finds the nearest key too: only the client's own row is its row.
        if (list->Seek(ID) && Trim(list->FieldByName("ID")->AsString()) == ID)
            list->Edit();
        else
            list->Append();
        list->FieldByName("ID")->SetAsString(ID);
        list->FieldByName("NAME")->SetAsString(Name);
        list->FieldByName("PATH")->SetAsString(ExcludeTrailingPathDelimiter(ClientDir(ID)));
        list->Post();
    } catch (...) {
        if (list->State() != dsBrowse)
            list->Cancel();
        throw;
    }
}

String TDClientDataBase::PayerName(const String& ID)
{
    TDaroruTable payer(nullptr);
    Aim(&payer, ClientDir(ID), "CLIENT.DBF", false);
    payer.SetTableType(ttSXFOX);
    try {
        payer.Open();
        const ScopeExit close([&payer] { payer.Close(); });
        payer.First();
        return payer.FieldByName("NAME1")->AsString();
    } catch (const Exception&) {
        return "";
    }
}

bool TDClientDataBase::SettleClientList()
{
    const String list = FileOf(ProgramDir, ClientListSchema, ".DBF");
    // What a replacement stopped half-way left beside the list.
    RemoveNewClientList();
    RemoveLeftTemporaries(ProgramDir);
    if (!FileExists(list))
        return CreateClientList();
    if (ClientListHasTags())
        return true;
    const bool wasOpen = tblClientList->Active();
    CloseClientList();
    const bool built = !ClientListInUse() && RebuildTags(tblClientList, ProgramDir, ClientListSchema);
    if (wasOpen)
        OpenClientList();
    return built;
}

bool TDClientDataBase::ClientListHasTags()
{
    TDaroruTable probe(nullptr);
    Aim(&probe, ProgramDir, ClientListSchema.Name, false);
    try {
        probe.Open();
    } catch (const Exception&) {
        return false;
    }
    const bool whole = std::ranges::all_of(ClientListSchema.Tags,
                                           [&](const char* tag) { return probe.TagArea(tag) > 0; });
    probe.Close();
    return whole;
}
