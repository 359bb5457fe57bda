// kvcom against the controller simulator, the vx310sim program, on its pseudo-terminal.

#include "links/include/ProtocolDll.h"
#include "links/testsupport/LinkTestSupport.h"
#include "links/testsupport/PeerProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>

using linktest::BoundLink;
using linktest::PeerProgram;
using linktest::TempFolder;

namespace {

// Given to the simulator as --com; the library's calls use kCom - 1, channel 4.
constexpr int kCom = 5;

// Every fault kind of the simulator on a variable of its own, and bus address 7 present.
const char* const kScenario = "[Device]\n"
                              "Addresses=0 7\n"
                              "[Values]\n"
                              "0.20=twenty\n0.21=x\n0.22=noise\n0.23=x\n0.24=trickled\n0.25=late\n"
                              "7.30=slave\n"
                              "[Fault sum]\nKind=WrongSum\nVariable=20\n"
                              "[Fault error]\nKind=ErrorAnswer\nVariable=21\n"
                              "[Fault noise]\nKind=Noise\nVariable=22\n"
                              "[Fault silent]\nKind=NoAnswer\nVariable=23\n"
                              "[Fault trickle]\nKind=Trickle\nVariable=24\nMilliseconds=5\n"
                              "[Fault delay]\nKind=Delay\nVariable=25\nMilliseconds=300\n";

// The simulator runs as a program of its own and the library inside the test process, both on one
// device folder. Each test asserts ready() itself, since GoogleTest's fatal assertions cannot be
// used in a constructor.
class KvComOnSimulator : public testing::Test {
protected:
    explicit KvComOnSimulator(const std::string& scenario = kScenario) : folder("kvcom-sim") {
        folder.copy("libkvcom.so");
        folder.copy("KVCOM.INI"); // the shipped settings
        // Must be written before the simulator starts, because the program is given its path.
        folder.write("scenario.ini", scenario);
        ::setenv("VX310_DEVICE_DIR", folder.file("devices").c_str(), 1);
        simulator = std::make_unique<PeerProgram>(
            "vx310sim", std::vector<std::string>{"--com", std::to_string(kCom), "--devices",
                                                 folder.file("devices"), "--scenario",
                                                 folder.file("scenario.ini")});
        kvcom = std::make_unique<BoundLink>(folder.file("libkvcom.so"), "KVC_");
    }

    struct Answer {
        // A filler, so that a status nobody set cannot pass for LINK_OK.
        uint16_t status = 0xEEEE;
        uint8_t cmd = 0;
        uint16_t index = 0;
        std::string data;
    };
    // One exchange: Write sends the request and Read fetches the answer. If Write fails, its
    // status is returned without a Read, and cmd, index and data keep their initial values. Empty
    // data goes out as a null pointer with length 0, the form a read request takes.
    Answer request(uint16_t index, uint8_t command, const std::string& data = {}) {
        Answer a;
        const uint16_t written =
            kvcom->Write(0, kCom - 1, index, command,
                         data.empty() ? nullptr : reinterpret_cast<const uint8_t*>(data.data()),
                         uint16_t(data.size()));
        if (written != LINK_OK) {
            a.status = written;
            return a;
        }
        uint8_t buffer[LINK_READ_BUFFER_SIZE] = {};
        uint16_t len = 0;
        uint8_t resp = 0;
        a.status = kvcom->Read(0, kCom - 1, &a.index, &a.cmd, &resp, buffer, &len);
        // Cut to the reported length, so the bytes after the data do not take part in comparisons.
        a.data.assign(reinterpret_cast<char*>(buffer), len);
        return a;
    }

    // Declared first and so destroyed last: the library goes first, then the simulator, then the
    // folder both work in.
    TempFolder folder;
    std::unique_ptr<PeerProgram> simulator;
    std::unique_ptr<BoundLink> kvcom;
};

TEST_F(KvComOnSimulator, WritesAndReadsDataPoints) {
    ASSERT_TRUE(simulator->ready());
    ASSERT_EQ(kvcom->module_open(), 0);
    ASSERT_EQ(kvcom->Open(0, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr), LINK_OK);
    // 0x0040 is variable 64 of address 0, which the scenario does not set, so the text read back
    // below can only come from this write.
    const Answer written = request(0x0040, DEVICE_WRITE, "hello");
    EXPECT_EQ(written.status, LINK_OK);
    EXPECT_EQ(written.cmd, 0x80);
    EXPECT_FALSE(DeviceHoldsMessage(written.cmd));
    const Answer read = request(0x0040, DEVICE_READ);
    EXPECT_EQ(read.status, LINK_OK);
    EXPECT_EQ(read.index, 0x0040);
    EXPECT_EQ(read.data, "hello");
    EXPECT_EQ(kvcom->Close(0, kCom - 1), LINK_OK);
    EXPECT_EQ(kvcom->module_close(), 0);
}

TEST_F(KvComOnSimulator, ReportsTheFaultsOfTheDevice) {
    ASSERT_TRUE(simulator->ready());
    ASSERT_EQ(kvcom->module_open(), 0);
    ASSERT_EQ(kvcom->Open(0, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr), LINK_OK);
    // The high byte of an index is the bus address and the low byte the variable: 0x0014 is 0.20
    // in the scenario and 0x071E is 7.30. Address 3 is not listed there, so 0x031E stays silent.
    // The data of a frame with a wrong sum is still handed over. The late answer's 300 ms lie
    // within the shipped PollTimeOut.
    struct Case {
        const char* what;
        uint16_t index;
        uint16_t status;
        std::string data;
    } cases[] = {
        {"wrong sum", 0x0014, LINK_BAD_SUM, "twenty"},
        {"error answer", 0x0015, LINK_ERROR_ANSWER, ""},
        {"noise before the answer", 0x0016, LINK_OK, "noise"},
        {"no answer", 0x0017, LINK_NO_ANSWER, ""},
        {"answer byte by byte", 0x0018, LINK_OK, "trickled"},
        {"late answer", 0x0019, LINK_OK, "late"},
        {"slave device", 0x071E, LINK_OK, "slave"},
        {"absent bus address", 0x031E, LINK_NO_ANSWER, ""},
        {"a point never written", 0x0023, LINK_OK, ""},
    };
    // The cases share one open link, so their order matters: the trickled answer, for one, has to
    // be read correctly right after a request that got none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = request(c.index, DEVICE_READ);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.data, c.data);
    }
}

// The longest answer there is (253 data bytes, as a full page of the controller's text
// answers), with the wire timing of the shipped 4800 baud: its 259 bytes take 0.54 s to
// arrive, longer than the shipped PollTimeOut of 500 ms.
std::string LongestValue() {
    std::string value;
    // The repeating alphabet makes a lost or moved byte visible. The last of the 253 characters
    // has i = 252, and 252 % 26 = 18 gives an S.
    for (size_t i = 0; i < LINK_MAX_DATA; ++i)
        value += char('A' + i % 26);
    return value;
}

// Replaces the base fixture's scenario as a whole, faults included. Besides the 253 data bytes a
// frame has a start, a command, a length, two index bytes and a sum, 259 in all; at ten bits each
// that is 2590 / 4800 = 0.54 s.
class KvComAt4800Baud : public KvComOnSimulator {
protected:
    KvComAt4800Baud()
        : KvComOnSimulator("[Serial]\nBaud=4800\n[Values]\n0.30=" + LongestValue() + "\n") {}
};

TEST_F(KvComAt4800Baud, ReadsTheLongestAnswerWithTheShippedSettings) {
    ASSERT_TRUE(simulator->ready());
    ASSERT_EQ(kvcom->module_open(), 0);
    ASSERT_EQ(kvcom->Open(0, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr), LINK_OK);
    // Repeated on the same link, so that bytes left over from one long answer would spoil the
    // next.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const Answer a = request(0x001E, DEVICE_READ);
        EXPECT_EQ(a.status, LINK_OK);
        EXPECT_EQ(a.data, LongestValue());
    }
    // A point that stays silent still gives up.
    EXPECT_EQ(request(0x031E, DEVICE_READ).status, LINK_NO_ANSWER);
}

} // namespace
