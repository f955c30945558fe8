// Keys typed ahead of the forms they are for, sent through the X server as a keyboard
// sends them, while the window manager (where one runs) moves the keyboard from window
// to window: every key reaches the form it was typed for, in order, and a question takes
// only the keys typed after it appeared. Each burst is typed again and again, a key
// every few milliseconds, as a fast typist types with no pause; no run may go wrong.
// Run where the program shows on an X server; skipped elsewhere.

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <qpa/qwindowsysteminterface.h>
#include <thread>

#include "platform/rtl/strutils.h"
#include "platform/vcl/forms/typeahead.h"
#include "platform/vcl/qt/qtext.h"
#include "tests/maintenance/recipientformsfixture.h"
#include "tests/maintenance/transactionformsfixture.h"
#include "tests/support/formtesting.h"
#include "tests/support/xtypist.h"

#include <xcb/xcb.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

constexpr const char* BurstEnd = "TOTAMUND_BURST_END";
// As a fast typist's keys come: far quicker than a form opens and closes.
constexpr unsigned KeyGapMicroseconds = 3000;
constexpr int Runs = 20;

// Sees the marker the typist sends behind the last key of a burst.
class TBurstEndWatch : public QAbstractNativeEventFilter {
public:
    explicit TBurstEndWatch(xcb_atom_t Marker) : FMarker(Marker)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TBurstEndWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    TBurstEndWatch(const TBurstEndWatch&) = delete;
    TBurstEndWatch& operator=(const TBurstEndWatch&) = delete;

    bool nativeEventFilter(const QByteArray&, void* Message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(Message);
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<const xcb_client_message_event_t*>(event)->type == FMarker)
            Seen = true;
        return false;
    }

    bool Seen = false;

private:
    xcb_atom_t FMarker;
};

xcb_atom_t Atom(const char* Name)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, strlen(Name), Name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
    free(reply);
    return atom;
}

template<class Base> class ThroughX : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !FTypist.Ready())
            GTEST_SKIP() << "keys through an X server with its test extension";
    }

    // Waits until the window system has given Form's window the keyboard, as a user
    // sees the form before typing.
    static void UntilItHasTheKeyboard(TCustomForm* Form)
    {
        QWindow* window = Form->Widget()->window()->windowHandle();
        while (QGuiApplication::focusWindow() != window)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Types Burst into the window that has the keyboard from a thread of its own while
    // the program runs on, from the form Start up; a message box that comes up is given
    // to Answer once it has the keyboard. Returns once the program has read every key,
    // handed each on and waits for more: a form the keys left open (one was lost) is
    // cancelled then, and its class named in the result.
    std::vector<String> TypeBurst(TCustomForm* Start, const std::string& Burst,
                                  const std::function<void(QMessageBox*)>& Answer = nullptr)
    {
        ThroughX::UntilItHasTheKeyboard(Start);
        const unsigned long window = Start->Widget()->window()->winId();
        TBurstEndWatch end(Atom(BurstEnd));
        // Keys for a question come only once it is there; all the others are typed before
        // the program reads the first, so none of them can come after the question.
        const unsigned gap = Answer ? 0 : KeyGapMicroseconds;
        std::thread typist([this, &Burst, window, gap] {
            FTypist.Type(Burst, gap);
            FTypist.Mark(window, BurstEnd);
        });
        if (Answer)
            typist.join();
        std::vector<String> leftOpen;
        // A box gone leaves its place to the next (one may take the same address).
        QPointer<QMessageBox> answered;
        bool escaping = false;
        bool done = false;
        const QMetaObject::Connection idle = QObject::connect(
                QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
                    if (auto* box = qobject_cast<QMessageBox*>(DialogUp())) {
                        if (Answer && box != answered &&
                            QGuiApplication::focusWindow() == box->windowHandle()) {
                            answered = box;
                            Answer(box);
                        }
                        return;
                    }
                    if (done || !end.Seen || QWindowSystemInterface::windowSystemEventsQueued() > 0 ||
                        TTypeAhead::Instance().Holding())
                        return;
                    // Every key is in and handed on: a form above the start waits for
                    // keys that will never come. Esc (its Cancel) ends it and what it
                    // was opened for; then the program goes on.
                    TCustomForm* innermost = TCustomForm::InnermostModalForm();
                    if (innermost && innermost != Start && innermost->ModalResult() == mrNone) {
                        if (!escaping) {
                            escaping = true;
                            leftOpen.push_back(innermost->ClassName());
                            QTimer::singleShot(0, [innermost, alive = innermost->AliveToken(), &escaping] {
                                escaping = false;
                                if (!alive.expired())
                                    PressKey(innermost, Qt::Key_Escape);
                            });
                        }
                        return;
                    }
                    done = true;
                });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(idle);
        if (typist.joinable())
            typist.join();
        return leftOpen;
    }

    XTypist FTypist;
};

class TypedAheadThroughXTest : public ThroughX<TransactionFormsFixture> {
protected:
    // Types Burst at recipient A1's payments list and returns the list's rows after it;
    // no form may be left open by it.
    std::vector<String> RowsAfterBurst(const std::string& Burst,
                                       const std::function<void(QMessageBox*)>& Answer = nullptr)
    {
        std::vector<String> rows, leftOpen;
        WithGrid("A1", [&](TFTransactions* Grid) {
            leftOpen = TypeBurst(Grid, Burst, Answer);
            rows = GridRows();
        });
        EXPECT_THAT(leftOpen, IsEmpty());
        return rows;
    }
};
using RecipientRoadThroughXTest = ThroughX<RecipientFormsFixture>;

// Alt with a letter, as the typist spells it.
std::string Alt(char Letter) { return std::string(1, static_cast<char>(Letter - 'a' + 1)); }

// A payment typed as a user types it: the date (none keeps the one carried), Enter over
// the number and the description, the amount, and "/" to post it.
std::string Payment(const std::string& Date, const std::string& Amount)
{
    return Date + "\r\r\r" + Amount + "\r/";
}

// Each run starts as the first: no payment, nothing said, no beep.
void DeletePayments(TScriptedDialogs& Dialogs)
{
    TDaroruTable* t = DClientDataBase->tblTransactions;
    for (t->First(); !t->Eof(); t->First())
        t->DaroruDelete();
    Dialogs.Messages.clear();
    Dialogs.Beeps = 0;
}

// Five payments and Alt+F, from the list's own Alt+N: every payment reaches its form,
// in order, with its date and amount, whatever the window manager does with the
// keyboard while one form goes and the next comes.
TEST_F(TypedAheadThroughXTest, PaymentsTypedAheadReachTheirForms)
{
    std::string burst = Alt('n') + Payment("031608", "10");
    for (int i = 2; i <= 5; ++i)
        burst += Payment("", IntToStr(i * 10));
    burst += Alt('f');
    const std::vector<String> expected = {
            "1|03/16/2008|CONTRACT LABOR|10.00", "2|03/16/2008|CONTRACT LABOR|20.00",
            "3|03/16/2008|CONTRACT LABOR|30.00", "4|03/16/2008|CONTRACT LABOR|40.00",
            "5|03/16/2008|CONTRACT LABOR|50.00"};
    for (int run = 1; run <= Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        EXPECT_THAT(RowsAfterBurst(burst), ElementsAreArray(expected));
        EXPECT_EQ(Dialogs.Beeps, 0);
        EXPECT_THAT(Shown(), IsEmpty());
        DeletePayments(Dialogs);
    }
}

// A key typed right after the Alt+F that ends the entry goes to the list the entry
// returns to, not to a new payment: the entry ends with the one payment.
TEST_F(TypedAheadThroughXTest, AKeyTypedAfterAltFGoesToTheList)
{
    const std::string burst = Alt('n') + Payment("031608", "10") + Alt('f') + "9";
    for (int run = 1; run <= Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        EXPECT_THAT(RowsAfterBurst(burst), ElementsAre("1|03/16/2008|CONTRACT LABOR|10.00"));
        DeletePayments(Dialogs);
    }
}

// The date question met in the middle of a burst takes none of the keys typed before
// it appeared: they wait while it is up, and go on to the payment they were typed for
// once it is answered (by a key typed after it appeared).
TEST_F(TypedAheadThroughXTest, AQuestionInABurstTakesOnlyKeysTypedAfterIt)
{
    const std::string burst = Alt('n') + Payment("120108", "12.01") + Payment("121518", "12.15") +
                              Payment("120308", "12.03") + Alt('f');
    for (int run = 1; run <= Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::vector<String> questions;
        const XTypist answerer;
        TDialogService* scripted = SetDialogService(nullptr);
        const std::vector<String> rows = RowsAfterBurst(burst, [&](QMessageBox* Box) {
            questions.push_back(FromQString(Box->text()));
            // The answer, typed once the question is there.
            answerer.Type(Alt('y'), 0);
        });
        SetDialogService(scripted);
        EXPECT_THAT(questions, ElementsAre(HasSubstr("12/15/2018")));
        // The list shows the payments by date.
        EXPECT_THAT(rows,
                    ElementsAre("1|12/01/2008|CONTRACT LABOR|12.01", "3|12/03/2008|CONTRACT LABOR|12.03",
                                "2|12/15/2018|CONTRACT LABOR|12.15"));
        DeletePayments(Dialogs);
    }
}

// The recipient road typed ahead from the main menu: the list's command, Add, the new
// recipient's ID and name, "/"; the question of another is answered No once it is up.
// The keys typed between the list's command and each form's showing go to that form.
TEST_F(RecipientRoadThroughXTest, TheRecipientRoadTypedAheadStoresTheRecipientTyped)
{
    const std::string burst = "02" + Alt('a') + "R12\rFAST TYPER\r/";
    std::vector<String> expectedIDs = RecipientIDs();
    expectedIDs.push_back("R12");
    std::sort(expectedIDs.begin(), expectedIDs.end());
    for (int run = 1; run <= Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const XTypist answerer;
        std::vector<String> questions;
        TDialogService* scripted = SetDialogService(nullptr);
        // No ends the adding and closes the list.
        EXPECT_THAT(TypeBurst(FTotStart, burst,
                              [&](QMessageBox* Box) {
                                  questions.push_back(FromQString(Box->text()));
                                  answerer.Type(Alt('n'), 0);
                              }),
                    IsEmpty());
        SetDialogService(scripted);
        EXPECT_THAT(questions, ElementsAre("Would you like to add another employee/1099 recipient?"));
        EXPECT_EQ(RecipientField("R12", "NAME1"), "FAST TYPER");
        std::vector<String> ids = RecipientIDs();
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, expectedIDs);
        bool menuUp = false;
        for (int i = 0; i < Screen()->FormCount(); ++i)
            menuUp = menuUp || Screen()->Forms(i) == FTotStart;
        ASSERT_TRUE(menuUp) << "no key reaches the main menu";
        TDaroruTable* recipients = DClientDataBase->tblEmployee;
        if (recipients->Locate("ID", Variant("R12"), TLocateOptions()))
            recipients->DaroruDelete();
        Dialogs.Messages.clear();
    }
}

}  // namespace
