/*
 * Drives a Device through answer() as the PC's requests would and checks the frames that come
 * back. A write's own answer carries no data, so its effect is checked by a later read, or past
 * the protocol with value(), values() and textLog(). Each test builds its own device, so nothing
 * carries over between tests, but inside a test the requests share one store and their order
 * matters: a text answer can be read from 252 only after a command went to 251 of the same bus
 * address.
 */
#include "sim/vx310sim/Device.h"

#include <gtest/gtest.h>

using namespace vxsim;

namespace {

// A text as it travels in a frame's data: text("A") is {0x41, 0}. With `zero` false the closing
// byte is left out, for a command that ends with its frame.
Bytes text(const std::string& s, bool zero = true) {
    Bytes b(s.begin(), s.end());
    if (zero) {
        b.push_back(0);
    }
    return b;
}

// Changes only who answers on the bus; the rest of the scenario keeps its defaults.
Scenario withAddresses(std::set<uint8_t> addresses) {
    Scenario s;
    s.busAddresses = std::move(addresses);
    return s;
}

TEST(DeviceTest, ReadsWhatWasWrittenAndNothingBefore) {
    Device device;
    // A point that was never written still gets a frame, only without data; silence is kept for
    // addresses that are not on the bus.
    auto first = device.answer({kReadRequest, 12, {}});
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (Frame{kAnswerPlain, 12, {}}));

    auto written = device.answer({kWriteRequest, 12, {1, 2, 0x02}});
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, (Frame{kAnswerPlain, 12, {}}));
    // Looks into the store directly, so that storing and reading back are checked apart.
    EXPECT_EQ(device.value(12), (Bytes{1, 2, 0x02}));

    auto read = device.answer({kReadRequest, 12, {}});
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (Frame{kAnswerPlain, 12, {1, 2, 0x02}}));
}

TEST(DeviceTest, IdentifierAndPointTypesAnswerUnlessWritten) {
    Scenario scenario;
    scenario.controller.deviceId = "VX01";
    Device device(scenario);
    EXPECT_EQ(device.answer({kReadRequest, kDeviceIdVariable, {}})->data,
              (Bytes{0, 'V', 'X', '0', '1', 0, 0, 0, '3', '1', '0'}));
    // The first and last variable of both point ranges. 35 lies just past the first range and
    // shows that the five zero bytes do not spill over to its neighbours.
    for (uint16_t variable : {27, 34, 71, 85})
        EXPECT_EQ(device.answer({kReadRequest, variable, {}})->data, Bytes(5, 0)) << variable;
    EXPECT_TRUE(device.answer({kReadRequest, 35, {}})->data.empty());
    // Data byte 4 is the type code, so this gives point 27 type 5; the written value replaces the
    // default whole.
    device.answer({kWriteRequest, 27, {0, 0, 0, 0, 5}});
    EXPECT_EQ(device.answer({kReadRequest, 27, {}})->data, (Bytes{0, 0, 0, 0, 5}));
}

TEST(DeviceTest, ASlaveAmongTheBusDevicesAnswersWithItsOwnIdentifierAndModel) {
    Scenario scenario;
    scenario.busAddresses = {0, 7, 9};
    scenario.controller.deviceId = "VX01";
    // Only address 7 is described here. Address 9 answers because it is in busAddresses, but has
    // no entry of its own and so gives the controller's identifier and model. The model's digits
    // come from its name: "VX-221" ends the value with '2', '2', '1'.
    scenario.controller.busDevices = {{"CD34", 7, "VX-221", "Pumppu"}};
    Device device(scenario);
    struct Case {
        uint8_t address;
        Bytes value;
    };
    const Case cases[] = {
        {0, {0, 'V', 'X', '0', '1', 0, 0, 0, '3', '1', '0'}},
        {7, {0, 'C', 'D', '3', '4', 0, 0, 0, '2', '2', '1'}},
        {9, {0, 'V', 'X', '0', '1', 0, 0, 0, '3', '1', '0'}}, // not a listed bus device
    };
    for (const Case& c : cases)
        EXPECT_EQ(device.answer({kReadRequest, dataIndex(c.address, kDeviceIdVariable), {}})->data,
                  c.value)
            << int(c.address);
    // The protection check at each address names that address's device.
    auto textAt = [&](uint8_t address) {
        // The answer's closing zero byte stays in the string, which does not disturb the find()
        // calls below.
        const Bytes b =
            device.answer({kReadRequest, dataIndex(address, kTextAnswerVariable), {}})->data;
        return std::string(b.begin(), b.end());
    };
    device.answer({kWriteRequest, dataIndex(7, kTextCommandVariable), text("ACO 1234 SUOJA")});
    EXPECT_NE(textAt(7).find("LAITETUNNUS=CD34"), std::string::npos) << textAt(7);
    device.answer({kWriteRequest, dataIndex(0, kTextCommandVariable), text("ACO 1234 SUOJA")});
    EXPECT_NE(textAt(0).find("LAITETUNNUS=VX01"), std::string::npos) << textAt(0);
}

TEST(DeviceTest, KeepsAStorePerBusAddress) {
    Device device(withAddresses({0, 3}));
    // The bus address is the high byte of the index: variable 40 is index 40 at address 0 and 3 *
    // 256 + 40 = 808 at address 3, so the two writes must leave two entries.
    device.answer({kWriteRequest, dataIndex(0, 40), {0xA0}});
    device.answer({kWriteRequest, dataIndex(3, 40), {0xA3}});
    EXPECT_EQ(device.answer({kReadRequest, dataIndex(0, 40), {}})->data, Bytes{0xA0});
    EXPECT_EQ(device.answer({kReadRequest, dataIndex(3, 40), {}})->data, Bytes{0xA3});
    EXPECT_EQ(device.values().size(), 2u);
}

TEST(DeviceTest, UnlistedBusAddressesAreSilent) {
    Device device(withAddresses({0, 3}));
    // No answer means an empty optional, not an error frame: nobody at that address speaks.
    EXPECT_FALSE(device.answer({kReadRequest, dataIndex(4, 1), {}}));
    EXPECT_FALSE(device.answer({kWriteRequest, dataIndex(1, 1), {9}}));
    EXPECT_FALSE(device.value(dataIndex(1, 1))) << "a silent address stores nothing";
    EXPECT_TRUE(device.answer({kReadRequest, dataIndex(3, 1), {}}));
}

TEST(DeviceTest, ScenarioValuesAreThereFromTheStart) {
    Scenario s;
    s.values.emplace_back(120, Bytes{'I', 'D'});
    Device device(s);
    EXPECT_EQ(device.answer({kReadRequest, 120, {}})->data, (Bytes{'I', 'D'}));
}

TEST(DeviceTest, MessageWaitingSetsTheAnswerCommand) {
    Device device;
    EXPECT_EQ(device.answer({kReadRequest, 1, {}})->command, kAnswerPlain);
    device.setMessageWaiting(true);
    // 0x80 | 0x20 = 0xA0. Under the mask 0x38 only 0x20 is left, which means a waiting message,
    // and bit 0 is clear, so it is no error.
    EXPECT_EQ(kAnswerMessageWaiting, 0xA0);
    EXPECT_EQ(device.answer({kReadRequest, 1, {}})->command, 0xA0);
    EXPECT_EQ(device.answer({kWriteRequest, 1, {}})->command, 0xA0);
    EXPECT_TRUE(holdsMessage(0xA0));
    EXPECT_FALSE(isErrorAnswer(0xA0));
}

TEST(DeviceTest, UnknownCommandGetsAnErrorAnswer) {
    Device device;
    // 0x85 is neither the read nor the write request. The address is on the bus, so it must
    // answer, with the error bit set.
    auto a = device.answer({0x85, 7, {1}});
    ASSERT_TRUE(a);
    EXPECT_TRUE(isErrorAnswer(a->command));
    EXPECT_TRUE(a->data.empty());
}

TEST(DeviceTest, TextCommandIsAnsweredOnTheAnswerVariable) {
    Device device(withAddresses({0, 5}));
    EXPECT_TRUE(device.answer({kReadRequest, 252, {}})->data.empty()) << "no command yet";

    // Plain 251 and 252 have a zero high byte and so belong to bus address 0.
    device.answer({kWriteRequest, 251, text("HELLO")});
    EXPECT_EQ(device.answer({kReadRequest, 252, {}})->data,
              text(std::string(kUnknownCommandAnswer)));
    // Answers are kept per bus address.
    EXPECT_TRUE(device.answer({kReadRequest, dataIndex(5, 252), {}})->data.empty());

    // The log holds both texts without the zero byte that the frames carry.
    const auto log = device.textLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].busAddress, 0);
    EXPECT_EQ(log[0].command, "HELLO");
    EXPECT_EQ(log[0].answer, kUnknownCommandAnswer);
}

TEST(DeviceTest, TextCommandTableDispatchesByKeyword) {
    Device device(withAddresses({0, 2}));
    // Both keywords fit "PAR RD  5"; the longer one must win although it is added later. Case is
    // ignored, blanks before the arguments are dropped, and a keyword matches whole words only, so
    // "PARX 1" finds no handler.
    device.addTextCommand(
        "PAR", [](const TextCommandContext& c) { return "PAR:" + std::string(c.arguments); });
    device.addTextCommand("par rd", [](const TextCommandContext& c) {
        // Handlers reach the device's state.
        c.device.messageWaiting = true;
        return "RD " + std::string(c.arguments) + " @" + std::to_string(c.busAddress) + " " +
               c.device.firmwareText;
    });
    struct Case {
        uint8_t address;
        std::string command;
        std::string answer;
    };
    const Case cases[] = {
        {2, "PAR RD  5", "RD 5 @2 VX-310 2.4.9"},
        {0, "Par Rd 7", "RD 7 @0 VX-310 2.4.9"},
        {0, "PAR WR 5 1", "PAR:WR 5 1"},
        {0, "PAR", "PAR:"},
        {0, "PARX 1", std::string(kUnknownCommandAnswer)},
        {0, "", std::string(kUnknownCommandAnswer)},
    };
    for (const Case& c : cases) {
        device.answer({kWriteRequest, dataIndex(c.address, 251), text(c.command)});
        EXPECT_EQ(device.answer({kReadRequest, dataIndex(c.address, 252), {}})->data,
                  text(c.answer))
            << c.command;
    }
    // Set by the "par rd" handler in the first two cases; the later commands leave it alone.
    EXPECT_TRUE(device.messageWaiting());

    device.setTextFallback(
        [](const TextCommandContext& c) { return "?" + std::string(c.command); });
    // Sent without a zero byte: the handler still sees "XYZ", and the answer goes out terminated.
    device.answer({kWriteRequest, 251, text("XYZ", false)});
    EXPECT_EQ(device.answer({kReadRequest, 252, {}})->data, text("?XYZ"));
}

TEST(DeviceTest, LongAnswersFitOneFrame) {
    Device device;
    // 400 letters do not fit into 253 data bytes. The answer is cut to 252 letters so that its
    // zero byte still has room and the reader finds the end.
    device.setTextFallback([](const TextCommandContext&) { return std::string(400, 'x'); });
    device.answer({kWriteRequest, 251, text("A")});
    const Bytes answer = device.answer({kReadRequest, 252, {}})->data;
    ASSERT_EQ(answer.size(), kMaxFrameData);
    EXPECT_EQ(answer.back(), 0);
}

} // namespace
