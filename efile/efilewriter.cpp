/*
 * Writes the information-return file for the current client into the client's directory.
 * BuildElectronicFile makes two passes over the recipient rows. The first pass sums them, because
 * the transmitter and payer records come first and must carry the payee count and the amount
 * codes. The second pass appends a payee record for each filed row, then the end-of-payer record
 * and the end-of-transmission record. The missing-items list is reset before any record is built,
 * since building the records fills it. WriteElectronicFile reads that list afterwards to decide
 * what to offer the user.
 */
#include "efile/efilewriter.h"

#include <cmath>
#include <vector>

#include "app/mainform.h"
#include "app/smalldialogs.h"
#include "efile/efilerecords.h"
#include "efile/efilerejects.h"
#include "efile/missingitems.h"
#include "efile/transmitterinfo.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/texthelpers.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/application.h"
#include "platform/win/launcher.h"

namespace {

// The filing system's logon page, offered once a complete file is written.
const char* const FireLogonPage = "https://fire.irs.gov";

const char* const DefaultFileName = "ELF1099";

String Text(TDataSet& Table, const char* Field) { return Table.FieldByName(Field)->AsString(); }

Int64 Cents(TDataSet& Table, const char* Field)
{
    // Rounded, not truncated: 19.99 as a double times 100 is just under 1999, which llround makes
    // 1999 cents where a plain cast would give 1998.
    return std::llround(Table.FieldByName(Field)->AsFloat() * 100.0);
}

TPayer ReadPayer(TDataSet& Client)
{
    return {Text(Client, "NAME1"),  Text(Client, "NAME2"), Text(Client, "ADDRESS1"),
            Text(Client, "CITY"),   Text(Client, "STATE"), Text(Client, "ZIP"),
            Text(Client, "TAX_ID"), Text(Client, "SSN"),   Text(Client, "TELEPHONE")};
}

TPayee ReadPayee(TDataSet& Row)
{
    TPayee payee {Text(Row, "NAME1"),      Text(Row, "LAST"),     Text(Row, "TAX_ID"), Text(Row, "SSN"),
                  Text(Row, "ADDRESS"),    Text(Row, "CITY"),     Text(Row, "STATE"),  Text(Row, "ZIP"),
                  Text(Row, "TRANS_TYPE"), Text(Row, "DIR_SALES")};
    payee.Total = Cents(Row, "TOTAMT");
    payee.FederalWithheld = Cents(Row, "FWT");
    payee.StateWithheld = Cents(Row, "SWT1");
    return payee;
}

// The amount codes, count and control totals over every row of the recipients.
TPayeeSummary SumPayeeAmounts(TDataSet& Recipients, TReturnKind Kind)
{
    // This pass uses the same kind as the writing pass, so Add passes over exactly the rows that
    // IsFiled leaves out below.
    TPayeeSummary summary(Kind);
    for (Recipients.First(); !Recipients.Eof(); Recipients.Next())
        summary.Add(ReadPayee(Recipients));
    return summary;
}

// A name that stays inside its directory: no separators, not "." or "..".
bool IsPlainFileName(const String& Name)
{
    // "ELF1099" passes, while "", ".." and "sub/ELF1099" are refused, since they name nothing or
    // reach outside the client's directory.
    return !Name.empty() && Name != "." && Name != ".." && Name.find_first_of("/\\") == String::npos;
}

}  // namespace

String ElectronicFileName(const TDClientDataBase& Data)
{
    // An empty replacement name falls back to the default name.
    return Data.ReplacementFileName.empty() ? String(DefaultFileName) : Data.ReplacementFileName;
}

int BuildElectronicFile(TDClientDataBase& Data, const String& Path, const std::function<void()>& Step)
{
    ResetMissingItems();
    const TReturnKind kind = ReturnKind(Data);
    const TPayer payer = ReadPayer(*Data.tblClient);
    TDaroruTable& recipients = *Data.tblEmployee;
    const TPayeeSummary summary = SumPayeeAmounts(recipients, kind);

    String file = TransmitterRecord(Data, payer, summary.Payees());
    Step();
    file += PayerRecord(Data, payer, summary.AmountCodes());
    Step();
    // The transmitter record is number 1 and the payer record number 2. So ++sequence gives the
    // first payee 3, and the two closing records follow the last payee.
    int sequence = 2;
    // The end-of-payer count and totals come from this second summary, so they sum exactly the
    // payee records written.
    TPayeeSummary written(kind);
    // Stored once the file is complete: a changed LAST could move its row in
    // the active order while the rows are being read.
    std::vector<std::pair<TBookmark, String>> lastNames;
    for (recipients.First(); !recipients.Eof(); recipients.Next()) {
        TPayee payee = ReadPayee(recipients);
        if (IsFiled(payee, kind)) {
            // With neither a tax ID nor a surname, the surname is taken from NAME1 for this
            // record. Only a non-empty result is kept for storing back.
            if (payee.TaxID.empty() && payee.Last.empty()) {
                payee.Last = SurnameOf(payee.Name1);
                if (!payee.Last.empty())
                    lastNames.emplace_back(recipients.GetBookmark(), payee.Last);
            }
            file += PayeeRecord(payee, kind, ++sequence);
            written.Add(payee);
        }
        Step();
    }
    file += EndOfPayerRecord(written.Payees(), written.Totals(), ++sequence);
    Step();
    file += EndOfTransmissionRecord(written.Payees(), ++sequence);
    Step();
    Step();
    // The whole text is built before anything is written. If the write throws, the derived
    // surnames are never stored, so the table changes only together with a written file.
    if (!WriteFileAtomically(Path, file))
        throw EInOutError("Unable to write " + Path + ": the file is in use or cannot be replaced");

    // Each row is found again by its bookmark, so the row edited is the one that was read.
    for (const auto& [row, last] : lastNames) {
        recipients.GotoBookmark(row);
        recipients.Edit();
        recipients.FieldByName("LAST")->SetAsString(last);
        recipients.Post();
    }
    return written.Payees();
}

void WriteElectronicFile()
{
    TDClientDataBase& data = *DClientDataBase;
    const String name = ElectronicFileName(data);
    // The name is checked before the path is joined, so a refused name writes nothing.
    if (!IsPlainFileName(name)) {
        ShowMessage("The electronic file name \"" + name +
                    "\" cannot be used: give a file name without \"/\", \"\\\" or \"..\".");
        return;
    }
    const String path = data.ClientDir(FMain->User->ClientID) + name;
    {
        // The progress display closes at the end of this block, before any question is asked. It
        // also closes if the build throws.
        TStatusProgress progress("Processing...", data.tblEmployee->RecCount() + 5);
        progress.Step();
        BuildElectronicFile(data, path, [&progress] { progress.Step(); });
    }
    // The filing site is offered only when no item is missing and the file is on the disk.
    if (MissingItemsText.empty()) {
        const bool open =
                FileExists(path) && AskYesNo("Electronic file -- " + path +
                                             " -- has been created. Would you like to open IRS FIRE "
                                             "web site to E-File ?");
        if (open && !Launcher().ShellOpen(FireLogonPage))
            ShowMessage(String("No web browser could be started to open ") + FireLogonPage + ".");
    } else if (AskYesNo("Some required items have not been entered. Would you like to view missing items?")) {
        ShowEFileRejects(MissingItems());
    }
}

void ElectronicallyFile()
{
    // The transmitter details are edited first, because the build reads them from the same data
    // module.
    ShowTransmitterInfo();
    WriteElectronicFile();
}
