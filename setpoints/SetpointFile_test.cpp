/*
 * Exercises saving and reading of the setpoint file against real files in a temporary folder, and
 * the line scanner and the extension rule directly. One small model, SmallFile, and its expected
 * bytes, kGolden, carry most of the tests: the writer must produce those bytes, the reader must
 * restore the model from what was written, and the damaged files are made by cutting or inserting
 * into them. A change to the layout therefore needs SmallFile, kGolden and the search strings in
 * the damage table kept in step. The save tests pass a fixed time and locale, so the update line
 * does not vary between runs.
 */
#include "setpoints/SetpointFile.h"

#include "platform/TextCodec.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace setpoints;

namespace {

// The moment has a one-digit day, month, hour, minute and second, so the update line shows which
// parts are padded: 7.3.2026 9.05.04 pads only minutes and seconds, and the time is divided by
// dots.
const QLocale kFinnish(QLocale::Finnish, QLocale::Finland);
const QDateTime kWhen(QDate(2026, 3, 7), QTime(9, 5, 4));

// The values are picked for their edge cases: letters outside ASCII that take one byte each in
// Windows-1252, a "%" inside a definition, units that are empty, a value with a leading zero
// ("06") that must stay text, and four relays without any cell filled.
SetpointFile SmallFile() {
    SetpointFile f;
    f.deviceId = "VX01";
    f.serviceCode = "4826";
    f.busAddress = 0;
    f.model.owner = QString::fromUtf8("Kiinteistö Oy Häme");
    f.model.address = QString::fromUtf8("Pääkatu 1");
    // This must come before the rows below: it creates the two pages that pages[0] and pages[1]
    // index.
    f.model.BuildFunctionPages(
        {QString::fromUtf8("TK-01 Lämmitys=M1F01"), "VA-01 Valot 100%=M2F27"});
    f.model.pages[0].rows = {{"LTO", "21", QString::fromUtf8("°C"), ""}, {"HYST", "2", "", ""}};
    f.model.pages[1].rows = {{"ON", "06", "h", ""}};
    // The empty row in the middle is left out of the file, so TE10 and TE11 become neighbours when
    // it is read back.
    f.model.measurements = {{"TE10", "1.5", "K", "M1"}, {"", "", "", ""}, {"TE11", "0", "", "M2"}};
    // Index 0 is written as R1 and index 5 as R6, the first and last relay, which shows an index
    // that is off by one.
    f.model.relays[0] = {"12", "1"};
    f.model.relays[5] = {"3", "0"};
    return f;
}

// Written from the file layout alone, not from the writer.
const char kGolden[] = "; KELVO VX-310 - SETTINGS\r\n"
                       "; File updated 7.3.2026 9.05.04\r\n"
                       "\r\n"
                       "[DEVICE INFO]\r\n"
                       "Device ID = VX01\r\n"
                       "Service Code = 4826\r\n"
                       "Address = 0\r\n"
                       "Owner = Kiinteist\xF6 Oy H\xE4me\r\n"
                       "Owner Address = P\xE4\xE4katu 1\r\n"
                       "\r\n"
                       "[CONFIG]\r\n"
                       "TK-01 L\xE4mmitys=M1F01\r\n"
                       "VA-01 Valot 100%=M2F27\r\n"
                       "\r\n"
                       "[SETTINGS]\r\n"
                       "TK-01 = LTO\\21\\\xB0"
                       "C\r\n"
                       "TK-01 = HYST\\2\\\r\n"
                       "VA-01 = ON\\06\\h\r\n"
                       "\r\n"
                       "[MEASUREMENTS]\r\n"
                       "M1 = TE10\\1.5\\K\r\n"
                       "M2 = TE11\\0\\\r\n"
                       "\r\n"
                       "[RELAYS]\r\n"
                       "R1_DELAY = 12\r\n"
                       "R1_INV = 1\r\n"
                       "R2_DELAY = \r\n"
                       "R2_INV = \r\n"
                       "R3_DELAY = \r\n"
                       "R3_INV = \r\n"
                       "R4_DELAY = \r\n"
                       "R4_INV = \r\n"
                       "R5_DELAY = \r\n"
                       "R5_INV = \r\n"
                       "R6_DELAY = 3\r\n"
                       "R6_INV = 0\r\n";

QString Path(const vxtest::TempFolder& dir, const char* name) {
    return QString::fromStdString(dir.file(name));
}

// Compares raw bytes, so the encoding, the CR LF line ends and the blank lines between sections
// all count. The file does not exist before the save, which is the case where the owner-only mode
// applies.
TEST(SetpointFile, WritesTheLayoutByteForByteAndAsOwnerOnly) {
    vxtest::TempFolder dir("sev");
    const QString path = Path(dir, "pieni.SEV");
    QString error;
    ASSERT_TRUE(SaveSetpointFile(path, SmallFile(), kWhen, kFinnish, &error))
        << error.toStdString();
    EXPECT_EQ(vxtest::readFile(path.toStdString()), std::string(kGolden));
    struct stat st {};
    ASSERT_EQ(stat(path.toLocal8Bit().constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which must be exactly read and
    // write for the owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds the service code";
}

// Saves, reads and saves again, once as master with address 0 and once as a slave with address 3.
// The cell checks tell which field was lost; the second save catches differences they do not look
// at.
TEST(SetpointFile, RoundTripRestoresEveryCell) {
    struct Case {
        const char* name;
        int address;
        int expectAddress;
    } cases[] = {{"master", 0, 0}, {"slave", 3, 3}};
    for (const Case& c : cases) {
        vxtest::TempFolder dir("sev");
        SetpointFile f = SmallFile();
        f.busAddress = c.address;
        const QString first = Path(dir, "a.SEV"), second = Path(dir, "b.SEV");
        QString error;
        ASSERT_TRUE(SaveSetpointFile(first, f, kWhen, kFinnish, &error));
        auto read = ReadSetpointFile(first, &error);
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_EQ(read->deviceId, f.deviceId) << c.name;
        EXPECT_EQ(read->serviceCode, f.serviceCode) << c.name;
        EXPECT_EQ(read->busAddress, c.expectAddress) << c.name;
        EXPECT_EQ(read->model.owner, f.model.owner);
        EXPECT_EQ(read->model.address, f.model.address);
        // Stops the test here on a wrong count, because the loop below indexes both pages.
        ASSERT_EQ(read->model.pages.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(read->model.pages[i].caption, f.model.pages[i].caption);
            EXPECT_EQ(read->model.pages[i].definition, f.model.pages[i].definition);
            EXPECT_EQ(read->model.pages[i].rows, f.model.pages[i].rows);
        }
        const std::vector<Setting> expectMeasurements = {f.model.measurements[0],
                                                         f.model.measurements[2]};
        EXPECT_EQ(read->model.measurements, expectMeasurements) << "the empty row is not written";
        EXPECT_EQ(read->model.relays, f.model.relays) << "empty relay cells stay empty";
        // Both saves use the same kWhen, so even the update line must agree and the files can be
        // compared whole.
        ASSERT_TRUE(SaveSetpointFile(second, *read, kWhen, kFinnish, &error));
        EXPECT_EQ(vxtest::readFile(second.toStdString()), vxtest::readFile(first.toStdString()));
    }
}

// Each case gives the bytes, whether reading is refused, and otherwise the expected counts.
// Cutting before "VA-01 Valot" leaves one definition and no settings, hence 1 page, 0 measurements
// and 0 rows.
TEST(SetpointFile, DamagedFilesAreRefusedOrSkippedAsTheLinesSay) {
    std::string full = kGolden;
    struct Case {
        const char* name;
        std::string bytes;
        bool refused;
        size_t pages, measurements;
        size_t firstPageRows;
    } cases[] = {
        {"no sections", "hello\r\nworld\r\n", true, 0, 0, 0},
        {"empty", "", true, 0, 0, 0},
        {"cut in [CONFIG]", full.substr(0, full.find("VA-01 Valot")), false, 1, 0, 0},
        {"cut after [SETTINGS]", full.substr(0, full.find("[MEASUREMENTS]")), false, 2, 0, 0},
        {"600 lines before [MEASUREMENTS]",
         [&] {
             std::string s = full;
             std::string filler;
             for (int i = 0; i < 600; ++i)
                 filler += "; filler\r\n";
             // The filler lands at the end of [SETTINGS]. It must neither add rows nor keep the
             // reader from finding the section after it.
             s.insert(s.find("[MEASUREMENTS]"), filler);
             return s;
         }(),
         false, 2, 2, 2},
        {"settings line with nothing after =",
         [&] {
             std::string s = full;
             // A key followed only by blanks adds no row, so the first page keeps its 2 rows.
             s.insert(s.find("TK-01 = HYST"), "TK-01 =   \r\n");
             return s;
         }(),
         false, 2, 2, 2},
        {"line over 511 characters",
         [&] {
             std::string s = full;
             // The line is 14 + 700 + 1 = 715 characters long and still has to be read as a row,
             // which makes 3.
             s.insert(s.find("TK-01 = HYST"), "TK-01 = PITKA\\" + std::string(700, '7') + "\\\r\n");
             return s;
         }(),
         false, 2, 2, 3},
        {"LF line ends",
         [&] {
             std::string s;
             for (char ch : full)
                 if (ch != '\r')
                     s += ch;
             return s;
         }(),
         false, 2, 2, 2},
    };
    for (const Case& c : cases) {
        vxtest::TempFolder dir("sev");
        const QString path = Path(dir, "x.SEV");
        vxtest::writeFile(path.toStdString(), c.bytes);
        QString error;
        auto read = ReadSetpointFile(path, &error);
        if (c.refused) {
            EXPECT_FALSE(read) << c.name;
            EXPECT_TRUE(error.contains(path)) << c.name << ": " << error.toStdString();
            // A refused file has no result, so the checks below, which dereference it, must not
            // run.
            continue;
        }
        ASSERT_TRUE(read) << c.name << ": " << error.toStdString();
        EXPECT_EQ(read->deviceId, u"VX01") << c.name;
        EXPECT_EQ(read->model.pages.size(), c.pages) << c.name;
        EXPECT_EQ(read->model.measurements.size(), c.measurements) << c.name;
        if (!read->model.pages.empty()) {
            EXPECT_EQ(read->model.pages[0].rows.size(), c.firstPageRows) << c.name;
        }
    }
    QString error;
    EXPECT_FALSE(ReadSetpointFile("/nonexistent/none.SEV", &error));
    EXPECT_TRUE(error.contains(u"/nonexistent/none.SEV")) << error.toStdString();
}

// A missing unit gives an empty one, an empty name is kept, and a line starting with ";" is
// skipped. The TK-010 line is expected among the rows of TK-01, while the TK-01 line after
// [MEASUREMENTS] is not, since that header ends the section.
TEST(SetpointFile, MeasurementAndSettingsRowsSplitAtBackslashes) {
    const QStringList lines = {"[SETTINGS]",     "TK-01 = A\\1",     "TK-01 = \\2\\x",
                               "; TK-01 = C\\3", "TK-010 = D\\4\\y", "[MEASUREMENTS]",
                               "TK-01 = E\\5\\z"};
    std::vector<Setting> rows;
    ASSERT_TRUE(ReadSettingsSection(lines, "TK-01", &rows));
    const std::vector<Setting> expect = {
        {"A", "1", "", ""}, {"", "2", "x", ""}, {"D", "4", "y", ""}};
    EXPECT_EQ(rows, expect);
    // The vector still holds three rows from the call above, so this also checks that a missing
    // section empties it.
    EXPECT_FALSE(ReadSettingsSection({"[CONFIG]"}, "TK-01", &rows));
    EXPECT_TRUE(rows.empty());
}

// Section headers alone are enough for a file to be accepted, and the blank lines between them
// must not turn into pages.
TEST(SetpointFile, EmptyWindowWritesEmptySectionsAndReadsBackEmpty) {
    vxtest::TempFolder dir("sev");
    const QString path = Path(dir, "tyhja.SEV");
    QString error;
    ASSERT_TRUE(SaveSetpointFile(path, SetpointFile{}, kWhen, kFinnish, &error));
    const std::string text = vxtest::readFile(path.toStdString());
    EXPECT_NE(text.find("[CONFIG]\r\n\r\n[SETTINGS]\r\n\r\n[MEASUREMENTS]"), std::string::npos);
    auto read = ReadSetpointFile(path, &error);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->model.pages.empty());
}

TEST(SetpointFile, FailedSaveKeepsTheOldFile) {
    vxtest::TempFolder dir("sev");
    // A name of 250 characters leaves no room for the temporary file beside it, for root too.
    const QString path = Path(dir, (std::string(246, 'a') + ".SEV").c_str());
    // The name itself, 246 + 4 = 250 characters, is still within the usual limit of 255, so the
    // old file can be created.
    vxtest::writeFile(path.toStdString(), "old");
    QString error;
    EXPECT_FALSE(SaveSetpointFile(path, SmallFile(), kWhen, kFinnish, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_EQ(vxtest::readFile(path.toStdString()), "old");
    // Root may write to a folder whatever its mode, so this part would prove nothing when run as
    // root.
    if (geteuid() != 0) {
        const QString inReadOnly = Path(dir, "ro/vanha.SEV");
        vxtest::writeFile(inReadOnly.toStdString(), "old");
        // Without write permission on the folder no temporary file can be created in it, although
        // the old file itself could still be opened for writing.
        ASSERT_EQ(chmod(dir.file("ro").c_str(), 0500), 0);
        EXPECT_FALSE(SaveSetpointFile(inReadOnly, SmallFile(), kWhen, kFinnish, &error));
        // Deleting the folder's contents needs the write permission back.
        chmod(dir.file("ro").c_str(), 0700);
        EXPECT_EQ(vxtest::readFile(inReadOnly.toStdString()), "old");
    }
}

// Only the end of the last path part counts: a folder named "x.sev" does not spare the file "a"
// its extension, and ".sevx" is not a match.
TEST(SetpointFile, ExtensionIsAddedUnlessTheNameEndsInSev) {
    const struct {
        const char* in;
        const char* out;
    } table[] = {
        {"/tmp/a", "/tmp/a.SEV"},           {"/tmp/a.sev", "/tmp/a.sev"},
        {"/tmp/a.Sev", "/tmp/a.Sev"},       {"/tmp/x.sev/a", "/tmp/x.sev/a.SEV"},
        {"/tmp/a.sevx", "/tmp/a.sevx.SEV"},
    };
    for (const auto& row : table)
        EXPECT_EQ(WithSevExtension(row.in), QString(row.out)) << row.in;
}

} // namespace
