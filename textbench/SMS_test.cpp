// The modem stand-in against the controller's end of its modem cable, played by the test on the
// other side of a pseudo-terminal.

#include "textbench/SMS.h"

#include "sim/vx310sim/Pty.h"
#include "tests/support/TestFolders.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class CoreApplication : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "SMS_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};
[[maybe_unused]] auto* const coreApplication =
    ::testing::AddGlobalTestEnvironment(new CoreApplication);

class SMSTest : public ::testing::Test {
protected:
    static constexpr int kCom = 4;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(pty_.open(&error)) << error;
        ASSERT_TRUE(link_.create(folder_.path(), kCom, pty_.slavePath(), &error)) << error;
        ::setenv("VX310_DEVICE_DIR", folder_.path().c_str(), 1);
        ASSERT_TRUE(sms_.Open(kCom));
    }
    void TearDown() override { ::unsetenv("VX310_DEVICE_DIR"); }

    void send(const std::string& bytes) {
        ASSERT_EQ(::write(pty_.masterFd(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // What the modem writes back within `quiet` of silence after the last byte.
    std::string reply(std::chrono::milliseconds quiet = 300ms) {
        std::string got;
        for (;;) {
            pollfd pfd{pty_.masterFd(), POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(quiet.count())) <= 0) {
                return got;
            }
            char buffer[512];
            const ssize_t n = ::read(pty_.masterFd(), buffer, sizeof buffer);
            if (n <= 0) {
                return got;
            }
            got.append(buffer, static_cast<size_t>(n));
        }
    }
    bool waitForMessage(QString& text) {
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (sms_.GetMessage(text)) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    vxtest::TempFolder folder_{"sms"};
    vxsim::PseudoTerminal pty_;
    vxsim::ComLink link_;
    TSMS sms_;
};

TEST_F(SMSTest, AnswersTheModemStartUpByteForByte) {
    // In order: the service mode set by one line is what a later line reads.
    struct Case {
        const char* line;
        const char* reply;
    };
    const Case table[] = {
        {"AT\r", "OK\r"},
        {"ATE0\r", "OK\r"},
        {"AT+CPIN?\r", "+CPIN: READY\r"},
        {"AT+CPIN=1234\r", "OK\r"},
        {"AT+CSMS?\r", "+CSMS:0,1,1,1\rOK\r"},
        {"AT+CSMS=1\r", "+CSMS:1,1,1\rOK\r"},
        {"AT+CSMS?\r", "+CSMS:1,1,1,1\rOK\r"},
        {"AT+CNMI=2,2\r", "OK\r"},
        {"AT+CNMA\r", "OK\r"},
        {"HELLO\r", ""},
        {"\r", ""},
    };
    for (const Case& c : table) {
        send(c.line);
        EXPECT_EQ(reply(), c.reply) << c.line;
    }
    QString none;
    EXPECT_FALSE(sms_.GetMessage(none));
}

TEST_F(SMSTest, MessageRunsToCtrlZWithItsLineBreaksAndNoCommandsInside) {
    send("AT+CMGS=\"+358401234567\"\r");
    EXPECT_EQ(reply(), ">");
    // A controller answer of several lines; "AUTOMAATTI" holds "AT" and must not be answered.
    send("VX01 TILATIETO:\rOHJAUS AUTOMAATTI\r\nL\x7Bmp\x7C 21C\x1A");
    EXPECT_EQ(reply(), "OK\r");
    QString text;
    ASSERT_TRUE(waitForMessage(text));
    EXPECT_EQ(text, QString::fromUtf8("VX01 TILATIETO:\rOHJAUS AUTOMAATTI\r\nLämpö 21C\x1A"));
    EXPECT_FALSE(sms_.GetMessage(text)); // once

    // Back in command mode.
    send("AT\r");
    EXPECT_EQ(reply(), "OK\r");
}

TEST_F(SMSTest, MessageLettersComeBackAsTheirCharacters) {
    send("AT+CMGS=\"+358401234567\"\r");
    EXPECT_EQ(reply(), ">");
    send(std::string("\x5B\x5C\x8E\x0E\x7B\x7C\x8F\x0F%\x7E\x11"
                     "A\x1A"));
    EXPECT_EQ(reply(), "OK\r");
    QString text;
    ASSERT_TRUE(waitForMessage(text));
    EXPECT_EQ(text, QString::fromUtf8("ÄÖÅÅäöåå%ü_A\x1A"));
}

TEST_F(SMSTest, SendLineWithoutAQuoteStartsTheTextWithoutAPrompt) {
    send("AT+CMGS=+358401234567\r");
    EXPECT_EQ(reply(), "");
    send("VX01 OK\x1A");
    EXPECT_EQ(reply(), "OK\r");
    QString text;
    ASSERT_TRUE(waitForMessage(text));
    EXPECT_EQ(text, QString("VX01 OK\x1A"));
}

TEST_F(SMSTest, OverlongLineIsThrownAway) {
    // 257 bytes without an end: had they stayed, the CR would answer the PIN query.
    send("AT+CPIN?" + std::string(249, 'x'));
    EXPECT_EQ(reply(), "");
    send("\r");
    EXPECT_EQ(reply(), "");
    send("AT\r");
    EXPECT_EQ(reply(), "OK\r");
}

TEST_F(SMSTest, DeliveryIsOneLineInTheModemsLetters) {
    sms_.SendToDevice(QString::fromUtf8("VX01 4826 HÄL.NUMEROT\r\nÅke_ö"), "123456");
    EXPECT_EQ(reply(), std::string("+CMT: \"123456\",,\"\"\r\nVX01 4826 H\x5BL.NUMEROT\x0E"
                                   "ke\x11\x7C\r"));
}

TEST(SMSOpenTest, NoPortOpenedIsAFailure) {
    vxtest::TempFolder folder("sms-open");
    vxsim::ComLink dangling;
    std::string error;
    ASSERT_TRUE(dangling.create(folder.path(), 12, folder.file("gone"), &error)) << error;
    ::setenv("VX310_DEVICE_DIR", folder.path().c_str(), 1);
    TSMS sms;
    EXPECT_FALSE(sms.Open(0));
    EXPECT_FALSE(sms.Open(-3));
    EXPECT_FALSE(sms.Open(12));
    EXPECT_FALSE(sms.Port().IsOpen());
    ::unsetenv("VX310_DEVICE_DIR");
}

} // namespace
