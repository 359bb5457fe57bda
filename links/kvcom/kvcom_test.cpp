// kvcom's exports against a pseudo-terminal whose far end the test plays byte by byte.

#include "links/include/ProtocolDll.h"
#include "links/testsupport/LinkTestSupport.h"
#include "links/testsupport/PtyPeer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using linktest::Bytes;
using linktest::Frame;
using linktest::Library;
using linktest::PtyPeer;
using linktest::TempFolder;

namespace {

constexpr int kCom = 3; // channel 2

// Plays the device at the far end of the library's serial line. The exports are called by their
// plain names as inherited members, which load() binds, so a test must call load() or openLink()
// before using them.
class KvCom : public testing::Test, protected linktest::LinkFunctions {
protected:
    KvCom() : folder("kvcom") {
        folder.copy("libkvcom.so");
        ::setenv("VX310_DEVICE_DIR", folder.file("devices").c_str(), 1);
    }

    // With an empty text no INI file is written and the library runs on its defaults.
    void load(const std::string& ini = {}) {
        if (!ini.empty())
            folder.write("KVCOM.INI", ini);
        lib = std::make_unique<Library>(folder.file("libkvcom.so"));
        bind(*lib, "KVC_");
    }

    // Loaded, module open and the link open on the peer's COM number.
    void openLink(const std::string& ini = {}) {
        load(ini);
        ASSERT_EQ(module_open(), 0);
        // A failing ASSERT leaves only this helper, not the calling test, and works only in a
        // function returning void.
        ASSERT_EQ(Open(0, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr), LINK_OK);
    }

    // The 0xEE fillers let a test tell a value that Read stored from one it left alone, as the
    // checks on isResp do.
    struct ReadResult {
        uint16_t status = 0;
        uint16_t index = 0xEEEE;
        uint8_t cmd = 0xEE;
        uint8_t isResp = 0xEE;
        uint16_t length = 0xEEEE;
        Bytes data;
    };
    // Keeps the data together with the byte after it, where the NUL belongs: for "ABC" the length
    // is 3 and four bytes are kept. A length above LINK_MAX_DATA, such as an untouched 0xEEEE,
    // keeps one byte instead of running past the buffer.
    ReadResult read(uint8_t type = 0) {
        ReadResult r;
        uint8_t buffer[LINK_READ_BUFFER_SIZE + 1];
        // Not zeroed, because a zeroed buffer would hide a missing NUL.
        std::fill(std::begin(buffer), std::end(buffer), 0xEE);
        r.status = Read(type, kCom - 1, &r.index, &r.cmd, &r.isResp, buffer, &r.length);
        const size_t shown = r.length <= LINK_MAX_DATA ? r.length + 1u : 1u;
        r.data.assign(buffer, buffer + shown);
        return r;
    }

    TempFolder folder;
    // Built from folder, so it has to be declared after it. lib comes last and is destroyed first,
    // while the terminal still exists.
    PtyPeer peer{folder.file("devices"), kCom};
    std::unique_ptr<Library> lib;
};

TEST_F(KvCom, SendsTheRequestFramesOfTheExamples) {
    openLink();
    EXPECT_EQ(Write(0, kCom - 1, 0x00FC, DEVICE_READ, nullptr, 0), LINK_OK);
    // The sum leaves out the start byte: 81 + 02 + 00 + FC = 17F in hex, of which the low byte 7F
    // is sent.
    EXPECT_EQ(peer.read(6), (Bytes{0x02, 0x81, 0x02, 0x00, 0xFC, 0x7F}));
    const uint8_t abc[] = {'A', 'B', 'C'};
    EXPECT_EQ(Write(0, kCom - 1, 0x00FB, DEVICE_WRITE, abc, 3), LINK_OK);
    // Length 05 is two index bytes plus three of data. 82 + 05 + 00 + FB + 41 + 42 + 43 = 248 in
    // hex, sent as 48.
    EXPECT_EQ(peer.read(9), (Bytes{0x02, 0x82, 0x05, 0x00, 0xFB, 0x41, 0x42, 0x43, 0x48}));
}

TEST_F(KvCom, SendsTheLongestRequestAndRefusesALongerOne) {
    openLink();
    // The single length byte counts the two index bytes as well, so 253 data bytes fill it with
    // 255, and 254 would need 256.
    const Bytes data(254, 0x31);
    EXPECT_EQ(Write(0, kCom - 1, 0x01FB, DEVICE_WRITE, data.data(), 254), LINK_REFUSED);
    EXPECT_EQ(Write(0, kCom - 1, 0x01FB, DEVICE_WRITE, data.data(), 253), LINK_OK);
    // Reads until the line is quiet, not a fixed count, so that stray bytes would be noticed too.
    const Bytes sent = peer.readUntilQuiet();
    EXPECT_EQ(sent, Frame(0x82, 0x01FB, Bytes(253, 0x31))); // nothing of the refused one
    EXPECT_EQ(sent[2], 255);
}

// One answer of the device and what KVC_Read makes of it.
struct AnswerCase {
    const char* name;
    Bytes answer;
    uint16_t status;
    uint8_t cmd;
    uint16_t index;
    Bytes data; // with the NUL after it
    bool isResp;
};

// The frame must not be empty. For "AB" at index 0x00FC the right sum 0x03 becomes 0x04; 0xFF
// would wrap to 0, which is wrong as well.
Bytes WithWrongSum(Bytes frame) {
    frame.back() = uint8_t(frame.back() + 1);
    return frame;
}

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// With the NUL this is the form of ReadResult::data, without it that of the data put into a frame.
Bytes Text(const std::string& text, bool nul = true) {
    Bytes b(text.begin(), text.end());
    if (nul)
        b.push_back(0);
    return b;
}

class KvComAnswers : public KvCom, public testing::WithParamInterface<AnswerCase> {};

TEST_P(KvComAnswers, ReadsTheAnswer) {
    const AnswerCase& c = GetParam();
    openLink();
    ASSERT_EQ(Write(0, kCom - 1, 0x00FC, DEVICE_READ, nullptr, 0), LINK_OK);
    // Takes the whole request off the line before the answer is written, the order a real device
    // would keep.
    ASSERT_EQ(peer.read(6).size(), 6u);
    peer.write(c.answer);
    const ReadResult r = read();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.cmd, c.cmd);
    EXPECT_EQ(r.index, c.index);
    // c.data includes the NUL, which the reported length does not count.
    EXPECT_EQ(r.length, c.data.size() - 1);
    EXPECT_EQ(r.data, c.data);
    EXPECT_EQ(r.isResp, c.isResp ? 1 : 0xEE); // untouched unless the read succeeded
}

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

const Bytes kLongest(253, 0x5A);

// Status 4 marks a frame whose sum does not hold and 5 an answer with command byte 0x81; both
// still deliver command, index and data. In StartByteInsideTheData 0x02 occurs in the index and in
// the data, so the frame's end must follow from its length byte, 5. The noise case contains no
// 0x02 ahead of the frame, since that would itself look like a start.
INSTANTIATE_TEST_SUITE_P(
    Frames, KvComAnswers,
    testing::Values(
        AnswerCase{"Plain", Frame(0x80, 0x00FC, Text("ABC", false)), 0, 0x80, 0x00FC, Text("ABC"),
                   true},
        AnswerCase{"MessageWaiting", Frame(0xA0, 0x00FC, {}), 0, 0xA0, 0x00FC, {0}, true},
        AnswerCase{"NoiseBeforeTheStart",
                   Join({0xFF, 0x55, 0x00, 0x13}, Frame(0x80, 0x00FC, {7})),
                   0,
                   0x80,
                   0x00FC,
                   {7, 0},
                   true},
        AnswerCase{"StartByteInsideTheData",
                   Frame(0x80, 0x0102, {0x02, 0x02, 0x41}),
                   0,
                   0x80,
                   0x0102,
                   {0x02, 0x02, 0x41, 0},
                   true},
        AnswerCase{"LongestAnswer", Frame(0x80, 0x00FC, kLongest), 0, 0x80, 0x00FC,
                   Join(kLongest, {0}), true},
        AnswerCase{"WrongSum", WithWrongSum(Frame(0x80, 0x00FC, Text("AB", false))), 4, 0x80,
                   0x00FC, Text("AB"), false},
        AnswerCase{"ErrorAnswer", Frame(0x81, 0x00FC, Text("E", false)), 5, 0x81, 0x00FC, Text("E"),
                   false},
        // Length bytes below 2 describe no index bytes: no data, and a frame that cannot be
        // checked.
        AnswerCase{"LengthByteOne", {0x02, 0x80, 0x01, 0x00, 0xFC}, 4, 0x80, 0x00FC, {0}, false},
        AnswerCase{"LengthByteZero", {0x02, 0x80, 0x00, 0x00}, 4, 0x80, 0x0000, {0}, false}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(KvCom, SilenceGivesNoAnswer) {
    openLink();
    ASSERT_EQ(Write(0, kCom - 1, 0x00FC, DEVICE_READ, nullptr, 0), LINK_OK);
    const ReadResult r = read();
    EXPECT_EQ(r.status, LINK_NO_ANSWER);
    // The length is set to 0 even without an answer, whereas isResp keeps its filler.
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.isResp, 0xEE);
}

TEST_F(KvCom, ALineThatNeverFallsSilentStillEndsTheRead) {
    openLink();
    ASSERT_EQ(Write(0, kCom - 1, 0x00FC, DEVICE_READ, nullptr, 0), LINK_OK);
    std::atomic<bool> stop{false};
    // Faster than one byte per poll can take it: the input queue is never empty, so only a
    // deadline can end the read.
    std::thread noise([&] {
        // 0xFF is not the start byte, so no frame ever begins in this stream.
        const Bytes burst(4096, 0xFF);
        while (!stop)
            peer.writeSome(burst);
    });
    const ReadResult r = read();
    // The thread must be stopped and joined before anything can return from the test: destroying a
    // joinable std::thread terminates the program, and the thread uses peer and stop by reference.
    stop = true;
    noise.join();
    EXPECT_EQ(r.status, LINK_NO_ANSWER);
}

TEST_F(KvCom, AnAnswerCutShortGivesNoAnswer) {
    openLink();
    ASSERT_EQ(Write(0, kCom - 1, 0x00FC, DEVICE_READ, nullptr, 0), LINK_OK);
    const Bytes frame = Frame(0x80, 0x00FC, Text("ABCDEF", false));
    // The seven bytes are start, command, length, two index bytes, A and B. The length byte, 8,
    // promises four more characters, and the sum is missing as well.
    peer.write(Bytes(frame.begin(), frame.begin() + 7));
    EXPECT_EQ(read().status, LINK_NO_ANSWER);
}

TEST_F(KvCom, RefusesTheLonChannelTypeAndServesTheOthersAsSerial) {
    load();
    ASSERT_EQ(module_open(), 0);
    EXPECT_EQ(Open(1, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr), LINK_REFUSED);
    ASSERT_EQ(Open(255, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr), LINK_OK);
    const uint8_t one[] = {1};
    EXPECT_EQ(Write(1, kCom - 1, 0x0001, DEVICE_WRITE, one, 1), LINK_REFUSED);
    EXPECT_EQ(read(1).status, LINK_REFUSED);
    // The refused Close leaves the link open, which the successful Write further down depends on.
    EXPECT_EQ(Close(1, kCom - 1), LINK_REFUSED);
    // Calls with type 1 have to be refused before they put a byte on the line.
    EXPECT_TRUE(peer.readUntilQuiet(std::chrono::milliseconds(50)).empty());

    EXPECT_EQ(Write(2, 77, 0x0001, DEVICE_WRITE, one, 1), LINK_OK); // the channel is not used
    EXPECT_EQ(peer.read(7), Frame(0x82, 0x0001, {1}));
    peer.write(Frame(0x80, 0x0001, {}));
    EXPECT_EQ(read(9).status, LINK_OK);
    EXPECT_EQ(Close(7, kCom - 1), LINK_OK);
}

TEST_F(KvCom, RefusesCallsWithoutALinkAndReportsAClosedPort) {
    load();
    const uint8_t one[] = {1};
    // The test walks through the states in order. Without a link, before module_open, calls give
    // LINK_REFUSED; with a link but a closed port they give LINK_PORT_NOT_OPEN. Close returns to
    // the closed port and module_close to having no link.
    EXPECT_EQ(Open(0, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr), LINK_REFUSED);
    EXPECT_EQ(Write(0, 0, 1, DEVICE_WRITE, one, 1), LINK_REFUSED);
    EXPECT_EQ(read().status, LINK_REFUSED);
    EXPECT_EQ(Close(0, 0), LINK_REFUSED);

    ASSERT_EQ(module_open(), 0);
    EXPECT_EQ(Write(0, 0, 1, DEVICE_WRITE, one, 1), LINK_PORT_NOT_OPEN);
    EXPECT_EQ(read().status, LINK_PORT_NOT_OPEN);
    // The port is closed here too, so LINK_REFUSED shows that the arguments are checked ahead of
    // the port.
    EXPECT_EQ(Write(0, 0, 1, DEVICE_WRITE, nullptr, 1), LINK_REFUSED); // data missing
    uint16_t len = 0;
    EXPECT_EQ(Read(0, 0, nullptr, nullptr, nullptr, nullptr, &len), LINK_REFUSED);

    // A COM number without a device: the open fails and leaves the port closed.
    EXPECT_EQ(Open(0, 40, 0, nullptr, nullptr, nullptr, nullptr), LINK_REFUSED);
    EXPECT_EQ(Write(0, 0, 1, DEVICE_WRITE, one, 1), LINK_PORT_NOT_OPEN);

    ASSERT_EQ(Open(0, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr), LINK_OK);
    ASSERT_EQ(Close(0, kCom - 1), LINK_OK);
    EXPECT_EQ(Write(0, 0, 1, DEVICE_WRITE, one, 1), LINK_PORT_NOT_OPEN);
    ASSERT_EQ(module_close(), 0);
    EXPECT_EQ(Write(0, 0, 1, DEVICE_WRITE, one, 1), LINK_REFUSED);
}

TEST_F(KvCom, ModuleOpenWhileALinkExistsClosesItsPort) {
    openLink();
    EXPECT_FALSE(peer.slaveClosed());
    // A repeated module_open succeeds but starts over with a closed port, so a caller has to open
    // the link again.
    ASSERT_EQ(module_open(), 0);
    EXPECT_TRUE(peer.slaveClosed());
    const uint8_t one[] = {1};
    EXPECT_EQ(Write(0, 0, 1, DEVICE_WRITE, one, 1), LINK_PORT_NOT_OPEN);
}

TEST_F(KvCom, OpensAtTheBaudRateOfTheIniFile) {
    openLink();
    termios tio = peer.settings();
    EXPECT_EQ(cfgetospeed(&tio), B4800); // the default
    ASSERT_EQ(Close(0, kCom - 1), LINK_OK);
    // Rewritten while the library stays loaded. The next Open already runs at 19200, so the
    // settings are taken at Open, not once at load. The two sections differ in rate to show which
    // one was used.
    folder.write("KVCOM.INI", "[Direct]\r\nBaudRate=19200\r\n[Modem]\r\nBaudRate=2400\r\n");
    ASSERT_EQ(Open(0, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr), LINK_OK);
    tio = peer.settings();
    EXPECT_EQ(cfgetospeed(&tio), B19200);
    EXPECT_EQ(tio.c_cflag & CSIZE, unsigned(CS8));
    EXPECT_FALSE(tio.c_cflag & CSTOPB);
    ASSERT_EQ(Close(0, kCom - 1), LINK_OK);

    // A non-null empty init text selects the modem: its baud rate, and no line to hang up.
    ASSERT_EQ(Open(0, kCom - 1, 0, "", nullptr, nullptr, nullptr), LINK_OK);
    tio = peer.settings();
    EXPECT_EQ(cfgetospeed(&tio), B2400);
    EXPECT_EQ(Close(0, kCom - 1), LINK_REFUSED);
    EXPECT_TRUE(peer.slaveClosed());
}

} // namespace
