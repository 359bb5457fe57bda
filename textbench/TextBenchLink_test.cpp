// The text bench's message-channel link: the direct link through kvproto and kvcom to the
// simulator on a pseudo-terminal, and the channel's rules on a scripted link.

#include "textbench/KvprotoLink.h"
#include "textbench/PCSlaveChannel.h"
#include "textbench/SlaveList.h"

#include "common/TPCConnection.h"
#include "sim/vx310sim/MessageChannel.h"
#include "sim/vx310sim/Scenario.h"
#include "sim/vx310sim/Simulator.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using common::TPCConnection;

namespace {

using Clock = std::chrono::steady_clock;

// The options share ownership of the link, so a test that keeps its own pointer can still script
// the link and read its counters while the connection uses it. KvprotoLink goes in for the
// simulator tests, ScriptedLink for the table of edge cases; the channel rules are the same for
// both.
TPCConnection::Options textBench(std::shared_ptr<common::DirectSnvtLink> link) {
    TPCConnection::Options options;
    options.rules = common::kTextBenchChannel;
    options.directLink = std::move(link);
    return options;
}

// Six time programs with long names and parts continued from character 100: AIKAOHJAUKSET is
// answered in three parts. The bus devices: the slave CD34 at address 7 and twenty more, listed
// in several parts.
std::string Scenario() {
    // The names hold ä as the single Windows-1252 byte E4. A hex escape swallows any hex digits
    // after it, so a name with a digit or a letter from a to f right after that byte must be split
    // into two literals.
    std::string s = "[Channel]\nPartLength=100\n"
                    "[TimeProgram Q1]\nName=Ulkovalaistus etupiha\nState=ON\n"
                    "[TimeProgram Q2]\nName=Ilmanvaihto porrashuone\nState=OFF\n"
                    "[TimeProgram Q3]\nName=Autol\xE4mmitys paikat 1-6\nState=ON\n"
                    "[TimeProgram Q4]\nName=Saunan l\xE4mmitys illalla\nState=OFF\n"
                    "[TimeProgram Q5]\nName=Kiertovesipumppu kes\xE4ll\xE4\nState=ON\n"
                    "[TimeProgram Q6]\nName=Pihavalot takapiha\nState=OFF\n"
                    "[Device]\nAddresses=0 7\n"
                    "[BusDevices]\nCD34=7 VX-221 Pumppu\n";
    // The number serves as both name and address, from S020=20 to S039=39. With CD34 that makes 21
    // devices, the count the slave list test expects.
    for (int n = 20; n < 40; ++n)
        s += "S0" + std::to_string(n) + "=" + std::to_string(n) + " VX-222 Puhallin\n";
    return s;
}

// Runs the simulator inside the test process, so a test can set its variables and read its logs
// directly while the link under test talks to it as to a controller. Each test gets its own folder
// and simulator, so logs and values do not carry over from one test to the next.
class DirectLinkTest : public ::testing::Test {
protected:
    // The simulator's COM number. Open() takes one less, so the tests open channel 4 to reach port
    // 5.
    static constexpr int kCom = 5;

    void SetUp() override {
        vxtest::writeFile(folder_.file("scenario.ini"), Scenario());
        std::string error;
        auto scenario = vxsim::Scenario::load(folder_.file("scenario.ini"), &error);
        ASSERT_TRUE(scenario) << error;
        simulator_ = std::make_unique<vxsim::Simulator>(*scenario);
        ::setenv("VX310_DEVICE_DIR", folder_.file("devices").c_str(), 1);
        vxsim::SimulatorOptions options;
        options.comNumber = kCom;
        // This has to be the folder that VX310_DEVICE_DIR names.
        options.deviceFolder = folder_.file("devices");
        ASSERT_TRUE(simulator_->start(options, &error)) << error;
        // The tests talk to the master at 0 and the slave at 7. Addresses 20 to 39 appear in the
        // device list but are not set on the bus.
        simulator_->device().setBusAddresses({0, 7});
    }
    void TearDown() override {
        simulator_->stop();
        ::unsetenv("VX310_DEVICE_DIR");
    }

    // The lambda returns the log by value, so the caller walks through its own copy and not
    // through state the simulator may still be changing.
    std::vector<vxsim::VariableWrite> writes() {
        return simulator_->device().withState(
            [](vxsim::DeviceState& state) { return state.writeLog; });
    }

    // Declared before the simulator, so it is destroyed after it: the folder outlives the program
    // that uses it.
    vxtest::TempFolder folder_{"textbench-direct"};
    std::unique_ptr<vxsim::Simulator> simulator_;
};

TEST_F(DirectLinkTest, CommandAndItsThreePartAnswerEachAcknowledged) {
    TPCConnection link(textBench(std::make_shared<KvprotoLink>()));
    ASSERT_EQ(link.Open(kCom - 1), common::OPEN_DONE);
    EXPECT_EQ(link.linkMode(), common::kDirectLinkMode);
    EXPECT_EQ(link.channel(), kCom - 1);

    common::MessageFrame frame =
        common::MessageFrame::Make(common::MessageFrame::ToolSender, "AB12 1234 AIKAOHJAUKSET");
    ASSERT_TRUE(link.SendMessage(frame, 0));
    // Read with no wait, so the test also requires that the controller has taken the command by
    // the time SendMessage returns.
    const auto log = simulator_->device().textLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().command, "AB12 1234 AIKAOHJAUKSET");

    std::vector<std::string> parts;
    const auto deadline = Clock::now() + 20s;
    // A round without a message just polls again, until three parts have come or 20 seconds are
    // up. A lost link ends the test at once instead of using up the time.
    while (parts.size() < 3 && Clock::now() < deadline) {
        std::string text;
        const int result = link.GetSNVT(text, 0);
        ASSERT_NE(result, common::RECEIVE_LINK_LOST);
        if (result == common::RECEIVE_MESSAGE) {
            parts.push_back(text);
        }
    }
    ASSERT_EQ(parts.size(), 3u);
    for (size_t i = 0; i < parts.size(); ++i) {
        // rfind with position 0 matches only at the start of the text, so this checks that every
        // part repeats the command's name as its heading.
        EXPECT_EQ(parts[i].rfind("AIKAOHJAUKSET: ", 0), 0u) << parts[i];
        EXPECT_LE(parts[i].size(), 160u) << parts[i];
        // A part with more to come has its "jatkuu" after character 100, where the bench does
        // not take it for the opening marker of a continued part.
        const size_t continued = parts[i].find("jatkuu");
        if (i < 2) {
            // npos is the largest size_t and would pass this comparison, so the next line is
            // needed to prove that the word is there at all.
            EXPECT_GE(continued, 100u) << parts[i];
            EXPECT_NE(continued, std::string::npos) << parts[i];
        } else {
            EXPECT_EQ(continued, std::string::npos) << parts[i];
        }
    }
    // The third program's name falls in the middle part; its ä must arrive as the same
    // Windows-1252 byte that the scenario holds.
    EXPECT_NE(parts[1].find("Autol\xE4mmitys"), std::string::npos) << parts[1];

    // 254 to 55, then 255 to 96, once per part.
    std::vector<std::pair<int, int>> acknowledgements;
    for (const vxsim::VariableWrite& w : writes()) {
        if (w.variable == vxsim::kMessageAckVariable ||
            w.variable == vxsim::kMessageClearVariable) {
            // An empty write is recorded as -1, which no byte can equal, so it shows up as a
            // mismatch instead of reading past the data.
            acknowledgements.emplace_back(w.variable, w.data.empty() ? -1 : w.data[0]);
        }
    }
    const std::vector<std::pair<int, int>> expected = {{55, 254}, {96, 255}, {55, 254},
                                                       {96, 255}, {55, 254}, {96, 255}};
    // The log is compared as soon as the third part has been returned, so both writes for a part
    // must be done before GetSNVT hands over its text. The exact order matters too: two
    // acknowledgements in a row would fail.
    EXPECT_EQ(acknowledgements, expected);
    EXPECT_TRUE(link.Close());
    EXPECT_FALSE(link.isOpen());
}

// The slave list asked from the master as the bench asks it, then a command to the slave found.
TEST_F(DirectLinkTest, TheSlaveListAndACommandToTheSlaveAtItsAddress) {
    TPCConnection link(textBench(std::make_shared<KvprotoLink>()));
    ASSERT_EQ(link.Open(kCom - 1), common::OPEN_DONE);
    textbench::PCSlaveChannel channel(link);
    textbench::SlaveList list;
    // A leftover from an earlier search, placed past the 21 entries that will be found, to show
    // that the fetch clears old entries as well as filling new ones.
    list[25] = {QStringLiteral("OLD1"), 99};
    ASSERT_EQ(textbench::FetchSlaveList(list, QStringLiteral("AB12 1234"), channel), 21);
    EXPECT_EQ(list[0].id, QStringLiteral("CD34"));
    EXPECT_EQ(list[0].address, 7);
    for (int n = 20; n < 40; ++n) {
        // CD34 takes entry 0, so address 20 is at entry 1 and address 39 at entry 20.
        EXPECT_EQ(list[static_cast<size_t>(n - 19)].id, QString("S0%1").arg(n));
        EXPECT_EQ(list[static_cast<size_t>(n - 19)].address, n);
    }
    EXPECT_TRUE(list[21].id.isEmpty());
    EXPECT_EQ(list[25].address, 255) << "entries past the last one emptied";
    // The log must hold exactly as many info commands as there are devices, so a repeated or
    // skipped query fails here even if the list came out right.
    const auto log = simulator_->device().textLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const vxsim::TextExchange& e) {
                                return e.command.find("*SYS 485 INFO") != std::string::npos;
                            }),
              21);

    common::MessageFrame frame =
        common::MessageFrame::Make(common::MessageFrame::ToolSender, "CD34 KELLONAIKA");
    ASSERT_TRUE(link.SendMessage(frame, 7));
    std::string text;
    const auto deadline = Clock::now() + 10s;
    // Starts as "nothing received" so that the loop makes at least one read.
    int result = common::RECEIVE_NONE;
    while (result != common::RECEIVE_MESSAGE && Clock::now() < deadline) {
        result = link.GetSNVT(text, 7);
        ASSERT_NE(result, common::RECEIVE_LINK_LOST);
    }
    ASSERT_EQ(result, common::RECEIVE_MESSAGE);
    EXPECT_EQ(text.rfind("KELLONAIKA: ", 0), 0u) << text;
    const auto last = simulator_->device().textLog().back();
    EXPECT_EQ(last.busAddress, 7);
    EXPECT_EQ(last.command, "CD34 KELLONAIKA");
    EXPECT_TRUE(link.Close());
}

// An index is the bus address times 256 plus the variable number: 7 * 256 + 0x10 is variable 16 at
// address 7, while 0x00FF is the last index that still belongs to address 0. The values M and S
// show which variable was answered.
TEST_F(DirectLinkTest, SlaveVariablesWaitForTheirAnswerMasterOnesDoNot) {
    simulator_->device().setValue(0x00FF, {'M'});
    simulator_->device().setValue(7 * 256 + 0x10, {'S'});
    TPCConnection link(textBench(std::make_shared<KvprotoLink>()));
    ASSERT_EQ(link.Open(kCom - 1), common::OPEN_DONE);
    uint8_t data[TPCConnection::BufferSize];
    int length = 0;
    auto start = Clock::now();
    ASSERT_TRUE(link.ReadSNVT(0x00FF, data, length));
    const auto master = Clock::now() - start;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), "M");
    start = Clock::now();
    ASSERT_TRUE(link.ReadSNVT(7 * 256 + 0x10, data, length));
    const auto slave = Clock::now() - start;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), "S");
    // The slave read must take at least 500 ms and the master read less than 450 ms, so the two
    // limits cannot both be met by one common delay.
    EXPECT_GE(slave, 500ms);
    EXPECT_LT(master, 450ms);
    EXPECT_TRUE(link.Close());
}

TEST_F(DirectLinkTest, TwoThreadsOnOneLinkGetTheirOwnAnswers) {
    simulator_->device().setValue(0x0010, {'A', 'A', 'A', 'A'});
    // The two values differ in length as well as in letters, so an answer given to the wrong
    // thread, or a length mixed with the other's data, counts as wrong.
    simulator_->device().setValue(0x0011, {'B', 'B', 'B', 'B', 'B', 'B'});
    TPCConnection link(textBench(std::make_shared<KvprotoLink>()));
    ASSERT_EQ(link.Open(kCom - 1), common::OPEN_DONE);
    // Both threads add to these counters, hence the atomics; they are compared after both joins.
    // The reader holds the link and the counters by reference, so the threads must end before this
    // scope does.
    std::atomic<int> wrong{0};
    std::atomic<int> failed{0};
    auto reader = [&](uint16_t index, const std::string& expected) {
        for (int i = 0; i < 40; ++i) {
            uint8_t data[TPCConnection::BufferSize];
            int length = 0;
            if (!link.ReadSNVT(index, data, length)) {
                ++failed;
            } else if (std::string(reinterpret_cast<char*>(data), length) != expected) {
                ++wrong;
            }
        }
    };
    std::thread a(reader, 0x0010, "AAAA");
    std::thread b(reader, 0x0011, "BBBBBB");
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(link.Close());
}

TEST_F(DirectLinkTest, PortThatDoesNotOpenGivesTwoAndLeavesItClosed) {
    TPCConnection link(textBench(std::make_shared<KvprotoLink>()));
    // Channel 15 has no simulator behind it, unlike channel 4.
    EXPECT_EQ(link.Open(kCom + 10), common::OPEN_DEVICE_FAILED);
    EXPECT_FALSE(link.isOpen());
    common::MessageFrame frame = common::MessageFrame::Make("123456", "AB12 KELLONAIKA");
    EXPECT_FALSE(link.SendMessage(frame, 0));
    // The module was closed again: the right port opens now.
    EXPECT_EQ(link.Open(kCom - 1), common::OPEN_DONE);
    EXPECT_TRUE(link.Close());
}

// A direct link whose answers the test sets per variable, counting what is asked of it.
class ScriptedLink final : public common::DirectSnvtLink {
public:
    // Accepts any channel number; the count tells a real open from one the connection answered by
    // itself.
    bool OpenLink(int) override {
        ++opens;
        return true;
    }
    bool CloseLink() override {
        ++closes;
        return closeResult;
    }
    // Notes the index before looking for an answer, so failed reads are counted in reads too. An
    // index the test never set gets an empty queue from the map and fails in the same way as an
    // empty answer.
    bool GetSNVT(int index, std::span<uint8_t> buffer, int& length) override {
        std::lock_guard lock(mutex);
        reads.push_back(index);
        auto& queue = answers[index];
        if (queue.empty()) {
            return false;
        }
        const std::vector<uint8_t> answer = queue.front();
        // The last answer stays in the queue and is given again for every later read. One entry is
        // thus a lasting state, while two entries give the first once and then the second from
        // there on.
        if (queue.size() > 1) {
            queue.pop_front();
        }
        if (answer.empty()) {
            return false; // a failed read
        }
        std::copy(answer.begin(), answer.end(), buffer.begin());
        length = static_cast<int>(answer.size());
        return true;
    }
    bool SetSNVT(int index, const void* data, int length) override {
        std::lock_guard lock(mutex);
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Recorded before the result is chosen, so a write that is scripted to fail is still found
        // in written.
        written.emplace_back(index, std::vector<uint8_t>(bytes, bytes + length));
        auto& results = writeResults[index];
        if (results.empty()) {
            return true;
        }
        // Unlike answers, results are used up: after the last one, writes succeed again.
        const bool ok = results.front();
        results.pop_front();
        return ok;
    }

    std::mutex mutex;
    int opens = 0;
    int closes = 0;
    bool closeResult = true;
    std::map<int, std::deque<std::vector<uint8_t>>> answers; // {} in the queue: a failed read
    std::map<int, std::deque<bool>> writeResults;
    std::vector<int> reads;
    std::vector<std::pair<int, std::vector<uint8_t>>> written;
};

// The bytes of a whole frame, in the form that ScriptedLink's answers need, for a test to place at
// variable 99.
std::vector<uint8_t> incomingFrame(const std::string& text) {
    const auto bytes = common::MessageFrame::Make("+358401234567", text).Bytes();
    return {bytes.begin(), bytes.end()};
}

TEST(TextBenchChannelTest, EdgeCasesOfTheLink) {
    struct Case {
        const char* what;
        // Returns void, as the ASSERT macros require. A fatal failure leaves just this check, and
        // the loop goes on with the next case.
        std::function<void(TPCConnection&, ScriptedLink&)> check;
    };
    const Case table[] = {
        {"a second Open of the open link opens nothing again",
         [](TPCConnection& c, ScriptedLink& l) {
             EXPECT_EQ(c.Open(3), common::OPEN_DONE);
             EXPECT_EQ(l.opens, 1);
         }},
        {"three failed status reads give 0, the fourth 2, a success resets the count",
         [](TPCConnection& c, ScriptedLink& l) {
             l.answers[45] = {{}};
             std::string text;
             std::vector<int> results;
             for (int i = 0; i < 4; ++i) {
                 results.push_back(c.GetSNVT(text, 0));
             }
             EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 2}));
             // The link-lost result has itself restarted the count, so two more failures give 0
             // again. Then comes a good read and four failures. If the good read did not reset the
             // count, the 2 would come at the fifth place of this list instead of the seventh.
             results.clear();
             for (int i = 0; i < 2; ++i) {
                 results.push_back(c.GetSNVT(text, 0));
             }
             l.answers[45] = {{0x00}};
             results.push_back(c.GetSNVT(text, 0));
             l.answers[45] = {{}};
             for (int i = 0; i < 4; ++i) {
                 results.push_back(c.GetSNVT(text, 0));
             }
             EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, 0, 2}));
         }},
        {"an out-status that never reads FF: three polls, about 3 s, nothing written",
         [](TPCConnection& c, ScriptedLink& l) {
             l.answers[97] = {{0x00}};
             common::MessageFrame frame = common::MessageFrame::Make("123456", "AB12 TILA");
             const auto start = Clock::now();
             EXPECT_FALSE(c.SendMessage(frame, 0));
             const auto took = Clock::now() - start;
             // Three polls at about a second each; the lower limit leaves 100 ms for timer
             // inaccuracy.
             EXPECT_GE(took, 2900ms);
             EXPECT_LT(took, 4500ms);
             EXPECT_EQ(std::count(l.reads.begin(), l.reads.end(), 97), 3);
             EXPECT_TRUE(l.written.empty());
             EXPECT_TRUE(c.ready());
         }},
        {"a failed write of the frame is a failed send",
         [](TPCConnection& c, ScriptedLink& l) {
             l.answers[7 * 256 + 97] = {{0xFF}};
             // Variable 98 at address 7 is index 1890. Its one scripted failure would be followed
             // by success, so the single entry in written also proves that the frame is not sent a
             // second time.
             l.writeResults[7 * 256 + 98] = {false};
             common::MessageFrame frame = common::MessageFrame::Make("123456", "CD34 TILA");
             EXPECT_FALSE(c.SendMessage(frame, 7));
             ASSERT_EQ(l.written.size(), 1u);
             EXPECT_EQ(l.written[0].first, 7 * 256 + 98);
         }},
        {"a message announced before the last one is acknowledged waits for the acknowledgement",
         [](TPCConnection& c, ScriptedLink& l) {
             l.answers[45] = {{0x10}};
             l.answers[99] = {incomingFrame("first"), incomingFrame("second")};
             // In the first round the frame is read and its text returned although the write to 96
             // fails. The second round repeats that write, which now succeeds, and leaves 99
             // unread. The third round reads the second frame. Without this wait the second
             // message could be fetched before the first was cleared.
             l.writeResults[96] = {false, true};
             std::string text;
             EXPECT_EQ(c.GetSNVT(text, 0), common::RECEIVE_MESSAGE);
             EXPECT_EQ(text, "first");
             // The clear failed: the next round acknowledges again and reads nothing new.
             EXPECT_EQ(c.GetSNVT(text, 0), common::RECEIVE_NONE);
             EXPECT_EQ(std::count(l.reads.begin(), l.reads.end(), 99), 1);
             EXPECT_EQ(c.GetSNVT(text, 0), common::RECEIVE_MESSAGE);
             EXPECT_EQ(text, "second");
         }},
        {"the status byte's message bit announces a message on the direct link",
         [](TPCConnection& c, ScriptedLink& l) {
             // Bit 0x10, set in the case above, is clear here, so variable 99 must not be read at
             // all.
             l.answers[45] = {{0x00}};
             std::string text;
             EXPECT_EQ(c.GetSNVT(text, 0), common::RECEIVE_NONE);
             EXPECT_EQ(std::count(l.reads.begin(), l.reads.end(), 99), 0);
         }},
        {"a failed close is reported and the link counts closed",
         [](TPCConnection& c, ScriptedLink& l) {
             l.closeResult = false;
             EXPECT_FALSE(c.Close());
             EXPECT_FALSE(c.isOpen());
             EXPECT_EQ(c.Open(3), common::OPEN_DONE);
             // One open from the loop below and one from this case: the failed close must not
             // leave the connection believing it is still open.
             EXPECT_EQ(l.opens, 2);
         }},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // A new link and connection for every case, so counts start from zero and the open below
        // makes opens 1 before the check runs.
        auto link = std::make_shared<ScriptedLink>();
        TPCConnection connection(textBench(link));
        ASSERT_EQ(connection.Open(3), common::OPEN_DONE);
        c.check(connection, *link);
        // The result is not checked, because a case may have scripted the close to fail.
        connection.Close();
    }
}

} // namespace
