// The simulator served in-process over a real pseudo-terminal.

#include "sim/vx310sim/Simulator.h"

#include "platform/Profile.h"
#include "tests/support/ScriptedController.h"
#include "tests/support/SerialClient.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vxsim;
using vxtest::hex;

namespace {

using Clock = std::chrono::steady_clock;

// Requests and answers used throughout (variable 12 of bus address 0 unless named).
const char* const kWrite12 = "02 82 05 00 0C 01 02 03 99";
// The sum covers everything after the 0x02: 80 + 02 + 00 + 0C = 8E. The length 02 stands for bus
// address and variable, with no data.
const char* const kWrite12Answer = "02 80 02 00 0C 8E";
const char* const kRead12 = "02 81 02 00 0C 8F";
// The same bytes as the answer to a write: a variable without a value reads back as an answer
// without data.
const char* const kRead12Empty = "02 80 02 00 0C 8E";
// Length 05 is bus address, variable and three data bytes; the sum is 8E, plus 3 for the greater
// length and 6 for the data, which gives 97.
const char* const kRead12Answer = "02 80 05 00 0C 01 02 03 97";
const char* const kRead13 = "02 81 02 00 0D 90";
const char* const kRead13Answer = "02 80 02 00 0D 8F";

class SimulatorTest : public ::testing::Test {
protected:
    void start(const Scenario& scenario = {}, SimulatorOptions options = {}) {
        sim_ = std::make_unique<Simulator>(scenario);
        std::string error;
        ASSERT_TRUE(sim_->start(options, &error)) << error;
        ASSERT_TRUE(pc_.open(sim_->slavePath()));
    }

    // Sends a request and returns what came back (at most `expected` bytes, 5 s at most).
    Bytes exchange(const std::string& request, size_t expected) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and works only in void
        // functions.
        EXPECT_TRUE(pc_.send(hex(request)));
        return pc_.receive(expected, 5s);
    }

    // The answer to `request` is exactly `answer`.
    void expectAnswer(const std::string& request, const std::string& answer) {
        // Reads no more than the expected length, so surplus bytes would stay in the line and
        // spoil the next comparison.
        EXPECT_EQ(exchange(request, hex(answer).size()), hex(answer)) << "request " << request;
    }

    // `request` gets no answer: the next request's answer is the first thing that comes back.
    void expectSilence(const std::string& request) {
        // Requests are answered in order, so the answer for variable 13 arriving first proves the
        // silence without waiting for a time-out.
        ASSERT_TRUE(pc_.send(hex(request)));
        expectAnswer(kRead13, kRead13Answer);
    }

    std::unique_ptr<Simulator> sim_;
    // Declared after sim_ and so destroyed before it: the client lets go of the port before the
    // simulator stops.
    vxtest::SerialClient pc_;
};

TEST_F(SimulatorTest, AnswersAGoodWriteAndRead) {
    start();
    expectAnswer(kRead12, kRead12Empty);
    expectAnswer(kWrite12, kWrite12Answer);
    expectAnswer(kRead12, kRead12Answer);
    EXPECT_EQ(sim_->device().value(12), (Bytes{1, 2, 3}));
    // The third answer can arrive before its request is counted, so the counters are read only
    // after three finished frames.
    ASSERT_TRUE(sim_->waitForFrames(3, 5s));
    const SimulatorStats s = sim_->stats();
    EXPECT_EQ(s.requests, 3u);
    EXPECT_EQ(s.answered, 3u);
}

TEST_F(SimulatorTest, RequestsInOneBurstAreAnsweredInOrder) {
    start();
    // All three requests go out in one send, and 21 bytes come back. The read of 12 already sees
    // the value written just before it.
    EXPECT_EQ(exchange(std::string(kWrite12) + " " + kRead12 + " " + kRead13, 6 + 9 + 6),
              hex(std::string(kWrite12Answer) + " " + kRead12Answer + " " + kRead13Answer));
}

TEST_F(SimulatorTest, TextCommandPathAnswersTheFixedText) {
    start();
    // "ABC" and its zero to 251, then the answer from 252.
    expectAnswer("02 82 06 00 FB 41 42 43 00 49", "02 80 02 00 FB 7D");
    // Length 0x15 is 21: bus address, variable and 19 data bytes, the closing zero among them.
    expectAnswer("02 81 02 00 FC 7F", "02 80 15 00 FC 54 55 4E 54 45 4D 41 54 4F 4E 20 4B 4F 4D "
                                      "45 4E 54 4F 00 DD");
    const auto log = sim_->device().textLog();
    ASSERT_EQ(log.size(), 1u);
    // The closing zero ends the command on the line and is not part of the logged text.
    EXPECT_EQ(log[0].command, "ABC");
}

TEST_F(SimulatorTest, HandlersAddedLaterAnswerOverTheLine) {
    start();
    sim_->device().addTextCommand(
        "ACO", [](const TextCommandContext& c) { return "OK " + std::string(c.arguments); });
    // The command is sent in lower case and still finds the handler registered as "ACO". The
    // arguments begin after the blank, so the answer is "OK 1".
    ASSERT_TRUE(pc_.sendFrame(kWriteRequest, 251, {'a', 'c', 'o', ' ', '1', 0}));
    // Takes the acknowledgement of the write out of the line; otherwise it would be read as the
    // answer to the request for 252.
    ASSERT_TRUE(pc_.receiveFrame(5s));
    ASSERT_TRUE(pc_.sendFrame(kReadRequest, 252));
    auto answer = pc_.receiveFrame(5s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->data, (Bytes{'O', 'K', ' ', '1', 0}));
}

TEST_F(SimulatorTest, WrongSumIsIgnored) {
    start();
    // The right sum is 99, as in kWrite12.
    expectSilence("02 82 05 00 0C 01 02 03 98");
    EXPECT_FALSE(sim_->device().value(12)) << "a spoiled write stores nothing";
    // No wait is needed: the serving thread counted the bad frame before it went on to the read
    // that has just been answered.
    EXPECT_EQ(sim_->stats().badSum, 1u);
}

TEST_F(SimulatorTest, NoiseBeforeTheStartIsSkipped) {
    start();
    // None of the five leading bytes is 0x02, so each is skipped and counted, even 81 and 80,
    // which are command bytes inside a frame.
    expectAnswer("FF 13 00 81 80 02 81 02 00 0C 8F", kRead12Empty);
    EXPECT_EQ(sim_->stats().noiseBytes, 5u);
}

TEST_F(SimulatorTest, StartByteInsideTheDataIsData) {
    start();
    // Length 04 leaves two data bytes, both 0x02. Taking either for a new start would lose the
    // frame.
    expectAnswer("02 82 04 00 0A 02 02 94", "02 80 02 00 0A 8C");
    expectAnswer("02 81 02 00 0A 8D", "02 80 04 00 0A 02 02 92");
}

TEST_F(SimulatorTest, ImpossibleLengthIsDropped) {
    start();
    // A length of 1 has no room for both bus address and variable. The frame is given up at the
    // length byte, so the next request is not swallowed as its data.
    expectSilence("02 81 01");
    EXPECT_EQ(sim_->stats().badLength, 1u);
}

TEST_F(SimulatorTest, UnlistedBusAddressIsSilent) {
    Scenario s;
    s.busAddresses = {0, 3};
    start(s);
    // Bus address 1 is not in the list; the frame itself is sound and counts as a request.
    expectSilence("02 81 02 01 0C 90");
    // A listed slave answers with its own index.
    expectAnswer("02 81 02 03 0C 92", "02 80 02 03 0C 91");
    EXPECT_EQ(sim_->stats().silent, 1u);
}

TEST_F(SimulatorTest, FrameBrokenOffByAPauseIsDropped) {
    start();
    // Only four of the nine bytes of a write. The frame is dropped once the line has been quiet
    // for longer than kFrameGap, 300 ms, well inside the 5 s allowed.
    ASSERT_TRUE(pc_.send(hex("02 82 05 00")));
    ASSERT_TRUE(sim_->waitForFrames(1, 5s)) << "dropped after the pause";
    EXPECT_EQ(sim_->stats().brokenOff, 1u);
    expectAnswer(kRead12, kRead12Empty);
}

TEST_F(SimulatorTest, MessageBitFollowsTheDevice) {
    Scenario s;
    s.messageWaiting = true;
    start(s);
    // The waiting message adds 0x20 to the answer's command: 80 becomes A0, and the sum follows
    // from 8E to AE.
    expectAnswer(kRead12, "02 A0 02 00 0C AE");
    sim_->device().setMessageWaiting(false);
    expectAnswer(kRead12, kRead12Empty);
}

TEST_F(SimulatorTest, InjectsEachFault) {
    struct Case {
        const char* name;
        Fault fault;
        const char* answer; // nullptr: no answer
    };
    // Starts from the defaults of the kind and lets the case change what it needs; the parameter
    // is auto because each lambda has a type of its own.
    auto make = [](FaultKind kind, auto change) {
        Fault f = Fault::make(kind);
        change(f);
        return f;
    };
    const auto none = [](Fault&) {};
    // All answers are variations of 02 80 02 00 0C 8E. The wrong sum is 8F in place of 8E, while
    // an error answer has a correct sum for its own command: 81 gives 8F and A1 gives AF.
    const Case cases[] = {
        {"no answer", make(FaultKind::NoAnswer, none), nullptr},
        {"wrong sum", make(FaultKind::WrongSum, none), "02 80 02 00 0C 8F"},
        {"error answer", make(FaultKind::ErrorAnswer, none), "02 81 02 00 0C 8F"},
        {"error answer of its own",
         make(FaultKind::ErrorAnswer, [](Fault& f) { f.answerCommand = 0xA1; }),
         "02 A1 02 00 0C AF"},
        {"noise",
         make(FaultKind::Noise,
              [](Fault& f) {
                  // The noise contains a 0x02 of its own. The comparison is on raw bytes, so no
                  // decoder has to find the real start.
                  f.noise = {0xAA, 0x02, 0x00};
              }),
         "AA 02 00 02 80 02 00 0C 8E"},
        {"delay", make(FaultKind::Delay, [](Fault& f) { f.duration = 50ms; }), kRead12Empty},
        {"trickle", make(FaultKind::Trickle, [](Fault& f) { f.duration = 10ms; }), kRead12Empty},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim_->clearFaults();
        Fault f = c.fault;
        // Bound to variable 12, so that the read of 13 in expectSilence() gets its normal answer.
        f.variable = 12;
        // One hit only; the second read of each case then shows the fault has run out.
        f.count = 1;
        sim_->addFault(f);
        if (c.answer) {
            expectAnswer(kRead12, c.answer);
        } else {
            expectSilence(kRead12);
        }
        // Expired after one request.
        expectAnswer(kRead12, kRead12Empty);
    }
    // Each of the seven cases took exactly one fault action; the reads after expiry added none.
    EXPECT_EQ(sim_->stats().faults, std::size(cases));
}

TEST_F(SimulatorTest, DelayTrickleAndWireTimingTakeTheirTime) {
    start();
    struct Case {
        const char* name;
        std::optional<Fault> fault;
        unsigned baud;
        std::chrono::milliseconds atLeast;
    };
    Fault delay = Fault::make(FaultKind::Delay);
    delay.duration = 300ms;
    Fault trickle = Fault::make(FaultKind::Trickle);
    trickle.duration = 40ms;
    // Only lower bounds are tested, since a busy machine may take longer. Six bytes have five
    // gaps, so 40 ms of trickle makes 200 ms.
    const Case cases[] = {
        {"delay", delay, 0, 300ms},
        {"trickle: five gaps between six bytes", trickle, 0, 200ms},
        // 6 bytes of 10 bits at 300 baud
        {"wire timing", std::nullopt, 300, 200ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the fault of the case before, so that its time does not count towards this one.
        sim_->clearFaults();
        if (c.fault) {
            sim_->addFault(*c.fault);
        }
        sim_->setBaud(c.baud);
        const auto started = Clock::now();
        expectAnswer(kRead12, kRead12Empty);
        EXPECT_GE(Clock::now() - started, c.atLeast);
    }
}

TEST_F(SimulatorTest, FaultsTargetTheirRequests) {
    Scenario s;
    s.busAddresses = {0, 3};
    // Bus address, variable and command must all match. The three requests that differ in one of
    // them leave the fault's count where it was, so the next read of 12 is the first one hit.
    Fault f = Fault::make(FaultKind::ErrorAnswer);
    f.busAddress = 0;
    f.variable = 12;
    f.command = kReadRequest;
    f.skip = 1;
    f.count = 2;
    s.faults.push_back(f);
    start(s);
    expectAnswer(kRead12, kRead12Empty);                    // skipped
    expectAnswer(kWrite12, kWrite12Answer);                 // a write: not matched
    expectAnswer(kRead13, kRead13Answer);                   // another variable
    expectAnswer("02 81 02 03 0C 92", "02 80 02 03 0C 91"); // another bus address
    // Variable 12 holds three bytes by now, yet the error answer has none: its data is emptied and
    // its length is 02.
    expectAnswer(kRead12, "02 81 02 00 0C 8F");             // first of two
    expectAnswer(kRead12, "02 81 02 00 0C 8F");             // second
    // The stored value has come through both error answers unchanged.
    expectAnswer(kRead12, kRead12Answer);                   // expired
}

TEST_F(SimulatorTest, ServesTheNextUserOfThePort) {
    start();
    expectAnswer(kWrite12, kWrite12Answer);
    // The simulator keeps the master side open after the client leaves, and the value written
    // earlier is still there for the next one.
    pc_.port().close();
    ASSERT_TRUE(pc_.open(sim_->slavePath()));
    expectAnswer(kRead12, kRead12Answer);
}

TEST_F(SimulatorTest, LinksAsComAndRemovesTheLinkAtStop) {
    vxtest::TempFolder folder("simlink");
    const std::string devices = folder.file("devices");
    // A stale link from an earlier run is replaced.
    fs::create_directories(devices);
    // The target does not exist, so this is a dangling link; it is replaced all the same and its
    // target is reported by replacedLink().
    fs::create_symlink("/dev/pts/nonexistent", devices + "/COM2");
    SimulatorOptions options;
    options.comNumber = 2;
    options.deviceFolder = devices;
    start({}, options);
    EXPECT_EQ(sim_->linkPath(), devices + "/COM2");
    EXPECT_EQ(sim_->replacedLink(), "/dev/pts/nonexistent");
    EXPECT_EQ(fs::read_symlink(devices + "/COM2"), sim_->slavePath());

    // The port is this process's alone while open.
    pc_.port().close();
    vxtest::SerialClient viaLink;
    ASSERT_TRUE(viaLink.open(devices + "/COM2"));
    ASSERT_TRUE(viaLink.send(hex(kRead12)));
    EXPECT_EQ(viaLink.receive(6, 5s), hex(kRead12Empty));

    sim_->stop();
    // symlink_status() looks at the link itself. Plain exists() follows it and would also be false
    // for a link left behind with its target gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(devices + "/COM2")));
}

TEST_F(SimulatorTest, LeavesALinkThatIsNotItsOwn) {
    vxtest::TempFolder folder("simlink");
    fs::create_directories(folder.file("devices"));
    vxtest::writeFile(folder.file("devices/COM3"), "a file");
    // A simulator of its own, because the fixture's start() asserts success and this start has to
    // fail.
    Simulator sim;
    SimulatorOptions options;
    options.comNumber = 3;
    options.deviceFolder = folder.file("devices");
    std::string error;
    EXPECT_FALSE(sim.start(options, &error));
    EXPECT_NE(error.find("is not a link"), std::string::npos) << error;
    // The name is taken by an ordinary file; its content shows that it was neither removed nor
    // overwritten.
    EXPECT_EQ(vxtest::readFile(folder.file("devices/COM3")), "a file");
}

TEST_F(SimulatorTest, WritesItsStateAfterEachFrame) {
    vxtest::TempFolder folder("simstate");
    SimulatorOptions options;
    options.statePath = folder.file("state.ini");
    Scenario s;
    s.busAddresses = {0, 3};
    start(s, options);
    expectAnswer(kWrite12, kWrite12Answer);
    expectAnswer("02 82 06 00 FB 41 42 43 00 49", "02 80 02 00 FB 7D");
    expectSilence("02 82 05 00 0C 01 02 03 98");
    // The fourth frame is the read of 13 that expectSilence() sends: three requests and one bad
    // sum. The count rises only after the file is written, so the file read next covers all four.
    ASSERT_TRUE(sim_->waitForFrames(4, 5s));

    const platform::Profile state(options.statePath);
    EXPECT_EQ(state.readInt("Simulator", "Requests", -1), 3);
    EXPECT_EQ(state.readInt("Simulator", "BadSum", -1), 1);
    EXPECT_EQ(state.readString("Simulator", "Addresses", ""), "0 3");
    EXPECT_EQ(state.readString("Simulator", "Slave", ""), sim_->slavePath());
    EXPECT_EQ(state.readString("Bus 0", "12", ""), "01 02 03");
    EXPECT_EQ(state.readString("Bus 0", "251", ""), "41 42 43 00");
    // Bus address 3 holds no values but is listed as answering, so it gets an empty section.
    EXPECT_TRUE(state.hasSection("Bus 3"));
    // Logged when the command is written to 251; the answer at 252 was not read here.
    EXPECT_EQ(state.readInt("Text", "Count", -1), 1);
    // The log drops the closing zero, while variable 251 above keeps it.
    EXPECT_EQ(state.readString("Text", "1.Command", ""), "41 42 43");
}

// The scripted controller and the simulator agree on the bytes of one conversation.
TEST(SimulatorScriptTest, ScriptedControllerStandsInForTheSimulator) {
    vxtest::ScriptedController device;
    // Uses the same byte constants as the simulator tests, so the scripted device and the
    // simulator are held to one conversation.
    device.expect(hex(kWrite12))
        .reply(hex(kWrite12Answer))
        .expect(hex(kRead12))
        .reply(hex(kRead12Answer));
    ASSERT_TRUE(device.start());
    vxtest::SerialClient pc;
    ASSERT_TRUE(pc.open(device.slavePath()));
    ASSERT_TRUE(pc.send(hex(kWrite12)));
    EXPECT_EQ(pc.receiveFrame(5s), (Frame{kAnswerPlain, 12, {}}));
    ASSERT_TRUE(pc.send(hex(kRead12)));
    EXPECT_EQ(pc.receiveFrame(5s), (Frame{kAnswerPlain, 12, {1, 2, 3}}));
    std::string report;
    // finish() checks that the script ran as expected; the report says where it went astray.
    EXPECT_TRUE(device.finish(5s, &report)) << report;
}

} // namespace
