// The dialogue through the whole chain: TClientConnection, the hub's server core on a free port,
// the real kvcom loaded from a private copy of the suite, and the simulated controller on a
// pseudo-terminal linked as COM1 in that copy's device folder.

#include "common/ClientConnection.h"
#include "designer/connection/TConnectForm.h"
#include "designer/connection/TextDialogue.h"
#include "hub/HubServer.h"
#include "hub/testing/KvcomCopy.h"
#include "platform/TextCodec.h"
#include "platform/ui/MessageBox.h"
#include "sim/vx310sim/Simulator.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

// The scenario holds raw code page bytes, while the literals in this source are UTF-8.
vxsim::Bytes W1252(const char* utf8) {
    QByteArray b = platform::ToWindows1252(QString::fromUtf8(utf8));
    return vxsim::Bytes(b.begin(), b.end());
}

std::string Str(const vxsim::Bytes& b) {
    return std::string(b.begin(), b.end());
}

// SetUp only prepares data; a test calls Start() itself and can change the scenario before that.
// Helpers that use the simulator or the link need Start() to have run.
struct EndToEnd : ::testing::Test {
    // Declared first and so destroyed last: the library and the device folder used by the other
    // members lie inside this copy.
    vxtest::SuiteCopy copy{"dialog-e2e"};
    vxsim::Scenario scenario;
    std::unique_ptr<vxsim::Simulator> sim;
    std::unique_ptr<hub::testing::KvcomCopy> kvcom;
    std::unique_ptr<hub::BoundLinkFunctions> functions;
    std::unique_ptr<hub::HubServer> server;
    // The server works on this very record while it runs, so tests read it under WithHubLock.
    hub::HubClientTable table;
    uint16_t port = 0;
    std::unique_ptr<TClientConnection> link;
    DeviceFieldsRecord fields;
    QStringList progress;

    void SetUp() override {
        // These values have to agree with the rest of the fixture: "4321" is the default code of
        // Dialogue(), "AB12" the identifier in fields, and "2468" the text the log test looks for.
        scenario.values.emplace_back(7, W1252("4321"));
        scenario.values.emplace_back(120, W1252("AB12"));
        scenario.values.emplace_back(154, W1252("2468"));
        fields.deviceId = "AB12";
        // Otherwise the connection window would stop to ask for the connection method.
        fields.slaveMethodChosen = true;
        fields.programFolder = QString::fromStdString(copy.root());
    }

    // Builds the chain from the far end. The simulator comes first so that COM1 exists in the
    // device folder, then the library, the server that calls it, and last the client, which needs
    // the port number.
    void Start() {
        sim = std::make_unique<vxsim::Simulator>(scenario);
        std::string error;
        ASSERT_TRUE(sim->start({1, copy.devices(), ""}, &error)) << error;

        kvcom = std::make_unique<hub::testing::KvcomCopy>(copy.path("libkvcom.so"));
        ASSERT_TRUE(kvcom->ok()) << kvcom->error();
        functions = std::make_unique<hub::BoundLinkFunctions>(kvcom->dll());
        server = std::make_unique<hub::HubServer>(*functions);
        table.ComNumber = 1;
        ASSERT_TRUE(server->HubStartServer(0, table));
        // The server was started on port 0, which lets the system choose a free one; the real
        // number is known only once it listens. A result of 0 means it did not get that far in
        // five seconds.
        port = server->WaitUntilListening(std::chrono::seconds(5));
        ASSERT_NE(port, 0);
        ASSERT_TRUE(server->HubSetComNumber(1));
        link = std::make_unique<TClientConnection>("localhost", port);
        ASSERT_TRUE(link->Connect());
    }

    // Takes the chain down from the client's end, so that the server has stopped before the
    // library it calls is unloaded. The null checks cover a Start() that gave up half way.
    void TearDown() override {
        link.reset();
        if (server)
            server->HubStopServer();
        server.reset();
        kvcom.reset();
        if (sim)
            sim->stop();
    }

    // The bus address is copied from fields during this call, so a test changes
    // fields.slaveAddress before it.
    std::unique_ptr<TextDialogue> Dialogue(const QString& code = "4321") {
        TextDialogue::Callbacks callbacks;
        callbacks.progress = [this](const QString& line) { progress << line; };
        auto d = std::make_unique<TextDialogue>(link.get(), fields, code, callbacks);
        d->SetBusAddress(fields.slaveAddress);
        return d;
    }

    // The simulator's text log from its start on, oldest first. Tests skip the entries of earlier
    // steps by index; entry 0 is the protection check once a dialogue has been opened.
    std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const vxsim::TextExchange& e : sim->device().textLog())
            out.push_back(e.command);
        return out;
    }

    // The simulator is already running when a test calls this, so the list is replaced inside
    // withState. The entries are joined with "/" in the answers.
    void SetList(const std::string& keyword, std::vector<std::string> entries) {
        sim->device().withState([&](vxsim::DeviceState& state) {
            state.pagedLists[0][keyword] = vxsim::PagedList{std::move(entries), "/", "", false};
            return 0;
        });
    }

    // skip lets that many matching requests through before the fault begins, and count says how
    // many are then spoiled.
    vxsim::Fault Fault(vxsim::FaultKind kind, uint8_t variable, unsigned count, unsigned skip = 0) {
        vxsim::Fault f = vxsim::Fault::make(kind);
        f.variable = variable;
        f.count = count;
        f.skip = skip;
        return f;
    }
};

} // namespace

TEST_F(EndToEnd, ProtectionCheck) {
    Start();
    struct Case {
        const char* name;
        const char* code;
        const char* id;
        bool opened;
        const char* line;
    };
    // The code and the identifier are both judged from the answer to one "ACO <code> SUOJA"
    // command. Success adds no line of its own, so the last progress line is still the one
    // announcing the check.
    const Case cases[] = {
        {"right code", "4321", "AB12", true, "Tarkistetaan yhteyttä..."},
        {"wrong code", "1111", "AB12", false, "Huoltokoodi on väärä!"},
        {"wrong identifier", "4321", "CD34", false, "Laitetunnus on väärä!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progress.clear();
        fields.deviceId = c.id;
        auto dialogue = Dialogue(c.code);
        EXPECT_EQ(dialogue->OpenKvproto(), c.opened);
        EXPECT_EQ(progress.last(), QString::fromUtf8(c.line));
        EXPECT_EQ(Commands().back(), std::string("ACO ") + c.code + " SUOJA");
        // Closing must report success after a failed open too.
        EXPECT_TRUE(dialogue->CloseKvproto());
    }
    server->WithHubLock([&] {
        EXPECT_FALSE(server->DeviceLink().IsOpen());
        return 0;
    });
}

TEST_F(EndToEnd, UnreachableDeviceFailsTheOpen) {
    Start();
    fields.slaveAddress = 5; // nobody answers there
    auto dialogue = Dialogue();
    EXPECT_FALSE(dialogue->OpenKvproto());
    EXPECT_FALSE(dialogue->Opened());
    EXPECT_TRUE(progress.contains("Virhe yhteyden avaamisessa!"));
    EXPECT_TRUE(dialogue->CloseKvproto());
    // The open does not give up at the first silence: the simulator counts at least three requests
    // it left unanswered.
    EXPECT_GE(sim->stats().silent, 3u);
}

TEST_F(EndToEnd, UnreachableHubFailsTheOpenWithoutTraffic) {
    Start();
    TClientConnection nowhere("localhost", 1); // nothing listens on port 1
    EXPECT_FALSE(nowhere.Connect());
    // Uses the unconnected link in place of the fixture's. The working chain still stands beside
    // it, so the request count of 0 below shows that nothing reached the controller.
    TextDialogue dialogue(&nowhere, fields, "4321",
                          {[this](const QString& l) { progress << l; }, {}, {}});
    EXPECT_FALSE(dialogue.OpenKvproto());
    EXPECT_EQ(progress.mid(0, 2), (QStringList{"...", "Virhe yhteyden avaamisessa!"}));
    EXPECT_TRUE(dialogue.CloseKvproto());
    EXPECT_EQ(sim->stats().requests, 0u);
}

TEST_F(EndToEnd, LettersOnTheWire) {
    Start();
    auto dialogue = Dialogue();
    ASSERT_TRUE(dialogue->OpenKvproto());
    dialogue->SendString(QString::fromUtf8("Vähän_öljyä"));
    auto log = sim->device().textLog();
    ASSERT_FALSE(log.empty());
    // On the wire ä is 7B, ö is 7C and the underscore 11. A hex escape takes in each hex digit
    // that follows it, so a text with a letter from a to f right after one needs a split literal.
    EXPECT_EQ(log.back().command, "V\x7Bh\x7Bn\x11\x7Cljy\x7B");

    SetList("TOIMINNOT", {Str(W1252("ÄÖÅ_äöå"))});
    QByteArray answer = dialogue->SendString("ACO TOIMINNOT");
    // The way back is checked as well: the letters are decoded again, and the answer keeps its
    // closing zero character.
    EXPECT_EQ(TextDialogue::Decode(answer), QString::fromUtf8("TOIMINNOT: ÄÖÅ_äöå") + QChar(0));
}

TEST_F(EndToEnd, BadAnswersAreRetriedAfterAnUnlock) {
    Start();
    SetList("TOIMINNOT", {"VO-01"});
    auto dialogue = Dialogue();
    ASSERT_TRUE(dialogue->OpenKvproto());
    sim->addFault(Fault(vxsim::FaultKind::NoAnswer, 252, 1));
    // The text has 16 characters; length 17 takes in the literal's zero, which the answer carries
    // too.
    EXPECT_EQ(dialogue->SendString("ACO TOIMINNOT"), QByteArray("TOIMINNOT: VO-01", 17));
    auto commands = Commands();
    // Entry 0, the protection check from the open, is skipped. One lost answer costs an unlock and
    // a second try, and the caller sees just the good answer.
    EXPECT_EQ(std::vector<std::string>(commands.begin() + 1, commands.end()),
              (std::vector<std::string>{"ACO TOIMINNOT", "UNLOCK AB12 4321", "ACO TOIMINNOT"}));

    sim->clearFaults();
    sim->addFault(Fault(vxsim::FaultKind::ErrorAnswer, 252, 3));
    EXPECT_EQ(dialogue->SendString("ACO TOIMINNOT"), QByteArray("Yhteysvirhe"));
    commands = Commands();
    // Skips the protection check and the three commands of the first part. After two failed tries,
    // each followed by an unlock, the dialogue gives up with its error text.
    EXPECT_EQ(std::vector<std::string>(commands.begin() + 4, commands.end()),
              (std::vector<std::string>{"ACO TOIMINNOT", "UNLOCK AB12 4321", "ACO TOIMINNOT",
                                        "UNLOCK AB12 4321"}));
}

TEST_F(EndToEnd, ListsArePagedAndALostLinkStopsThem) {
    Start();
    std::vector<std::string> names;
    for (int i = 1; i <= 70; ++i)
        names.push_back(QString("VO-%1").arg(i, 2, 10, QChar('0')).toStdString());
    // Seventy names do not fit one answer, which forces the paging.
    SetList("TOIMINNOT", names);
    auto dialogue = Dialogue();
    ASSERT_TRUE(dialogue->OpenKvproto());
    auto pages = dialogue->FetchPages("TOIMINNOT", 99, TextDialogue::PageEnd::NotAvailable, false);
    EXPECT_TRUE(pages.complete);
    ASSERT_GE(pages.pages.size(), 2);
    QStringList got;
    for (const QByteArray& p : pages.pages) {
        QString text = TextDialogue::Decode(p);
        EXPECT_TRUE(text.startsWith("TOIMINNOT: "));
        EXPECT_FALSE(text.contains("jatkuu"));
        // Drops the 11 characters of "TOIMINNOT: " and the closing zero, so that the split leaves
        // bare names.
        got << text.mid(11).chopped(1).split('/');
    }
    // The count together with the first and last name shows that no entry was lost or doubled
    // where pages meet.
    EXPECT_EQ(got.size(), 70);
    EXPECT_EQ(got.first(), "VO-01");
    EXPECT_EQ(got.last(), "VO-70");
    // Page 0 is asked without a number, so with three pages numbered 0 to 2 the last command is
    // "ACO 3 TOIMINNOT", the one that finds no more.
    EXPECT_EQ(Commands().back(), "ACO " + std::to_string(pages.pages.size()) + " TOIMINNOT");

    // The controller falls silent after the first page: the list stops there.
    size_t before = Commands().size();
    // With skip 1 the first page is still answered; the count of 0 sets no end to the silence
    // after it.
    sim->addFault(Fault(vxsim::FaultKind::NoAnswer, 252, 0, 1));
    pages = dialogue->FetchPages("TOIMINNOT", 99, TextDialogue::PageEnd::NotAvailable, false);
    EXPECT_TRUE(pages.connectionError);
    EXPECT_EQ(pages.pages.size(), 1);
    auto commands = Commands();
    // Page 1 gets its two tries and page 2 is not asked for.
    EXPECT_EQ(std::vector<std::string>(commands.begin() + long(before), commands.end()),
              (std::vector<std::string>{"ACO TOIMINNOT", "ACO 1 TOIMINNOT", "UNLOCK AB12 4321",
                                        "ACO 1 TOIMINNOT", "UNLOCK AB12 4321"}));
}

TEST_F(EndToEnd, LogFileMasksEveryCodeAndPin) {
    Start();
    auto dialogue = Dialogue();
    // The log must exist before the open, or the protection check would be missing from it.
    ASSERT_TRUE(dialogue->CreateLog(fields.programFolder));
    ASSERT_TRUE(dialogue->OpenKvproto());
    dialogue->CloseKvproto();
    dialogue->CloseLog();
    QFile file(dialogue->LogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString log = TextDialogue::Decode(file.readAll());
    EXPECT_FALSE(log.contains("4321")) << log.toStdString();
    EXPECT_FALSE(log.contains("2468")) << log.toStdString();
    QStringList entries;
    // Drops the first two tab-separated columns and keeps the entry itself.
    for (const QString& line : log.split("\r\n", Qt::SkipEmptyParts))
        entries << line.section('\t', 2);
    // The service code is masked in both directions and the PIN in the answer, while the
    // identifier AB12 stays readable.
    EXPECT_EQ(entries, (QStringList{"TX: ACO **** $SJ", "RX: $SJS: $LT=AB12/ $HK=****/ PIN=****",
                                    "kvproto closed"}));
}

TEST_F(EndToEnd, OpenAndCloseUseTheHubsItems) {
    Start();
    auto dialogue = Dialogue();
    EXPECT_TRUE(dialogue->ReadComNumber());
    EXPECT_EQ(dialogue->ComNumber(), 1);
    ASSERT_TRUE(dialogue->OpenKvproto());
    // The open is visible at the hub in two places: the taken flag in the shared record and the
    // device link. Both must be back at rest after the close.
    server->WithHubLock([&] {
        EXPECT_EQ(table.DeviceTaken, 1);
        EXPECT_TRUE(server->DeviceLink().IsOpen());
        return 0;
    });
    dialogue->ReadDeviceTaken();
    EXPECT_TRUE(dialogue->CloseKvproto());
    server->WithHubLock([&] {
        EXPECT_EQ(table.DeviceTaken, 0);
        EXPECT_FALSE(server->DeviceLink().IsOpen());
        return 0;
    });
}

TEST_F(EndToEnd, ConnectionWindowRunsATransferAndChecksTheDeviceType) {
    Start();
    // Lets form.close() finish without waiting for a click on "Sulje".
    fields.autoLogClose = true;
    fields.serialText = "123456789";
    QStringList captions;
    // Answers the message box with OK and notes its caption; without it the test would stand
    // waiting for a user.
    platform::ui::ScopedAnswerer answerer(
        platform::ui::Answerer([&](const platform::ui::MessageRequest& r) {
            captions << r.caption;
            return platform::IDOK;
        }));
    // The constructor opens the dialogue itself, which is why the test does not use Dialogue().
    TConnectForm form(nullptr, 0, "4321", link.get(), fields);
    ASSERT_TRUE(form.Opened());
    EXPECT_EQ(form.LogMemo->toPlainText().split('\n').first(), "Avataan yhteyttä portista COM1...");
    SetList("TOIMINNOT", {"VO-01"});
    EXPECT_EQ(form.SendString("ACO TOIMINNOT"), QByteArray("TOIMINNOT: VO-01", 17));
    form.close();
    // This serial text brings up exactly one message, at closing time.
    EXPECT_EQ(captions, QStringList{QString::fromUtf8("Väärä laitetyyppi")});
    EXPECT_TRUE(form.LogMemo->toPlainText().endsWith("Yhteys suljettu"));
    QFile log(QDir(fields.programFolder).filePath("Kv_DCon.log"));
    EXPECT_TRUE(log.exists());
    // The log file must not be readable by the group or by others.
    EXPECT_EQ(log.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}
