/*
 * Tests the settings object that dwIntl() returns for the whole process. It checks its default
 * captions and options, and that dwIntl() hands back one shared instance, which Free replaces with
 * a fresh one. It checks how a form's own instance copies its values into the shared one: at once
 * when connected, at FinishLoading when connected during loading, or by CopyToGlobal. It also
 * checks that the mask validation error beeps and raises unless the handler clears DoDefault.
 * Finally, dwCreateDialogButton builds OK, Cancel and Help buttons from these settings, and the
 * test checks the bitmap buttons' glyph and caption placement by sampling pixel colours of grabbed
 * images.
 */
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "datacontrols/common/dwwindows.h"
#include "datacontrols/common/wwintl.h"
#include "platform/vcl/controls/buttons.h"
#include "platform/vcl/dialogs/scripteddialogs.h"
#include "platform/vcl/forms/forms.h"
#include "tests/support/formtesting.h"
#include "tests/support/screenshots.h"

namespace {

// Each test starts from a fresh global instance.
class dwIntlTest : public ::testing::Test {
protected:
    // Free discards whatever a previous test set; the next dwIntl() call builds a new instance
    // with the defaults, which the Defaults test depends on.
    void SetUp() override { dwIntl()->Free(); }
    void TearDown() override { dwIntl()->Free(); }
};

TEST_F(dwIntlTest, Defaults)
{
    TdwIntl* intl = dwIntl();
    EXPECT_EQ(intl->UserMessages().PictureValidateError, "Invalid characters. Field : ");
    EXPECT_EQ(intl->UserMessages().MemoChangesWarning,
              "Changes have been made!  Are you sure you wish to cancel?");
    EXPECT_EQ(intl->SearchDialog().SearchCharLabel, "&Search Characters");
    EXPECT_EQ(intl->SearchDialog().SearchCharShortLabel, "&Search Char");
    EXPECT_EQ(intl->SearchDialog().StatusRecLabel, "Rec #");
    EXPECT_EQ(intl->Navigator().Hints.PriorPageHint, "Move backward %d records");
    EXPECT_EQ(intl->RichEdit().MenuLabels.SelectallCaption, "Select A&ll");
    EXPECT_EQ(intl->RichEdit().TabDialog.TabGroupBoxCaption, "&Tab Stop Position");
    // These three captions default to empty strings, unlike the other captions checked here.
    EXPECT_EQ(intl->FilterDialog().SummaryCaption, "");
    EXPECT_EQ(intl->RichEdit().MenuLabels.RedoCaption, "");
    EXPECT_EQ(intl->RichEdit().ParagraphDialog.Spacing1_5, "");
    EXPECT_EQ(intl->BtnOKCaption(), "&OK");
    EXPECT_EQ(intl->BtnCancelCaption(), "Cancel");
    EXPECT_TRUE(intl->OKCancelBitmapped());
    EXPECT_EQ(intl->CheckBoxInGridStyle(), cbStyleAuto);
    // 65536 is also the value OneGlobalInstance uses to recognise a newly made default instance.
    EXPECT_EQ(intl->FilterMemoSize(), 65536);
    EXPECT_EQ(intl->DefaultEpochYear(), 1950);
    EXPECT_TRUE(intl->UseLocateMethodForSearch());
    EXPECT_TRUE(intl->PreserveFieldLayout());
    EXPECT_TRUE(intl->ADO().UseLocateWhenFindingValue);
    // The shared instance is not connected itself; Connected is the switch a form's instance uses
    // to push its values into it.
    EXPECT_FALSE(intl->Connected());
}

TEST_F(dwIntlTest, OneGlobalInstance)
{
    TdwIntl* global = dwIntl();
    EXPECT_EQ(dwIntl(), global);
    // An instance made with no owner leaves the shared one in place: dwIntl() still returns the
    // same pointer.
    TdwIntl onForm(nullptr);
    EXPECT_EQ(dwIntl(), global);
    global->SetFilterMemoSize(10);
    // dwGetFilterMemoSize reads the shared instance, so the 10 set on it through the pointer is
    // what it returns.
    EXPECT_EQ(dwGetFilterMemoSize(), 10);
    // After this call the pointer global is stale and is not used again; only dwIntl() is.
    global->Free();
    // A new one with the defaults takes its place.
    EXPECT_EQ(dwIntl()->FilterMemoSize(), 65536);
}

TEST_F(dwIntlTest, ConnectingCopiesIntoTheGlobalInstance)
{
    // The values set below cover nested groups, plain properties, a font style set and an event
    // handler, so the copy is checked for each kind of member.
    TdwIntl onForm(nullptr);
    onForm.SearchDialog().SearchCharLabel = "&Buscar";
    onForm.RichEdit().ParagraphDialog.HelpContext = 7;
    onForm.SetBtnOKCaption("&Aceptar");
    onForm.SetDefaultEpochYear(1980);
    onForm.SetPreserveFieldLayout(false);
    onForm.SetOKCancelBitmapped(false);
    onForm.SetDialogFontStyle({fsBold});
    bool handled = false;
    onForm.OnValidationErrorUsingMask = [&](TObject*, TField*, String&, bool&) { handled = true; };
    EXPECT_EQ(dwIntl()->SearchDialog().SearchCharLabel, "&Search Characters");  // not before Connected

    // Setting Connected copies every value set above into the shared instance; the shared instance
    // itself stays unconnected, as checked below.
    onForm.SetConnected(true);
    TdwIntl* global = dwIntl();
    EXPECT_EQ(global->SearchDialog().SearchCharLabel, "&Buscar");
    EXPECT_EQ(global->RichEdit().ParagraphDialog.HelpContext, 7);
    EXPECT_EQ(global->BtnOKCaption(), "&Aceptar");
    EXPECT_EQ(global->DefaultEpochYear(), 1980);
    EXPECT_FALSE(global->PreserveFieldLayout());
    EXPECT_FALSE(global->OKCancelBitmapped());
    EXPECT_TRUE(global->DialogFontStyle().Contains(fsBold));
    EXPECT_FALSE(global->Connected());
    String msg;
    bool doDefault = true;
    // Calling the shared instance's handler runs the lambda assigned on onForm, so the event was
    // carried over as well as the data.
    global->OnValidationErrorUsingMask(nullptr, nullptr, msg, doDefault);
    EXPECT_TRUE(handled);

    // A connected instance passes its check-box style on at once.
    onForm.SetCheckBoxInGridStyle(cbStyleXmark);
    EXPECT_EQ(global->CheckBoxInGridStyle(), cbStyleXmark);
    // A second, unconnected instance changing its own style leaves the shared instance at
    // cbStyleXmark.
    TdwIntl unconnected(nullptr);
    unconnected.SetCheckBoxInGridStyle(cbStyleCheckmark);
    EXPECT_EQ(global->CheckBoxInGridStyle(), cbStyleXmark);
}

TEST_F(dwIntlTest, LoadedConnectedInstanceCopies)
{
    TdwIntl onForm(nullptr);
    // While loading, SetConnected(true) copies nothing yet; the copy happens at FinishLoading, so
    // the shared instance gets 8192, the value set after Connected, not 4096.
    onForm.BeginLoading();
    onForm.SetFilterMemoSize(4096);
    onForm.SetConnected(true);
    onForm.SetFilterMemoSize(8192);
    onForm.FinishLoading();
    EXPECT_EQ(dwIntl()->FilterMemoSize(), 8192);
}

TEST_F(dwIntlTest, IniFileNameOfTheGlobalInstance)
{
    // The shared instance's name is the given one with ".ini" appended whatever extension it
    // already has, so "grid.ini" becomes "grid.ini.ini"; an empty name and ".ini" alone both give
    // an empty name.
    struct Case {
        const char* Name;
        const char* Global;
    } cases[] = {{"", ""},
                 {".ini", ""},
                 {"grid", "grid.ini"},
                 {"grid.ini", "grid.ini.ini"},
                 {"Grid.INI", "Grid.INI.ini"},
                 {"grid.cfg", "grid.cfg.ini"}};
    for (const Case& c : cases) {
        TdwIntl onForm(nullptr);
        onForm.SetIniFileName(c.Name);
        // CopyToGlobal copies at once, without setting Connected.
        onForm.CopyToGlobal();
        EXPECT_EQ(dwIntl()->IniFileName(), c.Global) << c.Name;
    }
    // The global instance does not copy into itself.
    dwIntl()->SetIniFileName("grid");
    dwIntl()->CopyToGlobal();
    EXPECT_EQ(dwIntl()->IniFileName(), "grid");
}

TEST_F(dwIntlTest, ValidationErrorBeepsAndRaisesUnlessTheHandlerDeclines)
{
    // The scripted dialogs count the beeps that DoValidationErrorUsingMask makes, in Beeps.
    TScriptedDialogs dialogs;
    TdwIntl* intl = dwIntl();
    try {
        // With no handler assigned, the default message is raised as EInvalidOperation after one
        // beep.
        intl->DoValidationErrorUsingMask(nullptr, nullptr);
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Invalid input value.  Use escape key to abandon changes");
    }
    EXPECT_EQ(dialogs.Beeps, 1);

    TObject sender;
    // The handler receives the Sender passed in and DoDefault set to true; replacing Msg changes
    // the text raised, and the beep still sounds.
    intl->OnValidationErrorUsingMask = [&](TObject* Sender, TField*, String& Msg, bool& DoDefault) {
        EXPECT_EQ(Sender, &sender);
        EXPECT_TRUE(DoDefault);
        Msg = "Zip codes have five digits";
    };
    try {
        intl->DoValidationErrorUsingMask(&sender, nullptr);
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Zip codes have five digits");
    }
    EXPECT_EQ(dialogs.Beeps, 2);

    // Clearing DoDefault suppresses both the beep and the exception, so Beeps stays at 2.
    intl->OnValidationErrorUsingMask = [](TObject*, TField*, String&, bool& DoDefault) { DoDefault = false; };
    EXPECT_NO_THROW(intl->DoValidationErrorUsingMask(&sender, nullptr));
    EXPECT_EQ(dialogs.Beeps, 2);
}

TEST_F(dwIntlTest, DialogButtons)
{
    TForm form(nullptr);
    // With bitmaps on by default, OK is a TBitBtn sized from 77 by 27 at 96 pixels per inch. It is
    // owned and parented by the form, hidden until the caller shows it, and has font height -11.
    TButton* ok = dwCreateDialogButton(&form, dbkOK);
    ASSERT_TRUE(ok->Is<TBitBtn>());
    EXPECT_EQ(ok->Caption(), "&OK");
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_EQ(ok->Width(), dwScaleByPixelsPerInch(77));
    EXPECT_EQ(ok->Height(), dwScaleByPixelsPerInch(27));
    EXPECT_EQ(ok->Parent(), &form);
    EXPECT_EQ(ok->Owner(), &form);
    EXPECT_FALSE(ok->Visible());
    EXPECT_EQ(ok->Font()->Height(), -11);

    auto* bitCancel = static_cast<TBitBtn*>(dwCreateDialogButton(&form, dbkCancel));
    EXPECT_EQ(bitCancel->Caption(), "Cancel");

    // With bitmaps off, Cancel is a plain TButton that takes its caption from the settings, has
    // Cancel set, and is 24 high rather than 27 before scaling.
    dwIntl()->SetOKCancelBitmapped(false);
    dwIntl()->SetBtnCancelCaption("&Abbrechen");
    TButton* cancel = dwCreateDialogButton(&form, dbkCancel);
    EXPECT_FALSE(cancel->Is<TBitBtn>());
    EXPECT_EQ(cancel->Caption(), "&Abbrechen");
    EXPECT_EQ(cancel->ModalResult(), mrCancel);
    EXPECT_TRUE(cancel->Cancel());
    EXPECT_EQ(cancel->Height(), dwScaleByPixelsPerInch(24));
    // Help gets modal result 0, so pressing it sets no modal result on the form.
    TButton* help = dwCreateDialogButton(&form, dbkHelp);
    EXPECT_EQ(help->Caption(), "Help");
    EXPECT_EQ(help->ModalResult(), 0);

    // Shown, a bitmap button has its glyph 2 pixels in from its edge, a green check
    // mark on OK and a red cross on Cancel, and its caption centred in the room
    // beside the glyph.
    auto* bitOk = static_cast<TBitBtn*>(ok);
    EXPECT_EQ(bitOk->Margin(), 2);
    EXPECT_EQ(bitOk->Spacing(), -1);
    // The buttons are placed side by side on a 200 by 60 form so both show in the saved
    // screenshot.
    form.SetBounds(0, 0, 200, 60);
    bitOk->SetBounds(8, 8, bitOk->Width(), bitOk->Height());
    bitCancel->SetBounds(100, 8, bitCancel->Width(), bitCancel->Height());
    bitOk->Show();
    bitCancel->Show();
    ShowForm(&form);
    KeepScreenshot(form.Widget()->grab(), "dialogbuttons.png");
    // The first and last column of the button's middle band that holds a pixel of the kind.
    const auto inkColumns = [](TButton* Button, int From, const std::function<bool(QRgb)>& Kind) {
        const QImage image = Button->Widget()->grab().toImage();
        // Columns are scanned from From to three short of the image width, rows from a quarter to
        // three quarters of the height. The first matching pixel in a column ends that column's
        // scan. The first column hit is kept and the last is updated each time, so {-1, -1} means
        // no pixel matched.
        std::pair<int, int> columns {-1, -1};
        for (int x = From; x < image.width() - 3; ++x)
            for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
                if (Kind(image.pixel(x, y))) {
                    columns = {columns.first < 0 ? x : columns.first, x};
                    break;
                }
        return columns;
    };
    // Green needs G above 100 with R and B below 80, and red needs R above 180 with G and B below
    // 80. Text must be dark (grey below 96) with channels within 24 of each other, so coloured
    // glyph pixels do not count as caption ink.
    const auto green = [](QRgb C) { return qGreen(C) > 100 && qRed(C) < 80 && qBlue(C) < 80; };
    const auto red = [](QRgb C) { return qRed(C) > 180 && qGreen(C) < 80 && qBlue(C) < 80; };
    const auto text = [](QRgb C) {
        return qGray(C) < 96 && std::abs(qRed(C) - qGreen(C)) < 24 && std::abs(qGreen(C) - qBlue(C)) < 24;
    };
    for (const auto& [button, glyphKind] :
         {std::pair<TBitBtn*, std::function<bool(QRgb)>> {bitOk, green}, {bitCancel, red}}) {
        SCOPED_TRACE(button->Caption());
        const TRect glyph = button->GlyphRect();
        // A left of 2 and a width of 18 put glyph.Right at 20.
        EXPECT_EQ(glyph.Left, 2);
        EXPECT_EQ(glyph.Width(), 18);
        const auto [glyphLeft, glyphRight] = inkColumns(button, 0, glyphKind);
        EXPECT_GE(glyphLeft, 2);
        EXPECT_LE(glyphRight, glyph.Right);
        // The caption search starts at glyph.Right so that glyph pixels are not taken for text.
        const auto [captionLeft, captionRight] = inkColumns(button, glyph.Right, text);
        ASSERT_GT(captionLeft, glyph.Right);
        // The caption's midpoint must lie within 3 pixels of the middle of the room right of the
        // glyph; for instance, a Right of 20 and a client width of 77 give 48.5.
        EXPECT_NEAR((captionLeft + captionRight) / 2.0, (glyph.Right + button->ClientWidth()) / 2.0, 3.0);
    }
    // Disabled, the glyph takes its second, grey look.
    bitOk->SetEnabled(false);
    // A first column of -1 means no green pixel is left in the middle band.
    EXPECT_EQ(inkColumns(bitOk, 0, green).first, -1);

    // Values are scaled from 96 pixels per inch and truncated: 77 * 120 / 96 = 96.25 gives 96, and
    // 27 * 120 / 96 = 33.75 gives 33.
    EXPECT_EQ(dwScaleByPixelsPerInch(77, 96), 77);
    EXPECT_EQ(dwScaleByPixelsPerInch(77, 120), 96);
    EXPECT_EQ(dwScaleByPixelsPerInch(27, 120), 33);
}

}  // namespace
