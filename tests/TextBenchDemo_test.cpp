// The demonstration controller that ./run starts, met by the text bench as a new user meets it:
// on the direct link (kvproto, kvcom, the simulator started from the shipped scenario), every
// keyword of the bench's own list is answered, the controller's alarm arrives, and the slaves
// are found and answer at their addresses.

#include "common/MessageChannel.h"
#include "common/TPCConnection.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"
#include "textbench/Keywords.h"
#include "textbench/KvprotoLink.h"
#include "textbench/MessageHistory.h"
#include "textbench/PCSlaveChannel.h"
#include "textbench/SlaveList.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

using namespace std::chrono_literals;
using namespace textbench;

namespace {

// Checks the bench's commands against the demonstration controller over a real link opened in this
// process. SetUp starts the simulator, points the environment at its device folder and then opens
// the link, in that order, since the link looks for its port there. Ask() carries each exchange:
// it sends one command, gathers the parts of the answer and puts alarms that arrive in between
// into a shared list, which the keyword test examines after its last command.
struct TextBenchDemo : ::testing::Test {
    vxtest::SuiteCopy copy{"textbench-demo"};
    vxtest::SimulatorProcess controller;
    std::unique_ptr<common::TPCConnection> link;
    QStringList alarms;

    void SetUp() override {
        const std::string scenario = copy.path("DemoController.ini");
        ASSERT_TRUE(std::filesystem::exists(scenario)) << scenario;
        vxtest::SimulatorProcessOptions o = vxtest::SimulatorOptionsFor(copy);
        o.scenario = scenario;
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
        ::setenv("VX310_DEVICE_DIR", copy.devices().c_str(), 1);
        common::TPCConnection::Options options;
        options.rules = common::kTextBenchChannel;
        options.directLink = std::make_shared<KvprotoLink>();
        link = std::make_unique<common::TPCConnection>(options);
        ASSERT_EQ(link->Open(0), common::OPEN_DONE);
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed, and then there may be no link.
        if (link)
            link->Close();
        ::unsetenv("VX310_DEVICE_DIR");
    }

    // The answer's parts to one command; the controller's alarms on the way are kept aside.
    QStringList Ask(const QString& command, int address = 0) {
        // Text travels as Windows-1252, so letters such as Ä are one byte each; the parts are
        // converted back below.
        common::MessageFrame frame = common::MessageFrame::Make(
            common::MessageFrame::ToolSender, platform::ToWindows1252String(command));
        EXPECT_TRUE(link->SendMessage(frame, static_cast<uint16_t>(address)))
            << command.toStdString();
        QStringList parts;
        // One limit for the whole answer, not for each part. When it passes, the parts so far are
        // returned, perhaps none, so callers check for an empty list before they use first().
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::string text;
            const int result = link->GetSNVT(text, static_cast<uint16_t>(address));
            EXPECT_NE(result, common::RECEIVE_LINK_LOST);
            if (result != common::RECEIVE_MESSAGE)
                continue;
            const QString part = platform::FromWindows1252(text);
            // An alarm can come between the parts of an answer. Counting it as a part would put it
            // in the answer and could end the loop too early.
            if (part.startsWith(QString::fromUtf8("HÄLYTYS: "))) {
                alarms << part;
                continue;
            }
            parts << part;
            // The part itself tells whether another follows, so the loop doesn't wait out the
            // limit after the last one.
            if (!MorePartsFollow(part))
                break;
        }
        return parts;
    }
};

TEST_F(TextBenchDemo, EveryKeywordOfTheBenchsListIsAnsweredAndTheAlarmArrives) {
    for (const QString& keyword : BuiltInKeywords()) {
        Composition c;
        c.keyword = keyword;
        c.masterId = "VX01";
        c.serviceCode = "4826";
        // Keywords that ask for a program number get 1; the others go out without an answer.
        if (QuestionFor(KeywordModel::VX310, keyword) == KeywordQuestion::ProgramNumber)
            c.answer = "1";
        const QString command = ComposeCommand(c);
        const QStringList parts = Ask(command);
        ASSERT_FALSE(parts.isEmpty()) << command.toStdString();
        const QString answer = parts.join("|");
        EXPECT_FALSE(answer.contains("Virhe"))
            << command.toStdString() << ": " << answer.toStdString();
        // The answer names what was asked (the first word of the keyword, "Q1" aside).
        EXPECT_TRUE(parts.first().startsWith(keyword.section(' ', 0, 0)))
            << command.toStdString() << ": " << answer.toStdString();
    }
    // Nothing waits for the alarm separately: it must have arrived during the questions above, and
    // a count of 1 also rules out a repeat.
    ASSERT_EQ(alarms.size(), 1);
    EXPECT_EQ(alarms.first(), QString::fromUtf8("HÄLYTYS: Palohälytys M8 Palovaroitin"));
}

TEST_F(TextBenchDemo, TheSlavesAreFoundAndAnswerAtTheirAddresses) {
    PCSlaveChannel channel(*link);
    SlaveList list;
    ASSERT_EQ(FetchSlaveList(list, "VX01 4826", channel), 2);
    EXPECT_EQ(list[0].id, "AB21");
    EXPECT_EQ(list[0].address, 3);
    EXPECT_EQ(list[1].id, "EF45");
    EXPECT_EQ(list[1].address, 5);
    for (const char* keyword : {"KELLONAIKA", "ASETUSARVOT"}) {
        Composition c;
        c.model = KeywordModel::VX220;
        c.keyword = keyword;
        c.answer = "EF 45";
        const QString command = ComposeCommand(c);
        // Sent to the address just fetched, 5, not to the default 0, so a wrong entry in the list
        // would fail here.
        const QStringList parts = Ask(command, list[1].address);
        ASSERT_FALSE(parts.isEmpty()) << command.toStdString();
        EXPECT_TRUE(parts.first().startsWith(keyword)) << parts.first().toStdString();
    }
}

} // namespace
