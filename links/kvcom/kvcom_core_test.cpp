// The parts of kvcom below its exports: the port text, the field splitter, the modem's result
// words and KVCOM.INI.

#include "links/kvcom/ExtractField.h"
#include "links/kvcom/Modem.h"
#include "links/kvcom/SerialLink.h"
#include "links/kvcom/SerialPort.h"
#include "links/testsupport/LinkTestSupport.h"
#include "links/testsupport/PtyPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace kvcom;

TEST(ExtractField, SplitsAtTheSeparatorOutsideQuotes) {
    struct Case {
        char separator;
        int n;
        const char* text;
        bool found;
        std::string field;
    } cases[] = {
        {',', 0, "3,19200,n,8,1", true, "3"},
        {',', 4, "3,19200,n,8,1", true, "1"},
        {',', 5, "3,19200,n,8,1", false, ""},
        {',', 1, "3,,n", true, ""},
        {',', 0, "", false, ""},
        {',', 0, nullptr, false, ""},
        {',', 1, "a,\"b,c\",d", true, "\"b,c\""},
        {',', 2, "a,\"b,c\",d", true, "d"},
        {',', 1, "a,\"b\\\",c\",d", true, "\"b\\\",c\""},
        {'"', 1, "a\"b,c\"d", true, "b,c"},
        {';', 2, "ATZ\r;;AT&F\r", true, "AT&F\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        std::string out = "old";
        EXPECT_EQ(ExtractField(c.separator, c.n, c.text, &out), c.found);
        EXPECT_EQ(out, c.field);
    }
    EXPECT_FALSE(ExtractField(',', 0, "a", nullptr));
}

TEST(PortSpecification, FillsAbsentFieldsWithDefaults) {
    struct Case {
        const char* text;
        int port, baud;
        char parity;
        int data, stop;
    } cases[] = {
        {"3,19200,n,8,1", 3, 19200, 'n', 8, 1},
        {"3", 3, 9600, 'n', 8, 1},
        {"", 1, 9600, 'n', 8, 1},
        {"2,4800, e,7,2", 2, 4800, 'e', 7, 2},
        {"2,4800,O", 2, 4800, 'o', 8, 1},
        {"2,4800,Mark", 2, 4800, 'm', 8, 1},
        {"2,4800,s", 2, 4800, 's', 8, 1},
        {"2,4800,x", 2, 4800, 'n', 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PortSpecification s = ParsePortSpecification(c.text);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.baudRate, c.baud);
        EXPECT_EQ(s.parity, c.parity);
        EXPECT_EQ(s.dataBits, c.data);
        EXPECT_EQ(s.stopBits, c.stop);
    }
}

TEST(SerialPortOpen, OpensTheComNumberOfTheTextAtItsBaudRate) {
    linktest::TempFolder folder("kvcom-port");
    ::setenv("VX310_DEVICE_DIR", folder.file("devices").c_str(), 1);
    linktest::PtyPeer peer(folder.file("devices"), 3);
    SerialPort port;
    ASSERT_EQ(port.Open("3,19200,n,8,1"), SerialPort::OPENED);
    termios tio = peer.settings();
    EXPECT_EQ(cfgetospeed(&tio), B19200);
    ASSERT_EQ(port.Open("3"), SerialPort::OPENED);
    tio = peer.settings();
    EXPECT_EQ(cfgetospeed(&tio), B9600);
    EXPECT_EQ(port.portText(), "3");
    EXPECT_EQ(port.Open("3,12345"), SerialPort::SETTINGS_REJECTED);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Open("4"), SerialPort::OPEN_FAILED);
}

TEST(ModemResult, FindsTheFirstResultWordOfTheAnswer) {
    struct Case {
        std::string answer;
        int result;
    } cases[] = {
        {"ATZ\rOK\r\n", MODEM_OK},
        {"OK\r\n", MODEM_OK},
        {"OK", 0},
        {"\r\nCONNECT 9600\r", MODEM_CONNECT},
        {"\r\nCONNECT 9600", 0},
        {"CONNECT", 0},
        {"NO CARRIER\r", MODEM_NO_CARRIER},
        {"ERROR\r\n", MODEM_ERROR},
        {"NO DIAL\r", MODEM_NO_DIAL},
        {"BUSY\r", MODEM_BUSY},
        {"NO ANSWER\r", MODEM_NO_ANSWER},
        {"RING\r", MODEM_RING},
        {"RING\rOK\r", MODEM_RING}, // the first position that matches
        {"xxBUSY\rOK\r", MODEM_BUSY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(FindModemResult(c.answer.data(), c.answer.size()), c.result);
    }
}

TEST(KvcomIni, GivesDefaultsAndRaisesValuesToTheirMinimums) {
    linktest::TempFolder folder("kvcom-ini");
    struct Case {
        const char* ini;
        int mode;
        int baud, conn, poll, delay;
    } cases[] = {
        {nullptr, 0, 4800, 0, 500, 0},
        {nullptr, 1, 9600, 30, 1000, 250},
        {"[Direct]\r\nPollTimeOut=100\r\n", 0, 4800, 0, 250, 0},
        {"[direct]\nbaudrate=19200\npolltimeout=800\n", 0, 19200, 0, 800, 0},
        {"[Modem]\nConnTimeOut=5\nPollTimeOut=100\nCommandDelay=0\n", 1, 9600, 10, 750, 0},
        {"[Modem]\nBaudRate=2400\nConnTimeOut=60\nPollTimeOut=2000\nCommandDelay=100\n", 1, 2400,
         60, 2000, 100},
        // Direct mode takes nothing of the modem's section.
        {"[Modem]\nConnTimeOut=60\nCommandDelay=100\n", 0, 4800, 0, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "(no file)");
        const std::string path = folder.file("KVCOM.INI");
        std::remove(path.c_str());
        if (c.ini)
            folder.write("KVCOM.INI", c.ini);
        LinkSettings s;
        s.mode = c.mode;
        ReadKvcomIni(path, s);
        EXPECT_EQ(s.baudRate, c.baud);
        EXPECT_EQ(s.connTimeOut, c.conn);
        EXPECT_EQ(s.pollTimeOut, c.poll);
        EXPECT_EQ(s.commandDelay, c.delay);
    }
}

} // namespace

namespace {

TEST(ModemCommand, IsRefusedWhileAnotherIsInProgress) {
    linktest::TempFolder folder("kvcom-busy");
    ::setenv("VX310_DEVICE_DIR", folder.file("devices").c_str(), 1);
    linktest::PtyPeer silent(folder.file("devices"), 1);
    linktest::PtyPeer answering(folder.file("devices"), 2);
    kvcom::SerialPort first, second;
    ASSERT_EQ(first.Open("1"), kvcom::SerialPort::OPENED);
    ASSERT_EQ(second.Open("2"), kvcom::SerialPort::OPENED);

    int firstResult = 0;
    std::thread waiting([&] {
        char answer[64];
        firstResult = kvcom::SendModemCommand(first, "ATZ\r", answer, sizeof answer, 1);
    });
    ASSERT_EQ(silent.read(4), (linktest::Bytes{'A', 'T', 'Z', '\r'})); // the first one waits
    char answer[64];
    EXPECT_EQ(kvcom::SendModemCommand(second, "AT\r", answer, sizeof answer, 1),
              kvcom::MODEM_BUSY_LOCAL);
    waiting.join();
    EXPECT_EQ(firstResult, kvcom::MODEM_TIMEOUT);
    EXPECT_TRUE(answering.readUntilQuiet(std::chrono::milliseconds(50)).empty());

    // Once the first is done, the next command goes out and reads its answer.
    std::thread modem([&] {
        answering.read(3);
        answering.write(std::string("AT\r\r\nOK\r\n"));
    });
    EXPECT_EQ(kvcom::SendModemCommand(second, "AT\r", answer, sizeof answer, 2), kvcom::MODEM_OK);
    modem.join();
    EXPECT_STREQ(answer, "AT\r\r\nOK\r");
}

} // namespace

namespace {

using namespace std::chrono_literals;

// The shortest answer time-out and a slow line, so that the countdown of empty polls (25 of
// them) is what ends a read, long before the read's overall deadline.
kvcom::LinkSettings SlowDirectLine(int comNumber) {
    kvcom::LinkSettings s;
    s.mode = 0;
    s.portNumber = comNumber;
    s.baudRate = 1200;
    s.pollTimeOut = 250;
    return s;
}

// A frame whose bytes come a few milliseconds apart takes far longer than the countdown's
// 25 polls of 10 ms, yet the line never falls silent for a whole poll: it is read whole.
TEST(ReadFrame, ReadsAFrameWhoseBytesTrickleInWhole) {
    linktest::TempFolder folder("kvcom-trickle");
    ::setenv("VX310_DEVICE_DIR", folder.file("devices").c_str(), 1);
    linktest::PtyPeer peer(folder.file("devices"), 6);
    kvcom::SerialLink link;
    ASSERT_EQ(link.Open(SlowDirectLine(6)), 0);

    linktest::Bytes value(150, 'x');
    value[10] = 0x02; // a start byte inside the data means nothing
    const linktest::Bytes answer = linktest::Frame(0x80, 0x0030, value);
    ASSERT_EQ(link.WriteFrame(DEVICE_READ, 0x0030, nullptr, 0), 0);
    std::thread controller([&] {
        if (peer.read(6).size() != 6)
            return;
        for (const uint8_t byte : answer) {
            peer.write(linktest::Bytes{byte});
            std::this_thread::sleep_for(4ms);
        }
    });
    kvcom::Answer got;
    uint8_t data[LINK_READ_BUFFER_SIZE] = {};
    EXPECT_EQ(link.ReadFrame(got, data), LINK_OK);
    controller.join();
    EXPECT_EQ(got.length, value.size());
    EXPECT_EQ(got.indexLow, 0x30);
    EXPECT_EQ(linktest::Bytes(data, data + got.length), value);
}

// Silence still ends a read: a frame that stops half-way is given up once the line has been
// quiet for the countdown, whatever came before.
TEST(ReadFrame, GivesUpOnAFrameThatFallsSilent) {
    linktest::TempFolder folder("kvcom-halfway");
    ::setenv("VX310_DEVICE_DIR", folder.file("devices").c_str(), 1);
    linktest::PtyPeer peer(folder.file("devices"), 6);
    kvcom::SerialLink link;
    ASSERT_EQ(link.Open(SlowDirectLine(6)), 0);

    const linktest::Bytes answer = linktest::Frame(0x80, 0x0030, linktest::Bytes(40, 'y'));
    ASSERT_EQ(link.WriteFrame(DEVICE_READ, 0x0030, nullptr, 0), 0);
    ASSERT_EQ(peer.read(6).size(), 6u);
    peer.write(linktest::Bytes(answer.begin(), answer.begin() + 20));
    kvcom::Answer got;
    uint8_t data[LINK_READ_BUFFER_SIZE] = {};
    EXPECT_EQ(link.ReadFrame(got, data), LINK_NO_ANSWER);
}

// A modem that never stops talking (line noise, a modem left in data mode) must not hold a
// command past its limit: the limit is checked while bytes keep coming, not only in a pause.
TEST(ModemCommand, TimesOutWhileBytesKeepArriving) {
    linktest::TempFolder folder("kvcom-chatter");
    ::setenv("VX310_DEVICE_DIR", folder.file("devices").c_str(), 1);
    linktest::PtyPeer modem(folder.file("devices"), 7);
    kvcom::SerialPort port;
    ASSERT_EQ(port.Open("7"), kvcom::SerialPort::OPENED);

    std::atomic<bool> done{false};
    std::thread chatter([&] {
        if (modem.read(4).size() != 4)
            return;
        // Keeps the input queue full for up to 5 s; no result word is ever in it.
        const linktest::Bytes noise(512, 'x');
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!done && std::chrono::steady_clock::now() < end)
            modem.writeSome(noise);
    });
    // A large answer buffer: the answer is scanned whole after every byte, so the reader soon
    // takes longer per byte than the modem and the input queue never runs empty.
    std::vector<char> answer(64 * 1024);
    const auto started = std::chrono::steady_clock::now();
    const int result = kvcom::SendModemCommand(port, "ATZ\r", answer.data(), answer.size(), 1);
    const auto took = std::chrono::steady_clock::now() - started;
    done = true;
    chatter.join();
    EXPECT_EQ(result, kvcom::MODEM_TIMEOUT);
    EXPECT_LT(took, 4s) << "a one-second limit";
    EXPECT_GT(std::strlen(answer.data()), 0u);
}

} // namespace
