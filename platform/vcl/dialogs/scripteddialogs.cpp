/*
 * Answers the dialog service's questions from per-kind queues that a test fills in advance, taking
 * one answer from the front of the matching queue per question, and appends most requests to
 * public vectors so the test can check what was asked. The constructor installs the object as the
 * service and keeps the one it replaced; the destructor puts that one back.
 */
#include "platform/vcl/dialogs/scripteddialogs.h"

#include "platform/vcl/forms/forms.h"

// The previous service comes from SetDialogService's return value, so installing happens while
// FPrevious is initialised.
TScriptedDialogs::TScriptedDialogs() : FPrevious(SetDialogService(this)) { }

TScriptedDialogs::~TScriptedDialogs() { SetDialogService(FPrevious); }

int TScriptedDialogs::Message(const TMessageRequest& Request)
{
    Messages.push_back(Request);
    if (FMessageAnswers.empty()) {
        static constexpr TModalResult Results[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                                   mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
        // Results follows the order of TMsgDlgBtn, so DefaultButton mbCancel (3) gives mrCancel
        // and mbHelp (10) gives mrNone.
        return Results[Request.DefaultButton];
    }
    const int answer = FMessageAnswers.front();
    FMessageAnswers.pop_front();
    return answer;
}

bool TScriptedDialogs::InputQuery(const String&, const String& Prompt, String& Value)
{
    InputPrompts.push_back(Prompt);
    if (FInputAnswers.empty())
        return false;
    // Copied by value because pop_front destroys the front element.
    const TTextAnswer answer = FInputAnswers.front();
    FInputAnswers.pop_front();
    // A cancelled answer leaves Value as the caller passed it.
    if (answer.Accepted)
        Value = answer.Value;
    return answer.Accepted;
}

bool TScriptedDialogs::FileDialog(TFileDialogRequest& Request)
{
    FileRequests.push_back(Request);
    if (FFileAnswers.empty())
        return false;
    const TTextAnswer answer = FFileAnswers.front();
    FFileAnswers.pop_front();
    if (answer.Accepted)
        Request.FileName = answer.Value;
    return answer.Accepted;
}

bool TScriptedDialogs::PrintDialog(TPrintDialogRequest& Request)
{
    if (FPrintAnswers.empty())
        return false;
    // A negative scripted index leaves the printer the request came in with.
    if (FPrintAnswers.front().PrinterIndex >= 0)
        Request.PrinterIndex = FPrintAnswers.front().PrinterIndex;
    Request.Copies = FPrintAnswers.front().Copies;
    FPrintAnswers.pop_front();
    return true;
}

bool TScriptedDialogs::PageSetupDialog(TPageSetupRequest& Request)
{
    PageSetupRequests.push_back(Request);
    if (FPageSetupAnswers.empty())
        return false;
    // Saved before the scripted edit runs, so a paper the request locks survives whatever the edit
    // writes.
    const int paper = Request.PaperSize;
    FPageSetupAnswers.front()(Request);
    FPageSetupAnswers.pop_front();
    if (!Request.PaperEnabled)
        Request.PaperSize = paper;
    return true;
}

bool TScriptedDialogs::FontDialog(TFont& Font, const TStrings& Families)
{
    // A list is added for each call, even with no answer queued, so every font dialog opened has
    // an entry.
    std::vector<String>& offered = FontFamiliesOffered.emplace_back();
    for (int i = 0; i < Families.Count(); ++i)
        offered.push_back(Families.Strings(i));
    if (FFontAnswers.empty())
        return false;
    FFontAnswers.front()(Font);
    FFontAnswers.pop_front();
    return true;
}
