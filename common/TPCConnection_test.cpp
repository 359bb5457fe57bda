// TPCConnection against a scripted hub that plays the controller's message channel, and against
// the real VX310Hub for the session: start, liveness, logoff, and ending only a hub it started.

#include "common/TPCConnection.h"

#include "common/testing/ScriptedHub.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <functional>

using namespace common;
using namespace std::chrono_literals;
using testing_support::Bytes;
using testing_support::HubReply;
using testing_support::ScriptedHub;

namespace {

// A hub with one controller behind it whose channel variables answer as the test scripts.
struct ChannelHub {
    // Answer, Reset, Count and Writes each take this lock for their whole body, because the link's
    // keep-alive thread can send a request at a moment the test does not choose. A test that
    // changes the script while requests may be running takes it too.
    std::mutex m;
    int freeAfterPolls = 0; // out-status polls before 0xFF; -1: never
    int outPolls = 0;
    bool outWriteFails = false;
    // An entry answers one read, not one poll: a poll that tries twice uses up two empty entries
    // before it counts as failed. Once the queue is empty, reads succeed with a zero byte, meaning
    // nothing waits.
    std::deque<std::optional<Bytes>> status; // answers of 45 (nothing: a failed read)
    // The front frame is answered again on each read until a write of 96 is accepted, so an
    // unacknowledged message stays in place.
    std::deque<Bytes> frames;                // answers of 99
    int clearFailures = 0;                   // writes of 96 still to fail
    bool connectFails = false;
    std::string comPort = "3";
    std::string clients = "0";
    std::string messageWaiting = "false";
    std::vector<std::pair<int, int>> requests; // command, index
    // The minus sign keeps a data item apart from a channel variable of the same number: the hub
    // texts to CLIENTS are found under -CLIENTS.
    std::map<int, std::vector<Bytes>> writes;  // by index (data items as minus the item)

    // Lets one hub serve all rows of the case table. It runs while no link is open, so no late
    // request of the previous row lands in the fresh records.
    void Reset() {
        std::lock_guard lock(m);
        freeAfterPolls = 0;
        outPolls = 0;
        outWriteFails = false;
        status.clear();
        frames.clear();
        clearFailures = 0;
        connectFails = false;
        comPort = "3";
        messageWaiting = "false";
        requests.clear();
        writes.clear();
    }

    // Plays hub and controller in one: command and index are the first two big-endian byte pairs,
    // and the data begins at the sixth byte. The request is recorded before it is answered, so
    // refused requests are counted as well.
    HubReply Answer(const Bytes& msg) {
        std::lock_guard lock(m);
        const int command = msg[0] << 8 | msg[1];
        const int index = msg[2] << 8 | msg[3];
        requests.emplace_back(command, index);
        // A message without data may be shorter than five bytes; the minimum then puts the start
        // at the end and gives empty data instead of running past it.
        const Bytes data(msg.begin() + std::min<size_t>(5, msg.size()), msg.end());
        auto ok = [&](const Bytes& d = {}) { return HubReply::To(msg, 0, d); };
        auto fail = [&] { return HubReply::To(msg, 0xFF); };
        auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
        switch (command) {
        case DEVICE_CONNECT:
            return connectFails ? fail() : ok();
        case DEVICE_DISCONNECT:
            return ok();
        case DATA_READ:
            if (index == CLIENT_ID)
                return ok(text("ID07"));
            if (index == COM_PORT)
                return ok(text(comPort));
            if (index == CLIENTS)
                return ok(text(clients));
            if (index == MESSAGE_WAITING)
                return ok(text(messageWaiting));
            // Any other item reads as "false", DEVICE_TAKEN among them, so the device looks free
            // to a reservation.
            return ok(text("false"));
        case DATA_WRITE:
            writes[-index].push_back(data);
            return ok();
        case SNVT_READ:
            // The bus address sits above the low byte (address 3 asks for 3 * 256 + variable), so
            // the remainder lets one script answer for any address.
            switch (index % 256) {
            case MESSAGE_OUT_STATUS_SNVT: {
                // Compared before the poll is counted: with freeAfterPolls 2 the polls see 0 and
                // 1, both busy, then 2, which is free at the third poll. A negative value stays
                // busy for good.
                const bool free = freeAfterPolls >= 0 && outPolls >= freeAfterPolls;
                ++outPolls;
                return ok({uint8_t(free ? 0xFF : 0x00)});
            }
            case MESSAGE_STATUS_SNVT: {
                if (status.empty())
                    return ok({0});
                auto s = status.front();
                status.pop_front();
                return s ? ok(*s) : fail();
            }
            case MESSAGE_IN_SNVT: {
                if (frames.empty())
                    return fail();
                return ok(frames.front());
            }
            }
            return fail();
        case SNVT_WRITE:
            // Stored before the outcome is decided, so a refused write shows up once for each try.
            writes[index].push_back(data);
            if (index % 256 == MESSAGE_OUT_SNVT && outWriteFails)
                return fail();
            if (index % 256 == MESSAGE_CLEAR_SNVT) {
                // A refused clear leaves the frame queued. With two tries for a write, the value 2
                // makes one whole acknowledgement fail and lets the next one through.
                if (clearFailures > 0) {
                    --clearFailures;
                    return fail();
                }
                // An accepted clear is what moves the controller on to its next message; with
                // nothing queued it simply succeeds.
                if (!frames.empty())
                    frames.pop_front();
            }
            return ok();
        }
        return fail();
    }

    // A negative index counts the command for all indexes. Otherwise the full index is compared,
    // bus address included.
    int Count(int command, int index = -1) {
        std::lock_guard lock(m);
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](auto r) {
            return r.first == command && (index < 0 || r.second == index);
        }));
    }
    // Returns a copy, so the caller can examine it after the lock is gone while further writes
    // arrive. An index without writes gives an empty list, so check for that before using back().
    std::vector<Bytes> Writes(int index) {
        std::lock_guard lock(m);
        return writes[index];
    }
};

// Builds the 182-byte frame with the text at offset 21, which leaves 182 - 21 = 161 bytes for it;
// the text must not be longer. Unterminated, the rest is filled with 'x' so that no zero byte
// marks the end.
Bytes Frame(const std::string& text, bool terminated = true) {
    Bytes b(182, 0);
    std::copy(text.begin(), text.end(), b.begin() + 21);
    if (!terminated)
        std::fill(b.begin() + 21 + static_cast<long>(text.size()), b.end(), 'x');
    return b;
}

TPCConnection::Options WithRules(const ChannelRules& rules) {
    TPCConnection::Options o;
    o.rules = rules;
    return o;
}

// Shortens the pauses only. Tries, poll limits and failure limits stay those of the scheduler
// channel, so the counts checked below are the real ones.
ChannelRules FastRules() {
    ChannelRules r = kSchedulerChannel;
    r.pollPause = 5ms;
    r.readRetryPause = 1ms;
    r.writeRetryPause = 1ms;
    r.settlePause = 1ms;
    return r;
}

// The order of the members matters: the hub's callback uses `channel`, so `channel` is declared
// first and destroyed after the hub.
struct ScriptedChannel : ::testing::Test {
    ChannelHub channel;
    ScriptedHub hub{[this](const Bytes& m) { return channel.Answer(m); }};
    std::string previousPort;
    std::unique_ptr<TPCConnection> link;

    void SetUp() override {
        // The link finds its hub through this environment variable, so it is pointed at the
        // scripted hub's port, and the earlier value is kept for TearDown.
        if (const char* p = std::getenv(kHubPortVariable))
            previousPort = p;
        ::setenv(kHubPortVariable, std::to_string(hub.port()).c_str(), 1);
    }
    void TearDown() override {
        // The link goes first, while the scripted hub can still answer its closing requests.
        link.reset();
        if (previousPort.empty())
            ::unsetenv(kHubPortVariable);
        else
            ::setenv(kHubPortVariable, previousPort.c_str(), 1);
    }
    // Replaces any earlier link and opens it on the hub. The expectation does not stop the test,
    // so the link is returned even when opening failed. The reference is valid until `link` is
    // reset or replaced.
    TPCConnection& Opened(ChannelRules rules = FastRules()) {
        TPCConnection::Options o;
        o.rules = rules;
        link = std::make_unique<TPCConnection>(o);
        EXPECT_EQ(link->Open(kHubLinkMode), OPEN_DONE);
        return *link;
    }
};

// The channel's cases: each row scripts the controller, acts and checks.
struct ChannelCase {
    const char* name;
    // Runs before the link is opened, so the script is complete when the first request arrives;
    // `check` then gets the open link.
    std::function<void(ChannelHub&)> script;
    std::function<void(TPCConnection&, ChannelHub&)> check;
};

const ChannelCase kChannelCases[] = {
    {"an out-status that never frees: five polls and nothing written",
     [](ChannelHub& h) { h.freeAfterPolls = -1; },
     [](TPCConnection& c, ChannelHub& h) {
         // Running out of polls is an ordinary refusal and not a lost link: the send fails, but
         // the link stays ready.
         MessageFrame f = MessageFrame::Make("123456", "AB12 1234 CRES");
         EXPECT_FALSE(c.SendMessage(f, 0));
         EXPECT_EQ(h.outPolls, 5);
         EXPECT_TRUE(h.Writes(MESSAGE_OUT_SNVT).empty());
         EXPECT_TRUE(c.ready());
     }},
    {"free at the third poll: the mapped frame is written at the bus address",
     [](ChannelHub& h) { h.freeAfterPolls = 2; },
     [](TPCConnection& c, ChannelHub& h) {
         MessageFrame f = MessageFrame::Make("123456", "AB12 L\xC4MP\xD6_");
         EXPECT_TRUE(c.SendMessage(f, 3));
         EXPECT_EQ(h.outPolls, 3);
         // The polls must carry the bus address too, not just the frame write: address 3 gives 3 *
         // 256 plus the variable.
         EXPECT_EQ(h.Count(SNVT_READ, 3 * 256 + MESSAGE_OUT_STATUS_SNVT), 3);
         const auto w = h.Writes(3 * 256 + MESSAGE_OUT_SNVT);
         ASSERT_EQ(w.size(), 1u);
         ASSERT_EQ(w[0].size(), 182u);
         // The text is 11 characters, bytes 21 to 31 of the frame. In the controller's codes \xC4
         // becomes '[', \xD6 becomes a backslash and '_' becomes \x11.
         EXPECT_EQ(std::string(w[0].begin() + 21, w[0].begin() + 32), "AB12 L[MP\\\x11");
         // The length 7 is given because the expected bytes end in a zero, which a plain string
         // literal would drop.
         EXPECT_EQ(std::string(w[0].begin(), w[0].begin() + 7), std::string("123456\0", 7));
     }},
    {"a refused frame write is reported", [](ChannelHub& h) { h.outWriteFails = true; },
     [](TPCConnection& c, ChannelHub& h) {
         MessageFrame f = MessageFrame::Make("123456", "X");
         EXPECT_FALSE(c.SendMessage(f, 0));
         EXPECT_EQ(h.Writes(MESSAGE_OUT_SNVT).size(), 2u) << "two tries";
     }},
    {"a waiting message is read, mapped back and acknowledged 254 then 255",
     [](ChannelHub& h) {
         // A single entry: the second poll at the end of this row finds the queue empty, reads a
         // zero byte and reports nothing.
         h.status = {Bytes{0x10}};
         h.frames = {Frame("AIKAOHJAUKSET: Q1 L[mmitys=ON \x8E\x8F\xE1\xEF")};
     },
     [](TPCConnection& c, ChannelHub& h) {
         std::string text;
         EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_MESSAGE);
         EXPECT_EQ(text, "AIKAOHJAUKSET: Q1 L\xC4mmitys=ON \xC5\xE5\xE4\xF6");
         EXPECT_EQ(h.Writes(MESSAGE_ACK_SNVT), std::vector<Bytes>{Bytes{254}});
         EXPECT_EQ(h.Writes(MESSAGE_CLEAR_SNVT), std::vector<Bytes>{Bytes{255}});
         EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_NONE) << "nothing further waits";
     }},
    {"a text field without a zero byte gives all 161 characters",
     [](ChannelHub& h) {
         h.status = {Bytes{0x10}};
         h.frames = {Frame("CRES", false)};
     },
     [](TPCConnection& c, ChannelHub&) {
         std::string text;
         EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_MESSAGE);
         // Without a terminator the text ends with the frame: 4 characters of "CRES" and 157 of
         // filler make 161.
         EXPECT_EQ(text.size(), 161u);
         EXPECT_EQ(text.substr(0, 5), "CRESx");
     }},
    {"a failed acknowledgement is repeated before the next message is read",
     [](ChannelHub& h) {
         // The first poll delivers "first" but both tries of its clear fail. The second poll only
         // gets the clear through, which drops "first" from the queue, and the third poll can read
         // "second". Reading before clearing would deliver "first" twice.
         h.status = {Bytes{0x10}, Bytes{0x10}, Bytes{0x10}};
         h.frames = {Frame("first"), Frame("second")};
         h.clearFailures = 2; // both tries of the first acknowledgement
     },
     [](TPCConnection& c, ChannelHub& h) {
         std::string text;
         EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_MESSAGE);
         EXPECT_EQ(text, "first");
         // Taken after the first receive, so an unchanged count shows that the second poll read no
         // frame.
         const int framesRead = h.Count(SNVT_READ, MESSAGE_IN_SNVT);
         text.clear();
         EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_NONE) << "the acknowledgement first";
         EXPECT_EQ(h.Count(SNVT_READ, MESSAGE_IN_SNVT), framesRead);
         EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_MESSAGE);
         EXPECT_EQ(text, "second");
     }},
    {"five failed polls give none, the sixth gives a lost link and the count restarts",
     [](ChannelHub& h) {
         // Each failed poll is two failed reads.
         for (int i = 0; i < 12; ++i)
             h.status.push_back(std::nullopt);
         // The good poll separates two runs of six failures (12 failed reads at two per poll). If
         // the count were carried over, the second run would report the loss before its sixth
         // poll.
         h.status.push_back(Bytes{0});
         for (int i = 0; i < 12; ++i)
             h.status.push_back(std::nullopt);
     },
     [](TPCConnection& c, ChannelHub&) {
         std::string text;
         for (int i = 0; i < 5; ++i)
             EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_NONE) << i;
         EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_LINK_LOST);
         EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_NONE) << "a good poll";
         for (int i = 0; i < 5; ++i)
             EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_NONE) << i;
         EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_LINK_LOST);
     }},
    {"an empty status value announces nothing",
     [](ChannelHub& h) {
         // One successful read of length 0, which is neither a failed read nor a zero byte. The
         // queued frame would be delivered if the missing byte were taken for an announcement.
         h.status = {Bytes{}};
         h.frames = {Frame("never")};
     },
     [](TPCConnection& c, ChannelHub& h) {
         std::string text;
         EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_NONE);
         EXPECT_EQ(h.Count(SNVT_READ, MESSAGE_IN_SNVT), 0);
     }},
    {"the COM number: a number, anything else 0, and written as text",
     [](ChannelHub& h) { h.comPort = "12"; },
     [](TPCConnection& c, ChannelHub& h) {
         EXPECT_EQ(c.GetComPort(), 12);
         {
             // The link is open and the hub is answering, so the script changes under the lock.
             std::lock_guard lock(h.m);
             h.comPort = "COM4";
         }
         EXPECT_EQ(c.GetComPort(), 0);
         EXPECT_TRUE(c.SetComPort(7));
         EXPECT_EQ(h.Writes(-COM_PORT).back(), (Bytes{'7'}));
     }},
};

TEST_F(ScriptedChannel, ChannelCases) {
    for (const ChannelCase& c : kChannelCases) {
        SCOPED_TRACE(c.name);
        channel.Reset();
        c.script(channel);
        TPCConnection& connection = Opened();
        c.check(connection, channel);
        // Closes the link before the next row's Reset, so its logoff does not appear among that
        // row's writes.
        link.reset();
    }
}

TEST_F(ScriptedChannel, OutStatusPollsArePacedOneSecondApart) {
    channel.freeAfterPolls = -1;
    // Uses the unshortened rules, since the real pause is what is measured here.
    TPCConnection& c = Opened(kSchedulerChannel);
    MessageFrame f = MessageFrame::Make("123456", "X");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.SendMessage(f, 0));
    // The bound fits five pauses of one second, one for each poll, less 100 ms of tolerance; the
    // four gaps between the polls alone would make 4000 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 4900ms);
}

TEST_F(ScriptedChannel, CloseBalancesOpenAndAReservation) {
    TPCConnection& c = Opened();
    ASSERT_TRUE(c.ReserveDevice());
    EXPECT_EQ(channel.Writes(-DEVICE_TAKEN).back(), (Bytes{'t', 'r', 'u', 'e'}));
    EXPECT_TRUE(c.Close());
    // One connect comes from Open and one from ReserveDevice. Close has to undo both, although
    // ReleaseDevice was not called.
    EXPECT_EQ(channel.Count(DEVICE_CONNECT), 2);
    EXPECT_EQ(channel.Count(DEVICE_DISCONNECT), 2);
    ASSERT_FALSE(channel.Writes(-CLIENTS).empty());
    // The last text is taken because keep-alive texts go to the same item; after Close has stopped
    // that thread, the logoff is the final one.
    const Bytes logoff = channel.Writes(-CLIENTS).back();
    EXPECT_EQ(std::string(logoff.begin(), logoff.end()), "Logoff ID07");
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(c.Close()) << "no hub link any more";
}

TEST_F(ScriptedChannel, AFailedConnectIsNotOpenAndNeverDisconnected) {
    channel.connectFails = true;
    // Built by hand because Opened() expects OPEN_DONE.
    link = std::make_unique<TPCConnection>(WithRules(FastRules()));
    EXPECT_EQ(link->Open(kHubLinkMode), OPEN_DEVICE_FAILED);
    EXPECT_FALSE(link->isOpen());
    MessageFrame f = MessageFrame::Make("123456", "X");
    EXPECT_FALSE(link->SendMessage(f, 0));
    EXPECT_FALSE(link->ReserveDevice());
    EXPECT_TRUE(link->ReleaseDevice());
    // True although the device was not opened: the hub link itself was up and had to be logged
    // off.
    EXPECT_TRUE(link->Close());
    EXPECT_EQ(channel.Count(DEVICE_DISCONNECT), 0);
    EXPECT_EQ(channel.Count(DATA_READ, DEVICE_TAKEN), 1) << "the release still clears the flag";
}

TEST_F(ScriptedChannel, AliveEveryFiveTicksAndTheCountGoesOnAfterClose) {
    ChannelRules rules = FastRules();
    rules.tick = 40ms;
    TPCConnection& c = Opened(rules);
    // Twelve ticks of 40 ms are 480 ms. Texts five ticks (200 ms) apart fit in twice, or three
    // times depending on where the interval begins.
    std::this_thread::sleep_for(rules.tick * 12);
    const auto alive = channel.Writes(-CLIENTS);
    ASSERT_GE(alive.size(), 2u);
    EXPECT_LE(alive.size(), 3u);
    EXPECT_EQ(std::string(alive[0].begin(), alive[0].end()), "Alive ID07");
    c.Close();
    // Read after Close, when the keep-alive thread has stopped and the counter stands still.
    const int ticks = TPCConnection::AliveTickCount();
    EXPECT_GT(ticks, 0);
    link = std::make_unique<TPCConnection>(WithRules(rules));
    EXPECT_EQ(link->Open(kHubLinkMode), OPEN_DONE);
    // Equality is allowed because the new link's thread may not have ticked yet; a counter reset
    // by Open would fall below `ticks`.
    EXPECT_GE(TPCConnection::AliveTickCount(), ticks);
}

TEST_F(ScriptedChannel, TheKeepAliveAndASecondThreadNeverMixTheirReplies) {
    ChannelRules rules = FastRules();
    rules.tick = 1ms;
    // A text at each 1 ms tick crowds the socket as much as possible, and a single try keeps a
    // retry from hiding a mixed-up reply.
    rules.aliveTicks = 1;
    rules.tries = 1;
    channel.comPort = "5";
    TPCConnection& c = Opened(rules);
    std::atomic<int> wrong{0};
    std::atomic<bool> done{false};
    // Three threads now share the socket: this one, the test's own loop and the keep-alive thread.
    // A status byte or an empty reply handed to GetComPort would not read as 5 and would be
    // counted.
    std::thread other([&] {
        while (!done)
            if (c.GetComPort() != 5)
                ++wrong;
    });
    // Until the keep-alive thread has sent a good number of texts in between.
    const auto until = std::chrono::steady_clock::now() + 20s;
    // The deadline keeps a silent keep-alive thread from hanging the test; the last expectation
    // then fails instead.
    while (channel.Writes(-CLIENTS).size() < 30 && std::chrono::steady_clock::now() < until) {
        uint8_t buffer[TPCConnection::BufferSize];
        int length = 0;
        if (!c.ReadSNVT(MESSAGE_OUT_STATUS_SNVT, buffer, length) || length != 1)
            ++wrong;
    }
    done = true;
    // Joined before `wrong` is judged and before TearDown destroys the link that the thread uses.
    other.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(channel.Writes(-CLIENTS).size(), 30u);
}

// The real hub, started by the link from an absolute path.
struct RealHub : ::testing::Test {
    vxtest::SuiteCopy copy{"pcconnection"};
    TPCConnection::Options Options() {
        TPCConnection::Options o;
        o.serverPath = copy.program("VX310Hub");
        return o;
    }
    // Signal 0 sends nothing and only asks whether the process exists. The check for a positive
    // pid matters because hubPid() gives -1 without a session, and kill would take -1 as all
    // processes it may signal. An ended child that has not been waited for still counts as
    // existing.
    static bool Running(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }
    // Asks over a connection of its own that does not read CLIENT_ID and so is not counted itself:
    // with one link open the answer is "1". "?" means that the hub could not be reached or read.
    std::string Clients() {
        TClientConnection probe("localhost", copy.hubPort());
        std::string text;
        if (!probe.Connect() || !probe.GetDATA(CLIENTS, text))
            return "?";
        return text.substr(0, text.find('\0'));
    }
};

TEST_F(RealHub, AHubItStartedEndsAfterTheLastLogoff) {
    TPCConnection link(Options());
    // Whether the device connect succeeds does not matter here, only that a hub was reached.
    EXPECT_NE(link.Open(kHubLinkMode), OPEN_NO_HUB);
    ASSERT_TRUE(link.startedHub());
    // Kept before Close, because the link may no longer know the pid afterwards.
    const pid_t hub = link.hubPid();
    EXPECT_EQ(link.clientId(), "ID01");
    EXPECT_EQ(Clients(), "1");
    EXPECT_TRUE(link.Close());
    // Waits up to 100 * 50 ms, five seconds, and stops as soon as the process is gone.
    for (int i = 0; i < 100 && Running(hub); ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(Running(hub));
}

TEST_F(RealHub, AHubItStartedStaysWhileAnotherClientIsRegistered) {
    TPCConnection link(Options());
    link.Open(kHubLinkMode);
    ASSERT_TRUE(link.startedHub());
    const pid_t hub = link.hubPid();
    TClientConnection other("localhost", copy.hubPort());
    ASSERT_TRUE(other.Connect());
    std::string id;
    // Reading CLIENT_ID is what registers this client; connecting alone would leave the count at
    // 1.
    ASSERT_TRUE(other.GetDATA(CLIENT_ID, id));
    EXPECT_EQ(Clients(), "2");
    EXPECT_TRUE(link.Close());
    // Gives a hub that was wrongly told to end the time to do so before it is checked.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(Running(hub));
    EXPECT_EQ(Clients(), "1") << "the link logged off";
    // The id is cut to its four characters, as in "ID01", so that nothing after them gets into the
    // logoff text. The hub outlives the link here, so the test ends it itself.
    other.SetDATA(CLIENTS, "Logoff " + id.substr(0, 4));
    ::kill(hub, SIGTERM);
}

TEST_F(RealHub, ARunningHubIsNeverEnded) {
    vxtest::RunningProgram hub;
    std::string error;
    ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {"hidden"}, {}, &error)) << error;
    TClientConnection probe("localhost", copy.hubPort());
    // A started process needs time before its port accepts connections, so connecting is repeated
    // up to 200 times, 20 ms apart.
    for (int i = 0; i < 200 && !probe.Connect(); ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(probe.IsConnected());
    probe.Disconnect();
    {
        // The inner scope also destroys the link before the hub is checked, so neither Close nor
        // the destructor may end a hub that was already running.
        TPCConnection link(Options());
        link.Open(kHubLinkMode);
        EXPECT_FALSE(link.startedHub());
        EXPECT_TRUE(link.Close());
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(hub.running());
}

TEST_F(RealHub, NoHubAndNoProgramGivesThree) {
    TPCConnection::Options o;
    o.serverPath = copy.path("missing/VX310Hub");
    TPCConnection link(o);
    EXPECT_EQ(link.Open(kHubLinkMode), OPEN_NO_HUB);
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(link.Close());
}

} // namespace

namespace {

// The same shortened pauses on the text bench's rules, whose own limits stay in force: three
// out-status polls and a loss at the fourth failed status read.
ChannelRules FastTextBenchRules() {
    ChannelRules r = kTextBenchChannel;
    r.pollPause = 5ms;
    r.readRetryPause = 1ms;
    r.writeRetryPause = 1ms;
    r.settlePause = 1ms;
    return r;
}

TEST_F(ScriptedChannel, TextBenchHearsOfMessagesFromTheHubAfterTheStatusRead) {
    TPCConnection& c = Opened(FastTextBenchRules());
    std::string text;
    // A failed status read: the hub is not asked.
    channel.status = {std::nullopt, std::nullopt};
    // The two failed reads are the two tries of one poll.
    EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_NONE);
    EXPECT_EQ(channel.Count(DATA_READ, MESSAGE_WAITING), 0);
    // The status byte's bit does not count on the hub link; the hub's item does.
    {
        std::lock_guard lock(channel.m);
        channel.status = {Bytes{0x10}};
        channel.frames = {Frame("VX01 OK")};
    }
    // This poll uses up the 0x10 entry, and since the hub still says "false", the queued frame is
    // left unread.
    EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_NONE);
    EXPECT_EQ(channel.Count(DATA_READ, MESSAGE_WAITING), 1);
    EXPECT_EQ(channel.Count(SNVT_READ, MESSAGE_IN_SNVT), 0);
    {
        std::lock_guard lock(channel.m);
        channel.messageWaiting = "true";
    }
    // The status queue is empty by now, so the status byte reads zero; the hub's "true" alone
    // brings the message.
    EXPECT_EQ(c.GetSNVT(text, 0), RECEIVE_MESSAGE);
    EXPECT_EQ(text, "VX01 OK");
    EXPECT_EQ(channel.Count(SNVT_READ, MESSAGE_IN_SNVT), 1);
}

TEST_F(ScriptedChannel, TextBenchCountsItsOwnNumbers) {
    TPCConnection& c = Opened(FastTextBenchRules());
    std::string text;
    // Starts the failure count from a known zero, so the next four polls are exactly the first to
    // the fourth failure.
    ASSERT_EQ(c.GetSNVT(text, 0), RECEIVE_NONE); // a good poll: no failures counted
    // The fourth failed status read in a row loses the link (each read is two tries).
    channel.status.assign(8, std::nullopt);
    std::vector<int> results;
    for (int i = 0; i < 4; ++i)
        results.push_back(c.GetSNVT(text, 0));
    EXPECT_EQ(results,
              (std::vector<int>{RECEIVE_NONE, RECEIVE_NONE, RECEIVE_NONE, RECEIVE_LINK_LOST}));
    // Three out-status polls before a send gives up.
    channel.freeAfterPolls = -1;
    MessageFrame f = MessageFrame::Make("123456", "X");
    EXPECT_FALSE(c.SendMessage(f, 0));
    EXPECT_EQ(channel.Count(SNVT_READ, MESSAGE_OUT_STATUS_SNVT), 3);
    // The device is reserved without marking it taken.
    ASSERT_TRUE(c.ReserveDevice());
    ASSERT_TRUE(c.ReleaseDevice());
    // Neither written nor, by the next check, read: under these rules the reservation consists of
    // the device connect and disconnect alone.
    EXPECT_TRUE(channel.Writes(-DEVICE_TAKEN).empty());
    EXPECT_EQ(channel.Count(DATA_READ, DEVICE_TAKEN), 0);
    EXPECT_TRUE(c.Close());
    // Open and the reservation both connected; equal counts show that nothing was left connected
    // or disconnected twice.
    EXPECT_EQ(channel.Count(DEVICE_CONNECT), channel.Count(DEVICE_DISCONNECT));
}

} // namespace
