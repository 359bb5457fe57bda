// The modem stand-in against the controller's end of its modem cable, played by the test on the
// other side of a pseudo-terminal.

#include "textbench/SMS.h"

#include "sim/vx310sim/Device.h"
#include "sim/vx310sim/GsmCable.h"
#include "sim/vx310sim/Pty.h"
#include "tests/support/TestFolders.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Keeps a Qt application object alive from before the first test until after the last one.
class CoreApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // QCoreApplication keeps referring to argc and argv, so they must live as long as it does;
        // as plain locals they would be gone when SetUp returns.
        static int argc = 1;
        static char name[] = "SMS_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};
// Initializing this variable registers the environment before main runs. GoogleTest takes
// ownership of the object and deletes it.
[[maybe_unused]] auto* const coreApplication =
    ::testing::AddGlobalTestEnvironment(new CoreApplication);

// The test holds the master side of a pseudo-terminal and plays the controller. The slave side is
// linked as COM 4 in a temporary device folder, where TSMS opens it. What send writes therefore
// reaches the modem, and reply reads what the modem wrote back.
class SMSTest : public ::testing::Test {
protected:
    static constexpr int kCom = 4;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(pty_.open(&error)) << error;
        // The link needs the slave's path, so the terminal must be open first. The modem comes
        // last, when the link and the folder variable are both in place.
        ASSERT_TRUE(link_.create(folder_.path(), kCom, pty_.slavePath(), &error)) << error;
        ::setenv("VX310_DEVICE_DIR", folder_.path().c_str(), 1);
        ASSERT_TRUE(sms_.Open(kCom));
    }
    // The variable belongs to the whole process and would otherwise point later tests at this
    // test's folder.
    void TearDown() override { ::unsetenv("VX310_DEVICE_DIR"); }

    void send(const std::string& bytes) {
        ASSERT_EQ(::write(pty_.masterFd(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // What the modem writes back within `quiet` of silence after the last byte.
    std::string reply(std::chrono::milliseconds quiet = 300ms) {
        std::string got;
        // Each chunk starts the quiet time anew, so an answer that arrives in pieces is still
        // returned whole. An expected empty reply costs the full wait, 300 ms by default.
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
    // The text is queued by the port's reader thread, so it has to be waited for; the limit keeps
    // a lost message from hanging the test.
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

    // Members are destroyed in reverse order, so the modem goes first, while the link and the
    // terminal still exist.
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
    // The first AT+CSMS? shows the starting mode 0 and the second one the mode 1 set in between.
    // ATE0, AT+CPIN=1234 and AT+CNMI have no branch of their own and get the plain OK. A line
    // without "AT" gets silence.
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
        // Reading the answer before the next line is sent ties each reply to its own command.
        EXPECT_EQ(reply(), c.reply) << c.line;
    }
    QString none;
    // Command lines must not end up among the messages.
    EXPECT_FALSE(sms_.GetMessage(none));
}

TEST_F(SMSTest, MessageRunsToCtrlZWithItsLineBreaksAndNoCommandsInside) {
    send("AT+CMGS=\"+358401234567\"\r");
    EXPECT_EQ(reply(), ">");
    // A controller answer of several lines; "AUTOMAATTI" holds "AT" and must not be answered.
    send("VX01 TILATIETO:\rOHJAUS AUTOMAATTI\r\nL\x7Bmp\x7C 21C\x1A");
    // A single OK shows that the two CRs inside the text ended nothing.
    EXPECT_EQ(reply(), "OK\r");
    QString text;
    ASSERT_TRUE(waitForMessage(text));
    // The bytes 7B and 7C come back as ä and ö, while the line breaks and the closing Ctrl-Z are
    // kept.
    EXPECT_EQ(text, QString::fromUtf8("VX01 TILATIETO:\rOHJAUS AUTOMAATTI\r\nLämpö 21C\x1A"));
    EXPECT_FALSE(sms_.GetMessage(text)); // once

    // Back in command mode.
    send("AT\r");
    // Had the modem stayed in text mode, this CR would be taken as text and nothing would be
    // answered.
    EXPECT_EQ(reply(), "OK\r");
}

// An answer's parts come one right after the other, faster than they are fetched.
TEST_F(SMSTest, MessagesThatComeBeforeTheFirstIsFetchedWaitTheirTurn) {
    // Both messages run through the full exchange before either is fetched, so the first must not
    // be overwritten by the second.
    for (const char* part : {"AIKAOHJAUKSET: Q1=ON ...jatkuu...\x1A", "...jatkuu... Q2=OFF\x1A"}) {
        send("AT+CMGS=\"+358401234567\"\r");
        EXPECT_EQ(reply(), ">");
        send(part);
        EXPECT_EQ(reply(), "OK\r");
    }
    QString first, second, none;
    ASSERT_TRUE(waitForMessage(first));
    // No wait is needed here: the second OK has been read, and the modem queues a message before
    // it writes its OK.
    ASSERT_TRUE(sms_.GetMessage(second));
    EXPECT_EQ(first, QString::fromUtf8("AIKAOHJAUKSET: Q1=ON ...jatkuu...\x1A"));
    EXPECT_EQ(second, QString::fromUtf8("...jatkuu... Q2=OFF\x1A"));
    EXPECT_FALSE(sms_.GetMessage(none));
}

TEST_F(SMSTest, MessageLettersComeBackAsTheirCharacters) {
    send("AT+CMGS=\"+358401234567\"\r");
    EXPECT_EQ(reply(), ">");
    // The literal is split before the "A" because a hex escape takes every hex digit that follows:
    // \x11A would be one character.
    send(std::string("\x5B\x5C\x8E\x0E\x7B\x7C\x8F\x0F%\x7E\x11"
                     "A\x1A"));
    EXPECT_EQ(reply(), "OK\r");
    QString text;
    ASSERT_TRUE(waitForMessage(text));
    // Å and å each have two codes here, 8E and 0E for the capital, 8F and 0F for the small letter.
    // The percent sign passes unchanged.
    EXPECT_EQ(text, QString::fromUtf8("ÄÖÅÅäöåå%ü_A\x1A"));
}

TEST_F(SMSTest, SendLineWithoutAQuoteStartsTheTextWithoutAPrompt) {
    send("AT+CMGS=+358401234567\r");
    // Without the quote there is no ">" to wait for, yet the modem is already in text mode and the
    // next bytes are the message.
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
    // The CR now ends an empty line, which matches no command. The AT after it shows that the
    // modem still works.
    send("\r");
    EXPECT_EQ(reply(), "");
    send("AT\r");
    EXPECT_EQ(reply(), "OK\r");
}

TEST_F(SMSTest, DeliveryIsOneLineInTheModemsLetters) {
    sms_.SendToDevice(QString::fromUtf8("VX01 4826 HÄL.NUMEROT\r\nÅke_ö"), "123456");
    // The line break inside the text is removed, so "NUMEROT" runs straight into the Å, sent as
    // 0E. The one CR after the body ends the delivery.
    EXPECT_EQ(reply(), std::string("+CMT: \"123456\",,\"\"\r\nVX01 4826 H\x5BL.NUMEROT\x0E"
                                   "ke\x11\x7C\r"));
}

TEST(SMSOpenTest, NoPortOpenedIsAFailure) {
    vxtest::TempFolder folder("sms-open");
    // The link for COM 12 exists but its target does not, so this port fails on opening, while 0
    // and -3 are refused for their number alone.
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

namespace {

// The modem stand-in on the controller's modem cable of the simulator.
class SMSOnTheControllerCableTest : public ::testing::Test {
protected:
    static constexpr int kCom = 2;

    // Brings up the controller's side first, since that provides the port the modem then opens.
    // The controller's start-up needs the modem's answers, so the test waits for it, at most 10
    // seconds, before it goes on.
    void start(vxsim::GsmSettings settings = {}) {
        ::setenv("VX310_DEVICE_DIR", folder_.file("devices").c_str(), 1);
        cable_ = std::make_unique<vxsim::GsmCable>(device_, settings);
        std::string error;
        ASSERT_TRUE(cable_->start(folder_.file("devices"), kCom, &error)) << error;
        ASSERT_TRUE(sms_.Open(kCom));
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!cable_->started() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(cable_->started());
    }
    // The modem lets go of its port before the cable behind it is stopped. The cable is missing
    // when a test ends before start made it.
    void TearDown() override {
        sms_.Close();
        if (cable_) {
            cable_->stop();
        }
        ::unsetenv("VX310_DEVICE_DIR");
    }
    bool waitForMessage(QString& text, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (sms_.GetMessage(text)) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // The controller's log: what it read ('<') after each line it wrote ('>').
    std::vector<std::pair<std::string, std::string>> exchanges() {
        std::vector<std::pair<std::string, std::string>> out;
        // What is read before the first written line is left out, and several reads after one line
        // are joined into one answer.
        for (const vxsim::GsmLogLine& line : cable_->log()) {
            if (line.direction == '>') {
                out.emplace_back(line.text, "");
            } else if (!out.empty()) {
                out.back().second += line.text;
            }
        }
        return out;
    }

    vxtest::TempFolder folder_{"sms-cable"};
    vxsim::Device device_;
    std::unique_ptr<vxsim::GsmCable> cable_;
    TSMS sms_;
};

TEST_F(SMSOnTheControllerCableTest, StartUpIsAnsweredAndACommandByMessageIsRunAndAnswered) {
    start();
    const auto log = exchanges();
    // The last round of the start-up (earlier rounds may have gone before the port opened).
    const std::vector<std::pair<std::string, std::string>> startUp = {
        {"AT\\r", "OK\\r"},
        {"AT+CPIN?\\r", "+CPIN: READY\\r"},
        {"AT+CSMS=1\\r", "+CSMS:1,1,1\\rOK\\r"},
        {"AT+CSMS?\\r", "+CSMS:1,1,1,1\\rOK\\r"},
    };
    // Guards the step back of four entries from the end in the next check.
    ASSERT_GE(log.size(), startUp.size());
    EXPECT_EQ(std::vector(log.end() - 4, log.end()), startUp);

    sms_.SendToDevice(QString::fromUtf8("AB12 KELLONAIKA"), "123456");
    QString answer;
    ASSERT_TRUE(waitForMessage(answer));
    EXPECT_TRUE(answer.startsWith("KELLONAIKA")) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith(QChar(26)));
    // The device's own log proves that the delivered text was run as a command, not just that
    // something came back.
    const auto commands = device_.textLog();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().command, "AB12 KELLONAIKA");
    bool acknowledged = false;
    for (const auto& [wrote, read] : exchanges()) {
        // After the delivery the controller sends AT+CNMA, and the modem must answer that as well.
        acknowledged = acknowledged || (wrote == "AT+CNMA\\r" && read == "OK\\r");
    }
    EXPECT_TRUE(acknowledged);
}

TEST_F(SMSOnTheControllerCableTest, AlarmOfSeveralLinesArrivesWhole) {
    start();
    // The text is given as Windows-1252 bytes, and the Ctrl-Z expected below is added on the way.
    cable_->postMessage("H\xC4LYTYS: Palovaroitin\rOHJAUS AUTOMAATTI\r\nL\xC4MP\xD6 21");
    QString text;
    ASSERT_TRUE(waitForMessage(text));
    EXPECT_EQ(text, QString::fromUtf8("HÄLYTYS: Palovaroitin\rOHJAUS AUTOMAATTI\r\nLÄMPÖ 21\x1A"));
    // The modem queues the text before it writes the OK, so the message can be fetched before the
    // controller has counted it as sent.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (cable_->sentMessages() < 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(cable_->sentMessages(), 1); // its "OK" came
}

TEST_F(SMSOnTheControllerCableTest, OverlongLineIsDroppedAndAnUnquotedSendStillArrives) {
    // The two faults as a scenario sets them.
    vxtest::writeFile(folder_.file("gsm.ini"), "[Gsm]\r\nOverlongLine=1\r\nUnquotedSend=1\r\n");
    std::string error;
    const auto scenario = vxsim::Scenario::load(folder_.file("gsm.ini"), &error);
    ASSERT_TRUE(scenario) << error;
    start(scenario->gsm);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Finds the line of 257 characters followed by an AT. The long line must have no answer and
    // the AT a plain OK, so nothing of the long line was left to spoil it.
    auto answeredAfterTheLongLine = [&] {
        const auto log = exchanges();
        // Written as i + 1 < size so that an empty log does not wrap around below zero.
        for (size_t i = 0; i + 1 < log.size(); ++i) {
            if (log[i].first == std::string(257, 'x') && log[i + 1].first == "AT\\r") {
                return log[i].second.empty() && log[i + 1].second == "OK\\r";
            }
        }
        return false;
    };
    // The log is polled, as the long line may be written only after the start-up is done.
    while (!answeredAfterTheLongLine() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(answeredAfterTheLongLine());
    cable_->postMessage("AB12 OK");
    QString text;
    ASSERT_TRUE(waitForMessage(text));
    EXPECT_EQ(text, QString("AB12 OK\x1A"));
    bool unquoted = false;
    for (const auto& [wrote, read] : exchanges()) {
        // The controller reads nothing after the line without quotes, so it got no prompt; the
        // message above arrived all the same.
        unquoted = unquoted || (wrote == "AT+CMGS=+358401234567\\r" && read.empty());
    }
    EXPECT_TRUE(unquoted);
}

} // namespace
