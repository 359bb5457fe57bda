// kvcom's modem mode against the scripted AT modem (sim/modem), and frames over the modem's
// data line to the controller simulator.

#include "links/include/ProtocolDll.h"
#include "links/testsupport/LinkTestSupport.h"
#include "links/testsupport/PeerProgram.h"

#include "sim/vx310sim/Simulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

using linktest::BoundLink;
using linktest::PeerProgram;
using linktest::TempFolder;

namespace {

// The modem program gets this number as --com, while the library's calls take a channel counted
// from zero, so COM 4 is channel 3.
constexpr int kCom = 4;

// One Open and Close against a scripted modem. Semicolons part the commands within init, dial and
// hangUp: "ATZ\r;;AT&F\r" holds ATZ, an empty command and AT&F, and the record shows just the two
// real ones. A null text and an empty one are different inputs.
struct ModemCase {
    const char* name;
    const char* script;
    uint8_t openType;
    const char* init;
    const char* dial;
    const char* hangUp;
    // Kept apart from closeStatus because Close can fail after an Open that succeeded, as on a
    // line without hang-up commands.
    uint16_t openStatus;
    uint16_t closeStatus;
    // A carriage return appears in the record as a backslash and an r, hence the doubled
    // backslashes in the cases. The comparison is exact, so a command left out here must not have
    // been logged.
    std::vector<std::string> record; // what the modem received, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of raw
// bytes, so it has to stay in the namespace of ModemCase.
void PrintTo(const ModemCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture itself must not call GetParam(), because the TEST_F at the end uses it without a
// parameter, which GoogleTest treats as a fatal error.
class KvComModem : public testing::TestWithParam<ModemCase> {
protected:
    KvComModem() : folder("kvcom-modem") {
        folder.copy("libkvcom.so");
        // The shortest waits the settings allow, and a short pause between commands.
        folder.write("KVCOM.INI", "[Modem]\r\nConnTimeOut=10\r\nCommandDelay=50\r\n");
    }

    // The caller owns the program and asserts ready() before it opens the link. An empty relay
    // leaves the option out.
    std::unique_ptr<PeerProgram> startModem(const std::string& script,
                                            const std::string& relay = {}) {
        // The script has to exist before the program starts with its path. The environment
        // variable below names the same folder as --devices, so that the library and the modem
        // meet on one device.
        folder.write("modem.script", script);
        std::vector<std::string> args = {
            "--com",    std::to_string(kCom),        "--devices", folder.file("devices"),
            "--script", folder.file("modem.script"), "--record",  folder.file("modem.record")};
        if (!relay.empty()) {
            args.push_back("--relay");
            args.push_back(relay);
        }
        ::setenv("VX310_DEVICE_DIR", folder.file("devices").c_str(), 1);
        return std::make_unique<PeerProgram>("atmodem", args);
    }

    // Splits the record at its newlines. A final newline adds no empty line, and an empty file
    // gives an empty list, which is what OnlyEmptyInitCommandsFail expects.
    std::vector<std::string> record() const {
        std::vector<std::string> lines;
        std::istringstream in(vxtest::readFile(folder.file("modem.record")));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Outlives the modem and the library, which are locals of the test bodies, so the files stay
    // until both are gone.
    TempFolder folder;
};

TEST_P(KvComModem, DialsAndHangsUp) {
    const ModemCase& c = GetParam();
    auto modem = startModem(c.script);
    ASSERT_TRUE(modem->ready());
    BoundLink kvcom(folder.file("libkvcom.so"), "KVC_");
    ASSERT_EQ(kvcom.module_open(), 0);
    EXPECT_EQ(kvcom.Open(0, kCom - 1, c.openType, c.init, c.dial, c.hangUp, nullptr), c.openStatus);
    EXPECT_EQ(kvcom.Close(0, kCom - 1), c.closeStatus);
    const uint8_t one[] = {1};
    // Holds for every case, also where Close returned LINK_REFUSED: whatever the modem did, the
    // port ends up closed.
    EXPECT_EQ(kvcom.Write(0, kCom - 1, 1, DEVICE_WRITE, one, 1), LINK_PORT_NOT_OPEN);
    // Stopped before the record is read, so that the file no longer grows during the comparison.
    modem->stop();
    EXPECT_EQ(record(), c.record);
}

// Each script line is a pattern, an arrow and a reply. Doubled backslashes put the escapes
// themselves into the file, while a single \n ends the line. The star lets ATD* match both ATDT123
// and ATDT5.
const char* const kGoodModem = "echo on\n"
                               "ATZ => \\r\\nOK\\r\\n\n"
                               "AT&F => \\r\\nOK\\r\\n\n"
                               "ATH* => \\r\\nOK\\r\\n\n"
                               "ATD* => \\r\\nCONNECT 9600\\r\\n [data]\n";

// After a failed init or dial the hang-up commands stay unsent, so those records hold no ATH. In
// AnErrorStopsTheInitCommands the script would answer OK to AT&F, so its absence shows that the
// ERROR ended the sequence. ATX1 without a carriage return leaves no entry and is not joined to
// the dial command that follows.
INSTANTIATE_TEST_SUITE_P(
    Modem, KvComModem,
    testing::Values(
        ModemCase{"EchoedCommandsDialAndHangUp",
                  kGoodModem,
                  0,
                  "ATZ\r",
                  "ATDT123\r",
                  "+++;ATH\r",
                  0,
                  0,
                  {"CMD ATZ\\r", "CMD ATDT123\\r", "ESCAPE", "CMD ATH\\r"}},
        ModemCase{"EmptyCommandsArePauses",
                  kGoodModem,
                  0,
                  "ATZ\r;;AT&F\r",
                  "ATDT1\r",
                  "+++;ATH\r",
                  0,
                  0,
                  {"CMD ATZ\\r", "CMD AT&F\\r", "CMD ATDT1\\r", "ESCAPE", "CMD ATH\\r"}},
        ModemCase{"InitCommandWithoutCarriageReturnNeverFails",
                  kGoodModem,
                  0,
                  "ATX1",
                  "ATDT5\r",
                  "+++;ATH\r",
                  0,
                  0,
                  {"CMD ATDT5\\r", "ESCAPE", "CMD ATH\\r"}},
        ModemCase{"BusyFailsTheDial",
                  "ATZ => OK\\r\\n\nATD* => BUSY\\r\\n\n",
                  0,
                  "ATZ\r",
                  "ATDT1\r",
                  "ATH\r",
                  LINK_REFUSED,
                  LINK_REFUSED,
                  {"CMD ATZ\\r", "CMD ATDT1\\r"}},
        ModemCase{"NoCarrierFailsTheDial",
                  "ATD* => NO CARRIER\\r\\n\n",
                  0,
                  nullptr,
                  "ATDT1\r",
                  "ATH\r",
                  LINK_REFUSED,
                  LINK_REFUSED,
                  {"CMD ATDT1\\r"}},
        ModemCase{"AnErrorStopsTheInitCommands",
                  "ATZ => ERROR\\r\\n\n* => OK\\r\\n\n",
                  0,
                  "ATZ\r;AT&F\r",
                  "ATDT1\r",
                  "ATH\r",
                  LINK_REFUSED,
                  LINK_REFUSED,
                  {"CMD ATZ\\r"}},
        ModemCase{"OnlyEmptyInitCommandsFail",
                  kGoodModem,
                  0,
                  ";;",
                  "ATDT1\r",
                  "ATH\r",
                  LINK_REFUSED,
                  LINK_REFUSED,
                  {}},
        ModemCase{"ConnectWithoutCarriageReturnKeepsTheWaitGoing",
                  "ATD* => CONNECT 9600\n",
                  0,
                  nullptr,
                  "ATDT1\r",
                  "ATH\r",
                  LINK_REFUSED,
                  LINK_REFUSED,
                  {"CMD ATDT1\\r"}},
        ModemCase{"ASilentModemTimesOut",
                  "ATZ => [silent]\n",
                  0,
                  "ATZ\r",
                  "ATDT1\r",
                  "ATH\r",
                  LINK_REFUSED,
                  LINK_REFUSED,
                  {"CMD ATZ\\r"}},
        // Pre-connected: the dial's result is ignored; hanging up without commands fails and
        // the port is closed all the same.
        ModemCase{"PreConnectedIgnoresTheDialResult",
                  "ATD* => BUSY\\r\\n\n",
                  1,
                  nullptr,
                  "ATDT1\r",
                  nullptr,
                  0,
                  LINK_REFUSED,
                  {"CMD ATDT1\\r"}},
        ModemCase{"HangUpWithoutCommandsFails",
                  kGoodModem,
                  0,
                  nullptr,
                  "ATDT1\r",
                  nullptr,
                  0,
                  LINK_REFUSED,
                  {"CMD ATDT1\\r"}},
        // Without a dial command the line is never marked connected: nothing to hang up.
        ModemCase{"AnEmptyDialCommandConnectsNothing",
                  kGoodModem,
                  0,
                  "ATZ\r",
                  "",
                  "ATH\r",
                  0,
                  LINK_REFUSED,
                  {"CMD ATZ\\r"}}),
    [](const testing::TestParamInfo<ModemCase>& info) { return std::string(info.param.name); });

TEST_F(KvComModem, CarriesFramesOverTheDataLineToTheController) {
    // Started before the modem, which needs the simulator's slave path for its relay.
    vxsim::Simulator simulator;
    ASSERT_TRUE(simulator.start());
    simulator.device().setValue(0x0005, {'S', 'N', '4', '2'});
    auto modem = startModem(kGoodModem, simulator.slavePath());
    ASSERT_TRUE(modem->ready());

    BoundLink kvcom(folder.file("libkvcom.so"), "KVC_");
    ASSERT_EQ(kvcom.module_open(), 0);
    ASSERT_EQ(kvcom.Open(0, kCom - 1, 0, "ATZ\r", "ATDT555\r", "+++;ATH\r", nullptr), 0);
    // A read request is also sent with Write, using DEVICE_READ and no data; the value then comes
    // back through Read.
    ASSERT_EQ(kvcom.Write(0, kCom - 1, 0x0005, DEVICE_READ, nullptr, 0), 0);
    uint16_t index = 0, len = 0;
    // Zeroed, so that the four characters are followed by a NUL when the buffer is taken as a C
    // string below.
    uint8_t cmd = 0, resp = 0, data[LINK_READ_BUFFER_SIZE] = {};
    ASSERT_EQ(kvcom.Read(0, kCom - 1, &index, &cmd, &resp, data, &len), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data)), "SN42");
    EXPECT_EQ(index, 0x0005);
    EXPECT_EQ(kvcom.Close(0, kCom - 1), 0);
    modem->stop();
    // The request as it passed the data line: start 02, command 81, length 02 for the two index
    // bytes, index 00 05, and the sum of everything after the start, 81 + 02 + 00 + 05 = 88 in
    // hex. The record holds the modem commands too, hence Contains.
    EXPECT_THAT(record(), testing::Contains("DATA 02 81 02 00 05 88"));
}

} // namespace
