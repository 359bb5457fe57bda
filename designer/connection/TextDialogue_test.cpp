/*
 * Runs TextDialogue over a real TClientConnection against a scripted hub, behind which a
 * FakeDevice records the traffic and supplies the answers. The tests set the device's answers or
 * failures, call the dialogue, then compare the recorded commands, the progress lines and the log.
 * They cover addressing and letters, retries, opening and closing, page lists and the masking of
 * codes. LogLines and LogEntries close the log, so they are called after the last exchange of
 * interest.
 */
#include "designer/connection/TextDialogue.h"

#include "common/ClientConnection.h"
#include "common/testing/ScriptedHub.h"
#include "designer/connection/testing/FakeDevice.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <deque>
#include <mutex>
#include <sys/stat.h>

using testing_support::Bytes;
using testing_support::FakeDevice;
using testing_support::HubReply;
using testing_support::ScriptedHub;

namespace {

// Takes the length explicitly, since an answer's zero byte would otherwise end the string and be
// lost.
QByteArray B(const char* s, qsizetype n) {
    return QByteArray(s, n);
}

// Member order matters: the hub's handler uses device, the link needs the hub's port, and the
// dialogue uses link and fields. Destruction runs the other way, so the dialogue goes first.
struct DialogueFixture : ::testing::Test {
    FakeDevice device;
    ScriptedHub hub{[this](const Bytes& m) { return device.Handle(m); }};
    TClientConnection link{"127.0.0.1", hub.port()};
    DeviceFieldsRecord fields;
    QStringList progress;
    QTemporaryDir folder;
    std::unique_ptr<TextDialogue> dialogue;

    void SetUp() override {
        ASSERT_TRUE(link.Connect());
        fields.deviceId = "AB12";
        MakeDialogue("1234");
    }
    // A new dialogue starts without learned codes, connection state or open log, but shares the
    // link and fields with the one it replaces. Its progress lines go on being added to the same
    // list.
    void MakeDialogue(const QString& code) {
        TextDialogue::Callbacks callbacks;
        callbacks.progress = [this](const QString& line) { progress << line; };
        dialogue = std::make_unique<TextDialogue>(&link, fields, code, callbacks);
    }
    QStringList LogLines() {
        // Closing flushes the file, but later entries are dropped until CreateLog is called again,
        // which empties it.
        dialogue->CloseLog();
        QFile f(QDir(folder.path()).filePath("Kv_DCon.log"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines;
        // Each line ends in CR LF: the split removes the LF, the chop the CR, and the empty piece
        // after the last LF is skipped.
        for (const QByteArray& l : f.readAll().split('\n'))
            if (!l.isEmpty())
                lines << TextDialogue::Decode(l.chopped(l.endsWith('\r') ? 1 : 0));
        return lines;
    }
    // The entry texts of the log, without the time stamps.
    QStringList LogEntries() {
        // The date and the time each end with a tab, so the entry is everything from the third
        // field on, including tabs of its own.
        QStringList entries;
        for (const QString& l : LogLines())
            entries << l.section('\t', 2);
        return entries;
    }
};

} // namespace

TEST_F(DialogueFixture, CommandGoesToTheBusAddressOfTheDevice) {
    dialogue->SetBusAddress(3);
    EXPECT_EQ(dialogue->SendString("ACO TOIMINNOT"), B("OK\0", 3));
    // Address 3 gives 3 * 256 = 768; 768 + 251 = 1019 for the write and 768 + 252 = 1020 for the
    // read.
    EXPECT_EQ(device.Commands(SNVT_WRITE), std::vector<int>{1019});
    EXPECT_EQ(device.Commands(SNVT_READ), std::vector<int>{1020});
}

TEST_F(DialogueFixture, LettersAreConvertedBothWays) {
    // These three bytes must come back as Ä, Ö and Å, with the zero byte kept.
    device.answerFor = [](const std::string&) { return Bytes{0x5B, 0x5C, 0x0E, 0}; };
    QByteArray answer = dialogue->SendString(QString::fromUtf8("Vähän_öljyä"));
    EXPECT_EQ(answer, TextDialogue::Encode(QString::fromUtf8("ÄÖÅ")) + QByteArray(1, '\0'));
    // One write and one read: the answer was accepted at the first attempt.
    ASSERT_EQ(device.traffic.size(), 2u);
    // On the wire ä is 0x7B, ö is 0x7C and the underscore 0x11; plain letters are unchanged and
    // the zero byte is sent along.
    EXPECT_EQ(device.traffic[0].data,
              (Bytes{'V', 0x7B, 'h', 0x7B, 'n', 0x11, 0x7C, 'l', 'j', 'y', 0x7B, 0}));
}

TEST_F(DialogueFixture, AnswerKeepsItsZeroByteAndStopsThere) {
    // The bytes after the zero must not reach the caller, so 5 bytes become 3.
    device.answerFor = [](const std::string&) { return Bytes{'O', 'K', 0, 'x', 'y'}; };
    QByteArray answer = dialogue->SendString("PAR RD 5");
    EXPECT_EQ(answer.size(), 3);
    EXPECT_EQ(answer, B("OK\0", 3));
}

TEST_F(DialogueFixture, RetryAndUnlockRules) {
    // writes and answers are used up in order by every exchange, the unlocks included. When they
    // run out, writes succeed and the answer is "OK".
    struct Case {
        const char* name;
        std::deque<bool> writes;
        std::deque<Bytes> answers;
        QByteArray result;
        std::vector<std::string> wire;
        QStringList log; // entries other than TX and RX
    };
    const std::string unlock = "UNLOCK AB12 1234";
    // In the second case "x" fails the command, "ok" is used up by the unlock, and the empty
    // answer fails the second attempt; one more unlock follows before giving up. In the third the
    // unlock writes succeed between the failing command writes, and the last failure is followed
    // by no unlock. Failed reads add no log entry of their own, failed writes do.
    const Case cases[] = {
        {"one bad answer", {}, {{'x', 0}}, B("OK\0", 3), {"PAR RD 5", unlock, "PAR RD 5"}, {}},
        {"two bad answers",
         {},
         {{'x', 0}, {'o', 'k', 0}, {0}},
         "Yhteysvirhe",
         {"PAR RD 5", unlock, "PAR RD 5", unlock},
         {}},
        {"three failed writes",
         {false, true, false, true, false},
         {},
         "Yhteysvirhe",
         {"PAR RD 5", unlock, "PAR RD 5", unlock, "PAR RD 5"},
         {"Error in reading data. Re try!", "Error in reading data. Re try!",
          "Error in reading data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The traffic and queues are set anew, so nothing left from one case leads into the next;
        // CreateLog empties the log likewise.
        device.traffic.clear();
        device.writeResults = c.writes;
        device.queuedAnswers = c.answers;
        ASSERT_TRUE(dialogue->CreateLog(folder.path()));
        EXPECT_EQ(dialogue->SendString("PAR RD 5"), c.result);
        EXPECT_EQ(device.Commands(), c.wire);
        // TX and RX entries are left out, so that only the error entries of the retry rules are
        // compared.
        QStringList other;
        for (const QString& e : LogEntries())
            if (!e.startsWith("TX: ") && !e.startsWith("RX: "))
                other << e;
        EXPECT_EQ(other, c.log);
    }
}

TEST_F(DialogueFixture, OverlongCommandIsRefusedBeforeAnythingIsSent) {
    ASSERT_TRUE(dialogue->CreateLog(folder.path()));
    // Exactly 250 characters is still accepted; the limit is passed only at 251.
    EXPECT_EQ(dialogue->SendString(QString(250, 'A')), B("OK\0", 3));
    device.traffic.clear();
    EXPECT_TRUE(dialogue->SendString(QString(251, 'A')).isEmpty());
    // The refusal comes before any write, so not even an unlock is sent.
    EXPECT_TRUE(device.traffic.empty());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(progress.last().contains("liian pitkä")) << progress.last().toStdString();
    EXPECT_TRUE(LogEntries().last().startsWith("Command too long (251"));
}

TEST_F(DialogueFixture, UnlockConvertsLettersLikeEveryCommand) {
    fields.deviceId = QString::fromUtf8("Ä_12");
    // The service code is copied when a dialogue is made, so a new one is needed; the device
    // identifier is read from the fields at each unlock.
    MakeDialogue(QString::fromUtf8("ö234"));
    dialogue->UnlockDevice(0);
    ASSERT_FALSE(device.traffic.empty());
    // Base 0 puts the command in variable 251. The identifier and the code are both converted: Ä
    // to 0x5B, the underscore to 0x11 and ö to 0x7C.
    EXPECT_EQ(device.traffic[0].index, 251);
    EXPECT_EQ(device.traffic[0].data, (Bytes{'U', 'N', 'L', 'O', 'C', 'K', ' ', 0x5B, 0x11, '1',
                                             '2', ' ', 0x7C, '2', '3', '4', 0}));
}

TEST_F(DialogueFixture, ProtectionCheckJudgesTheAnswer) {
    struct Case {
        const char* name;
        bool connectOk;
        Bytes answer;
        bool opened;
        QString line; // the last progress line
        QString log;  // the last log entry
    };
    // Adds the zero byte that ends a device answer; the check counts it in the answer's size.
    auto T = [](const char* s) {
        Bytes b(s, s + strlen(s));
        b.push_back(0);
        return b;
    };
    // "Virhe!" counts as a wrong code only after position 1: in "SUOJA: Virhe!" it stands at 8,
    // while at position 1 the identifier decides. "OK" with its zero byte has 3 bytes, below the 4
    // required, so it is treated as a failed connection. COM0 appears in the log because
    // ReadComNumber is not called here.
    const Case cases[] = {
        {"right code", true, T("SUOJAUS: LAITETUNNUS=AB12/ HUOLTOKOODI=1234"), true,
         "Tarkistetaan yhteyttä...", "RX: $SJS: $LT=AB12/ $HK=****"},
        {"wrong code", true, T("SUOJA: Virhe! Huoltokoodi"), false, "Huoltokoodi on väärä!",
         "Service code error"},
        {"Virhe! first", true, T("Virhe! LAITETUNNUS=AB12"), true, "Tarkistetaan yhteyttä...",
         "RX: Virhe! $LT=AB12"},
        {"Virhe! first, other id", true, T("Virhe!"), false, "Laitetunnus on väärä!",
         "Device ID error"},
        {"wrong identifier", true, T("SUOJAUS: LAITETUNNUS=CD34"), false, "Laitetunnus on väärä!",
         "Device ID error"},
        {"too short", true, T("OK"), false, " - ovatko liukukytkimet oikeissa asennoissa?",
         "kvproto open failed, COM0"},
        {"device not connected",
         false,
         {},
         false,
         " - ovatko liukukytkimet oikeissa asennoissa?",
         "kvproto open failed, COM0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.traffic.clear();
        device.connectOk = c.connectOk;
        device.answerFor = [&](const std::string&) { return c.answer; };
        progress.clear();
        // Made anew for each case, so the connected and opened flags start false.
        MakeDialogue("1234");
        ASSERT_TRUE(dialogue->CreateLog(folder.path()));
        EXPECT_EQ(dialogue->OpenKvproto(), c.opened);
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_EQ(progress.last(), c.line);
        EXPECT_EQ(LogEntries().last(), c.log);
        // Even a failed open marks the device as taken and tries to connect, in that order. After
        // a refused connect nothing more is sent, so the traffic stays at two messages.
        ASSERT_GE(device.traffic.size(), 2u);
        EXPECT_EQ(device.traffic[0].command, DATA_WRITE);
        EXPECT_EQ(device.traffic[0].index, DEVICE_TAKEN);
        EXPECT_EQ(device.traffic[0].data, (Bytes{'t', 'r', 'u', 'e'}));
        EXPECT_EQ(device.traffic[1].command, DEVICE_CONNECT);
        if (c.connectOk)
            EXPECT_EQ(device.Commands()[0], "ACO 1234 SUOJA");
        else
            EXPECT_EQ(device.traffic.size(), 2u);
    }
}

TEST_F(DialogueFixture, FailedOpenShowsTheCheckList) {
    device.connectOk = false;
    EXPECT_FALSE(dialogue->OpenKvproto());
    EXPECT_FALSE(dialogue->Opened());
    // The whole list is compared, so the order counts as well: the dots come before the connect
    // attempt and the check list after it.
    EXPECT_EQ(progress, (QStringList{"...", "Virhe yhteyden avaamisessa!", " ", "Tarkista",
                                     " - onko Master/Slave ja laiteosoite valittu oikein?",
                                     " - varaako jokin muu sovellus COM-portin?",
                                     " - ovatko liukukytkimet oikeissa asennoissa?"}));
}

TEST_F(DialogueFixture, DisconnectOnlyAfterASuccessfulConnect) {
    device.connectOk = false;
    dialogue->OpenKvproto();
    // With no connection to release, closing succeeds at once and sends no disconnect.
    EXPECT_TRUE(dialogue->CloseKvproto());
    EXPECT_TRUE(device.Commands(DEVICE_DISCONNECT).empty());

    device.connectOk = true;
    // Holds the identifier AB12 of the fixture and no error text, which is enough for the
    // protection check to pass.
    device.answerFor = [](const std::string&) {
        return Bytes{'L', 'A', 'I', 'T', 'E', 'T', 'U', 'N', 'N',
                     'U', 'S', '=', 'A', 'B', '1', '2', 0};
    };
    MakeDialogue("1234");
    ASSERT_TRUE(dialogue->OpenKvproto());
    // Two failed attempts and a successful third make three disconnects, and the retries add no
    // progress lines.
    device.disconnectFailures = 2;
    progress.clear();
    EXPECT_TRUE(dialogue->CloseKvproto());
    EXPECT_EQ(device.Commands(DEVICE_DISCONNECT).size(), 3u);
    EXPECT_EQ(progress, (QStringList{"Suljetaan yhteyttä...", "Yhteys suljettu"}));
    EXPECT_FALSE(dialogue->Opened());
}

TEST_F(DialogueFixture, CloseGivesUpAfterFiveFailedDisconnects) {
    device.answerFor = [](const std::string&) {
        return Bytes{'L', 'A', 'I', 'T', 'E', 'T', 'U', 'N', 'N',
                     'U', 'S', '=', 'A', 'B', '1', '2', 0};
    };
    ASSERT_TRUE(dialogue->OpenKvproto());
    // More failures than the five attempts allowed, so it is the loop's limit that ends the
    // closing.
    device.disconnectFailures = 9;
    EXPECT_FALSE(dialogue->CloseKvproto());
    EXPECT_EQ(device.Commands(DEVICE_DISCONNECT).size(), 5u);
    EXPECT_EQ(progress.last(), "Yhteyden sulkeminen epäonnistui!");
}

TEST_F(DialogueFixture, ComNumberComesFromTheHub) {
    EXPECT_TRUE(dialogue->ReadComNumber());
    // The value 3 is what the fake device gives as the hub's COM number.
    EXPECT_EQ(dialogue->ComNumber(), 3);
}

TEST_F(DialogueFixture, LogLinesHaveTheirStampAndOwnerOnlyMode) {
    ASSERT_TRUE(dialogue->CreateLog(folder.path()));
    dialogue->SendString("ACO TOIMINNOT");
    QStringList lines = LogLines();
    // One exchange gives exactly two entries, the command and its answer.
    ASSERT_EQ(lines.size(), 2);
    // Day, month and time parts have no leading zeros, so "5.3." and "9:7." fit and "05.03." does
    // not; the year has four digits.
    QRegularExpression stamp(R"(^[1-9]\d?\.[1-9]\d?\.\d{4}\t(0|[1-9]\d?):(0|[1-9]\d?)\.)"
                             R"((0|[1-9]\d?)\.(0|[1-9]\d?)\t)");
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("\tTX: ACO TOIMINNOT"));
    // The answer's zero byte is cut off before logging, so the line ends right after "OK".
    EXPECT_TRUE(lines[1].endsWith("\tRX: OK"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(dialogue->LogPath()).constData(), &st), 0);
    // Only the permission bits are compared; the rest of st_mode tells the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Every window creates it anew, empty.
    ASSERT_TRUE(dialogue->CreateLog(folder.path()));
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(DialogueFixture, EveryCodeAndPinSeenIsMaskedInTheLog) {
    // These two codes are known from the fields alone, before any command or answer has shown
    // them.
    fields.pin = "4321";
    fields.newServiceCode = "7777";
    // Each answer teaches another code: 5678 after the word PAR, 9999 as a bare value and 2468
    // behind "PIN=".
    device.answerFor = [](const std::string& command) {
        std::string a = command == "PAR RD 7"     ? "PAR 5678"
                        : command == "PAR RD 154" ? "9999"
                        : command.rfind("ACO 1234 SUOJA", 0) == 0
                            ? "SUOJAUS: LAITETUNNUS=AB12/ HUOLTOKOODI=1234/ PIN=2468"
                            : "OK";
        Bytes b(a.begin(), a.end());
        b.push_back(0);
        return b;
    };
    ASSERT_TRUE(dialogue->CreateLog(folder.path()));
    dialogue->SendString("ACO 1234 SUOJA");
    dialogue->SendString("PAR RD 7");
    dialogue->SendString("PAR RD 154");
    // Here the code is in the command itself and must be masked in the very entry that first shows
    // it.
    dialogue->SendString("PAR WR 7 8642");
    // Repeats the codes side by side, with a lower-case key among them, so that one missing from
    // the learned list would show in the log.
    dialogue->SendString("ACO 8642 HUOLTOKOODI=7777 pin=4321 X 5678 9999 2468 8642");
    QString log = LogLines().join('\n');
    for (const char* secret : {"1234", "4321", "7777", "5678", "9999", "2468", "8642"})
        EXPECT_FALSE(log.contains(secret)) << secret << "\n" << log.toStdString();
    // Shows that the entry was written and masked, not left out: the keyword SUOJA is shortened
    // after the code has been replaced.
    EXPECT_TRUE(log.contains("TX: ACO **** $SJ")) << log.toStdString();
    EXPECT_TRUE(log.contains("TX: PAR WR 7 ****"));
}

// The code 1234 is also part of 12345 and A1234. Those values must stay readable, and only the
// 1234 standing alone becomes asterisks.
TEST_F(DialogueFixture, ACodeIsMaskedOnlyWhereItStandsAsATokenOfItsOwn) {
    device.answerFor = [](const std::string& command) {
        std::string a = command.rfind("ACO 1234 SUOJA", 0) == 0
                            ? "SUOJAUS: LAITETUNNUS=AB12/ HUOLTOKOODI=1234/"
                            : "SARJANUMERO=12345 TYYPPI=A1234 1234";
        Bytes b(a.begin(), a.end());
        b.push_back(0);
        return b;
    };
    ASSERT_TRUE(dialogue->CreateLog(folder.path()));
    dialogue->SendString("ACO 1234 SUOJA");
    dialogue->SendString("ACO SARJANUMERO");
    const QStringList entries = LogEntries();
    // Two exchanges with two entries each; entries[2] is the second command, which holds no code.
    ASSERT_EQ(entries.size(), 4) << LogLines().join('\n').toStdString();
    EXPECT_EQ(entries[0], "TX: ACO **** $SJ");
    EXPECT_EQ(entries[1], "RX: $SJS: $LT=AB12/ $HK=****/");
    EXPECT_EQ(entries[3], "RX: SARJANUMERO=12345 TYYPPI=A1234 ****");
}

TEST_F(DialogueFixture, LogKeywordTokensIgnoreCase) {
    ASSERT_TRUE(dialogue->CreateLog(folder.path()));
    // All six keywords in mixed case. SUOJAUS stands beside SUOJA to show that the longer word is
    // replaced first.
    dialogue->WriteLog(QString("unlock Ohjelmointi suojaus SUOJA laitetunnus Huoltokoodi"));
    EXPECT_EQ(LogEntries(), QStringList{"$UL $OH $SJS $SJ $LT $HK"});
}

TEST_F(DialogueFixture, PagesUntilTheLastAndStopAtAConnectionError) {
    // The first page carries the continuation marker, the second does not, and any later request
    // is answered with "#NA".
    device.answerFor = [](const std::string& command) {
        std::string a = command == "ACO TOIMINNOT"     ? "TOIMINNOT: VO-01/VO-02 ...jatkuu..."
                        : command == "ACO 1 TOIMINNOT" ? "TOIMINNOT: (#)HA-01"
                                                       : "#NA";
        Bytes b(a.begin(), a.end());
        b.push_back(0);
        return b;
    };
    // NotAvailable asks on after the unmarked second page, so a third command is needed to get
    // "#NA"; that answer is not among the pages.
    auto pages = dialogue->FetchPages("TOIMINNOT", 99, TextDialogue::PageEnd::NotAvailable, false);
    EXPECT_TRUE(pages.complete);
    ASSERT_EQ(pages.pages.size(), 2);
    // The markers are gone but the zero byte stays: 22 characters and the zero make 23.
    EXPECT_EQ(pages.pages[0], B("TOIMINNOT: VO-01/VO-02\0", 23));
    EXPECT_EQ(pages.pages[1], B("TOIMINNOT: HA-01\0", 17));
    EXPECT_EQ(device.Commands(),
              (std::vector<std::string>{"ACO TOIMINNOT", "ACO 1 TOIMINNOT", "ACO 2 TOIMINNOT"}));

    device.traffic.clear();
    // The same answers with NoContinuation: the second page has no marker, so the list ends there
    // after two commands.
    pages = dialogue->FetchPages("TOIMINNOT", 99, TextDialogue::PageEnd::NoContinuation, false);
    EXPECT_EQ(pages.pages.size(), 2);
    EXPECT_EQ(device.Commands().size(), 2u);

    // A link that fails stops the list at once.
    device.traffic.clear();
    // All five writes fail, unlocks included: command, unlock, command, unlock, command.
    device.writeResults = {false, false, false, false, false};
    pages = dialogue->FetchPages("MITTAUKSET", 99, TextDialogue::PageEnd::NotAvailable, true);
    EXPECT_TRUE(pages.connectionError);
    EXPECT_FALSE(pages.complete);
    EXPECT_EQ(progress.last(), "Yhteysvirhe");
    // One command's three writes and two unlocks, and no second page.
    EXPECT_EQ(device.Commands(SNVT_WRITE).size(), 5u);
}

// Positions count from 1: in "A: Virhe!" the word starts at 4. The start position is counted the
// same way, so a search from 2 in "abcabc" passes over the first match and finds 4. A page number
// is put into the command for page 0 only when asked for.
TEST(TextDialoguePositions, AreOneBasedWithZeroForNotFound) {
    EXPECT_EQ(TextDialogue::pos1("Virhe! x", "Virhe!"), 1);
    EXPECT_EQ(TextDialogue::pos1("A: Virhe!", "Virhe!"), 4);
    EXPECT_EQ(TextDialogue::pos1("abc", "x"), 0);
    EXPECT_EQ(TextDialogue::pos1("abcabc", "abc", 2), 4);
    EXPECT_EQ(TextDialogue::PageCommand(0, "TOIMINNOT", false), "ACO TOIMINNOT");
    EXPECT_EQ(TextDialogue::PageCommand(1, "TOIMINNOT", false), "ACO 1 TOIMINNOT");
    EXPECT_EQ(TextDialogue::PageCommand(0, "MITTAUKSET", true), "ACO 0 MITTAUKSET");
}
