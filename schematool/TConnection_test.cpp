// The schema tool's dialogue through the real hub core, kvcom and the simulated controller.

#include "schematool/testing/SchemaEndToEnd.h"

#include <string>

using schematest::SchemaEndToEnd;
using schematest::W1252;

namespace {

// The simulated controller's identity. Tests that expect an unlock must use the same identifier,
// and the service code shows up in the command texts they compare.
const char* kController = R"([Controller]
DeviceId=VX01
ServiceCode=4826
)";

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Counts whole commands equal to text; a longer command that merely contains it is not counted.
int Count(const std::vector<QString>& commands, const QString& text) {
    return static_cast<int>(std::count(commands.begin(), commands.end(), text));
}

struct Dialogue : SchemaEndToEnd {};

// The refused rows differ from VX01 in letter case, by one missing character, by one extra
// character and by being empty, so a comparison by prefix or without case would be caught.
TEST_F(Dialogue, UnlocksOnlyOnTheExactIdentifier) {
    Start(kController);
    const struct {
        const char* id;
        bool opens;
    } table[] = {{"VX01", true}, {"vx01", false}, {"VX0", false}, {"VX011", false}, {"", false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.id);
        // The simulator's command list grows through the whole test, so each row looks just at
        // what was added after this point. For a refused row that must be nothing at all: the
        // service code is not sent.
        const size_t before = Commands().size();
        auto c = Connection(row.id, "4826");
        EXPECT_EQ(c->OpenDevice(), row.opens);
        EXPECT_EQ(c->IsOpen(), row.opens);
        const auto commands = Commands();
        const std::vector<QString> sent(commands.begin() + static_cast<long>(before),
                                        commands.end());
        EXPECT_EQ(sent,
                  row.opens ? std::vector<QString>{"UNLOCK VX01 4826"} : std::vector<QString>{});
        if (row.opens) {
            EXPECT_TRUE(c->CloseDevice());
        }
        // A failed open released the device again: the hub closed its link.
        server->WithHubLock([&] {
            // The link's state is read under the hub's lock, since the hub is running at the same
            // time.
            EXPECT_FALSE(server->DeviceLink().IsOpen());
            return 0;
        });
    }
}

// The unlock text is joined from fixed pieces, so an empty code still leaves the blank after the
// identifier. Trimming the text would change what the controller receives.
TEST_F(Dialogue, AnEmptyServiceCodeKeepsItsBlank) {
    Start(kController);
    auto c = Connection("VX01", "");
    ASSERT_TRUE(c->OpenDevice());
    EXPECT_EQ(Commands().back(), "UNLOCK VX01 ");
    EXPECT_TRUE(c->CloseDevice());
}

TEST_F(Dialogue, AnUnreadableIdentifierNeverUnlocks) {
    Start(kController);
    // The count of 0 keeps the fault on for every request, so it hits both the direct read and the
    // one inside OpenDevice.
    sim->addFault(Fault(vxsim::FaultKind::ErrorAnswer, vxsim::kDeviceIdVariable, 0));
    auto c = Connection("VX01", "4826");
    // Four zero characters are a string of length 4, not an empty one, so a failed read does not
    // match an empty typed identifier either.
    EXPECT_EQ(c->ReadDeviceId(), QString(4, QChar(0)));
    EXPECT_FALSE(c->OpenDevice());
    EXPECT_TRUE(Commands().empty());
}

// Checks the limit from both sides. "LONG " is 5 characters, and with 244 times 'x' and one "Ä"
// that makes 250 bytes; the closing zero brings the write to 251, the most the hub client accepts.
TEST_F(Dialogue, CommandsOf250CharactersAreSentAnd251Refused) {
    Start(kController);
    sim->device().addTextCommand(
        "LONG", [](const vxsim::TextCommandContext&) { return std::string("LONG OK"); });
    auto c = Connection("VX01", "4826");
    ASSERT_TRUE(c->OpenDevice());
    // Letters count once each: "Ä" is one byte on the wire.
    const QString fits = "LONG " + QString(244, 'x') + U("Ä");
    ASSERT_EQ(TConnection::CommandBytes(fits).size(), 250);
    EXPECT_EQ(c->SendCommand(fits), "LONG OK");
    EXPECT_EQ(Commands().back(), fits);

    // One more character makes 252 bytes with the zero. The write is refused before it reaches the
    // controller, so the simulator has no record of the command.
    const QString over = fits + "y";
    EXPECT_EQ(c->SendCommand(over), TConnection::FAILURE_REPLY);
    EXPECT_EQ(Count(Commands(), over), 0);
}

// A failed write costs one of three tries and a failed read two. So one failed read leaves room
// for a second try, while a failed write followed by a failed read uses up all three.
TEST_F(Dialogue, TriesCountAFailedReadTwice) {
    Start(kController);
    sim->device().addTextCommand(
        "PING", [](const vxsim::TextCommandContext&) { return std::string("PONG"); });
    using vxsim::FaultKind;
    constexpr uint8_t kWrite = vxsim::kWriteRequest;
    constexpr uint8_t kRead = vxsim::kReadRequest;
    // The numbers in a fault are the variable, how many requests fail (0 for no end) and how many
    // pass first. In the fourth row one read passes, the one belonging to the unlock after the
    // failed write, so that the fault hits the read of PING. A write answered with an error still
    // appears in the command list, so pings counts tries, not successes.
    const struct {
        const char* name;
        std::vector<vxsim::Fault> faults;
        bool answered;
        int pings;
        int unlocks;
    } table[] = {
        {"a failed write", {Fault(FaultKind::ErrorAnswer, 251, 1, 0, kWrite)}, true, 2, 1},
        {"a failed read", {Fault(FaultKind::ErrorAnswer, 252, 1, 0, kRead)}, true, 2, 1},
        // The unlock's own read fails as well; the second read of the command is the last try.
        {"three failed reads", {Fault(FaultKind::ErrorAnswer, 252, 3, 0, kRead)}, false, 2, 2},
        // +1 and then +2: two tries, no third one.
        {"a failed write, then a failed read",
         {Fault(FaultKind::ErrorAnswer, 251, 1, 0, kWrite),
          Fault(FaultKind::ErrorAnswer, 252, 1, 1, kRead)},
         false,
         2,
         2},
        {"writes that always fail",
         {Fault(FaultKind::ErrorAnswer, 251, 0, 0, kWrite)},
         false,
         3,
         3},
    };
    auto c = Connection("VX01", "4826");
    ASSERT_TRUE(c->OpenDevice());
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // Faults left from the row before would otherwise be used up by this one.
        sim->clearFaults();
        for (const auto& f : row.faults)
            sim->addFault(f);
        // Taken after OpenDevice, so the opening unlock is not among the unlocks counted for a
        // row.
        const size_t before = Commands().size();
        const QString reply = c->SendCommand("PING");
        EXPECT_EQ(reply, row.answered ? QString("PONG") : TConnection::FAILURE_REPLY);
        const auto all = Commands();
        const std::vector<QString> sent(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(Count(sent, "PING"), row.pings);
        EXPECT_EQ(Count(sent, "UNLOCK VX01 4826"), row.unlocks);
    }
}

// A reply needs at least two characters besides its zero. The short one counts as a failed read,
// which costs two tries, so LYHYT is sent twice; the three unlocks are the opening one and one
// after each failure.
TEST_F(Dialogue, AReplyOfTwoBytesIsNoReply) {
    Start(kController);
    sim->device().addTextCommand("LYHYT", [](const vxsim::TextCommandContext&) {
        return std::string("K"); // with its zero: two data bytes
    });
    sim->device().addTextCommand(
        "PIDEMPI", [](const vxsim::TextCommandContext&) { return std::string("OK"); });
    auto c = Connection("VX01", "4826");
    ASSERT_TRUE(c->OpenDevice());
    EXPECT_EQ(c->SendCommand("LYHYT"), TConnection::FAILURE_REPLY);
    // The second try sends the command again, not the short reply that came back.
    EXPECT_EQ(Commands(), (std::vector<QString>{"UNLOCK VX01 4826", "LYHYT", "UNLOCK VX01 4826",
                                                "LYHYT", "UNLOCK VX01 4826"}));
    EXPECT_EQ(Count(Commands(), "LYHYT"), 2);
    // A command that failed does not spoil the connection: the next one succeeds without opening
    // the device again.
    EXPECT_EQ(c->SendCommand("PIDEMPI"), "OK");
}

// The two directions are not mirror images. In an answer two different bytes are read as "Å" and
// two as "å", but a command uses one byte for each; "ü" also has a different byte in each
// direction.
TEST_F(Dialogue, LettersBothWays) {
    Start(kController);
    std::string received;
    sim->device().addTextCommand("KIRJAIMET", [&received](const vxsim::TextCommandContext& t) {
        received = std::string(t.command);
        return std::string("[\\\x8E\x0E{|\x8F\x0F~\x11%");
    });
    auto c = Connection("VX01", "4826");
    ASSERT_TRUE(c->OpenDevice());
    EXPECT_EQ(c->SendCommand(U("KIRJAIMET ÄÖÅäöå_ü%")), U("ÄÖÅÅäöååü_%"));
    EXPECT_EQ(received, "KIRJAIMET [\\\x0E{|\x0F\x11\xFC%");
}

TEST_F(Dialogue, ALostLinkFailsEveryExchange) {
    Start(kController);
    sim->device().setValue(27, {1, 2, 3, 4, 5});
    auto c = Connection("VX01", "4826");
    ASSERT_TRUE(c->OpenDevice());
    uint8_t buffer[TConnection::BufferSize] = {};
    int length = 0;
    // The read has to succeed once while the hub is up, or the failure further down would prove
    // nothing about the lost link.
    ASSERT_TRUE(c->ReadVariable(27, buffer, length));
    EXPECT_EQ(length, 5);
    EXPECT_EQ(buffer[4], 5);
    server->HubStopServer();
    EXPECT_EQ(c->SendCommand("ACO YLEISTIEDOT"), TConnection::FAILURE_REPLY);
    // Overwrites the 5 from the first read, so that a failed read which still wrote to the buffer
    // would show.
    buffer[4] = 0;
    EXPECT_FALSE(c->ReadVariable(27, buffer, length));
    EXPECT_EQ(buffer[4], 0); // untouched
}

} // namespace
