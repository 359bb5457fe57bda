/*
 * Checks that a configuration document survives the way to a .310 text file and back, and that bad
 * files and failed saves do no harm to the document or to the old file. Most tests build a
 * ConfigDocument or write raw bytes, pass them through SaveConfigFile or OpenConfigFile, and
 * compare the result with fixed values. smallConfiguration() is tied to the stored file
 * testdata/small.310: one test writes it, another reads it, and the larger document for the
 * out-of-room test grows from it. ConfigFileTest gives each test its own temporary folder, while
 * the last helpers for number fields and file names are tested on plain strings.
 */
#include "designer/document/ConfigFile.h"
#include "designer/document/DeviceInfoChecks.h"
#include "designer/document/TestPrint.h"
#include "tests/support/CutShortWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace designer;

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so a caller that
// depends on the contents must check for emptiness first, as the byte-for-byte test does with the
// fixture.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT here returns from this helper and not from the test that called it; the failure
// is recorded but the test body goes on. The bytes reach the disk when f is destroyed at the end
// of the function.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The small configuration of testdata/small.310.
ConfigDocument smallConfiguration() {
    // Every value here has its counterpart in the stored file, which is compared byte for byte.
    // Changing one means changing testdata/small.310 too, and the expectations in
    // ReadsTheSmallConfiguration where they name the value.
    ConfigDocument doc;
    DeviceInfo& d = doc.device;
    d.deviceId = QStringLiteral("KX01");
    d.serviceCode = QStringLiteral("Ab12");
    d.ownerName = QStringLiteral("Koulu Äänekoski");
    d.ownerAddress = QStringLiteral("Kouluk. 5");
    d.serialCode = QStringLiteral("nro 123");
    d.versionText = QStringLiteral("VX-310 2.4.9");
    d.pin = QStringLiteral("1234");
    doc.ApplyConnectType(ConnectType::Master);
    doc.alarmFields[1] = {QStringLiteral("Vartija"), QStringLiteral("+358 40 1234567")};
    doc.alarmFields[2] = {QString(), QStringLiteral("+358-50-111")};
    doc.alarmFields[4].number = QStringLiteral("+358405202000");
    doc.AddEntityRecord({'+', "VO-01", QStringLiteral("Lämmitys"), "R1F21M1F01"});
    doc.AddEntityRecord({'#', "VO-02", QStringLiteral("Valot"), "R2F01D3"});
    // The points named below are the ones the two entity codes use: R1 and M1 in the first, R2 and
    // D3 in the second, which are relay[0], measure[0], relay[1] and led[2]. A point that no
    // entity uses loses its name when the usage is rebuilt, so a new named point needs an entity
    // that refers to it.
    Tables& t = doc.PointTables;
    t.measure[0] = {QStringLiteral("Ulkolämpö"), QStringLiteral("T1"), 0};
    t.relay[0] = {QStringLiteral("Pumppu"), QStringLiteral("X1"), 0};
    t.relay[1].name = QStringLiteral("Valot");
    t.led[2].name = QStringLiteral("Valot päällä");
    t.busdevice[5] = {QStringLiteral("Pumppaamo"), QStringLiteral("AB12"), 2};
    t.AddBict({5, 0, 18, 19, 0});
    t.switchbict[1].bitNumber = 2;
    t.switchbict[1].invert = 1;
    t.switchbict[1].inBict = {5, 255, 45, 57, 0};
    doc.ImgLabels[IMGLABELS::TargetRow1] = QStringLiteral("Koulu");
    doc.ImgLabels[IMGLABELS::Date] = QStringLiteral("1.1.2026");
    // The usage is derived from the entities, so it is rebuilt after they have been added and the
    // points named. The alarm numbers are stored last because ReadsTheSmallConfiguration compares
    // GsmNbrs, while the lines above fill alarmFields.
    doc.RebuildPointUsage();
    doc.StoreAlarmNumbers();
    return doc;
}

QString fixture() {
    return QStringLiteral(VX_SOURCE_DIR "/designer/document/testdata/small.310");
}

class ConfigFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with an invalid
    // folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // This only builds a name inside the temporary folder; nothing is created. The folder and its
    // contents are removed when dir_ is destroyed after the test.
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(ConfigFileTest, WritesTheSmallConfigurationByteForByte) {
    const ConfigDocument doc = smallConfiguration();
    // The time text is passed in as a constant, since the header line carries it and the current
    // time would differ from the stored file on each run.
    const QByteArray written = WriteConfigText(doc, QStringLiteral("16.12.2026 20:02:26"));
    const QByteArray expected = readFile(fixture());
    ASSERT_FALSE(expected.isEmpty());
    const QList<QByteArray> a = written.split('\n');
    const QList<QByteArray> b = expected.split('\n');
    // Comparing line by line first makes a failure name the first differing line instead of
    // printing two whole files. The loop stops at the shorter list, so the comparison of the full
    // arrays after it is what catches extra or absent lines at the end. Splitting at '\n' leaves
    // the '\r' on each line, so a changed line ending shows up too.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        ASSERT_EQ(a[i].toStdString(), b[i].toStdString()) << "line " << i + 1;
    EXPECT_EQ(written, expected);
}

TEST_F(ConfigFileTest, ReadsTheSmallConfiguration) {
    ConfigDocument doc;
    const LoadResult r = OpenConfigFile(doc, fixture());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // A well-formed file must give no notices at all; they are kept for values that were ignored
    // or changed, as in IllFormedValuesAreIgnoredOrRefused.
    EXPECT_TRUE(r.notices.isEmpty()) << r.notices.join("\n").toStdString();
    const ConfigDocument expected = smallConfiguration();
    EXPECT_EQ(doc.device.deviceId, expected.device.deviceId);
    EXPECT_EQ(doc.device.ownerName, expected.device.ownerName);
    EXPECT_EQ(doc.GsmNbrs, expected.GsmNbrs);
    EXPECT_EQ(doc.Entities.count(), 2);
    EXPECT_EQ(doc.Entities.at(1).mark, '+'); // marks are not stored
    EXPECT_EQ(doc.PointTables.led[2].name, QStringLiteral("Valot päällä"));
    EXPECT_EQ(doc.PointTables.busdevice[5].name, QStringLiteral("Pumppaamo"));
    EXPECT_EQ(doc.PointTables.bict[0], (Tables::BICT{5, 0, 18, 19, 0}));
    // A successful open ties the document to the file it came from and clears the modified mark.
    EXPECT_EQ(doc.FileName, fixture());
    EXPECT_FALSE(doc.Modified);
    // Writing what was read gives the same file apart from the lines not read back.
    QByteArray again = WriteConfigText(doc, QStringLiteral("16.12.2026 20:02:26"));
    // The reader leaves the serial code and the version empty, so both lines come out with nothing
    // after the '='. The two replacements bring the stored text to that form, and the same time
    // text as in the writing test keeps the header equal.
    QByteArray original = readFile(fixture());
    original.replace("Serial code = nro 123", "Serial code = ");
    original.replace("Device type/version = VX-310 2.4.9", "Device type/version = ");
    EXPECT_EQ(again, original);
}

// One row per kind of field: what is set, and what must come back after a save and an open.
TEST_F(ConfigFileTest, RoundTrip) {
    // set works on a new document before the save, and check sees a second new document filled
    // from the file. A value that check finds has therefore passed through the text, or is a
    // default of the reader.
    struct Row {
        const char* what;
        std::function<void(ConfigDocument&)> set;
        std::function<void(const ConfigDocument&)> check;
    };
    const Row rows[] = {
        {"device information with Finnish letters",
         [](ConfigDocument& d) {
             d.device.deviceId = QStringLiteral("ÄÖ12");
             d.device.serviceCode = QStringLiteral("x9Y8");
             d.device.ownerName = QStringLiteral("Öljylämmitys Åström");
             d.device.ownerAddress = QStringLiteral("Tie 1, 00100 Helsinki");
             d.device.pin = QStringLiteral("0000");
         },
         [](const ConfigDocument& d) {
             EXPECT_EQ(d.device.deviceId, QStringLiteral("ÄÖ12"));
             EXPECT_EQ(d.device.serviceCode, QStringLiteral("x9Y8"));
             EXPECT_EQ(d.device.ownerName, QStringLiteral("Öljylämmitys Åström"));
             EXPECT_EQ(d.device.ownerAddress, QStringLiteral("Tie 1, 00100 Helsinki"));
             EXPECT_EQ(d.device.pin, QStringLiteral("0000"));
         }},
        {"blanks around values are lost",
         [](ConfigDocument& d) { d.device.ownerName = QStringLiteral("  Omistaja  "); },
         [](const ConfigDocument& d) {
             EXPECT_EQ(d.device.ownerName, QStringLiteral("Omistaja"));
         }},
        {"a character outside Windows-1252 becomes '?'",
         [](ConfigDocument& d) {
             // Of the three characters, U+0141 has no code in Windows-1252, while U+0160 and
             // U+20AC do, so just the first turns into '?'. This is also the row for which the
             // save must report that it was not lossless.
             d.device.ownerAddress = QStringLiteral("Katu \u0141 \u0160 \u20ac 1");
         },
         [](const ConfigDocument& d) {
             EXPECT_EQ(d.device.ownerAddress, QStringLiteral("Katu ? \u0160 \u20ac 1"));
         }},
        {"a value in quotes loses them, as in any ini file",
         [](ConfigDocument& d) { d.device.ownerName = QStringLiteral("\"Koulu\""); },
         [](const ConfigDocument& d) { EXPECT_EQ(d.device.ownerName, QStringLiteral("Koulu")); }},
        {"slave through the master",
         [](ConfigDocument& d) {
             // The two addresses together tell how a slave is reached: SlaveAddress equal to
             // address means through the master, and 0 in the next row means a direct connection.
             // Both forms must survive, because the connection type is Slave in either case.
             d.ApplyConnectType(ConnectType::Slave);
             d.address = 5;
             d.SlaveAddress = 5;
         },
         [](const ConfigDocument& d) {
             EXPECT_EQ(d.connectType, ConnectType::Slave);
             EXPECT_EQ(d.address, 5);
             EXPECT_EQ(d.SlaveAddress, 5);
         }},
        {"direct slave",
         [](ConfigDocument& d) {
             d.ApplyConnectType(ConnectType::Slave);
             d.address = 7;
             d.SlaveAddress = 0;
         },
         [](const ConfigDocument& d) {
             EXPECT_EQ(d.connectType, ConnectType::Slave);
             EXPECT_EQ(d.address, 7);
             EXPECT_EQ(d.SlaveAddress, 0);
         }},
        {"remote-access network service",
         [](ConfigDocument& d) { d.ApplyConnectType(ConnectType::VXnet); },
         [](const ConfigDocument& d) { EXPECT_EQ(d.connectType, ConnectType::VXnet); }},
        {"alarm numbers and SMS centre",
         [](ConfigDocument& d) {
             // Blanks inside a number are dropped on the way, so "+358 40 111 2222" comes back as
             // "+358401112222". Field 2 is left untouched and returns with its default number
             // "+358---". Index 4 is the SMS centre.
             d.alarmFields[0] = {QStringLiteral("Päivystys"), QStringLiteral("+358 40 111 2222")};
             d.alarmFields[1] = {QString(), QStringLiteral("0401234")};
             d.alarmFields[4] = {QStringLiteral("Keskus"), QStringLiteral("+358405202000")};
         },
         [](const ConfigDocument& d) {
             EXPECT_EQ(d.alarmFields[0],
                       (GSM_NBRS{QStringLiteral("Päivystys"), QStringLiteral("+358401112222")}));
             EXPECT_EQ(d.alarmFields[1], (GSM_NBRS{QString(), QStringLiteral("0401234")}));
             EXPECT_EQ(d.alarmFields[2].number, QStringLiteral("+358---"));
             EXPECT_EQ(d.GsmNbrs[4], (GSM_NBRS{QStringLiteral("Keskus"), "+358405202000"}));
         }},
        {"an alarm or SMS-centre name ending in digits without a number keeps its digits",
         [](ConfigDocument& d) {
             // With an empty number the digits at the end of the name are the last thing in the
             // field, and the reader must not take them for the number: "PALO1" has to come back
             // as that name with no number, not as "PALO" and "1".
             d.alarmFields[3] = {QStringLiteral("PALO1"), QString()};
             d.alarmFields[2] = {QStringLiteral("Vartija +2"), QString()};
             d.alarmFields[4] = {QStringLiteral("Keskus 2"), QString()};
         },
         [](const ConfigDocument& d) {
             EXPECT_EQ(d.alarmFields[3], (GSM_NBRS{QStringLiteral("PALO1"), QString()}));
             EXPECT_EQ(d.alarmFields[2], (GSM_NBRS{QStringLiteral("Vartija +2"), QString()}));
             EXPECT_EQ(d.alarmFields[4], (GSM_NBRS{QStringLiteral("Keskus 2"), QString()}));
         }},
        {"alarm numbers with empty names or nothing at all",
         [](ConfigDocument& d) {
             // A field emptied on purpose must stay empty. It may not fall back to "Name" and
             // "+358---", which is what a file without alarm fields gives in
             // ReaderDefaultsAndConnectTypes.
             d.alarmFields[0] = {QString(), QString()};
             d.alarmFields[1] = {QString(), QStringLiteral("0401234")};
             d.alarmFields[4] = {QString(), QString()};
         },
         [](const ConfigDocument& d) {
             EXPECT_EQ(d.alarmFields[0], (GSM_NBRS{}));
             EXPECT_EQ(d.alarmFields[1], (GSM_NBRS{QString(), QStringLiteral("0401234")}));
             EXPECT_EQ(d.alarmFields[4], (GSM_NBRS{}));
         }},
        {"entities come back new, a deleted one too",
         [](ConfigDocument& d) {
             // Three different marks go in and '+' is expected back, even for the entity marked
             // '-', which is still written. The "[2]" in the second name checks that brackets
             // inside a line do not start a new section, as that would also lose the third entity.
             d.AddEntityRecord({' ', "VO-01", QStringLiteral("Lämmitys"), "R1F21M1F01"});
             d.AddEntityRecord({'-', "VO-02", QStringLiteral("Pumppu [2]"), "R2F01"});
             d.AddEntityRecord({'+', "VO-03", QStringLiteral("Viimeinen"), "R3F01"});
         },
         [](const ConfigDocument& d) {
             ASSERT_EQ(d.Entities.count(), 3);
             EXPECT_EQ(d.Entities.at(0),
                       (CONFIGSTRING{'+', "VO-01", QStringLiteral("Lämmitys"), "R1F21M1F01"}));
             EXPECT_EQ(d.Entities.at(1).longName, QStringLiteral("Pumppu [2]"));
             EXPECT_EQ(d.Entities.at(1).mark, '+');
             EXPECT_EQ(d.Entities.at(2).shortName, QStringLiteral("VO-03"));
             // The usage is rebuilt from the entities.
             EXPECT_EQ(d.PointTables.relay[0].usage, 21);
         }},
        {"a long name holding '=' is cut there",
         [](ConfigDocument& d) {
             // The entity is written as "VO-01 a=b = R1F01" and the reader splits at the first
             // '='. The name ends up as "a", and everything after that sign, "b = R1F01", becomes
             // the code.
             d.AddEntityRecord({'+', "VO-01", QStringLiteral("a=b"), "R1F01"});
         },
         [](const ConfigDocument& d) {
             EXPECT_EQ(d.Entities.at(0).longName, QStringLiteral("a"));
             EXPECT_EQ(d.Entities.at(0).code, QStringLiteral("b = R1F01"));
         }},
        {"point names and positions of used points",
         [](ConfigDocument& d) {
             // R1 and M1 in this code are what let relay[0] and measure[0] keep their names after
             // the open. measure[100] has no entity behind it and serves as the opposite case.
             d.AddEntityRecord({'+', "VO-01", QStringLiteral("X"), "R1F21M1F01"});
             d.PointTables.relay[0] = {QStringLiteral("Kiertovesipumppu"), QStringLiteral("X2:5"),
                                       0};
             d.PointTables.measure[0] = {QStringLiteral("Meno"), QString(), 0};
             d.PointTables.measure[100].name = QStringLiteral("Ei käytössä");
         },
         [](const ConfigDocument& d) {
             EXPECT_EQ(d.PointTables.relay[0].name, QStringLiteral("Kiertovesipumppu"));
             EXPECT_EQ(d.PointTables.relay[0].position, QStringLiteral("X2:5"));
             EXPECT_EQ(d.PointTables.measure[0].name, QStringLiteral("Meno"));
             // A point that no entity uses loses its name when the usage is rebuilt.
             EXPECT_TRUE(d.PointTables.measure[100].name.isEmpty());
         }},
        {"bus devices and transfers",
         [](ConfigDocument& d) {
             d.PointTables.busdevice[5] = {QStringLiteral("Pumppaamo"), QStringLiteral("AB12"), 2};
             d.PointTables.busdevice[31] = {QString(), QStringLiteral("CD34"), 7};
             // The transfer goes in with the two addresses first, then the two NV numbers, then
             // the switch index. Values differ within each transfer so that exchanged fields would
             // be noticed.
             d.PointTables.AddBict({5, 255, 18, 19, 0});
             d.PointTables.AddBict({31, 5, 44, 57, 12});
         },
         [](const ConfigDocument& d) {
             EXPECT_EQ(d.PointTables.busdevice[5].name, QStringLiteral("Pumppaamo"));
             EXPECT_EQ(d.PointTables.busdevice[5].deviceType, 2);
             EXPECT_EQ(d.PointTables.busdevice[31].deviceId, QStringLiteral("CD34"));
             EXPECT_EQ(d.PointTables.busdevice[31].deviceType, 7);
             EXPECT_EQ(d.PointTables.bict[0], (Tables::BICT{5, 255, 18, 19, 0}));
             EXPECT_EQ(d.PointTables.bict[1], (Tables::BICT{31, 5, 44, 57, 12}));
         }},
        {"switch entries: NV index and the inBict switch index are not stored",
         [](ConfigDocument& d) {
             // An entry far from the start shows that the list positions hold over the whole
             // length. The NV index is worked out from the position and not read: for 200 it is 56
             // + 200 % 7 = 56 + 4 = 60, so the 99 set here must disappear. The last inBict value,
             // 7, comes back as 0.
             Tables::SWITCHBICT& s = d.PointTables.switchbict[200];
             s.fCode = 62;
             s.nvIndex = 99;
             s.bitNumber = 6;
             s.invert = 1;
             s.inBict = {3, 4, 5, 6, 7};
         },
         [](const ConfigDocument& d) {
             const Tables::SWITCHBICT& s = d.PointTables.switchbict[200];
             EXPECT_EQ(s.fCode, 62);
             EXPECT_EQ(s.nvIndex, 56 + 200 % 7);
             EXPECT_EQ(s.bitNumber, 6);
             EXPECT_EQ(s.invert, 1);
             EXPECT_EQ(s.inBict, (Tables::BICT{3, 4, 5, 6, 0}));
         }},
        {"title block",
         [](ConfigDocument& d) {
             // The index in each text makes the labels differ, so two labels written to each
             // other's keys would fail the check.
             for (int i = 0; i < IMGLABELS::Count; ++i)
                 d.ImgLabels[i] = QStringLiteral("Teksti %1 ä").arg(i);
         },
         [](const ConfigDocument& d) {
             for (int i = 0; i < IMGLABELS::Count; ++i)
                 EXPECT_EQ(d.ImgLabels[i], QStringLiteral("Teksti %1 ä").arg(i));
         }},
        {"serial code and version are written but not read",
         [](ConfigDocument& d) {
             d.device.serialCode = QStringLiteral("123");
             d.device.versionText = QStringLiteral("VX-310 2.4.9");
         },
         [](const ConfigDocument& d) {
             EXPECT_TRUE(d.device.serialCode.isEmpty());
             EXPECT_TRUE(d.device.versionText.isEmpty());
         }},
    };
    // The counter gives each row its own file, so one row can't read what another one saved.
    // SCOPED_TRACE adds the name of the row to failures, including those raised inside the check
    // functions.
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ConfigDocument doc;
        row.set(doc);
        const QString file = path(("rt" + std::to_string(n++) + ".310").c_str());
        const SaveResult saved = SaveConfigFile(doc, file);
        ASSERT_TRUE(saved.ok) << saved.error.toStdString();
        // Exactly the row that puts U+0141 in the owner address loses a character; for the other
        // rows the save must report lossless, Finnish letters included.
        EXPECT_EQ(saved.lossless, !doc.device.ownerAddress.contains(u'\u0141'));
        ConfigDocument back;
        const LoadResult loaded = OpenConfigFile(back, file);
        ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
        row.check(back);
    }
}

TEST_F(ConfigFileTest, FilesThatAreNotConfigurationsLeaveTheDocumentAsItWas) {
    // A folder with the right extension exists but cannot be read as a file, so it must give the
    // same message as a name that does not exist.
    QDir(dir_.path()).mkpath(QStringLiteral("folder.310"));
    writeFile(path("empty.310"), QByteArray());
    // The length is given because the bytes contain zeros, and without it the array would end at
    // the first one. 24 bytes reach just past the closing bracket of "[CONFIG]", so the test shows
    // that a section name in the middle of binary data does not make a configuration.
    writeFile(path("binary.310"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR[CONFIG]\n", 24));
    writeFile(path("text.310"), "just some notes\r\nwithout sections\r\n");
    // This one is a proper ini file with a section, but not one that belongs to a configuration.
    // Having sections is therefore not enough to be accepted.
    writeFile(path("other.ini"), "[PROGRAM SETUPS]\r\nLanguage=ENG\r\n");
    writeFile(path("locked.310"), "[DEVICE INFO]\r\nDevice id = AB12\r\n");
    QFile::setPermissions(path("locked.310"), QFileDevice::WriteOwner);

    struct Case {
        const char* file;
        const char* message;
    };
    std::vector<Case> cases = {
        {"missing.310", "cannot be read"},    {"folder.310", "cannot be read"},
        {"empty.310", "not a configuration"}, {"binary.310", "not a configuration"},
        {"text.310", "not a configuration"},  {"other.ini", "not a configuration"}};
    // The superuser can read a file whatever its mode, so the open would succeed and the case
    // would fail for the wrong reason.
    if (::geteuid() != 0)
        cases.push_back({"locked.310", "cannot be read"});
    for (const Case& c : cases) {
        ConfigDocument doc;
        // These values differ from what a new or freshly opened document has: the mark is '#'
        // where the reader gives '+', and Modified is true where an open clears it. A reader that
        // touched the document before refusing the file would be caught by one of them.
        doc.device.ownerName = QStringLiteral("Ennallaan");
        doc.AddEntityRecord({'#', "VO-01", "X", "R1F01"});
        doc.FileName = QStringLiteral("/vanha.310");
        doc.Modified = true;
        // Language 1 gives the messages in English, which the table above expects. The check after
        // the loop leaves the argument out and gets Finnish.
        const LoadResult r = OpenConfigFile(doc, path(c.file), 1);
        EXPECT_FALSE(r.ok) << c.file;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.file))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.message))) << r.error.toStdString();
        EXPECT_EQ(doc.device.ownerName, QStringLiteral("Ennallaan"));
        EXPECT_EQ(doc.Entities.at(0).mark, '#');
        EXPECT_EQ(doc.FileName, QStringLiteral("/vanha.310"));
        EXPECT_TRUE(doc.Modified);
    }
    const LoadResult finnish =
        OpenConfigFile(*std::make_unique<ConfigDocument>(), path("text.310"));
    EXPECT_TRUE(finnish.error.contains(QStringLiteral("ei ole konfiguraatiotiedosto")));
}

TEST_F(ConfigFileTest, IllFormedValuesAreIgnoredOrRefused) {
    // Each section mixes lines that must be refused with lines that must still be read, since one
    // bad line may not stop the rest. The owner name has 45 characters, against the 40 that are
    // kept. "[NOTE]" ends the entity list, so VO-06 below it must not appear.
    QByteArray text = "[DEVICE INFO]\r\n"
                      "Device id = AB 1\r\n"
                      "Service code = 1234 SUOJAUS: LAITETUNNUS=X\r\n"
                      "Address = 99\r\n"
                      "Owner name = " +
                      QByteArray(45, 'x') +
                      "\r\n"
                      "[MODEM SETUPS]\r\nPIN = 12a4\r\n"
                      "[DEVICES]\r\n"
                      "3 = (VX-221) AB1\r\n"
                      "4 = (XYZ) EF56 Tuntematon\r\n"
                      "5 = (VX-221) CD/4 Pumppu\r\n"
                      "6 = (VX-115) GH78 Nimi/2\r\n"
                      "[CONFIG]\r\n"
                      "; kommentti\r\n"
                      "VO-01 Pumppu [2] = R1F01\r\n"
                      "VO 2  Tyhjä = R2F01\r\n"
                      "VO-2=R2F01\r\n"
                      "VO-03 Ilman koodia =\r\n"
                      "VO-04 Ilman yhtäsuuruusmerkkiä\r\n"
                      "abc\r\n"
                      "   VO-05 Sisennetty = R3F01\r\n"
                      "[NOTE]\r\n"
                      "VO-06 Ei enää = R4F01\r\n"
                      "[BICT]\r\n"
                      "1.21:5.33(7)\r\n"
                      "1.2x:5.33(7)\r\n"
                      "1.21:300.33(7)\r\n"
                      "1.21:5.33(224)\r\n";
    // Together with the one good line above these make 21 well-formed transfers, one more than the
    // table holds.
    for (int i = 0; i < 20; ++i)
        text += "2." + QByteArray::number(i + 1) + ":3.4(0)\r\n";
    writeFile(path("bad.310"), text);

    ConfigDocument doc;
    const LoadResult r = OpenConfigFile(doc, path("bad.310"), 1);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QString notices = r.notices.join(u'\n');
    // Refused values fall back to the defaults instead of being repaired: "AB 1" is not shortened,
    // and the digits that begin the service code are not used. Address 99 becomes 0, which also
    // makes the device a master.
    EXPECT_EQ(doc.device.deviceId, QStringLiteral("VX01"));
    EXPECT_EQ(doc.device.serviceCode, QStringLiteral("4826"));
    EXPECT_EQ(doc.device.pin, QStringLiteral("7395"));
    EXPECT_EQ(doc.address, 0);
    EXPECT_EQ(doc.connectType, ConnectType::Master);
    EXPECT_EQ(doc.device.ownerName, QString(40, u'x'));
    // The user is told about each refused or shortened value by its key. The text that followed
    // the service code in the file must not be repeated in a notice.
    for (const char* key : {"Device id", "Service code", "PIN", "Address", "Owner name"})
        EXPECT_TRUE(notices.contains(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(notices.contains(QStringLiteral("SUOJAUS")));

    // The four devices fail in different ways. Number 3 has an identifier of three characters and
    // is dropped, number 4 has an unknown type but keeps its identifier, number 5 has a '/' in the
    // identifier and loses it, and number 6 is kept without its name because the '/' is in the
    // name.
    EXPECT_EQ(doc.PointTables.busdevice[3].deviceType, 0);
    EXPECT_EQ(doc.PointTables.busdevice[4].deviceId, QStringLiteral("EF56"));
    EXPECT_EQ(doc.PointTables.busdevice[4].deviceType, 0);
    EXPECT_EQ(doc.PointTables.busdevice[5].deviceId, QString());
    EXPECT_EQ(doc.PointTables.busdevice[6].deviceType, 5);
    EXPECT_TRUE(doc.PointTables.busdevice[6].name.isEmpty());

    // A fatal check, because the lines below index both entities. Left over are VO-01 and the
    // indented VO-05; the others lack a code, an '=', or a proper short name.
    ASSERT_EQ(doc.Entities.count(), 2) << notices.toStdString();
    EXPECT_EQ(doc.Entities.at(0).longName, QStringLiteral("Pumppu [2]"));
    EXPECT_EQ(doc.Entities.at(1).shortName, QStringLiteral("VO-05"));
    EXPECT_TRUE(notices.contains(QStringLiteral("VO-03"))); // no code
    EXPECT_TRUE(notices.contains(QStringLiteral("VO 2 "))); // short name with a blank

    // In the file each address is followed by its NV number, while the structure has both
    // addresses first: "1.21:5.33(7)" becomes {1, 5, 21, 33, 7}. The three lines after it are
    // refused without leaving gaps, so 2.1 lands in entry 1 and 2.19 in entry 19, the last one.
    // 2.20 finds no room.
    EXPECT_EQ(doc.PointTables.bict[0], (Tables::BICT{1, 5, 21, 33, 7}));
    EXPECT_EQ(doc.PointTables.bict[1].sourceAddress, 2); // the bad lines were skipped
    EXPECT_EQ(doc.PointTables.bict[19].sourceNV, 19);    // the 21st transfer is dropped
    EXPECT_TRUE(notices.contains(QStringLiteral("300")));
    EXPECT_TRUE(notices.contains(QStringLiteral("(224)")));
}

TEST_F(ConfigFileTest, ReaderDefaultsAndConnectTypes) {
    struct Case {
        const char* deviceInfo;
        ConnectType type;
        int address;
        int slaveAddress;
    };
    // Without a usable connection type the address decides: 0 is a master, anything else a slave,
    // and this also holds for the unknown types 99 and 7. A known type wins over the address, so
    // address 4 with type 0 stays a master at 4. "via MASTER" copies the address to SlaveAddress,
    // and "abc" reads as 0.
    const Case cases[] = {
        {"Address = 0\r\n", ConnectType::Master, 0, 0},
        {"Address = 3\r\n", ConnectType::Slave, 3, 0},
        {"Address = 3\r\nSlave connection = via MASTER\r\n", ConnectType::Slave, 3, 3},
        {"Address = 3\r\nConnect type = 99\r\n", ConnectType::Slave, 3, 0},
        {"Address = 0\r\nConnect type = 7\r\n", ConnectType::Master, 0, 0},
        {"Address = abc\r\nConnect type = 2\r\n", ConnectType::VXnet, 0, 0},
        {"Address = 4\r\nConnect type = 0\r\n", ConnectType::Master, 4, 0},
    };
    for (const Case& c : cases) {
        // The same name is used in each round; opening for writing empties the file first, so
        // nothing is left from the case before.
        writeFile(path("ct.310"), QByteArray("[DEVICE INFO]\r\n") + c.deviceInfo);
        ConfigDocument doc;
        const LoadResult r = OpenConfigFile(doc, path("ct.310"));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(doc.connectType, c.type) << c.deviceInfo;
        EXPECT_EQ(doc.address, c.address) << c.deviceInfo;
        EXPECT_EQ(doc.SlaveAddress, c.slaveAddress) << c.deviceInfo;
    }
    // The file still holds the last case, which has nothing but an address and a connection type.
    // All values checked from here on are therefore the reader's own defaults.
    ConfigDocument doc;
    ASSERT_TRUE(OpenConfigFile(doc, path("ct.310")).ok);
    EXPECT_EQ(doc.device.deviceId, QStringLiteral("VX01"));
    EXPECT_EQ(doc.device.ownerName, QStringLiteral("Omistaja"));
    EXPECT_EQ(doc.device.ownerAddress, QStringLiteral("Osoite"));
    EXPECT_EQ(doc.alarmFields[0], (GSM_NBRS{QStringLiteral("Name"), QStringLiteral("+358---")}));
    EXPECT_EQ(doc.alarmFields[4].name, QStringLiteral("Sanomakeskus"));
    EXPECT_EQ(doc.alarmFields[4].number, doc.defaults().smsCentreNumber);
    for (const Tables::SWITCHBICT& s : doc.PointTables.switchbict) {
        EXPECT_EQ(s.fCode, 0);
        EXPECT_EQ(s.invert, 0);
    }
}

TEST_F(ConfigFileTest, FailedSaveKeepsTheOldFileAndTheModifiedState) {
    ConfigDocument doc = smallConfiguration();
    // The first save must succeed, since it sets the file name and clears the modified mark. The
    // failing saves below are measured against that state.
    ASSERT_TRUE(SaveConfigFile(doc, path("koulu.310")).ok);
    EXPECT_EQ(doc.FileName, path("koulu.310"));
    EXPECT_FALSE(doc.Modified);
    const QByteArray before = readFile(path("koulu.310"));

    doc.device.ownerName = QStringLiteral("Muutettu");
    // The change must mark the document as modified; otherwise the checks that a failed save
    // leaves the mark alone would have nothing to show.
    doc.ConfigurationChanged();
    const SaveResult missingFolder = SaveConfigFile(doc, path("no/such/folder/x.310"), 0);
    EXPECT_FALSE(missingFolder.ok);
    EXPECT_TRUE(missingFolder.error.contains(QStringLiteral("Tiedostoa ei voinut tallentaa!")));
    EXPECT_TRUE(missingFolder.error.contains(QStringLiteral("x.310")));
    EXPECT_TRUE(doc.Modified);
    EXPECT_EQ(doc.FileName, path("koulu.310"));

    if (::geteuid() != 0) {
        // The folder loses its write permission while koulu.310 itself stays writable, and the
        // save must still fail with the old contents intact. The superuser is not held back by the
        // mode, hence the condition around this part.
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const SaveResult readOnly = SaveConfigFile(doc, path("koulu.310"), 1);
        // The permission is given back before the checks, as the temporary folder could not be
        // emptied and removed without it.
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
        EXPECT_FALSE(readOnly.ok);
        EXPECT_TRUE(readOnly.error.contains(QStringLiteral("File can not be saved.")));
        EXPECT_TRUE(doc.Modified);
        EXPECT_EQ(readFile(path("koulu.310")), before);
    }
}

namespace {

// A configuration whose file is several times larger than the small one.
ConfigDocument largeConfiguration() {
    ConfigDocument doc = smallConfiguration();
    for (size_t i = 0; i < doc.PointTables.measure.size(); ++i)
        doc.PointTables.measure[i].name = QStringLiteral("Mittaus %1").arg(i);
    for (size_t i = 0; i < doc.PointTables.relay.size(); ++i)
        doc.PointTables.relay[i] = {QStringLiteral("Rele %1").arg(i), QStringLiteral("X%1").arg(i),
                                    0};
    // Numbering starts at 3 because the small configuration already has VO-01 and VO-02. The
    // number is padded to two digits, so 3 gives "VO-03".
    for (int i = 3; i <= 99; ++i)
        doc.AddEntityRecord({'+', QStringLiteral("VO-%1").arg(i, 2, 10, QChar(u'0')),
                             QStringLiteral("Kokonaisuus %1").arg(i), "R1F21M1F01"});
    return doc;
}

// Hidden and system entries are listed too, so that a temporary file left behind by a failed save
// is seen even if its name starts with a dot.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

mode_t modeOf(const QString& path) {
    // The mask keeps the permission bits and the three special bits, and drops the file type. A
    // failed stat gives 0, which matches none of the modes the tests expect.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// A save that runs out of room part-way must say so, keep the old file whole and leave the
// document unsaved (its file name and modified mark as they were).
TEST_F(ConfigFileTest, ASaveThatRunsOutOfRoomFailsAndKeepsTheOldFile) {
    const QByteArray smallBytes = readFile(fixture());
    const qsizetype largeSize = WriteConfigText(largeConfiguration(), "x").size();
    // The limits below are twice the size of the small file. This check makes sure that the small
    // configuration fits and the large one cannot, even if the stored file or the tables change
    // later.
    ASSERT_GT(largeSize, 3 * smallBytes.size());

    // Runs in the child: the small configuration saves, the large one must not.
    auto saveBoth = [](const QString& target) {
        // The result is passed back as a number because a check that fails in a child process is
        // not seen by the test in the parent. 0 means all went well, and each number from 10 to 15
        // points to one step that did not.
        ConfigDocument doc = smallConfiguration();
        if (!SaveConfigFile(doc, target).ok)
            return 10;
        const QByteArray before = readFile(target);
        ConfigDocument large = largeConfiguration();
        // The name differs from target on purpose. If the failed save set the file name anyway,
        // the comparison further down would notice it.
        large.FileName = QStringLiteral("/kohteet/vanha.310");
        large.Modified = true;
        const SaveResult r = SaveConfigFile(large, target, 1);
        if (r.ok)
            return 11;
        if (!r.error.contains(QStringLiteral("File can not be saved.")) ||
            !r.error.contains(target))
            return 12;
        if (large.FileName != QStringLiteral("/kohteet/vanha.310") || !large.Modified)
            return 13;
        if (readFile(target) != before)
            return 14;
        // The folder must hold the target and no other file, so a half-written file left beside it
        // counts as a failure.
        if (filesIn(QFileInfo(target).path()) != QStringList{QFileInfo(target).fileName()})
            return 15;
        return 0;
    };

    // This part comes first, while the temporary folder has no other files, because saveBoth
    // expects to find the target alone in it.
    const QString limited = path("limited.310");
    EXPECT_EQ(vxtest::RunWithFileSizeLimit(static_cast<rlim_t>(2 * smallBytes.size()),
                                           [&] { return saveBoth(limited); }),
              0);
    // The date label is the last line of the small configuration, so finding it at the end shows,
    // from the parent process, that the file was not cut short.
    EXPECT_TRUE(readFile(limited).endsWith("Date=1.1.2026\r\n")) << "the small save is whole";

    const QString small = path("small");
    ASSERT_TRUE(QDir().mkpath(small));
    // The second run meets a full disk instead of a limit on the size of one file. The old file
    // already takes about half of the room, so the large one cannot be written beside it.
    const int code = vxtest::RunOnSmallFileSystem(
        small.toStdString(), static_cast<size_t>(2 * smallBytes.size()),
        [&] { return saveBoth(small + QStringLiteral("/koulu.310")); });
    // This must be tested before the comparison with 0, or a machine without the needed rights
    // would report a failure. The part with the size limit has already run by then, and its
    // failures still count.
    if (code == vxtest::ChildSkipped)
        GTEST_SKIP() << "this machine does not let the test mount a small file system";
    EXPECT_EQ(code, 0);
}

TEST_F(ConfigFileTest, ANewFileIsTheOwnersOnlyAndAReplacedOneKeepsItsMode) {
    ConfigDocument doc = smallConfiguration();
    ASSERT_TRUE(SaveConfigFile(doc, path("uusi.310")).ok);
    EXPECT_EQ(modeOf(path("uusi.310")), 0600u) << "the service code and PIN are readable by others";

    writeFile(path("jaettu.310"), "[DEVICE INFO]\r\n");
    // The mode is made different from the 0600 of a new file, so keeping it and setting it anew
    // give different results. 0660 is read and write for owner and group.
    ASSERT_TRUE(QFile::setPermissions(path("jaettu.310"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup));
    const QDateTime when(QDate(2026, 12, 16), QTime(20, 2, 26));
    ASSERT_TRUE(SaveConfigFile(doc, path("jaettu.310"), 0, when).ok);
    EXPECT_EQ(modeOf(path("jaettu.310")), 0660u);
    // The time is fixed, so the expected bytes can be built with the same header text. Equality
    // also shows that the old contents were replaced completely.
    EXPECT_EQ(readFile(path("jaettu.310")), WriteConfigText(doc, FileUpdatedText(when)));
}

TEST_F(ConfigFileTest, TheHeaderSaysWhenTheFileWasSaved) {
    struct Case {
        QDateTime when;
        const char* line;
    };
    // The second case fixes the format: day, month and hour have no leading zero, minutes and
    // seconds have two digits, so 2 January at five past nine gives "2.1.2027 9:05:07". Midnight
    // is written with hour 0.
    const Case cases[] = {
        {QDateTime(QDate(2026, 12, 16), QTime(20, 2, 26)), "; File updated 16.12.2026 20:02:26"},
        {QDateTime(QDate(2027, 1, 2), QTime(9, 5, 7)), "; File updated 2.1.2027 9:05:07"},
        {QDateTime(QDate(2026, 3, 29), QTime(0, 0, 0)), "; File updated 29.3.2026 0:00:00"},
    };
    for (const Case& c : cases) {
        ConfigDocument doc = smallConfiguration();
        ASSERT_TRUE(SaveConfigFile(doc, path("aika.310"), 0, c.when).ok);
        const QList<QByteArray> lines = readFile(path("aika.310")).split('\n');
        // Stops the test before the two lines are indexed. They are split at '\n', so each still
        // ends in '\r' and the expected texts add it.
        ASSERT_GT(lines.size(), 2);
        EXPECT_EQ(lines[0].toStdString(), "; KELVO VX-310\r");
        EXPECT_EQ(lines[1].toStdString(), std::string(c.line) + "\r");
    }
    // A time given in another zone is written as the local time it stands for.
    const QDateTime utc(QDate(2026, 6, 1), QTime(12, 0, 0), Qt::UTC);
    // Both sides are worked out on the machine that runs the test, so the check holds in any time
    // zone, where a fixed text would not.
    EXPECT_EQ(FileUpdatedText(utc), FileUpdatedText(utc.toLocalTime()));
}

TEST(NumberFields, AgreeWithGetNumberField) {
    // The texts cover a closed list, other characters among the digits, empty fields, an empty
    // text, a number too large for a 32-bit int, and a last field without a closing '/'.
    const char* texts[] = {"41/73/65/", "4x1/7-3//", "", "/", "12345678901/2/", "5/6"};
    for (const char* t : texts) {
        const QString text = QString::fromLatin1(t);
        const std::vector<int> all = NumberFields(text, u'/');
        // Fields are counted from 1, the vector from 0. Eight is past the end of every list here,
        // and there the vector has no entry, which counts as 0, the value GetNumberField must give
        // for such a field.
        for (int k = 1; k <= 8; ++k) {
            const int v = k <= static_cast<int>(all.size()) ? all[static_cast<size_t>(k - 1)] : 0;
            EXPECT_EQ(v, GetNumberField(text, u'/', k)) << t << " field " << k;
        }
    }
}

TEST(ConfigFileNameForSave, AppendsTheExtensionWithTheFirstFilter) {
    // The second argument says whether the first filter is chosen. With it a bare name gets
    // ".310", while a name that has the extension in either case, or another one such as ".bak",
    // is left alone. Without it even a bare name stays as it is.
    EXPECT_EQ(ConfigFileNameForSave("/k/kohde", true), QStringLiteral("/k/kohde.310"));
    EXPECT_EQ(ConfigFileNameForSave("/k/kohde.310", true), QStringLiteral("/k/kohde.310"));
    EXPECT_EQ(ConfigFileNameForSave("/k/KOHDE.310", true), QStringLiteral("/k/KOHDE.310"));
    EXPECT_EQ(ConfigFileNameForSave("/k/a.310.bak", true), QStringLiteral("/k/a.310.bak"));
    EXPECT_EQ(ConfigFileNameForSave("/k/kohde", false), QStringLiteral("/k/kohde"));
}

TEST_F(ConfigFileTest, SwitchListsAndProgress) {
    // The lists have different lengths and odd fields, to show that each is read by position and
    // on its own: a short or broken one gives zeros without moving the values of the others.
    writeFile(path("sw.310"), "[SWITCH BICT]\r\n"
                              "F-Code = 62/x/65/\r\n"
                              "Bit Nbr = 3/\r\n"
                              "Invert = 2/0/1/\r\n"
                              "NV-Index = 1/1/1/\r\n"
                              "InBict = 1/2/3/4/5/6/7/8/\r\n");
    ConfigDocument doc;
    std::vector<int> steps;
    // The progress function is called while the file is read, and its steps are collected so that
    // their order and their end can be checked below.
    const LoadResult r = OpenConfigFile(doc, path("sw.310"), 0, [&](int s) { steps.push_back(s); });
    ASSERT_TRUE(r.ok);
    const auto& sw = doc.PointTables.switchbict;
    EXPECT_EQ(sw[0].fCode, 62);
    EXPECT_EQ(sw[1].fCode, 0); // a field without digits
    EXPECT_EQ(sw[2].fCode, 65);
    EXPECT_EQ(sw[3].fCode, 0); // past the end of the list
    EXPECT_EQ(sw[0].bitNumber, 3);
    EXPECT_EQ(sw[1].bitNumber, 0);
    EXPECT_EQ(sw[0].invert, 1); // "2/" reads as 1
    EXPECT_EQ(sw[1].invert, 0);
    EXPECT_EQ(sw[2].invert, 1);
    EXPECT_EQ(sw[0].nvIndex, 56); // not read back
    // InBict holds four numbers for each switch, so the second one takes fields 5 to 8. The file
    // has address and NV number in turn, the structure both addresses first, which turns 5/6/7/8
    // into {5, 7, 6, 8, 0}. For the third switch the list has run out.
    EXPECT_EQ(sw[1].inBict, (Tables::BICT{5, 7, 6, 8, 0}));
    EXPECT_EQ(sw[2].inBict, (Tables::BICT{}));
    // back() needs at least one step, hence the fatal check. Steps may repeat but not go back, and
    // the last must equal OpenProgressSteps, so that a progress bar with that range ends full.
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_GT(steps.size(), 256u);
    EXPECT_EQ(steps.back(), OpenProgressSteps);
}
