// The text bench's message channel through the real hub: VX310Hub, kvcom and the vx310sim
// program, with the bench's own channel rules. What reached the controller is read back from
// the simulator's state file.

#include "common/ClientConnection.h"
#include "common/MessageChannel.h"
#include "common/TPCConnection.h"
#include "platform/TextCodec.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"
#include "textbench/MessageHistory.h"
#include "textbench/PCSlaveChannel.h"
#include "textbench/SlaveList.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using common::TPCConnection;

namespace {

using Clock = std::chrono::steady_clock;

// Six time programs with long names: AIKAOHJAUKSET is answered in three parts. The slave CD34
// answers at address 7; an alarm is waiting at the start.
const char* const kScenario = "[Device]\r\nAddresses=0 7\r\n"
                              "[Controller]\r\nDeviceId=VX01\r\nServiceCode=4826\r\n"
                              "[Channel]\r\nPartLength=100\r\n"
                              "[TimeProgram Q1]\r\nName=Ulkovalaistus etupiha\r\nState=ON\r\n"
                              "[TimeProgram Q2]\r\nName=Ilmanvaihto porrashuone\r\n"
                              "[TimeProgram Q3]\r\nName=Autol\xE4mmitys paikat 1-6\r\nState=ON\r\n"
                              "[TimeProgram Q4]\r\nName=Saunan l\xE4mmitys illalla\r\n"
                              "[TimeProgram Q5]\r\nName=Kiertovesipumppu kes\xE4ll\xE4\r\n"
                              "[TimeProgram Q6]\r\nName=Pihavalot takapiha\r\n"
                              "[BusDevices]\r\nCD34=7 VX-221 Pumppu\r\n"
                              "[Alarms]\r\n1=0 0 H\xC4LYTYS: Ovi auki\r\n";

using Write = vxtest::SimulatorWrite;

struct TextBenchHub : ::testing::Test {
    vxtest::SuiteCopy copy{"textbench-hub"};
    vxtest::SimulatorProcess controller;
    vxtest::RunningProgram hub;

    void SetUp() override {
        copy.writeFile("scenario.ini", kScenario);
        vxtest::SimulatorProcessOptions o =
            vxtest::SimulatorOptionsFor(copy, "scenario.ini", "state.ini");
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
        ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {}, {}, &error)) << error;
    }

    // The bench's link to the copy's hub; it starts no hub of its own.
    std::unique_ptr<TPCConnection> Open() {
        TPCConnection::Options options;
        options.rules = common::kTextBenchChannel;
        options.serverPath = copy.path("missing/VX310Hub");
        for (int i = 0; i < 200; ++i) {
            auto link = std::make_unique<TPCConnection>(options);
            if (link->Open(common::kHubLinkMode) == common::OPEN_DONE)
                return link;
            link->Close();
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "the hub link did not open\n" << hub.transcript();
        return nullptr;
    }

    // Messages for the bench at an address until `count` have come or the time is up.
    static std::vector<std::string> Receive(TPCConnection& link, size_t count, int address = 0) {
        std::vector<std::string> got;
        const auto deadline = Clock::now() + 30s;
        while (got.size() < count && Clock::now() < deadline) {
            std::string text;
            const int result = link.GetSNVT(text, static_cast<uint16_t>(address));
            EXPECT_NE(result, common::RECEIVE_LINK_LOST);
            if (result == common::RECEIVE_MESSAGE)
                got.push_back(text);
            else
                std::this_thread::sleep_for(20ms);
        }
        return got;
    }

    std::vector<Write> Writes() { return vxtest::SimulatorWrites(copy.path("state.ini")); }
    // The last channel command the controller took, decoded, and its address.
    std::pair<int, std::string> LastCommand() {
        const auto commands = vxtest::SimulatorCommands(copy.path("state.ini"));
        if (commands.empty())
            return {0, ""};
        return {commands.back().address, commands.back().text};
    }
};

TEST_F(TextBenchHub, AnAlarmThenACommandWithAThreePartAnswerEachPartAcknowledged) {
    auto link = Open();
    ASSERT_TRUE(link);
    // The controller's alarm comes unasked.
    const auto alarm = Receive(*link, 1);
    ASSERT_EQ(alarm.size(), 1u);
    EXPECT_EQ(alarm[0], "H\xC4LYTYS: Ovi auki");

    common::MessageFrame frame =
        common::MessageFrame::Make(common::MessageFrame::ToolSender, "VX01 AIKAOHJAUKSET");
    ASSERT_TRUE(link->SendMessage(frame, 0));
    const auto parts = Receive(*link, 3);
    ASSERT_EQ(parts.size(), 3u);
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].rfind("AIKAOHJAUKSET: ", 0), 0u) << parts[i];
        EXPECT_LE(parts[i].size(), 160u);
        EXPECT_EQ(textbench::MorePartsFollow(platform::FromWindows1252(parts[i])), i < 2)
            << parts[i];
    }
    EXPECT_NE(parts[1].find("Autol\xE4mmitys"), std::string::npos) << parts[1];
    EXPECT_EQ(LastCommand(), (std::pair<int, std::string>{0, "VX01 AIKAOHJAUKSET"}));

    // The frame, then 254 to 55 and 255 to 96 for each part. The state file follows the last
    // answer a moment later.
    std::vector<Write> channel;
    const auto deadline = Clock::now() + 10s;
    for (;;) {
        const auto writes = Writes();
        const auto frameWrite = std::find_if(writes.rbegin(), writes.rend(),
                                             [](const Write& w) { return w.variable == 98; });
        ASSERT_NE(frameWrite, writes.rend());
        channel.assign(frameWrite.base(), writes.end());
        if (channel.size() >= 6 || Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(channel.size(), 6u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(channel[2 * k], (Write{0, 55, "FE"}));
        EXPECT_EQ(channel[2 * k + 1], (Write{0, 96, "FF"}));
    }
    EXPECT_TRUE(link->Close());
}

TEST_F(TextBenchHub, TheFrameCarriesTheControllersLetters) {
    auto link = Open();
    ASSERT_TRUE(link);
    Receive(*link, 1); // the alarm
    common::MessageFrame frame =
        common::MessageFrame::Make(common::MessageFrame::ToolSender, "VX01 H\xC4LYTYKSET");
    ASSERT_TRUE(link->SendMessage(frame, 0));
    const auto answer = Receive(*link, 1);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0], "H\xC4LYTYKSET: H\xC4LYTYS: Ovi auki");
    // On the wire the frame holds Ä as its GSM code; the controller read it as the letter.
    const auto writes = Writes();
    auto frameWrite = std::find_if(writes.rbegin(), writes.rend(),
                                   [](const Write& w) { return w.variable == 98; });
    ASSERT_NE(frameWrite, writes.rend());
    EXPECT_EQ(vxtest::BytesFromHex(frameWrite->hex).substr(21, 16),
              std::string("VX01 H[LYTYKSET\0", 16));
    EXPECT_EQ(LastCommand().second, "VX01 H\xC4LYTYKSET");
    EXPECT_TRUE(link->Close());
}

TEST_F(TextBenchHub, TheSlaveAtAddressSevenIsFoundAndAnswers) {
    auto link = Open();
    ASSERT_TRUE(link);
    Receive(*link, 1); // the alarm, before the list's answers
    textbench::PCSlaveChannel channel(*link);
    textbench::SlaveList list;
    ASSERT_EQ(textbench::FetchSlaveList(list, "VX01 4826", channel), 1);
    EXPECT_EQ(list[0].id, "CD34");
    EXPECT_EQ(list[0].address, 7);

    common::MessageFrame frame =
        common::MessageFrame::Make(common::MessageFrame::ToolSender, "CD34 KELLONAIKA");
    ASSERT_TRUE(link->SendMessage(frame, 7));
    const auto answer = Receive(*link, 1, 7);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].rfind("KELLONAIKA: ", 0), 0u) << answer[0];
    EXPECT_EQ(LastCommand(), (std::pair<int, std::string>{7, "CD34 KELLONAIKA"}));
    EXPECT_TRUE(link->Close());
}

// The hub frees the port once the last user is gone: a raw read of another client without a
// device connect then fails, while one made during an open link succeeds.
TEST_F(TextBenchHub, OpenAndCloseCyclesLeaveTheHubsDeviceCountAtZero) {
    TClientConnection other("localhost", copy.hubPort());
    auto deviceOpen = [&] {
        if (!other.Connect())
            return false;
        uint8_t data[TClientConnection::MaxReadData];
        int length = 0;
        return other.GetSNVT(95, data, length);
    };
    for (int cycle = 0; cycle < 4; ++cycle) {
        auto link = Open();
        ASSERT_TRUE(link);
        EXPECT_TRUE(deviceOpen()) << "cycle " << cycle << ": the link holds the device";
        EXPECT_TRUE(link->Close());
        EXPECT_FALSE(deviceOpen()) << "cycle " << cycle << ": the device was freed";
    }
}

} // namespace
