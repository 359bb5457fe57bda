// The designer's conversations through the whole chain: TClientConnection, the hub's server core
// on a free port, the real kvcom from a private copy of the suite, and the simulated controller
// on a pseudo-terminal linked as COM1; what reached the controller is read from its state.

#include "designer/connection/DeviceCommands.h"
#include "tests/support/QtTestApplication.h"

#include "designer/connection/ConnectFormCommands.h"
#include "designer/connection/testing/FakeDevice.h"
#include "platform/ui/MessageBox.h"

#include "common/ClientConnection.h"
#include "hub/HubServer.h"
#include "hub/testing/KvcomCopy.h"
#include "platform/TextCodec.h"
#include "sim/vx310sim/Simulator.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <map>

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Expected text as Windows-1252 bytes, the form in which the simulated controller keeps its names.
// U gives the same literal as the designer sees it.
std::string W(const char* utf8) {
    QByteArray b = platform::ToWindows1252(QString::fromUtf8(utf8));
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// ---------------------------------------------------------------------------------------------
// Without a device.

TEST(EntityAnswers, AreClassifiedByTheirMarkers) {
    struct Case {
        const char* answer; // UTF-8, Windows-1252 on the wire
        int code;
    };
    // Where a marker stands matters as well as its text: "Poistettu:" is accepted after the 9
    // characters of "Vastaus: " but not after 24, and "Muutettu:" is not accepted after 18.
    // Likewise '#' in the code text means an invalid entity, while '#' before the short name
    // leaves the answer unexpected.
    const Case cases[] = {
        {"Lisätty: VO-01", DeviceCommands::EntityAccepted},
        {"Lisxtty: VO-01", DeviceCommands::EntityAccepted},  // the fourth letter is not compared
        {"   tty: VO-01", DeviceCommands::EntityUnexpected}, // "tty:" without "Lis"
        {"Muutettu: VO-01", DeviceCommands::EntityAccepted},
        {"123456789012345678Muutettu: VO-01", DeviceCommands::EntityUnexpected},
        {"Poistettu: VO-01", DeviceCommands::EntityAccepted},
        {"Vastaus: Poistettu: VO-01", DeviceCommands::EntityAccepted},
        {"Ohjelma, joka on pitkä: Poistettu: VO-01", DeviceCommands::EntityUnexpected},
        {"Virhe! OHJELMOINTI: Epäkelpo tarkenne: vo-1", DeviceCommands::EntityNameInvalid},
        {"Virhe! OHJELMOINTI: Tunnus varattu: VO-01", DeviceCommands::EntityNameTaken},
        {"Yhteysvirhe", DeviceCommands::EntityNameTaken},
        {"OHJELMOINTI: Virhe! Huoltokoodi: väärä", DeviceCommands::EntityCodeRefused},
        {"Virhe! OHJELMOINTI: VO-01 Nimi=M1F01#R1F29", DeviceCommands::EntityInvalid},
        {"Virhe! OHJELMOINTI: #VO-01 Nimi=M1F01", DeviceCommands::EntityUnexpected},
        {"Virhe! POISTO: VO-01: Ei käytössä", DeviceCommands::EntityAccepted},
        {"Virhe! jotain muuta", DeviceCommands::EntityUnexpected},
        {"", DeviceCommands::EntityUnexpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Answers end in a zero character on the wire, so even the empty case reaches the
        // classifier as one byte.
        QByteArray answer = platform::ToWindows1252(U(c.answer)) + QByteArray(1, '\0');
        EXPECT_EQ(DeviceCommands::ClassifyEntityAnswer(answer), c.code);
    }
}

TEST(CommandTexts, SeparatorsAreRefusedWhateverTheLength) {
    struct Case {
        const char* text;
        bool allowEquals;
        bool ok;
    };
    // '=' passes only where allowEquals is set, as in an entity text, and '/' is refused even
    // then. "Hak[a]" fails on '[' alone, as ']' is not among the refused characters. Windows-1252
    // has the euro sign but no Ω, so only the latter fails the round trip.
    const Case cases[] = {
        {"Ulkolämpö", false, true},
        {"Katu 1/A", false, false},
        {"M2: Sisä", false, false},
        {"X =0", false, false},
        {"VO-01 Nimi=M1", true, true},
        {"VO-01 N/M=M1", true, false},
        {"Hak[a]", false, false},
        {"Euro €", false, true},
        {"Kreikka Ω", false, false},
        // Names the designer makes up from the input functions' texts.
        {"Huonelämpötilan NTC-mittaus", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DeviceCommands::CheckCommandText("Nimi", U(c.text), c.allowEquals).isEmpty(),
                  c.ok);
    }
    // The string is built from a QChar because a C literal would end at the zero and test an empty
    // text instead.
    EXPECT_FALSE(DeviceCommands::CheckCommandText("Nimi", QString(QChar(0))).isEmpty());
    // The blank is what is refused here, since '+' at the start and '-' are both allowed. In
    // "0401+" below, the '+' stands at index 4 instead of 0.
    EXPECT_TRUE(DeviceCommands::CheckPhoneNumber("Numero", "+358-40 1").size() > 0);
    EXPECT_TRUE(DeviceCommands::CheckPhoneNumber("Numero", "+358401234567").isEmpty());
    EXPECT_FALSE(DeviceCommands::CheckPhoneNumber("Numero", "0401+").isEmpty());
    // "123" fails on its length, while "12/4" has the right length and fails on its separator.
    EXPECT_FALSE(DeviceCommands::CheckFourCharacters("Koodi", "123").isEmpty());
    EXPECT_FALSE(DeviceCommands::CheckFourCharacters("Koodi", "12/4").isEmpty());
    EXPECT_TRUE(DeviceCommands::CheckFourCharacters("Koodi", "AB12").isEmpty());
}

TEST(CommandTexts, ATextThatDoesNotFitSaysHowLongItMayBe) {
    // The prefix is 20 characters, so 230 more fill the command to exactly 250, which still fits.
    // One more makes 251, and the message must give the length of the text alone, 231, against the
    // 230 that the prefix leaves.
    const QString prefix = "ACO LAITTEET: AB12 =";
    const QString fits(250 - prefix.size(), 'x');
    EXPECT_TRUE(DeviceCommands::CheckFits("Nimi", fits, prefix + fits).isEmpty());
    const QString over = fits + "y";
    EXPECT_EQ(DeviceCommands::CheckFits("Laitteen AB12 nimi", over, prefix + over),
              QString::fromUtf8("Laitteen AB12 nimi on liian pitkä (231 merkkiä, enintään 230 "
                                "merkkiä)."));
}

// ---------------------------------------------------------------------------------------------
// Answers the simulator never gives: a scripted controller behind a scripted hub.

using testing_support::FakeDevice;
using testing_support::ScriptedHub;
using testing_support::Text0;

// Runs DeviceCommands on an open dialogue whose controller is a table of answers keyed by the
// exact command. The members are built in the order they stand: the hub passes its messages to
// device and link takes the hub's port, so device, hub and link must keep this order.
struct ScriptedAnswers : ::testing::Test {
    FakeDevice device;
    ScriptedHub hub{[this](const testing_support::Bytes& m) { return device.Handle(m); }};
    TClientConnection link{"127.0.0.1", hub.port()};
    DeviceFieldsRecord fields;
    std::map<std::string, testing_support::Bytes> answers; // by command; "OK" otherwise
    std::unique_ptr<TextDialogue> dialogue;
    std::unique_ptr<DeviceCommands> commands;
    QStringList progress;
    bool keptOpen = false;

    void SetUp() override {
        ASSERT_TRUE(link.Connect());
        fields.deviceId = "AB12";
        fields.slaveMethodChosen = true;
        // Opening the dialogue asks for the protection with the service code 1234, and the answer
        // carries the same identifier as fields.deviceId. A test that changes either must change
        // this entry too.
        answers["ACO 1234 SUOJA"] = Text0("SUOJAUS: LAITETUNNUS=AB12");
        // The table is searched for each command as it arrives, so a test can set or replace
        // answers after SetUp. A command without an entry gets "OK", which keeps unrelated steps
        // going.
        device.answerFor = [this](const std::string& command) {
            auto it = answers.find(command);
            return it != answers.end() ? it->second : Text0("OK");
        };
        TextDialogue::Callbacks callbacks;
        callbacks.progress = [this](const QString& line) { progress << line; };
        dialogue = std::make_unique<TextDialogue>(&link, fields, "1234", callbacks);
        ASSERT_TRUE(dialogue->OpenKvproto());
        // The callbacks are given by position: progress line, keep the window open, entity list
        // fetched, process events. The last two are left empty, so the commands must cope without
        // them.
        commands = std::make_unique<DeviceCommands>(
            DeviceConversation{*dialogue,
                               [this](const QString& line) { progress << line; },
                               [this] { keptOpen = true; },
                               {},
                               {}});
        // Drops the lines from opening the dialogue, so that a test counts only its own.
        progress.clear();
    }
    size_t Sent(const std::string& prefix) {
        size_t n = 0;
        for (const std::string& c : device.Commands())
            n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

// The number counts only when a blank stands among the five characters after "DIP=". Those
// characters are "1234 " in the third case, which passes, and "65535" in the fifth, whose blank
// comes sixth and is too late.
TEST_F(ScriptedAnswers, DipSwitchNeedsABlankAfterItsNumber) {
    using Dip = DeviceCommands::DipSwitch;
    struct Case {
        std::string answer; // the zero character follows
        Dip result;
    };
    // 127 and 128 are neighbours that give different results, so they pin down the border between
    // slave and master.
    const Case cases[] = {
        {"485 STAT: DIP=128 ADDR=0", Dip::Master},
        {"485 STAT: DIP=127 ADDR=0", Dip::Slave},
        {"485 STAT: DIP=1234 ", Dip::Master},
        {"485 STAT: DIP=65535", Dip::Failed},  // nothing after the number
        {"485 STAT: DIP=65535 ", Dip::Failed}, // the blank is not among the five characters
        {"485 STAT: DIP=128", Dip::Failed},    // its zero character is no blank
        {"485 STAT: DIP=123456 X", Dip::Failed},
        {"485 STAT: DIP=1x8 X", Dip::Failed},
        {"485 STAT: DIP=", Dip::Failed},
        {"485 STAT: ADDR=0", Dip::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        answers["485 STAT"] = Text0(c.answer);
        EXPECT_EQ(commands->ReadDipSwitch(), c.result);
    }
}

TEST_F(ScriptedAnswers, TransferAnswerSkipsItsFirstNineCharacters) {
    DeviceCommands::BictTable transfers{};
    // The answer carries no switch index, so this value must survive both reads below.
    transfers[1].switchIndex = 3;
    // "BICT-LST:" is exactly the nine characters that are skipped. The numbers are stored in
    // another order than they are sent: 1.5:255.56 becomes source 1, target 255, then 5 and 56.
    answers["485 BICT"] = Text0("BICT-LST: 1.5:255.56 2.7:0.57");
    ASSERT_TRUE(commands->FetchBusTransfers(transfers));
    EXPECT_EQ(transfers[0], (Tables::BICT{1, 255, 5, 56, 0}));
    EXPECT_EQ(transfers[1], (Tables::BICT{2, 0, 7, 57, 3}));
    // Slots after the last transfer in the answer are zeroed.
    EXPECT_EQ(transfers[2], (Tables::BICT{0, 0, 0, 0, 0}));
    // Too short to hold a transfer after the skipped characters: an empty table.
    answers["485 BICT"] = Text0("485 BICT:");
    // An answer of nine characters and its zero is a successful read of no transfers, so the call
    // returns true and clears the slots. Only the switch index stays.
    ASSERT_TRUE(commands->FetchBusTransfers(transfers));
    EXPECT_EQ(transfers[0], (Tables::BICT{0, 0, 0, 0, 0}));
    EXPECT_EQ(transfers[1].switchIndex, 3);
}

TEST_F(ScriptedAnswers, EntityAnswerTooShortForItsAcoGivesNoVerdict) {
    struct Case {
        std::string answer;
        bool verdictShown;
    };
    // The verdict needs an answer at least four characters longer than the position of "ACO",
    // counted from one and taken as 0 when it is missing. "xxACO" with its zero has 6 characters
    // against 3 + 4 = 7 and stays silent, while "xxACO12" has 8.
    const Case cases[] = {
        {"OK", false},     // three characters with the zero: less than 0 + 4
        {"ABC", true},     // four
        {"xxACO", false},  // six, "ACO" at 3
        {"xxACO12", true}, // eight
        {"Jotain muuta", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        answers["ACO 1234 +VO-01 Valot=M1F01"] = Text0(c.answer);
        // Lines and flag are reset for each case, otherwise a verdict from an earlier case would
        // be found again here.
        progress.clear();
        keptOpen = false;
        // The result is the same in each case; only what the user is shown depends on the length.
        EXPECT_EQ(commands->ProgramEntity("+VO-01 Valot=M1F01"), DeviceCommands::EntityUnexpected);
        EXPECT_EQ(progress.contains("Odottamaton virhe!"), c.verdictShown);
        EXPECT_EQ(progress.contains("Virhe!"), c.verdictShown);
        EXPECT_EQ(keptOpen, c.verdictShown);
    }
}

TEST_F(ScriptedAnswers, EntityFetchCountsTheNamesOnTheList) {
    // The first page names three entities and ends with the continuation mark, so a page 1 is
    // asked for. Its "#NA" ends the list.
    answers["ACO TOIMINNOT"] = Text0("TOIMINNOT: VO-01/VO-02/HA-01 ...jatkuu...");
    answers["ACO 1 TOIMINNOT"] = Text0("#NA");
    answers["ACO 1234 OHJELMOINTI VO-01"] = Text0("ACO 1234 OHJELMOINTI: VO-01 Valot=M1F01");
    // The refusal of the second entity stops the reading, so one line is appended although three
    // names were listed.
    answers["ACO 1234 OHJELMOINTI VO-02"] = Text0("Virhe! OHJELMOINTI: VO-02");
    QStringList lines;
    // Starts as false, so the check below shows that the fetch sets the flag itself.
    bool complete = false;
    EXPECT_EQ(commands->FetchEntities(lines, &complete), 3);
    // A refusal by the controller is not a lost connection, so the fetch still counts as complete.
    EXPECT_TRUE(complete);
    EXPECT_EQ(lines, QStringList{QString("VO-01 Valot=M1F01") + QChar(0)});
    EXPECT_EQ(Sent("ACO 1234 OHJELMOINTI HA-01"), 0u) << "the fetch ends at the refusal";
}

TEST_F(ScriptedAnswers, EntityListLostEndsTheFetchWithoutAskingForEntities) {
    answers["ACO TOIMINNOT"] = Text0("TOIMINNOT: VO-01/VO-02 ...jatkuu...");
    answers["ACO 1 TOIMINNOT"] = Text0("x"); // one character: no answer, every try
    QStringList lines;
    // Starts as true, so the check below shows that the lost page cleared it.
    bool complete = true;
    // The two names from the page that did arrive are still counted, though no entity is read for
    // them.
    EXPECT_EQ(commands->FetchEntities(lines, &complete), 2);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(Sent("ACO 1234 OHJELMOINTI"), 0u);
    EXPECT_EQ(Sent("UNLOCK"), 2u) << "only the lost page's own retries";
    EXPECT_EQ(progress.count(TextDialogue::ConnectionError), 1);
}

// ---------------------------------------------------------------------------------------------
// Through the hub and kvcom to the simulated controller.

struct Conversations : ::testing::Test {
    // A private folder for this test. It holds the libkvcom.so that is loaded, the simulator's
    // device links and the dialogue's program folder.
    vxtest::SuiteCopy copy{"convo-e2e"};
    // The simulator is built from this in Start, so a test fills it in first. Later changes go
    // through ChangeController.
    vxsim::Scenario scenario;
    std::unique_ptr<vxsim::Simulator> sim;
    std::unique_ptr<hub::testing::KvcomCopy> kvcom;
    std::unique_ptr<hub::BoundLinkFunctions> functions;
    std::unique_ptr<hub::HubServer> server;
    hub::HubClientTable table;
    std::unique_ptr<TClientConnection> link;
    DeviceFieldsRecord fields;
    std::unique_ptr<TextDialogue> dialogue;
    std::unique_ptr<DeviceCommands> commands;
    QStringList progress;
    bool keptOpen = false;
    bool listFetched = false;

    // Prepares the fields but starts nothing, which leaves the test body room to set up the
    // scenario before it calls Start.
    void SetUp() override {
        fields.deviceId = "AB12";
        fields.slaveMethodChosen = true;
        fields.programFolder = QString::fromStdString(copy.root());
    }

    // Brings the chain up from the device end: simulator, kvcom, hub server, client link and
    // finally the dialogue. Each stage needs the one before it, and the asserts stop at the first
    // that fails.
    void Start() {
        sim = std::make_unique<vxsim::Simulator>(scenario);
        std::string error;
        ASSERT_TRUE(sim->start({1, copy.devices(), ""}, &error)) << error;
        kvcom = std::make_unique<hub::testing::KvcomCopy>(copy.path("libkvcom.so"));
        ASSERT_TRUE(kvcom->ok()) << kvcom->error();
        functions = std::make_unique<hub::BoundLinkFunctions>(kvcom->dll());
        server = std::make_unique<hub::HubServer>(*functions);
        table.ComNumber = 1;
        // Port 0 lets the system choose a free port. The real number is known once the server
        // listens, so the link is made after the wait.
        ASSERT_TRUE(server->HubStartServer(0, table));
        uint16_t port = server->WaitUntilListening(std::chrono::seconds(5));
        ASSERT_NE(port, 0);
        ASSERT_TRUE(server->HubSetComNumber(1));
        link = std::make_unique<TClientConnection>("localhost", port);
        ASSERT_TRUE(link->Connect());

        TextDialogue::Callbacks callbacks;
        callbacks.progress = [this](const QString& line) { progress << line; };
        dialogue = std::make_unique<TextDialogue>(link.get(), fields, "1234", callbacks);
        ASSERT_TRUE(dialogue->OpenKvproto());
        commands = std::make_unique<DeviceCommands>(
            DeviceConversation{*dialogue,
                               [this](const QString& line) { progress << line; },
                               [this] { keptOpen = true; },
                               [this] { listFetched = true; },
                               {}});
        // Leaves out the lines from opening, so that exact counts such as the five "Lähetetty"
        // hold.
        progress.clear();
    }

    // Takes the chain down from the designer's end. The dialogue is closed while the link and the
    // hub still work, commands goes before the dialogue it refers to, and the server goes before
    // the kvcom library it calls. The null checks are needed because TearDown also runs when Start
    // stopped halfway.
    void TearDown() override {
        if (dialogue)
            dialogue->CloseKvproto();
        commands.reset();
        dialogue.reset();
        link.reset();
        if (server)
            server->HubStopServer();
        server.reset();
        kvcom.reset();
        if (sim)
            sim->stop();
    }

    // Returns a copy of the controller's state, so it shows one moment and must be fetched again
    // after further writes.
    vxsim::ControllerState Controller() {
        return sim->device().withState([](vxsim::DeviceState& d) { return d.controller; });
    }
    // Changes the running controller directly, without a command from the designer. withState
    // hands back what its function returns, hence the 0.
    template <class F> void ChangeController(F f) {
        sim->device().withState([&](vxsim::DeviceState& d) {
            f(d.controller);
            return 0;
        });
    }
    // Starts a new conversation with another code and identifier on the same link. commands is
    // dropped before the dialogue is replaced because it holds a reference to it. Unlike Start,
    // this keeps the progress lines collected so far.
    void Reopen(const QString& code, const QString& id) {
        dialogue->CloseKvproto();
        fields.deviceId = id;
        TextDialogue::Callbacks callbacks;
        callbacks.progress = [this](const QString& line) { progress << line; };
        commands.reset();
        dialogue = std::make_unique<TextDialogue>(link.get(), fields, code, callbacks);
        ASSERT_TRUE(dialogue->OpenKvproto());
        commands = std::make_unique<DeviceCommands>(
            DeviceConversation{*dialogue,
                               [this](const QString& line) { progress << line; },
                               [this] { keptOpen = true; },
                               [this] { listFetched = true; },
                               {}});
    }
    // Taken before a step, this is the mark from which CommandsSince lists the commands that step
    // sent. An unchanged count proves that a text was refused before sending.
    size_t CommandCount() { return sim->device().textLog().size(); }
    std::vector<std::string> CommandsSince(size_t from) {
        std::vector<std::string> out;
        auto log = sim->device().textLog();
        for (size_t i = from; i < log.size(); ++i)
            out.push_back(log[i].command);
        return out;
    }
    size_t CountStartingWith(const std::vector<std::string>& commands, const std::string& prefix) {
        return static_cast<size_t>(std::count_if(commands.begin(), commands.end(),
                                                 [&](auto& c) { return c.rfind(prefix, 0) == 0; }));
    }
    // From now on every read of the answer variable goes unanswered.
    void LoseTheDevice() {
        vxsim::Fault f = vxsim::Fault::make(vxsim::FaultKind::NoAnswer);
        f.variable = 252;
        sim->addFault(f);
    }
};

// Adds three entities, changes one and deletes one, then compares the controller's state and the
// fetched list with the expected result.
TEST_F(Conversations, EntitiesWrittenAndReadBack) {
    scenario.controller.pageLength = 60; // the list takes more than one page
    Start();
    EXPECT_EQ(commands->ProgramEntity(U("+VO-01 Ulkovalot=M1F01R1F29")), 1);
    EXPECT_EQ(commands->ProgramEntity(U("+HA-01 Hälytys=M2F60")), 1);
    EXPECT_EQ(commands->ProgramEntity(U("+VO-02 Piha=M3F01R2F29")), 1);
    EXPECT_EQ(commands->ProgramEntity(U("#VO-01 Etuvalot=M1F01R1F30")), 1);
    EXPECT_EQ(commands->ProgramEntity(U("-VO-02 Piha=M3F01R2F29")), 1);
    EXPECT_EQ(progress.count("Lähetetty"), 5);
    EXPECT_FALSE(keptOpen);

    auto state = Controller();
    ASSERT_EQ(state.entities.size(), 2u);
    // The changed VO-01 has its new name and code and is still ahead of HA-01, so a change keeps
    // the entity's place on the list.
    EXPECT_EQ(state.entities[0], (vxsim::SimEntity{"VO-01", "Etuvalot", "M1F01R1F30"}));
    EXPECT_EQ(state.entities[1], (vxsim::SimEntity{"HA-01", W("Hälytys"), "M2F60"}));

    // Eight more entities join the two that are left, which makes ten and spreads the list over
    // pages of 60 characters.
    ChangeController([](vxsim::ControllerState& c) {
        for (int i = 2; i <= 9; ++i)
            c.entities.push_back({"LA-0" + std::to_string(i), "L", "M4F01"});
    });
    QStringList lines;
    size_t before = CommandCount();
    EXPECT_EQ(commands->FetchEntities(lines), 10);
    EXPECT_TRUE(listFetched);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], U("VO-01 Etuvalot=M1F01R1F30") + QChar(0));
    EXPECT_EQ(lines[1], U("HA-01 Hälytys=M2F60") + QChar(0));
    EXPECT_EQ(lines[9], U("LA-09 L=M4F01") + QChar(0));
    auto sent = CommandsSince(before);
    EXPECT_GE(CountStartingWith(sent, "ACO 1 TOIMINNOT"), 1u);
    // Exactly one read per entity, so a name must not be taken twice where one page ends and the
    // next begins.
    EXPECT_EQ(CountStartingWith(sent, "ACO 1234 OHJELMOINTI "), 10u);
    EXPECT_TRUE(progress.contains("Haettu: VO-01 Etuvalot=M1F01R1F30"));

    ChangeController([](vxsim::ControllerState& c) { c.entities.clear(); });
    lines.clear();
    // An empty list gives 0 and a line that says so.
    EXPECT_EQ(commands->FetchEntities(lines), 0);
    EXPECT_TRUE(progress.contains("Ei ohjelmia"));
}

TEST_F(Conversations, EntityListCutShortByALostConnectionIsIncomplete) {
    scenario.controller.entities = {
        {"VO-01", "A", "M1F01"}, {"VO-02", "B", "M2F01"}, {"VO-03", "C", "M3F01"}};
    Start();
    // The list (its page and the "#NA" after it) and the first entity are answered, then the
    // device falls silent.
    vxsim::Fault f = vxsim::Fault::make(vxsim::FaultKind::NoAnswer);
    f.variable = 252;
    f.skip = 3;
    sim->addFault(f);
    QStringList lines;
    bool complete = true;
    // The return value counts the listed names, so a short fetch shows in the number of lines and
    // in complete, not here.
    EXPECT_EQ(commands->FetchEntities(lines, &complete), 3) << "the names on the list";
    EXPECT_EQ(lines.size(), 1);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(progress.contains(TextDialogue::ConnectionError));

    // The same call succeeds once the fault is gone and sets complete back to true. lines must be
    // emptied first because the fetch appends to it.
    sim->clearFaults();
    lines.clear();
    EXPECT_EQ(commands->FetchEntities(lines, &complete), 3);
    EXPECT_TRUE(complete);
}

TEST_F(Conversations, EntityAnswersLostOrRefused) {
    scenario.controller.entities = {{"VO-05", "Vanha", "M1F01"}, {"VO-06", "Pysyy", "M1F01"}};
    // Lost means that the controller carries out the write but its answer does not arrive. The
    // other two kinds are answered with a refusal.
    scenario.controller.refusals = {{"VO-03", vxsim::EntityRefusal::Lost},
                                    {"VO-04", vxsim::EntityRefusal::Lost},
                                    {"VO-06", vxsim::EntityRefusal::Taken},
                                    {"VO-07", vxsim::EntityRefusal::Invalid}};
    Start();
    // The add was carried out but its answer lost: the program list shows it arrived.
    size_t before = CommandCount();
    // A missing answer alone would give EntityNameTaken. The search of the program list finds
    // VO-03 there and turns the result into accepted.
    EXPECT_EQ(commands->ProgramEntity(U("+VO-03 Uusi=M1F01")), 1);
    EXPECT_GE(CountStartingWith(CommandsSince(before), "ACO 1234  OHJELMAT"), 1u);

    // A lost delete answer: the repeated command finds the entity gone.
    ChangeController([](vxsim::ControllerState& c) { c.entities.push_back({"VO-04", "P", "M1"}); });
    // The answer that the entity is not in use counts as a confirmed delete, as in the "Ei
    // käytössä" case of the classification table.
    EXPECT_EQ(commands->ProgramEntity(U("-VO-04 P=M1")), 1);

    // A refused delete is no delete, and the entity on the list proves nothing for it.
    before = CommandCount();
    // A search would find VO-06, since it was not deleted, and take that for success. For a delete
    // the refusal therefore stands without asking for the list.
    EXPECT_EQ(commands->ProgramEntity(U("-VO-06 Pysyy=M1F01")), 2);
    EXPECT_EQ(CountStartingWith(CommandsSince(before), "ACO 1234  OHJELMAT"), 0u);
    EXPECT_NE(Controller().findEntity("VO-06"), nullptr);
    EXPECT_TRUE(keptOpen);

    // The refused delete has already set the flag, so it is cleared to show that the invalid
    // entity sets it again.
    keptOpen = false;
    progress.clear();
    EXPECT_EQ(commands->ProgramEntity(U("+VO-07 Viallinen=M1F01R1")), 5);
    EXPECT_TRUE(progress.contains("Konfiguraatio on virheellinen!=#M1F01R1"));
    EXPECT_TRUE(keptOpen);

    // An entity line with a separator never leaves the designer.
    before = CommandCount();
    EXPECT_EQ(commands->ProgramEntity(U("+VO-08 A/B=M1F01")), 0);
    EXPECT_EQ(CommandCount(), before);
    // One too long for the command says which it is and how long it may be ("ACO 1234 " and
    // the entity fill the 250 characters).
    const QString code = QString("M1F01").repeated(50);
    // The code is 250 characters and "+VO-10 Pitkä=" another 13, which gives the 263 in the
    // message. "ACO 1234 " takes 9 of the 250 characters and leaves 241.
    EXPECT_EQ(commands->ProgramEntity(U("+VO-10 Pitkä=") + code), 0);
    EXPECT_EQ(CommandCount(), before);
    EXPECT_EQ(progress.last(), U("Toimintokokonaisuus VO-10 Pitkä on liian pitkä (263 merkkiä, "
                                 "enintään 241 merkkiä)."));

    // No answer at all: a connection error, and the search stops at the first lost page.
    LoseTheDevice();
    progress.clear();
    before = CommandCount();
    // The result has the same number as a taken name, but the user must see the connection error
    // and not the line about the name.
    EXPECT_EQ(commands->ProgramEntity(U("+VO-09 Ei vastausta=M1F01")), 2);
    EXPECT_TRUE(progress.contains("Yhteysvirhe"));
    EXPECT_FALSE(progress.contains("Lyhytnimi on varattu!"));
    EXPECT_LE(CountStartingWith(CommandsSince(before), "ACO 1234  OHJELMAT"), 2u);
}

TEST_F(Conversations, BusDevicesAndTransfers) {
    // Each entry gives identifier, bus address, model and name. The address becomes the index in
    // the fetched table.
    scenario.controller.busDevices = {{"CD34", 7, "VX-221", "Pumppu"},
                                      {"EF56", 123, "VX-223", "Kattila"},
                                      {"GH78", 12, "VX-115", "Mittari"}};
    scenario.controller.transfers = {{1, 5, 255, 56}, {2, 7, 0, 57}};
    Start();
    DeviceCommands::BusDeviceTable devices{};
    // A leftover from an earlier fetch at an address that the controller does not list. A
    // successful read must clear it.
    devices[30] = {"Vanha", "ZZ99", 2};
    ASSERT_TRUE(commands->FetchBusDevices(devices, "AB12"));
    EXPECT_EQ(devices[7].deviceId, "CD34");
    EXPECT_EQ(devices[7].name, "Pumppu");
    // The type follows from the model: VX-221 gives 2, VX-223 gives 4 and VX-115 gives 5.
    EXPECT_EQ(devices[7].deviceType, 2);
    EXPECT_EQ(devices[123].deviceId, "EF56");
    EXPECT_EQ(devices[123].deviceType, 4);
    EXPECT_EQ(devices[12].deviceType, 5);
    // Entry 255 comes from the identifier passed in and not from the controller's list.
    EXPECT_EQ(devices[255].name, "Master");
    EXPECT_EQ(devices[255].deviceId, "AB12");
    EXPECT_EQ(devices[30].deviceType, 0) << "a device no longer on the bus";

    // The broadcast and master entries are not devices' addresses.
    ChangeController([](vxsim::ControllerState& c) {
        c.busDevices.push_back({"XX00", 255, "VX-221", "Väärä"});
    });
    // A device that claims address 255 is skipped with a line, and the read as a whole still
    // succeeds. Storing it would overwrite the master entry.
    ASSERT_TRUE(commands->FetchBusDevices(devices, "AB12"));
    EXPECT_EQ(devices[255].name, "Master");
    EXPECT_EQ(devices[255].deviceType, 6);
    EXPECT_TRUE(progress.contains(U("Laitteen XX00 väyläosoite 255 ei kelpaa (1-254).")));

    EXPECT_TRUE(commands->NameBusDevice("CD34", U("Lämmönjako")));
    EXPECT_EQ(Controller().findBusDevice("CD34")->name, W("Lämmönjako"));
    size_t before = CommandCount();
    // Separators in the name or a missing identifier are refused before sending, which the
    // unchanged command count shows.
    EXPECT_FALSE(commands->NameBusDevice("CD34", "Pumppu =0/ M2: X"));
    EXPECT_FALSE(commands->NameBusDevice("", "Pumppu"));
    EXPECT_EQ(CommandCount(), before);
    progress.clear();
    // The name and the identifier are well formed, so this refusal comes from the controller and
    // must not be reported as done.
    EXPECT_FALSE(commands->NameBusDevice("ZZ99", "Pumppu")) << "the controller has no such device";
    EXPECT_FALSE(progress.contains("Nimetty"));

    DeviceCommands::BictTable transfers{};
    // Set beforehand to show that the fetch fills in the transfer but keeps the switch index.
    transfers[0].switchIndex = 3;
    ASSERT_TRUE(commands->FetchBusTransfers(transfers));
    EXPECT_EQ(transfers[0], (Tables::BICT{1, 255, 5, 56, 3}));
    EXPECT_EQ(transfers[1], (Tables::BICT{2, 0, 7, 57, 0}));
    transfers[2] = {3, 255, 9, 58, 0};
    ASSERT_TRUE(commands->WriteBusTransfers(transfers));
    // The command lists the three used slots, each followed by a blank, and leaves out the free
    // ones. The numbers go back to the order of the wire, so {3, 255, 9, 58} is sent as
    // 3.9:255.58.
    EXPECT_EQ(sim->device().textLog().back().command, "485 BICT: 1.5:255.56 2.7:0.57 3.9:255.58 ");
    EXPECT_EQ(Controller().transfers.size(), 3u);

    // Twenty wide transfers do not fit one command: nothing is sent, and it says so.
    DeviceCommands::BictTable wide{};
    // Each of these is written as "254.255:255.255 ", 16 characters, so twenty need 320 and exceed
    // the 250 of a command.
    for (auto& t : wide)
        t = {254, 255, 255, 255, 0};
    before = CommandCount();
    progress.clear();
    EXPECT_FALSE(commands->WriteBusTransfers(wide));
    EXPECT_EQ(CommandCount(), before);
    EXPECT_FALSE(progress.contains("Mittauksen siirrot valmiit."));

    // A failed read keeps the tables as they were.
    LoseTheDevice();
    // Copies taken before the failing reads, to compare the tables with afterwards.
    auto devicesBefore = devices;
    auto transfersBefore = transfers;
    EXPECT_FALSE(commands->FetchBusDevices(devices, "AB12"));
    EXPECT_FALSE(commands->FetchBusTransfers(transfers));
    for (size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(devices[i].deviceId, devicesBefore[i].deviceId) << i;
    EXPECT_EQ(transfers, transfersBefore);
}

TEST_F(Conversations, StatusBindingsWrittenAndReadBack) {
    // The simulator's order is source, point, target and nv, unlike the table's BICT, which has
    // the target second. The first slot is free and must not be matched to a status point.
    scenario.controller.transfers = {{0, 0, 0, 0}, {2, 7, 255, 58}, {3, 8, 0, 60}};
    // Set on the device and not by the designer. The write below must leave it as it is.
    scenario.controller.statusPoints[0].fCode = 71;
    scenario.controller.pageLength = 100; // the seven points take two pages
    Start();
    DeviceCommands::SwitchBictTable switches{};
    switches[0] = {{}, 0, 58, 2, 1};
    switches[2] = {{}, 0, 60, 5, 0};
    // An empty binding is written as well, so that point 6 reads back as 0 later.
    switches[6] = {{}, 0, 0, 0, 0};
    ASSERT_TRUE(commands->WriteStatusBindings(switches));
    auto state = Controller();
    // Invert, nv index and bit number are the written ones, while 71 is still the scenario's
    // value.
    EXPECT_EQ(state.statusPoints[0], (vxsim::SimStatusPoint{1, 58, 2, 71}));
    EXPECT_EQ(state.statusPoints[2].nvIndex, 60);
    EXPECT_EQ(state.statusPoints[2].bitNumber, 5);

    DeviceCommands::BictTable transfers{};
    // The transfers must be read first because the bindings are matched against them by nv index.
    ASSERT_TRUE(commands->FetchBusTransfers(transfers));
    DeviceCommands::SwitchBictTable read{};
    read[6].nvIndex = 99; // overwritten by the device's value
    // Address 0 stands for this controller and is matched as 255. Point 0 with nv 58 thus finds
    // the transfer 2.7:255.58, and the link is recorded on both sides: the transfer in inBict and
    // the point's number in switchIndex.
    ASSERT_TRUE(commands->FetchStatusBindings(read, transfers, 0));
    EXPECT_EQ(read[0].invert, 1);
    EXPECT_EQ(read[0].nvIndex, 58);
    EXPECT_EQ(read[0].bitNumber, 2);
    EXPECT_EQ(read[0].fCode, 71);
    EXPECT_EQ(read[0].inBict, (Tables::BICT{2, 255, 7, 58, 0}));
    EXPECT_EQ(transfers[1].switchIndex, 0);
    EXPECT_EQ(read[2].inBict.sourceAddress, 3) << "target 0 feeds every device";
    EXPECT_EQ(transfers[2].switchIndex, 2);
    EXPECT_EQ(read[6].nvIndex, 0) << "as written";
    EXPECT_EQ(read[1].inBict, Tables::BICT{}) << "no transfer with nv 57";
    EXPECT_EQ(transfers[0].switchIndex, 0) << "a free slot feeds nothing";
}

// Follows one controller through reading, changing and refusing its general settings, so later
// steps rely on the code 5678 and the identifier XY99 written early on.
TEST_F(Conversations, DeviceInformationAlarmNumbersAndProtection) {
    scenario.firmwareText = "VX-310 2.4.9";
    scenario.controller.serial = "12345";
    scenario.controller.ownerName = W("Kiinteistö Oy");
    scenario.controller.ownerAddress = "Katu 1";
    scenario.controller.alarmNumbers[0] = {"PALO", "+358401111111"};
    scenario.controller.smsCentre = {"SANOMA KESKUS", "+358405202999"};
    Start();
    // A value to be replaced, so that the later check proves the identifier came from the
    // controller.
    QString id = "old";
    QString name;
    QString address;
    EXPECT_EQ(commands->FetchDeviceInfo(id, name, address), "VX-310 2.4.9/  nro 12345");
    EXPECT_EQ(id, "AB12");
    EXPECT_EQ(name, U("Kiinteistö Oy"));
    EXPECT_EQ(address, "Katu 1");

    progress.clear();
    // Both the identifier and the code are to change. After success the edits must show the new
    // pair as the current one, with the new code's field emptied.
    DeviceCommands::ProtectionEdits edits{"AB12", "1234", "XY99", "5678"};
    ASSERT_TRUE(commands->WriteGeneralInfo(edits, U("Uusi Omistaja"), U("Tie 2")));
    EXPECT_EQ(edits.serviceCode, "5678");
    EXPECT_EQ(edits.newServiceCode, "");
    EXPECT_EQ(edits.deviceId, "XY99");
    auto state = Controller();
    EXPECT_EQ(state.serviceCode, "5678");
    EXPECT_EQ(state.deviceId, "XY99");
    EXPECT_EQ(state.ownerName, "Uusi Omistaja");
    EXPECT_EQ(state.ownerAddress, "Tie 2");
    // Service codes must not appear in the log shown to the user, neither the old one nor the new
    // one.
    for (const QString& line : progress)
        EXPECT_FALSE(line.contains("5678") || line.contains("1234")) << line.toStdString();

    // Alarm numbers and the SMS centre read the new code from the device.
    EXPECT_TRUE(commands->WriteAlarmNumber(3, "12345", "KOTI"));
    // The Ä of the command word is the byte 5B on the device, which is why CheckCommandText
    // refuses '[' in texts. Number 3 is stored at index 2 of the controller's list.
    EXPECT_EQ(sim->device().textLog().back().command, "ACO 5678 H\x5BL.NUMEROT: nro3: KOTI 12345");
    EXPECT_TRUE(commands->WriteSmsCentre("VIESTIKESKUS", "+358401", "4321", "XY99", "5678"));
    state = Controller();
    EXPECT_EQ(state.alarmNumbers[2], (vxsim::SimAlarmNumber{"KOTI", "12345"}));
    EXPECT_EQ(state.smsCentre, (vxsim::SimAlarmNumber{"VIESTIKESKUS", "+358401"}));
    EXPECT_EQ(state.pin, "4321");

    // "PAR 12345" and its zero character are ten characters: too short to be a number.
    QString number = "x";
    QString alarmName = "x";
    // The read succeeds although the stored number is too short, and gives a placeholder number
    // with a default name that depends on which number was asked for.
    ASSERT_TRUE(commands->FetchAlarmNumber(3, number, alarmName));
    EXPECT_EQ(number, "+358---");
    EXPECT_EQ(alarmName, "KIINT.HOITAJA");
    // One digit more makes the answer eleven characters, enough for the stored number and name to
    // be read back.
    EXPECT_TRUE(commands->WriteAlarmNumber(3, "123456", "KOTI"));
    ASSERT_TRUE(commands->FetchAlarmNumber(3, number, alarmName));
    EXPECT_EQ(number, "123456");
    EXPECT_EQ(alarmName, "KOTI");
    ASSERT_TRUE(commands->FetchAlarmNumber(2, number, alarmName));
    EXPECT_EQ(number, "+358---");
    EXPECT_EQ(alarmName, "VARTIOINTILIIKE");
    // A busy controller echoes the command; the read waits it out.
    ChangeController([](vxsim::ControllerState& c) { c.busyEcho = 2; });
    ASSERT_TRUE(commands->FetchAlarmNumber(1, number, alarmName));
    EXPECT_EQ(number, "+358401111111");
    EXPECT_EQ(alarmName, "PALO");
    // Five echoes in a row outlast the read's patience, so it fails and number keeps what the
    // previous read gave.
    ChangeController([](vxsim::ControllerState& c) { c.busyEcho = 5; });
    EXPECT_FALSE(commands->FetchAlarmNumber(1, number, alarmName));
    EXPECT_EQ(number, "+358401111111");

    // The conversation goes on with the new code and identifier.
    Reopen("5678", "XY99");
    QString centre;
    QString centreNumber;
    QString pin;
    ASSERT_TRUE(commands->FetchSmsSettings(centre, centreNumber, pin));
    EXPECT_EQ(centre, "VIESTIKESKUS");
    EXPECT_EQ(centreNumber, "+358401");
    EXPECT_EQ(pin, "4321");

    // Refused and unsafe writes change nothing.
    ChangeController([](vxsim::ControllerState& c) { c.readOnlyParameters = {7}; });
    DeviceCommands::ProtectionEdits refused{"XY99", "5678", "", "9999"};
    // The controller does not take the new code, so it must stay in its own field. Moving it would
    // leave the designer using a code the device does not know.
    EXPECT_FALSE(commands->WriteGeneralInfo(refused, "Omistaja", "Tie 2"));
    EXPECT_EQ(refused.serviceCode, "5678");
    EXPECT_EQ(refused.newServiceCode, "9999");
    size_t before = CommandCount();
    // Each of these four calls has one unacceptable text: '/' in the address, a blank in the
    // number, ':' in the name, and a PIN of 11 characters where MaxPinLength is 8.
    EXPECT_FALSE(commands->WriteGeneralInfo(edits, "Omistaja", "Tie 2/B"));
    EXPECT_FALSE(commands->WriteAlarmNumber(1, "+358 40", "KOTI"));
    EXPECT_FALSE(commands->WriteAlarmNumber(1, "123", "KO:TI"));
    EXPECT_FALSE(commands->WriteSmsCentre("KESKUS", "123", "Yhteysvirhe", "XY99", "5678"));
    EXPECT_EQ(CommandCount(), before);

    // A lost device: every value stays as it was.
    LoseTheDevice();
    EXPECT_EQ(commands->FetchDeviceInfo(id, name, address), "");
    // Still the identifier from the first read, although the device has been renamed to XY99
    // since. The failed read wrote nothing.
    EXPECT_EQ(id, "AB12");
    EXPECT_EQ(name, U("Kiinteistö Oy"));
    EXPECT_FALSE(commands->FetchAlarmNumber(3, number, alarmName));
    // Number 3 was asked for, but the values are those of number 1 from the last successful read.
    EXPECT_EQ(number, "+358401111111");
    EXPECT_EQ(alarmName, "PALO");
    EXPECT_FALSE(commands->FetchSmsSettings(centre, centreNumber, pin));
    EXPECT_EQ(pin, "4321");
}

TEST_F(Conversations, MeasurementNamesAndDipSwitch) {
    scenario.controller.pageLength = 60;
    scenario.controller.dip = 128;
    Start();
    EXPECT_TRUE(commands->WriteMeasurementName(1, U("Ulko")));
    EXPECT_TRUE(commands->WriteMeasurementName(12, U("Sisä")));
    EXPECT_TRUE(commands->WriteMeasurementName(3, U("Ulkolämpö")));
    // Eight more names push the list over several pages of 60 characters, so that M27 has to be
    // looked for beyond the first.
    for (int n = 20; n < 28; ++n)
        EXPECT_TRUE(commands->WriteMeasurementName(n, "Piste " + QString::number(n)));
    EXPECT_EQ(Controller().measurementNames.at(3), W("Ulkolämpö"));
    size_t before = CommandCount();
    EXPECT_FALSE(commands->WriteMeasurementName(2, "X =0/ M4: Y"));
    EXPECT_EQ(CommandCount(), before);
    // The names the designer gives from the input functions go as they are and are read back
    // whole, though the entry is longer than a page's room.
    EXPECT_TRUE(commands->WriteMeasurementName(5, U("Ulkolämpötilan NTC-mittaus")));
    EXPECT_EQ(commands->FetchMeasurementNames(5), U("Ulkolämpötilan NTC-mittaus"));
    // Only a name the command could not carry is refused, with what it may be.
    before = CommandCount();
    // The 227 in the message means that the rest of the command takes 250 - 227 = 23 characters,
    // so this one would have been 263 long.
    EXPECT_FALSE(commands->WriteMeasurementName(6, QString(240, 'x')));
    EXPECT_EQ(CommandCount(), before);
    EXPECT_EQ(progress.last(), U("Mittauksen M6 nimi on liian pitkä (240 merkkiä, enintään 227 "
                                 "merkkiä)."));

    bool ok = false;
    EXPECT_EQ(commands->FetchMeasurementNames(1, &ok), "Ulko");
    EXPECT_TRUE(ok);
    EXPECT_EQ(commands->FetchMeasurementNames(12), U("Sisä"));
    EXPECT_EQ(commands->FetchMeasurementNames(3), U("Ulkolämpö"));
    EXPECT_EQ(commands->FetchMeasurementNames(27), "Piste 27") << "on a later page";
    // M2 has no name, which gives the same empty text as a failed read. ok stays true and tells
    // the two apart.
    EXPECT_EQ(commands->FetchMeasurementNames(2, &ok), "");
    EXPECT_TRUE(ok);
    // M1's markers are not M12's.
    ChangeController([](vxsim::ControllerState& c) { c.measurementNames = {{12, "Sis"}}; });
    EXPECT_EQ(commands->FetchMeasurementNames(1, &ok), "");
    EXPECT_TRUE(ok);

    // The scenario's 128 reads as master, and 127 below as slave. The result is also the last
    // progress line.
    EXPECT_EQ(commands->ReadDipSwitch(), DeviceCommands::DipSwitch::Master);
    EXPECT_EQ(progress.last(), "Master");
    ChangeController([](vxsim::ControllerState& c) { c.dip = 127; });
    EXPECT_EQ(commands->ReadDipSwitch(), DeviceCommands::DipSwitch::Slave);
    EXPECT_EQ(progress.last(), "Slave");

    LoseTheDevice();
    EXPECT_EQ(commands->ReadDipSwitch(), DeviceCommands::DipSwitch::Failed);
    before = CommandCount();
    EXPECT_EQ(commands->FetchMeasurementNames(1, &ok), "");
    // ok was true from the read before, so this shows that the lost connection clears it.
    EXPECT_FALSE(ok);
    EXPECT_EQ(CountStartingWith(CommandsSince(before), "ACO 1 MITTAUKSET"), 0u)
        << "stops at the first lost page";
}

TEST_F(Conversations, ClosedDialogueSendsNothing) {
    Start();
    dialogue->CloseKvproto();
    progress.clear();
    size_t before = CommandCount();
    QStringList lines;
    QString a, b, c;
    DeviceCommands::BusDeviceTable devices{};
    // 6 is EntityNotOpen, a result of its own, so a closed dialogue is not mistaken for a refusal
    // by the controller.
    EXPECT_EQ(commands->ProgramEntity("+VO-01 X=M1"), 6);
    EXPECT_EQ(commands->FetchEntities(lines), 0);
    EXPECT_FALSE(commands->FetchBusDevices(devices, "AB12"));
    EXPECT_EQ(commands->FetchDeviceInfo(a, b, c), "");
    EXPECT_EQ(commands->ReadDipSwitch(), DeviceCommands::DipSwitch::Failed);
    EXPECT_EQ(CommandCount(), before);
    // Each of the five calls leaves one "..." line and sends nothing.
    EXPECT_EQ(progress, QStringList(5, "..."));
}

// Runs the same commands with the real connection window in place of the fixture's callbacks, to
// check that their effects reach its memo and flags.
TEST_F(Conversations, RunOnTheConnectionWindow) {
    scenario.controller.refusals = {{"VO-02", vxsim::EntityRefusal::Taken}};
    Start();
    // The window opens a dialogue of its own on the same link, so the fixture's must be closed
    // first.
    dialogue->CloseKvproto();
    fields.autoLogClose = true;
    // Message boxes are answered with OK for the length of the test, since nobody is there to
    // press a button.
    platform::ui::ScopedAnswerer answerer(
        platform::ui::Answerer([](const platform::ui::MessageRequest&) { return platform::IDOK; }));
    TConnectForm form(nullptr, 0, "1234", link.get(), fields);
    ASSERT_TRUE(form.Opened());
    DeviceCommands onWindow(ConversationOf(form));
    EXPECT_EQ(onWindow.ProgramEntity(U("+VO-01 Ulkovalot=M1F01R1F29")), 1);
    // An accepted write leaves the window free to close by itself. The refusal after it switches
    // that off.
    EXPECT_TRUE(form.AutoClose);
    EXPECT_EQ(onWindow.ProgramEntity(U("+VO-02 Varattu=M1F01")), 2);
    EXPECT_FALSE(form.AutoClose) << "a refusal keeps the window for the engineer to read";
    QStringList lines;
    EXPECT_EQ(onWindow.FetchEntities(lines), 1);
    EXPECT_TRUE(form.EntityListFetched);
    QString memo = form.LogMemo->toPlainText();
    EXPECT_TRUE(memo.contains("Lähetetään: +VO-01 Ulkovalot=M1F01R1F29 ...\nLähetetty"));
    EXPECT_TRUE(memo.contains("Virhe!\nLyhytnimi on varattu!"));
    EXPECT_TRUE(memo.contains("Haettu: VO-01 Ulkovalot=M1F01R1F29"));
    // The picture is saved only when the environment variable names a folder; the checks do not
    // depend on it.
    if (const char* shot = std::getenv("VX_SCREENSHOT_DIR"))
        form.grab().save(QString(shot) + "/conversation.png");
    // The refusal switched this off, which makes the window wait for the user. It is set again
    // before the test closes the form.
    form.AutoClose = true;
    form.close();
}

} // namespace
