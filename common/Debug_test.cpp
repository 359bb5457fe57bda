/*
 * Tests the traces and reports by capturing standard error and, in most report tests, by replacing
 * the user with a scripted answer. Answering stands in for the message box and keeps each request,
 * so a test can compare the exact text, buttons and icon. Two tests go further: one lets a child
 * process exit on Yes, and the last opens a real Qt box and clicks No from a timer. The expected
 * texts need the test program to be named Debug_test.
 */
#include "common/Debug.h"

#include "platform/ui/MessageBox.h"

#include "tests/support/CapturedStderr.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::ui;

namespace {

using vxtest::capturedStderr;

std::string reportText(const std::string& title, const std::string& file, int line,
                       const std::string& expression, int code, const std::string& error) {
    return title + "\nApplication: Debug_test\n\nFile name:   " + file +
           "\nLine number: " + std::to_string(line) + "\n\nExpression:  " + expression +
           "\n\nLast Error:  " + std::to_string(code) + " / " + error +
           "\n\nDo you wan't to exit application?";
}

// Records every box asked for and answers with `answer`.
struct Answering {
    // The answerer keeps a pointer to this object, so the object must stay where it was built.
    // asked is declared before scope, so it exists before the first request can arrive and
    // outlives the answerer.
    explicit Answering(int answer)
        : scope([this, answer](const MessageRequest& r) {
              asked.push_back(r);
              return answer;
          }) {}
    std::vector<MessageRequest> asked;
    ScopedAnswerer scope;
};

} // namespace

TEST(DebugTraceTest, WritesTheFileNameWithoutFoldersTheLineAndTheText) {
    vxtest::ScopedDebugSwitch debugOn;
    struct Case {
        const char* file;
        int line;
        int value;
        const char* expected;
    };
    // The rows cover either separator, both mixed in one path, no folder at all, and a path ending
    // in a separator, which leaves the name empty.
    const Case cases[] = {
        {"C:\\src\\Unit1", 12, 5, "Unit1 @ 12 -> x=5"},
        {"/work/hub/MainUnit.cpp", 267, -1, "MainUnit.cpp @ 267 -> x=-1"},
        {"src/win\\mixed/Unit2.cpp", 3, 0, "Unit2.cpp @ 3 -> x=0"},
        {"NoFolder", 0, 42, "NoFolder @ 0 -> x=42"},
        {"C:\\src\\", 7, 1, " @ 7 -> x=1"},
    };
    for (const Case& c : cases) {
        const std::string out =
            capturedStderr([&] { DEBUG_Trace(c.file, c.line, "x=%d", c.value); });
        EXPECT_EQ(out, std::string(c.expected) + "\n") << c.file;
    }
    const std::string out = capturedStderr([] {
        DEBUG_Trace("a/Sock.cpp", 9, "%s failed: %d%%, %05.1f", "accept", 10, 2.5);
        // 3000 characters are far more than the 512-byte buffer for the head, which shows that the
        // text itself isn't cut.
        DEBUG_Trace("a/Sock.cpp", 10, "%s", std::string(3000, 'y').c_str());
    });
    EXPECT_EQ(out, "Sock.cpp @ 9 -> accept failed: 10%, 002.5\nSock.cpp @ 10 -> " +
                       std::string(3000, 'y') + "\n");
}

TEST(DebugTraceTest, KeepsTheErrorCode) {
    errno = EACCES;
    capturedStderr([] { DEBUG_Trace("f", 1, "text"); });
    // Read after the capture has ended, so the capture helper has to leave errno alone too.
    EXPECT_EQ(errno, EACCES);
}

TEST(DebugAssertTest, TracesAndReportsTheAssertionAndReturnsFalse) {
    vxtest::ScopedDebugSwitch debugOn;
    Answering no(IDNO);
    bool result = true;
    const std::string out = capturedStderr([&] {
        // Set inside the capture, right before the assertion, so that starting the capture can't
        // change the code the report shows.
        errno = ENOENT;
        result = DEBUG_Assert("C:\\src\\MainUnit", 267, "Ini != NULL");
    });
    EXPECT_FALSE(result);
    // Only the first line, the trace, is compared here; the report is checked through the recorded
    // request.
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              "MainUnit @ 267 -> !!! Assertion failed !!! Ini != NULL\n");
    ASSERT_EQ(no.asked.size(), 1u);
    EXPECT_EQ(no.asked[0].caption, "DEBUG window");
    EXPECT_EQ(no.asked[0].buttons, Buttons::YesNo);
    EXPECT_EQ(no.asked[0].icon, Icon::Error);
    EXPECT_EQ(no.asked[0].text.toStdString(),
              reportText("!!! Assertion failed !!!", "MainUnit", 267, "Ini != NULL", ENOENT,
                         "No such file or directory"));
}

TEST(DebugAssertTest, APercentSignInTheExpressionIsKeptAsItIs) {
    vxtest::ScopedDebugSwitch debugOn;
    Answering no(IDNO);
    // The expression must travel as an argument and never as the format; otherwise %s and %d would
    // read arguments that were not passed.
    const std::string out =
        capturedStderr([] { DEBUG_Assert("x/Unit3.cpp", 5, "load < 100% && name != \"%s%d\""); });
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              "Unit3.cpp @ 5 -> !!! Assertion failed !!! load < 100% && name != \"%s%d\"\n");
    ASSERT_EQ(no.asked.size(), 1u);
    EXPECT_TRUE(no.asked[0].text.contains("Expression:  load < 100% && name != \"%s%d\"\n"))
        << no.asked[0].text.toStdString();
}

TEST(DebugReportTest, NoReturnsAndTheProgramGoesOn) {
    Answering no(IDNO);
    // Code 0 is reported as well, with the text "Success".
    errno = 0;
    int answer = 0;
    capturedStderr([&] { answer = DEBUG_Report("Title", "/a/b\\File.cpp", 1, "x"); });
    EXPECT_EQ(answer, IDNO);
    ASSERT_EQ(no.asked.size(), 1u);
    EXPECT_EQ(no.asked[0].text.toStdString(),
              reportText("Title", "File.cpp", 1, "x", 0, "Success"));
}

TEST(DebugReportTest, TheMessageIsCutAt1024Bytes) {
    Answering no(IDNO);
    const std::string expression(3000, 'e');
    capturedStderr([&] { DEBUG_Report("T", "f", 1, expression.c_str()); });
    ASSERT_EQ(no.asked.size(), 1u);
    const std::string text = no.asked[0].text.toStdString();
    // The 1024-byte buffer holds 1023 characters and the closing zero. The cut falls inside the
    // 3000 letters, so the last one is still an 'e'.
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.substr(0, 27), "T\nApplication: Debug_test\n\n");
    EXPECT_EQ(text.back(), 'e');
}

TEST(DebugReportDeathTest, YesEndsTheProgramWithExitCodeZeroThroughNormalExit) {
    // This style runs the test program anew for the child process instead of continuing from a
    // fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
            ScopedAnswerer yes([](const MessageRequest&) { return IDYES; });
            DEBUG_Assert("MainUnit", 267, "Ini != NULL");
            std::_Exit(3); // not reached when Yes ends the program
        },
        ::testing::ExitedWithCode(0), "exit handlers ran");
}

TEST(DebugReportTest, TheRealBoxAsksYesOrNo) {
    int argc = 1;
    // QApplication keeps references to argc and argv, so they are declared before it and outlive
    // it.
    char name[] = "Debug_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer timer;
    // DEBUG_Report blocks until the box is answered, so the click has to come from a timer that
    // fires in the box's own event loop.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer may fire before the box is up; it then simply tries again 10 ms later.
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        timer.stop();
        // Everything is read before the click, because the click closes the box.
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::No)->click();
    });
    timer.start(10);
    int answer = 0;
    capturedStderr([&] { answer = DEBUG_Report("Title", "Unit1", 2, "a < b"); });
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(caption, "DEBUG window");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_TRUE(text.startsWith("Title\nApplication: Debug_test\n")) << text.toStdString();
}
