#pragma once
// A question as the user meets it: the desktop's message box in place of the scripted
// answers, kept as a picture under build/screenshots/ and answered by its button.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/qt/qtext.h"
#include "tests/support/formtesting.h"
#include "tests/support/screenshots.h"

// For its lifetime the next message box is the desktop's: its title and text are noted,
// its picture kept as Picture, and it is answered by pressing the button whose text is
// Button ("&Yes", "&No").
class TQuestionOnScreen {
public:
    TQuestionOnScreen(const char* Picture, const char* Button) : FPrevious(SetDialogService(nullptr))
    {
        QObject::connect(&FWatch, &QTimer::timeout, [this, Picture, Button] {
            auto* box = qobject_cast<QMessageBox*>(DialogUp());
            if (!box || !box->isVisible())
                return;
            FWatch.stop();
            Title = FromQString(box->windowTitle());
            Text = FromQString(box->text());
            KeepScreenshot(box->grab(), Picture);
            SetDialogService(FPrevious);
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QString::fromLatin1(Button))
                    return button->click();
            ADD_FAILURE() << "no button " << Button;
            box->reject();
        });
        FWatch.start(10);
    }
    ~TQuestionOnScreen()
    {
        if (FWatch.isActive()) {
            ADD_FAILURE() << "no question came";
            SetDialogService(FPrevious);
        }
    }
    TQuestionOnScreen(const TQuestionOnScreen&) = delete;
    TQuestionOnScreen& operator=(const TQuestionOnScreen&) = delete;

    String Title;
    String Text;

private:
    TDialogService* FPrevious;
    QTimer FWatch;
};
