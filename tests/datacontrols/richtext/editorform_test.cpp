// The rich text editor form, offscreen: the copy it edits and what OK brings back, the
// commands its options and the read-only state show, the buttons that follow the
// selection, the close, New and Save As prompts, and Esc.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <fstream>

#include "datacontrols/common/dwwindows.h"
#include "datacontrols/richtext/dwrich.h"
#include "datacontrols/richtext/dwruler.h"
#include "platform/classes/object.h"
#include "platform/classes/screen.h"
#include "platform/vcl/controls/bars.h"
#include "platform/vcl/controls/buttons.h"
#include "platform/vcl/controls/lists.h"
#include "platform/vcl/dialogs/scripteddialogs.h"
#include "platform/vcl/forms/menus.h"
#include "platform/vcl/qt/qgraphics.h"
#include "tests/datacontrols/richtext/richeditfixture.h"
#include "tests/support/formtesting.h"
#include "tests/support/screenshots.h"

namespace {

// Each test starts from the fixture's Edit loaded with a short RTF text and edits it through
// RunEditor. Dialogs answers the prompts from queued answers and records every message shown.
// Source names the control the editor copies from and gives the text back to.
class EditorFormTest : public RichEditFormTest {
protected:
    void SetUp() override
    {
        RichEditFormTest::SetUp();
        Source = Edit;
        // The text has a bold "Payment" and a paragraph indented by 720 twips. The tests select
        // 0..7 for the bold word and 8..6 for "notice", so the selections below depend on this
        // exact text.
        Source->LoadContents(
                R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard\li720 {\b Payment} notice\par second line})");
    }
    // Answers given with AnswerMessage and AnswerFile are taken in the order the prompts come, and
    // Messages keeps each message text shown.
    TScriptedDialogs Dialogs;
    TdwCustomRichEdit* Source = nullptr;
};

// RunEditor runs the lambda while the editor form is open and returns whether it closed with
// acceptance.
TEST_F(EditorFormTest, EditsACopyAndSaveAndExitBringsItBack)
{
    const bool accepted = RunEditor([](TdwRichEditForm* editor) {
        EXPECT_EQ(editor->Caption(), "Edit Rich Text");
        // The editor holds its own copy of the text, in which the paragraph break reads as CR LF.
        EXPECT_EQ(editor->RichEdit1->Text(), "Payment notice\r\nsecond line");
        // Selecting the seven characters of "Payment" must press BoldButton, because the button
        // follows the selection's format.
        editor->RichEdit1->SetSelection(0, 7);
        EXPECT_TRUE(editor->BoldButton->Down());
        // The 720-twip indent shows as 48 ruler pixels past the band's left edge, less the 4 by
        // which the marker position is offset.
        EXPECT_EQ(editor->Ruler->LeftMarker(), 48 + editor->Ruler->Band().Left - 4);
        KeepScreenshot(editor->Widget()->window()->grab(), "richedit_editor.png");
        editor->RichEdit1->SetFocus();
        // Typing "Late " at the start and leaving with Save and Exit must carry both the new text
        // and the Modified flag back to Source.
        editor->RichEdit1->SetSelStart(0);
        TypeText(editor, "Late ");
        editor->SaveExit1->Click();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Source->Text(), "Late Payment notice\r\nsecond line");
    EXPECT_TRUE(Source->Modified());
    // The five typed characters move "Payment" from 0..7 to 5..12, and it is still bold there.
    Source->SetSelection(5, 7);
    EXPECT_TRUE(Source->SelCharFormat().Bold) << "formats come back";
    // Saving asks nothing, so no message may have been shown.
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(EditorFormTest, TheDialogEventsFireAroundTheFormAndLoadReadsAFile)
{
    const String file = QDir::tempPath().toStdString() + "/totamund_editor_load.rtf";
    {
        // The inner scope closes the stream, so the file is flushed before Load reads it.
        std::ofstream(file) << R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\i loaded} text})";
    }
    // The file dialog that the Load command opens is answered with this path.
    Dialogs.AnswerFile(file);
    // Without reoShowLoad the editor shows no Load command.
    Source->SetEditorOptions(Source->EditorOptions() + TdwRichEditOptions {reoShowLoad});
    std::vector<String> events;
    Source->OnCreateDialog = [&](TObject*, TForm* F) { events.push_back("create " + F->Caption()); };
    Source->OnInitDialog = [&](TObject*, TForm*) { events.push_back("init"); };
    Source->OnCloseDialog = [&](TObject*, TForm*) { events.push_back("close"); };
    EXPECT_TRUE(RunEditor([&](TdwRichEditForm* editor) {
        events.push_back("shown");
        editor->LoadClick();
        EXPECT_EQ(editor->RichEdit1->Text(), "loaded text");
        editor->RichEdit1->SetSelection(0, 6);
        EXPECT_TRUE(editor->RichEdit1->SelCharFormat().Italic);
        editor->SaveExit1->Click();
    }));
    // OnInitDialog comes before OnCreateDialog, and both fire before the form shows. By the time
    // OnCreateDialog fires, the caption is already set. OnCloseDialog fires last.
    EXPECT_EQ(events, (std::vector<String> {"init", "create Edit Rich Text", "shown", "close"}));
    EXPECT_EQ(Source->Text(), "loaded text");
    // The temporary RTF file is removed so later runs start without it.
    std::remove(file.c_str());
}

TEST_F(EditorFormTest, TheUserButtonsStandOnTheToolBarAndGoBackHidden)
{
    // The buttons belong to a form of their own. The editor only borrows them while it is open.
    TForm* own = Construct<TForm>(nullptr);
    auto* first = new TSpeedButton(own);
    first->SetParent(own);
    first->SetBounds(0, 0, 30, 20);
    auto* second = new TSpeedButton(own);
    second->SetParent(own);
    second->SetBounds(40, 0, 30, 20);
    Source->SetUserSpeedButton1(first);
    Source->SetUserSpeedButton2(second);
    // Assigning a button to the source hides it on its owner form.
    EXPECT_FALSE(first->Visible()) << "hidden on their own form";
    RunEditor([first, second](TdwRichEditForm* editor) {
        EXPECT_EQ(first->Parent(), editor->Toolbar);
        EXPECT_TRUE(first->Visible() && second->Visible());
        // The first user button stands 32 pixels right of UndoButton's right edge, and the second
        // directly after the first.
        EXPECT_EQ(first->Left(), editor->UndoButton->Left() + editor->UndoButton->Width() + 32);
        EXPECT_EQ(second->Left(), first->Left() + first->Width());
        EXPECT_TRUE(editor->UserButtonBevel->Visible());
        // The bevel that marks the user buttons starts 3 pixels after RedoButton.
        EXPECT_EQ(editor->UserButtonBevel->Left(),
                  editor->RedoButton->Left() + editor->RedoButton->Width() + 3);
        editor->Exit1->Click();
    });
    // When the editor closes, each button goes back to its owner form and is hidden again.
    EXPECT_EQ(first->Parent(), own);
    EXPECT_EQ(second->Parent(), own);
    EXPECT_FALSE(first->Visible() || second->Visible());
    // Freeing the owner frees the buttons. The source then holds no pointer to them, as its
    // property reads nullptr.
    own->Free();
    EXPECT_EQ(Source->UserSpeedButton1(), nullptr) << "a freed button is forgotten";
}

TEST_F(EditorFormTest, TheLoadAndSaveAsButtonsStayOffTheToolBarAndTheFileEventsReplaceTheirActions)
{
    // With both options set, the Load and Save As menu items show, while their toolbar buttons
    // stay hidden.
    Source->SetEditorOptions(Source->EditorOptions() + TdwRichEditOptions {reoShowLoad, reoShowSaveAs});
    std::vector<String> ran;
    // Setting DoDefault to false replaces the built-in action, so no file dialog opens and Dialogs
    // needs no file answer.
    Source->OnMenuLoadClick = [&ran](TdwRichEditForm*, TdwCustomRichEdit*, bool& DoDefault) {
        ran.push_back("load");
        DoDefault = false;
    };
    Source->OnMenuSaveAsClick = [&ran](TdwRichEditForm*, TdwCustomRichEdit*, bool& DoDefault) {
        ran.push_back("save as");
        DoDefault = false;
    };
    Source->OnMenuSaveAndExitClick = [&ran](TdwRichEditForm*, TdwCustomRichEdit*, bool& DoDefault) {
        ran.push_back("save and exit");
        // On the first Save and Exit, ran holds 3 entries, so DoDefault is false and the form
        // stays open. On the second it holds 4, so the default runs and the form closes accepted.
        DoDefault = ran.size() > 3;
    };
    EXPECT_TRUE(RunEditor([](TdwRichEditForm* editor) {
        EXPECT_TRUE(editor->Load1->Visible() && editor->SaveAs1->Visible());
        // The buttons sit on the toolbar while hidden, and clicking them still fires the same
        // events as the menu items.
        for (TSpeedButton* button : {editor->LoadButton1, editor->SaveAsButton}) {
            EXPECT_EQ(button->Parent(), editor->Toolbar);
            EXPECT_FALSE(button->Visible());
        }
        // The handlers record and stop each action, so ran holds the events in click order.
        editor->LoadButton1->Click();
        editor->SaveAsButton->Click();
        editor->SaveExit1->Click();
        EXPECT_EQ(editor->ModalResult(), mrNone) << "the event kept the form open";
        editor->SaveExit1->Click();
    }));
    EXPECT_EQ(ran, (std::vector<String> {"load", "save as", "save and exit", "save and exit"}));
}

// An editing control that cannot be placed while Fail is set.
class UnplaceableEdit : public TdwCustomRichEdit {
public:
    using TdwCustomRichEdit::TdwCustomRichEdit;
    // The override refuses placement only while Fail is set, and otherwise places the control as
    // usual.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override
    {
        if (Fail)
            throw Exception("cannot place the text");
        TdwCustomRichEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    }
    // Fail is static so the test can reach the instance the editor creates for itself.
    static inline bool Fail = false;
};

// The source builds its editor control through CreateEditorControl, so this override makes the
// editor's RichEdit1 an UnplaceableEdit.
class UnplaceableSource : public TdwCustomRichEdit {
public:
    using TdwCustomRichEdit::TdwCustomRichEdit;
    TdwCustomRichEdit* CreateEditorControl(TComponent* AOwner) override
    {
        return new UnplaceableEdit(AOwner);
    }
};

TEST_F(EditorFormTest, AFailingLayoutSaysErrorInResizeAndTheFormGoesOn)
{
    // The fixture's Edit is replaced by this source, so the editor opened below gets a control
    // that can fail.
    Edit = new UnplaceableSource(Form);
    Edit->SetParent(Form);
    Edit->SetText("placed");
    EXPECT_TRUE(RunEditor([this](TdwRichEditForm* editor) {
        // Fail is set for one width change only. The form catches the error, shows a single "Error
        // in resize" message and keeps running.
        UnplaceableEdit::Fail = true;
        editor->SetWidth(editor->Width() + 40);
        UnplaceableEdit::Fail = false;
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_EQ(Dialogs.Messages[0].Text, "Error in resize");
        // RichEdit1's widget is either the QTextEdit itself or a widget holding one. Its updates
        // must be enabled again after the failed layout.
        QWidget* widget = editor->RichEdit1->Widget();
        auto* text = qobject_cast<QTextEdit*>(widget);
        if (!text)
            text = widget->findChild<QTextEdit*>();
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->updatesEnabled()) << "painting resumed";
        // A second resize with Fail cleared shows no new message and lays RichEdit1 out at the
        // client width less 8.
        editor->SetWidth(editor->Width() + 40);
        EXPECT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_EQ(editor->RichEdit1->Width(), editor->ClientWidth() - 8);
        editor->SaveExit1->Click();
    }));
}

TEST_F(EditorFormTest, ClosingAChangedTextAsksYesNoOrCancel)
{
    // Answers are used in order: Cancel for the first close, No for the second.
    Dialogs.AnswerMessage(mrCancel);
    Dialogs.AnswerMessage(mrNo);
    EXPECT_FALSE(RunEditor([](TdwRichEditForm* editor) {
        editor->RichEdit1->SetFocus();
        TypeText(editor, "x");
        editor->Exit1->Click();
        // The check is posted to the event loop, so it runs after the first Exit has been handled
        // and while the form is still open.
        QTimer::singleShot(0, [editor] {
            EXPECT_TRUE(editor->Visible()) << "Cancel stays";
            editor->Exit1->Click();
        });
    }));
    // Two prompts were shown, and answering No left Source's text without the typed "x".
    ASSERT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Dialogs.Messages[0].Text, "Changes have been made!  Do you wish to save your changes?");
    EXPECT_EQ(Source->Text(), "Payment notice\r\nsecond line") << "No discards";

    // Answering Yes accepts the form, and the typed "y" reaches Source.
    Dialogs.AnswerMessage(mrYes);
    EXPECT_TRUE(RunEditor([](TdwRichEditForm* editor) {
        editor->RichEdit1->SetFocus();
        TypeText(editor, "y");
        editor->Exit1->Click();
    }));
    EXPECT_NE(Source->Text().find('y'), String::npos) << "Yes keeps";
}

TEST_F(EditorFormTest, AReadOnlySourceShowsOnlyTheTextAndEscCloses)
{
    // Load and Save As are asked for but stay hidden, because the source is read-only.
    Source->SetReadOnly(true);
    Source->SetEditorOptions(Source->EditorOptions() + TdwRichEditOptions {reoShowLoad, reoShowSaveAs});
    EXPECT_FALSE(RunEditor([](TdwRichEditForm* editor) {
        EXPECT_FALSE(editor->Load1->Visible());
        EXPECT_FALSE(editor->SaveAs1->Visible());
        EXPECT_FALSE(editor->SaveExit1->Visible());
        EXPECT_FALSE(editor->Toolbar->Visible());
        EXPECT_FALSE(editor->FormatBar->Visible());
        EXPECT_FALSE(editor->StatusBar->Visible());
        EXPECT_FALSE(editor->Ruler->Visible());
        EXPECT_FALSE(editor->Tools1->Visible());
        EXPECT_FALSE(editor->Format1->Visible());
        EXPECT_TRUE(editor->RichEdit1->ReadOnly());
        editor->RichEdit1->SetSelection(0, 3);
        // UpdateControls sets the commands from the current selection. Cut stays disabled in
        // read-only text, while Copy follows the selection.
        editor->UpdateControls();
        EXPECT_FALSE(editor->Cut1->Enabled());
        EXPECT_TRUE(editor->Copy1->Enabled());
        editor->RichEdit1->SetFocus();
        // In read-only text Esc closes the form unaccepted and without any prompt.
        PressKey(editor, Qt::Key_Escape);
    }));
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(EditorFormTest, TheOptionsShowTheCommandsAndTheButtonsFollowTheSelection)
{
    // This call replaces the whole option set. Save As, Save and Exit, the format bar and Insert
    // are therefore all left out.
    Source->SetEditorOptions(TdwRichEditOptions {reoShowLoad, reoShowToolBar, reoShowRuler});
    EXPECT_FALSE(RunEditor([](TdwRichEditForm* editor) {
        EXPECT_TRUE(editor->Load1->Visible());
        EXPECT_FALSE(editor->SaveAs1->Visible());
        EXPECT_FALSE(editor->SaveExit1->Visible());
        EXPECT_TRUE(editor->FileSep1->Visible()) << "after Load";
        EXPECT_FALSE(editor->FormatBar->Visible());
        EXPECT_FALSE(editor->FormatBar1->Checked());
        EXPECT_TRUE(editor->Toolbar1->Checked());
        EXPECT_FALSE(editor->Insert1->Visible());
        // A caret at position 2 with nothing selected disables Cut, CutButton and Copy. Find is
        // always on, and FindNext waits for a first search.
        editor->RichEdit1->SetSelStart(2);
        editor->UpdateControls();
        EXPECT_FALSE(editor->Cut1->Enabled() || editor->CutButton->Enabled() || editor->Copy1->Enabled());
        EXPECT_TRUE(editor->Find1->Enabled());
        EXPECT_FALSE(editor->FindNext1->Enabled()) << "nothing searched yet";
        // Selecting four characters enables the cut and copy commands on the menu and on the
        // toolbar alike.
        editor->RichEdit1->SetSelection(0, 4);
        editor->UpdateControls();
        EXPECT_TRUE(editor->Cut1->Enabled() && editor->CutButton->Enabled() && editor->Copy1->Enabled());
        // The FormatBar1 menu item toggles both the bar and its own check mark.
        editor->FormatBar1->Click();
        EXPECT_TRUE(editor->FormatBar->Visible());
        EXPECT_TRUE(editor->FormatBar1->Checked());
        editor->RichEdit1->SetFocus();
        PressKey(editor, Qt::Key_Escape);  // without reoCloseOnEscape: undoes, stays
        // Esc has left the form open, so a posted Exit closes it. With nothing changed, Exit
        // closes without a prompt.
        QTimer::singleShot(0, [editor] {
            EXPECT_TRUE(editor->Visible());
            editor->Exit1->Click();
        });
    }));
    EXPECT_TRUE(Dialogs.Messages.empty()) << "an unchanged text closes without asking";
}

TEST_F(EditorFormTest, TheFontNameComboShowsAFontItDoesNotOfferInRedAndClosedCombosGiveBackTheText)
{
    Dialogs.AnswerMessage(mrNo);  // the size chosen below is not kept
    // The font table holds an installed font and a font the combo does not list. "unknown" starts
    // at 6, so a selection from 7 falls in it.
    Source->LoadContents(
            R"({\rtf1\ansi{\fonttbl{\f0 Liberation Sans;}{\f1 Not Installed Sans;}}known {\f1 unknown}})");
    RunEditor([](TdwRichEditForm* editor) {
        editor->RichEdit1->SetSelection(1, 2);
        EXPECT_EQ(editor->FontNameCombo->Text(), "Liberation Sans");
        EXPECT_EQ(editor->FontNameCombo->Font()->Color(), clWindowText);
        editor->RichEdit1->SetSelection(7, 2);
        EXPECT_EQ(editor->FontNameCombo->Text(), "Not Installed Sans");
        // A font name the combo does not offer is shown in the colour TColor(255) instead of
        // clWindowText. Following the selection this way does not mark the text as changed.
        EXPECT_EQ(editor->FontNameCombo->Font()->Color(), TColor(255));
        EXPECT_FALSE(editor->RichEdit1->Modified()) << "following the selection changes nothing";

        editor->FontNameCombo->SetFocus();
        // Alt+Down opens the list, and while it is open the combo's colour is clBlack.
        PressKey(editor, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(editor->FontNameCombo->DroppedDown());
        EXPECT_EQ(editor->FontNameCombo->Font()->Color(), clBlack) << "the opened list is not red";
        // The Esc that closes the list only sends focus back to RichEdit1. It neither closes the
        // form nor undoes anything.
        PressKey(editor, Qt::Key_Escape);
        EXPECT_EQ(editor->ActiveControl(), editor->RichEdit1) << "closing the list returns to the text";
        EXPECT_EQ(editor->ModalResult(), mrNone) << "the Esc that closed the list closes nothing more";
        EXPECT_FALSE(editor->RichEdit1->Modified()) << "nor undoes anything";
        editor->FontSizeCombo->SetFocus();
        // Alt+Down, Down and Return choose the next size, apply it and return focus to the text.
        // That change makes the text Modified, which is why Exit prompts.
        PressKey(editor, Qt::Key_Down, Qt::AltModifier);
        PressKey(editor, Qt::Key_Down);
        PressKey(editor, Qt::Key_Return);
        EXPECT_EQ(editor->ActiveControl(), editor->RichEdit1);
        editor->Exit1->Click();
    });
}

TEST_F(EditorFormTest, NewAsksBeforeClearingAndSaveAsBeforeOverwriting)
{
    const String file = QDir::tempPath().toStdString() + "/totamund_editor_saveas.rtf";
    {
        std::ofstream(file) << "old";
    }
    // The queue order is New Cancel, New OK, a file path, overwrite No, the same path again, then
    // overwrite Yes. That makes four messages in all.
    Dialogs.AnswerMessage(mrCancel);  // New: keep
    Dialogs.AnswerMessage(mrOk);      // New: clear
    Dialogs.AnswerFile(file);
    Dialogs.AnswerMessage(mrNo);  // overwrite? no
    Dialogs.AnswerFile(file);
    Dialogs.AnswerMessage(mrYes);
    Source->SetEditorOptions(Source->EditorOptions() + TdwRichEditOptions {reoShowSaveAs});
    RunEditor([](TdwRichEditForm* editor) {
        // Cancel at "Clear entire text?" keeps the text. OK clears it and leaves it Modified.
        editor->NewClick();
        EXPECT_EQ(editor->RichEdit1->Text(), "Payment notice\r\nsecond line");
        editor->NewClick();
        EXPECT_EQ(editor->RichEdit1->Text(), "");
        EXPECT_TRUE(editor->RichEdit1->Modified());
        editor->RichEdit1->SetText("saved text");
        // The first Save As is refused at the overwrite prompt, and the second one writes the
        // file.
        editor->SaveAsClick();
        editor->SaveAsClick();
        // Setting mrOk closes the form without going through the Exit prompt.
        editor->SetModalResult(mrOk);
    });
    ASSERT_EQ(Dialogs.Messages.size(), 4u);
    EXPECT_EQ(Dialogs.Messages[0].Text, "Clear entire text?");
    EXPECT_EQ(Dialogs.Messages[2].Text, "OK to overwrite " + file);
    std::ifstream in(file);
    const std::string saved((std::istreambuf_iterator<char>(in)), {});
    // rfind from position 0 checks that the file starts with "{\rtf1", which shows it was saved as
    // RTF.
    EXPECT_EQ(saved.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(saved.find("saved text"), std::string::npos);
    std::remove(file.c_str());
}

TEST_F(EditorFormTest, CtrlBIAndUToggleTheStylesThroughTheirButtons)
{
    RunEditor([](TdwRichEditForm* editor) {
        editor->RichEdit1->SetFocus();
        editor->RichEdit1->SetSelection(8, 6);  // "notice"
        // Ctrl+B and Ctrl+U set bold and underline through their buttons, so BoldButton is down as
        // well.
        PressKey(editor, Qt::Key_B, Qt::ControlModifier);
        PressKey(editor, Qt::Key_U, Qt::ControlModifier);
        TRichCharFormat f = editor->RichEdit1->SelCharFormat();
        EXPECT_TRUE(f.Bold && f.Underline && !f.Italic);
        EXPECT_TRUE(editor->BoldButton->Down());
        // A second Ctrl+B toggles bold off again.
        PressKey(editor, Qt::Key_B, Qt::ControlModifier);
        EXPECT_FALSE(editor->RichEdit1->SelCharFormat().Bold);
        editor->SetModalResult(mrOk);
    });
    // The accepted form gives the underline back to Source.
    Source->SetSelection(8, 6);
    EXPECT_TRUE(Source->SelCharFormat().Underline);
}

TEST_F(EditorFormTest, TheColourMenuDrawsSwatchesAndColoursTheSelection)
{
    // The Automatic item takes Source's font colour, so navy can be told apart from every other
    // swatch.
    Source->Font()->SetColor(clNavy);
    RunEditor([](TdwRichEditForm* editor) {
        TMenuItem* items = editor->ColorMenu->Items();
        // The menu holds 17 items, and the last, at index 16, is Automatic.
        ASSERT_EQ(items->Count(), 17);
        EXPECT_EQ(items->Items(16), editor->Automatic1);
        EXPECT_EQ(editor->Automatic1->Caption(), "Automatic");
        editor->RichEdit1->SetSelection(0, 7);
        // The menu opens under the colour button; each item shows a 40-pixel swatch of its
        // colour before its caption, the one under the pointer on the highlight, framed.
        QTimer::singleShot(0, [editor, items] {
            // The posted check runs while the popup opened by the ColorButton click below is the
            // active popup widget.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            // The menu opens within 4 pixels, measured as a Manhattan length, of the point one
            // pixel left of the button's bottom-left corner.
            const QPoint under =
                    editor->ColorButton->Widget()->mapToGlobal(QPoint(-1, editor->ColorButton->Height()));
            EXPECT_LE((menu->pos() - under).manhattanLength(), 4);
            const QRect red = menu->actionGeometry(items->Items(9)->Action());
            // Each item is two pixels taller than a line of the menu's font.
            EXPECT_EQ(red.height(), QFontMetrics(menu->font()).height() + 2);
            const auto swatchMiddle = [](const QRect& Item) {
                // The swatch's middle is sampled 23 pixels in from the item's left edge.
                return QPoint(Item.left() + 23, Item.center().y());
            };
            QImage shown = menu->grab().toImage();
            // Index 16 shows navy, the source colour, while the other indexes show fixed colours.
            // Pixels past the swatch and in the item's corner show clBtnFace.
            for (const auto& [index, color] :
                 {std::pair {0, clBlack}, {9, clRed}, {11, clYellow}, {15, clWhite}, {16, clNavy}}) {
                SCOPED_TRACE(index);
                const QRect item = menu->actionGeometry(items->Items(index)->Action());
                EXPECT_EQ(shown.pixelColor(swatchMiddle(item)), ToQColor(color));
                EXPECT_EQ(shown.pixelColor(item.left() + 44, item.center().y()), ToQColor(clBtnFace))
                        << "the swatch ends 43 pixels in";
                EXPECT_EQ(shown.pixelColor(item.left() + 3, item.top() + 1), ToQColor(clBtnFace));
            }
            // Hovering over red paints the highlight from the item's edge and a black frame 3
            // pixels in, while the swatch stays red.
            QTest::mouseMove(menu, red.center());
            shown = menu->grab().toImage();
            EXPECT_EQ(shown.pixelColor(red.left() + 1, red.top()), ToQColor(clHighlight));
            EXPECT_EQ(shown.pixelColor(red.left() + 3, red.center().y()), ToQColor(clBlack)) << "framed";
            EXPECT_EQ(shown.pixelColor(swatchMiddle(red)), ToQColor(clRed));
            KeepScreenshot(shown, "richedit_colour_menu.png");
            // Clicking red closes the menu and colours the selection red.
            QTest::mouseClick(menu, Qt::LeftButton, {}, red.center());
        });
        editor->ColorButton->Click();
        EXPECT_EQ(editor->RichEdit1->SelCharFormat().Color, clRed);
        // Clicking Automatic applies the source's font colour, not a fixed colour.
        items->Items(16)->Click();
        EXPECT_EQ(editor->RichEdit1->SelCharFormat().Color, clNavy) << "the source's font colour";
        editor->SetModalResult(mrOk);
    });
    ForgetHeldInput();
}

TEST_F(EditorFormTest, DraggingTheLeftMarkerSetsTheIndentOnADivision)
{
    RunEditor([](TdwRichEditForm* editor) {
        editor->RichEdit1->SetSelStart(0);
        TdwRulerPanel* ruler = editor->Ruler;
        // A click on a marker, off a division, without a move changes nothing.
        TRichParaFormat off;
        // 700 twips does not lie on a ruler division. A click on the first-line marker with no
        // move must keep 700 and leave the text unmodified.
        off.StartIndent = 700;
        editor->RichEdit1->SetSelParaFormat(off, TRichParaMask {rpStartIndent});
        editor->RichEdit1->SetModified(false);
        editor->UpdateControls();
        QTest::mouseClick(ruler->Marker(rmFirstLine)->Widget(), Qt::LeftButton, {}, QPoint(4, 3));
        EXPECT_EQ(editor->RichEdit1->SelParaFormat().StartIndent, 700);
        EXPECT_FALSE(editor->RichEdit1->Modified());
        // The indent is reset to 720 twips, and UpdateControls moves the markers to match.
        off.StartIndent = 720;
        editor->RichEdit1->SetSelParaFormat(off, TRichParaMask {rpStartIndent});
        editor->UpdateControls();
        QWidget* widget = ruler->Marker(rmLeft)->Widget();
        const int left = ruler->LeftMarker();
        const QPoint from(4, 4);
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        // The move event is built by hand so that it carries the held left button in its button
        // state.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(50, 0)),
                         widget->mapToGlobal(QPointF(from + QPoint(50, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
        EXPECT_EQ(ruler->LeftMarker(), left + 50) << "the marker follows the mouse";
        // The release comes at the same local point, so the new indent comes from where the move
        // left the marker.
        QTest::mouseRelease(widget, Qt::LeftButton, {}, from);
        const TRichParaFormat p = editor->RichEdit1->SelParaFormat();
        // StartIndent is the first-line indent and stays 720. The left indent is StartIndent plus
        // Offset, which becomes 1440, on a division.
        EXPECT_EQ(p.StartIndent, 720) << "the first line stays";
        EXPECT_EQ(p.StartIndent + p.Offset, 1440) << "half an inch further, on an eighth";
        editor->Exit1->Click();
    });
}

TEST_F(EditorFormTest, ATemporaryFileCopyLeavesNoFileAndOneThatCannotBeMadeIsReported)
{
    // TMPDIR is pointed at a fresh, empty directory so any file the copy leaves behind can be
    // seen. Its previous value is kept for restoring.
    const QString dir = QDir::tempPath() + QStringLiteral("/totamund_rich_tmp");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    setenv("TMPDIR", dir.toStdString().c_str(), 1);
    // With TempFileCopy the text reaches the editor through a temporary file, and formatting such
    // as the bold word must survive the trip.
    Source->SetTempFileCopy(true);
    EXPECT_TRUE(RunEditor([&dir](TdwRichEditForm* editor) {
        EXPECT_EQ(editor->RichEdit1->Text(), "Payment notice\r\nsecond line");
        editor->RichEdit1->SetSelection(0, 7);
        EXPECT_TRUE(editor->RichEdit1->SelCharFormat().Bold);
        // The temporary file is already gone once the editor shows the text.
        EXPECT_TRUE(QDir(dir).isEmpty(QDir::Files | QDir::Hidden)) << "the file went when the copy was made";
        editor->RichEdit1->SetSelection(8, 6);
        // Italics set in the editor reach Source, so the copy back also passes through a file, and
        // that file is removed afterwards.
        editor->RichEdit1->SetSelItalic(true);
        editor->SaveExit1->Click();
    }));
    EXPECT_EQ(Source->Text(), "Payment notice\r\nsecond line");
    Source->SetSelection(8, 6);
    EXPECT_TRUE(Source->SelCharFormat().Italic) << "the way back passes a file too";
    EXPECT_TRUE(QDir(dir).isEmpty(QDir::Files | QDir::Hidden));

    // A TMPDIR that does not exist stops the file from being made. The editor opens empty, and one
    // message reports the failure.
    setenv("TMPDIR", (dir + QStringLiteral("/missing")).toStdString().c_str(), 1);
    RunEditor([](TdwRichEditForm* editor) {
        EXPECT_EQ(editor->RichEdit1->Text(), "") << "nothing copied";
        editor->Exit1->Click();
    });
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, "Fail to create temporary file.");
    // TMPDIR is restored, or unset if it had no value before.
    if (previous)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    QDir(dir).removeRecursively();
}

TEST_F(EditorFormTest, TheEditorOpensWhereAndAsLargeAsEditorPositionSays)
{
    struct Case {
        TdwFormPosition At;
        bool CentredLeft, CentredTop;
    };
    TRect work;
    dwGetWorkArea(work);
    // All zeros give the default size, centred. A full rectangle is used as given. In the third
    // case Left is 0 and Height is 0, so the form is centred across, stands 25 from the top and
    // gets the default height.
    for (const Case& c : {Case {{0, 0, 0, 0}, true, true}, Case {{30, 40, 700, 500}, false, false},
                          Case {{0, 25, 640, 0}, true, false}}) {
        Source->EditorPosition() = c.At;
        RunEditor([&](TdwRichEditForm* editor) {
            // A zero width or height falls back to 610 or 455, scaled by pixels per inch. A zero
            // Left or Top centres that axis in the work area, using integer division.
            const int width = c.At.Width > 0 ? c.At.Width : dwScaleByPixelsPerInch(610);
            const int height = c.At.Height > 0 ? c.At.Height : dwScaleByPixelsPerInch(455);
            EXPECT_EQ(editor->Width(), width);
            EXPECT_EQ(editor->Height(), height);
            EXPECT_EQ(editor->Left(), c.CentredLeft ? work.Left + (work.Width() - width) / 2 : c.At.Left);
            EXPECT_EQ(editor->Top(), c.CentredTop ? work.Top + (work.Height() - height) / 2 : c.At.Top);
            editor->Exit1->Click();
        });
    }
}

TEST_F(EditorFormTest, TheMenuKeysRunTheirCommandsOnceAndShowInTheMenu)
{
    EXPECT_TRUE(RunEditor([](TdwRichEditForm* editor) {
        // Each command's shortcut is set on its QAction, so the menu shows the key.
        EXPECT_EQ(editor->Cut1->Action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
        EXPECT_EQ(editor->FindNext1->Action()->shortcut(), QKeySequence(Qt::Key_F3));
        TdwCustomRichEdit* e = editor->RichEdit1;
        e->SetFocus();
        e->SetSelection(8, 6);
        PressKey(editor, Qt::Key_B, Qt::ControlModifier);
        PressKey(editor, Qt::Key_I, Qt::ControlModifier);
        PressKey(editor, Qt::Key_Z, Qt::ControlModifier);
        e->SetSelection(8, 6);
        EXPECT_TRUE(e->SelCharFormat().Bold);
        EXPECT_FALSE(e->SelCharFormat().Italic) << "one undo for one Ctrl+Z";
        e->SetSelStart(0);
        // From position 0 the first "e" is at 4, in "Payment". The next is at 13, the last letter
        // of "notice".
        e->FindNext("e", TFindOptions {});
        EXPECT_EQ(e->SelStart(), 4);
        // UpdateControls enables FindNext once a search has run, so F3 can work.
        editor->UpdateControls();
        PressKey(editor, Qt::Key_F3);
        EXPECT_EQ(e->SelStart(), 13) << "F3 finds the next one";
        PressKey(editor, Qt::Key_S, Qt::ControlModifier);
    })) << "Ctrl+S saves and closes";
    Source->SetSelection(8, 6);
    EXPECT_TRUE(Source->SelCharFormat().Bold);
}

TEST_F(EditorFormTest, AFontSizeChosenOrTypedAppliesAndTextThatIsNoSizeIsRefused)
{
    Dialogs.AnswerMessage(mrNo);  // the changed text is not kept
    RunEditor([this](TdwRichEditForm* editor) {
        TdwCustomRichEdit* e = editor->RichEdit1;
        e->SetSelection(8, 6);
        // Setting ItemIndex from code leaves the size at 12. Only the Click that stands for the
        // user's choice applies 18.
        editor->FontSizeCombo->SetItemIndex(editor->FontSizeCombo->Items()->IndexOf("18"));
        EXPECT_EQ(e->SelCharFormat().Points, 12) << "only the user's choice applies";
        editor->FontSizeCombo->Click();
        EXPECT_EQ(e->SelCharFormat().Points, 18);
        struct Case {
            const char* Typed;
            double Points;
            bool Refused;
        };
        // 13.5 and 15 are accepted, fractions included. "abc" and "0" are refused with one message
        // each, keep 15 and leave focus on the combo.
        for (const Case& c : {Case {"13.5", 13.5, false}, Case {"15", 15, false}, Case {"abc", 15, true},
                              Case {"0", 15, true}}) {
            editor->FontSizeCombo->SetFocus();
            // The combo is cleared first so that the typed text replaces its contents.
            editor->FontSizeCombo->SetText("");
            const double before = e->SelCharFormat().Points;
            TypeText(editor, c.Typed);
            EXPECT_EQ(e->SelCharFormat().Points, before) << "typing alone changes nothing";
            const size_t messages = Dialogs.Messages.size();
            PressKey(editor, Qt::Key_Return);
            EXPECT_EQ(e->SelCharFormat().Points, c.Points) << c.Typed;
            EXPECT_EQ(Dialogs.Messages.size(), messages + (c.Refused ? 1 : 0)) << c.Typed;
            EXPECT_EQ(editor->ActiveControl() == e, !c.Refused) << "the text has the focus again";
        }
        editor->UpdateControls();
        // After UpdateControls the combo shows 15, even though its list does not hold that size.
        EXPECT_EQ(editor->FontSizeCombo->Text(), "15") << "a size the list does not hold";
        // Applying the size to a new selection changes the text, so Exit prompts and the queued No
        // discards the changes.
        e->SetSelection(8, 3);
        editor->FontSizeCombo->Click();
        editor->Exit1->Click();
    });
}

}  // namespace
