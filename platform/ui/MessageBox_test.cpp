/*
 * Checks the message boxes first without an application, then through installed answerers, then
 * with real boxes. A real box blocks its caller, so whenBoxShows must be called before MessageBox:
 * its timer fires inside the box's own event loop, records the box in a SeenBox and closes it
 * through the given action. The tests share one QApplication, made by the first call of app() and
 * destroyed by the test environment.
 */
#include "platform/ui/MessageBox.h"

#include "tests/support/CapturedStderr.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using namespace platform::ui;

namespace {

using vxtest::capturedStderr;

// QApplication keeps references to these for as long as it lives, so they can't be locals. The
// name in g_argv also becomes the application name that ShowMessage uses as its caption.
int g_argc = 1;
char g_name[] = "MessageBox_test";
char* g_argv[] = {g_name, nullptr};
std::unique_ptr<QApplication> g_app;

// Created on first use, so the first test runs without one; ended before static destruction.
QApplication& app() {
    if (!g_app) {
        g_app = std::make_unique<QApplication>(g_argc, g_argv);
    }
    return *g_app;
}

class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { g_app.reset(); }
};
// Registered during static initialization, before the tests run; its TearDown comes after the last
// test, while main is still running.
const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment); // owned by GoogleTest

// Values copied from the box while it is open, since the box is gone once MessageBox returns. The
// parent pointer is kept for comparison only.
struct SeenBox {
    QString caption;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString detailedText;
    QWidget* parent = nullptr;
    int height = 0;
    // Tells a box that was never noted from one whose values happen to equal the defaults.
    bool seen = false;
};

// Waits for the modal box, notes what it shows, then `act`s on it.
void whenBoxShows(SeenBox& seen, std::function<void(QMessageBox*)> act) {
    // Polls every 10 ms until a visible message box is the active modal widget. `seen` is held by
    // reference, so it must stay alive until the box has been handled.
    auto* timer = new QTimer(&app());
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        // Stopped first so that the action can't be run twice; deleteLater is used because the
        // timer is still in the middle of its own signal.
        timer->stop();
        timer->deleteLater();
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.detailedText = box->detailedText();
        seen.parent = box->parentWidget();
        seen.height = box->sizeHint().height();
        seen.seen = true;
        // Comes last because the action closes the box.
        act(box);
    });
    timer->start(10);
}

} // namespace

// Before any QApplication exists in this process.
TEST(MessageBoxWithoutApplicationTest, AnswersWithoutShowingAnything) {
    // Holds only while no earlier test has called app(), so this test must stay first in the file
    // and depends on GoogleTest's default order.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(MessageBox("t", "c", Buttons::Ok), IDOK);
    EXPECT_EQ(MessageBox("t", "c", Buttons::OkCancel), IDCANCEL);
    EXPECT_EQ(MessageBox("t", "c", Buttons::YesNo), IDNO);
    EXPECT_EQ(MessageBox("t", "c", Buttons::YesNoCancel), IDCANCEL);
}

TEST(MessageBoxTest, TheAnswererSeesEveryRequestAndGivesTheAnswer) {
    vxtest::ScopedDebugSwitch debugOn;
    struct Case {
        Buttons buttons;
        Icon icon;
        int answer;
        // The part of the debug line that names the buttons and the icon.
        const char* written;
    };
    const Case cases[] = {
        {Buttons::Ok, Icon::None, IDOK, "(Ok, no icon)"},
        {Buttons::OkCancel, Icon::Question, IDCANCEL, "(OkCancel, question)"},
        {Buttons::YesNo, Icon::Error, IDYES, "(YesNo, error)"},
        {Buttons::YesNoCancel, Icon::Warning, IDNO, "(YesNoCancel, warning)"},
        {Buttons::Ok, Icon::Information, IDOK, "(Ok, information)"},
    };
    for (const Case& c : cases) {
        std::vector<MessageRequest> asked;
        // Works with or without a QApplication, since ask turns to the answerer before it looks
        // for one.
        ScopedAnswerer answerer([&](const MessageRequest& r) {
            asked.push_back(r);
            return c.answer;
        });
        int answer = 0;
        const std::string written = capturedStderr([&] {
            answer = MessageBox(QString::fromUtf8("Tallennetaanko <b>muutokset</b>?"), "Varoitus",
                                c.buttons, c.icon);
        });
        EXPECT_EQ(answer, c.answer);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, QString::fromUtf8("Tallennetaanko <b>muutokset</b>?"));
        EXPECT_EQ(asked[0].caption, "Varoitus");
        EXPECT_EQ(asked[0].buttons, c.buttons);
        EXPECT_EQ(asked[0].icon, c.icon);
        // The markup must appear in the debug line exactly as given, with the caption before it
        // and a newline after it.
        EXPECT_NE(written.find(std::string("MessageBox \"Varoitus\" ") + c.written +
                               ": Tallennetaanko <b>muutokset</b>?\n"),
                  std::string::npos)
            << written;
        EXPECT_NE(written.find("answered"), std::string::npos) << written;
    }
}

TEST(MessageBoxTest, ShowMessageIsAnOkBoxCaptionedWithTheProgramsName) {
    // Without an application there would be no name taken from g_argv for the caption.
    app();
    std::vector<MessageRequest> asked;
    ScopedAnswerer answerer([&](const MessageRequest& r) {
        asked.push_back(r);
        return IDOK;
    });
    ShowMessage("Tiedosto tallennettu");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "MessageBox_test");
    EXPECT_EQ(asked[0].buttons, Buttons::Ok);
    EXPECT_EQ(asked[0].text, "Tiedosto tallennettu");
}

TEST(MessageBoxTest, ARemovedAnswererLeavesThePreviousOne) {
    ScopedAnswerer outer([](const MessageRequest&) { return IDYES; });
    {
        // The inner answerer replaces the outer one, and its destructor puts the outer one back,
        // so the same question gives IDNO inside the block and IDYES after it.
        ScopedAnswerer inner([](const MessageRequest&) { return IDNO; });
        EXPECT_EQ(MessageBox("q", "c", Buttons::YesNo), IDNO);
    }
    EXPECT_EQ(MessageBox("q", "c", Buttons::YesNo), IDYES);
}

TEST(MessageBoxTest, TheRealBoxAnswersWithTheWindowsValues) {
    app();
    struct Case {
        Buttons buttons;
        Icon icon;
        QMessageBox::StandardButton click;
        int answer;
        QMessageBox::Icon shownIcon;
        QMessageBox::StandardButtons shownButtons;
    };
    const Case cases[] = {
        {Buttons::Ok, Icon::None, QMessageBox::Ok, IDOK, QMessageBox::NoIcon, QMessageBox::Ok},
        {Buttons::OkCancel, Icon::Question, QMessageBox::Cancel, IDCANCEL, QMessageBox::Question,
         QMessageBox::Ok | QMessageBox::Cancel},
        {Buttons::OkCancel, Icon::Question, QMessageBox::Ok, IDOK, QMessageBox::Question,
         QMessageBox::Ok | QMessageBox::Cancel},
        {Buttons::YesNo, Icon::Error, QMessageBox::Yes, IDYES, QMessageBox::Critical,
         QMessageBox::Yes | QMessageBox::No},
        {Buttons::YesNo, Icon::Error, QMessageBox::No, IDNO, QMessageBox::Critical,
         QMessageBox::Yes | QMessageBox::No},
        {Buttons::YesNoCancel, Icon::Warning, QMessageBox::Cancel, IDCANCEL, QMessageBox::Warning,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
        {Buttons::YesNoCancel, Icon::Information, QMessageBox::No, IDNO, QMessageBox::Information,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
    };
    for (const Case& c : cases) {
        SeenBox seen;
        whenBoxShows(seen, [&](QMessageBox* box) { box->button(c.click)->click(); });
        // The "<2>" would be taken for a tag in rich text; with the plain format it must be shown
        // as written.
        const int answer = MessageBox("Rivi 1\nRivi <2>", "Otsikko", c.buttons, c.icon);
        ASSERT_TRUE(seen.seen);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seen.caption, "Otsikko");
        EXPECT_EQ(seen.text, "Rivi 1\nRivi <2>");
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.icon, c.shownIcon);
        EXPECT_EQ(seen.buttons, c.shownButtons);
    }
}

TEST(MessageBoxTest, EscapeAnswersNoOrCancel) {
    app();
    // A plain OK box isn't listed: it has no Cancel or No to answer with.
    const std::pair<Buttons, int> cases[] = {
        {Buttons::YesNo, IDNO}, {Buttons::OkCancel, IDCANCEL}, {Buttons::YesNoCancel, IDCANCEL}};
    for (const auto& [buttons, expected] : cases) {
        SeenBox seen;
        whenBoxShows(seen, [](QMessageBox* box) {
            // Sent straight to the box, so the test doesn't depend on keyboard focus. sendEvent
            // doesn't take ownership, so the event can live on the stack.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        });
        EXPECT_EQ(MessageBox("q", "c", buttons), expected);
        EXPECT_TRUE(seen.seen);
    }
}

TEST(MessageBoxTest, ABoxAskedOnAnotherThreadIsShownOnTheWindowThread) {
    app();
    SeenBox seen;
    bool onWindowThread = false;
    whenBoxShows(seen, [&](QMessageBox* box) {
        onWindowThread = box->thread() == app().thread();
        box->button(QMessageBox::Yes)->click();
    });
    int answer = 0;
    // The worker blocks in MessageBox until the event loop below shows the box. It asks for quit
    // only after getting its answer, so the quit can't come before the loop has started.
    std::thread worker([&] {
        answer = MessageBox("Säikeestä", "DEBUG window", Buttons::YesNo, Icon::Error);
        QMetaObject::invokeMethod(&app(), &QCoreApplication::quit, Qt::QueuedConnection);
    });
    // Must run before join: the worker waits for this loop, and joining first would leave both
    // threads waiting for each other.
    app().exec();
    // After the join, `answer` can be read here without a data race.
    worker.join();
    EXPECT_TRUE(seen.seen);
    EXPECT_TRUE(onWindowThread);
    EXPECT_EQ(answer, IDYES);
}

TEST(MessageBoxTest, ALongListShowsItsFirstLinesAndTheCountWithTheWholeTextInTheDetails) {
    app();
    QStringList lines;
    for (int i = 1; i <= 150; ++i) {
        lines << QStringLiteral("VO-%1 Kohde %1 = M1F04: laite hylkäsi rivin").arg(i);
    }
    const QString text = lines.join('\n');
    SeenBox seen;
    whenBoxShows(seen, [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    MessageBox(text, "Virhe");
    ASSERT_TRUE(seen.seen);
    EXPECT_TRUE(seen.text.startsWith(lines.mid(0, 15).join('\n') + "\n\n"));
    // lines[15] is the sixteenth line, the first one left out.
    EXPECT_FALSE(seen.text.contains(lines[15]));
    // 150 lines less the 15 shown leave 135. The sentence is Finnish because that is the language
    // until another is installed, and no test here installs one.
    EXPECT_TRUE(seen.text.endsWith("(ja 135 riviä lisää: katso lisätiedot)"));
    EXPECT_EQ(seen.detailedText, text);
    EXPECT_LE(seen.height, QGuiApplication::primaryScreen()->availableGeometry().height());
}

TEST(MessageBoxTest, AShortTextIsShownWholeWithoutDetails) {
    app();
    QStringList lines;
    // Exactly 20 lines, the most that are still shown whole; one more would shorten the text and
    // fill the details.
    for (int i = 1; i <= 20; ++i) {
        lines << QStringLiteral("Rivi %1").arg(i);
    }
    SeenBox seen;
    whenBoxShows(seen, [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    MessageBox(lines.join('\n'), "Huomio");
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.text, lines.join('\n'));
    EXPECT_TRUE(seen.detailedText.isEmpty());
}

TEST(MessageBoxTest, TheBoxBelongsToTheWindowInFrontNotToTheOneNamed) {
    app();
    QWidget mainWindow;
    mainWindow.show();
    // A child of mainWindow, but with Qt::Window a window of its own. It must be declared after
    // mainWindow, so that it is destroyed first and the parent doesn't try to delete an object on
    // the stack.
    QWidget connection(&mainWindow, Qt::Window);
    connection.setWindowTitle("Yhteys");
    connection.show();
    QApplication::setActiveWindow(&connection);
    // The check of the owner means something only if the second window is really the active one.
    ASSERT_EQ(QApplication::activeWindow(), &connection);

    SeenBox seen;
    whenBoxShows(seen, [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    // Names mainWindow as the parent, yet the box must belong to the active window.
    EXPECT_EQ(MessageBox("Haluatko tallentaa muutokset?", "Tallenna", Buttons::YesNoCancel,
                         Icon::Question, &mainWindow),
              IDYES);
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.parent, &connection);
}
