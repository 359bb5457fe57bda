// Saving a configuration and opening it again gives the same document, for whatever a file
// may hold: configurations built from random file texts and from random field values (a fixed
// seed) are saved, opened and saved again, and the two saves must be the same bytes.

#include "designer/document/ConfigFile.h"
#include "designer/document/TestPrint.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace designer;

namespace {

// Both saves are stamped with this one time. With the clock's time the "File updated" lines could
// differ and the byte comparison would fail for no other reason.
const QDateTime kWhen(QDate(2026, 12, 16), QTime(20, 2, 26));

// Generates field values, lines and whole files from one random engine. Every draw moves the
// engine on, so adding or reordering a draw changes all that follows it. The standard leaves the
// distribution's algorithm open, so another standard library may build other files from the same
// seed.
class RandomText {
public:
    explicit RandomText(unsigned seed) : rng_(seed) {}

    // Gives 0 to n - 1. n must be at least 1, since the distribution needs an upper bound not
    // below the lower one.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return pick(100) < percent; }
    // items must not be empty. The result refers into items, so when a temporary vector is passed
    // it has to be used within the same expression.
    template <typename T> const T& oneOf(const std::vector<T>& items) {
        return items[static_cast<size_t>(pick(static_cast<int>(items.size())))];
    }

    // Letters, digits, blanks (also at either end and side by side) and the characters the
    // file's syntax gives a meaning to.
    QString text(int longest) {
        // Four blanks among 36 characters make about one in nine a blank, so runs and blank ends
        // do come up. There is no '%', so a text put into a QString::arg chain cannot add a place
        // marker of its own.
        static const QString alphabet = QStringLiteral("abcXYZäÖ0123456789    +-=/().:;[]\"#_");
        QString out;
        const int n = pick(longest + 1);
        for (int i = 0; i < n; ++i)
            out += alphabet[pick(static_cast<int>(alphabet.size()))];
        return out;
    }
    // A value as a field holds it once read: no blanks at its ends, no quotes.
    QString field(int longest) { return text(longest).remove(u'"').trimmed(); }
    QString digits(int longest) {
        QString out;
        const int n = pick(longest + 1);
        for (int i = 0; i < n; ++i)
            out += QChar(u'0' + pick(10));
        return out;
    }
    // Two draws in five give plain digits, the others an empty number, the unset number, or a '+'
    // that may stand alone when digits gives nothing.
    QString number() {
        switch (pick(5)) {
        case 0:
            return QString();
        case 1:
            return QStringLiteral("+358---");
        case 2:
            return u'+' + digits(12);
        default:
            return digits(22);
        }
    }
    QString blanks() { return QString(pick(3), u' '); }
    // The blanks before and after the number are drawn separately, because where a blank stands
    // decides whether final digits belong to the name or to the number.
    QString alarmValue() { return text(24) + blanks() + number() + blanks(); }

    QString entityLine() {
        static const std::vector<QString> codes = {
            QStringLiteral("R1F01"),   QStringLiteral("R1F21M1F04"), QStringLiteral("M1F04A1F04"),
            QStringLiteral("R2F01D3"), QStringLiteral("CF14B1F20"),  QStringLiteral("Y1F01M2F04"),
            QStringLiteral("Q1F01R3"), QStringLiteral("X"),          QStringLiteral(""),
            QStringLiteral("R999F01")};
        // Four in five are VO-01 to VO-99, so the same name can come twice. The rest are zero to
        // five random characters, which shifts the columns that ParseEntityFileLine counts by.
        const QString shortName =
            chance(80) ? QStringLiteral("VO-%1").arg(1 + pick(99), 2, 10, QChar(u'0')) : text(5);
        // One line in ten lacks the blank after the short name. The parser skips the sixth
        // character regardless, so the long name may lose a letter on the first open and must then
        // stay the same.
        return shortName + (chance(90) ? QStringLiteral(" ") : QString()) + text(30) +
               (chance(90) ? QStringLiteral(" = ") : QStringLiteral("=")) + oneOf(codes) +
               (chance(20) ? text(4) : QString());
    }

    QString deviceLine() {
        static const std::vector<QString> types = {
            QStringLiteral("VX-221"), QStringLiteral("VX-115"), QStringLiteral("VX-310"),
            QStringLiteral("XYZ"), QString()};
        // 255 is the master's address and 256 lies one past it. The identifier drawn below has up
        // to five characters, so many lines fail the length check of ParseDeviceLine.
        static const std::vector<int> addresses = {0, 1, 5, 31, 200, 255, 256};
        return QString::number(oneOf(addresses)) + QStringLiteral(" = (") + oneOf(types) +
               QStringLiteral(") ") + text(5) + blanks() + text(24);
    }

    // Each field is closed by a '/', the last one too. A random text may itself hold '/', which
    // adds fields, and numbers run to 299, beyond a byte.
    QString numberList(int fields) {
        QString out;
        for (int i = 0; i < fields; ++i)
            out += (chance(90) ? QString::number(pick(300)) : text(3)) + u'/';
        return out;
    }

    // A whole file: the sections in any order, each with a random choice of its lines.
    QString configurationFile() {
        QStringList sections;
        // The heading is always written but each line is left out one time in five, so sections
        // with missing keys and empty sections both occur.
        auto section = [&](const char* name, const QStringList& lines) {
            QString s = u'[' + QString::fromLatin1(name) + QStringLiteral("]\r\n");
            for (const QString& l : lines)
                if (chance(80))
                    s += l + QStringLiteral("\r\n");
            sections << s;
        };
        // Addresses run from -2 to 37, on both sides of the 1 to 31 used for slaves in the
        // document test. The owner texts may be longer than the 40 and 50 characters used there.
        section(
            "DEVICE INFO",
            {QStringLiteral("Device id = ") + text(5), QStringLiteral("Service code = ") + text(5),
             QStringLiteral("Address = ") + (chance(80) ? QString::number(pick(40) - 2) : text(3)),
             QStringLiteral("Connect type = ") +
                 oneOf(std::vector<QString>{"0", "1", "2", "7", "99", "x"}),
             QStringLiteral("Owner name = ") + text(48),
             QStringLiteral("Owner address = ") + text(56),
             QStringLiteral("Serial code = ") + text(8),
             QStringLiteral("Slave connection = ") +
                 oneOf(std::vector<QString>{"Via Master", "Direct Slave", "via master x", ""})});
        QStringList alarms;
        for (int n = 1; n <= 4; ++n)
            alarms << QStringLiteral("Nbr%1 = ").arg(n) + alarmValue();
        section("ALARM NUMBERS", alarms);
        section("MODEM SETUPS",
                {QStringLiteral("SMS center = ") + text(24) + blanks() + number() + blanks(),
                 QStringLiteral("PIN = ") + (chance(70) ? digits(5) : text(5))});
        QStringList entities;
        for (int i = pick(6); i > 0; --i)
            entities << entityLine();
        section("CONFIG", entities);
        const char* const pointSections[][2] = {{"INPUTS", "M"},    {"RELAYS", "R"},
                                                {"Y-SIGNALS", "Y"}, {"LEDS", "LED"},
                                                {"O-POINTS", "O"},  {"BUS INPUTS", "B"}};
        for (const auto& [name, letters] : pointSections) {
            QStringList points;
            for (int i = pick(4); i > 0; --i) {
                // Only four numbers are possible for up to three points, so a key can repeat with
                // another value. The name and its "positio" line are dropped independently of each
                // other.
                const QString key = QString::fromLatin1(letters) + QString::number(1 + pick(4));
                points << key + QStringLiteral(" = ") + text(20)
                       << key + QStringLiteral(" positio = ") + text(8);
            }
            section(name, points);
        }
        QStringList devices;
        for (int i = pick(4); i > 0; --i)
            devices << deviceLine();
        section("DEVICES", devices);
        QStringList transfers;
        for (int i = pick(4); i > 0; --i)
            transfers << QStringLiteral("%1.%2:%3.%4(%5)")
                             .arg(pick(300))
                             .arg(pick(300))
                             .arg(chance(90) ? QString::number(pick(300)) : text(2))
                             .arg(pick(300))
                             .arg(pick(230));
        section("BICT", transfers);
        section("SWITCH BICT", {QStringLiteral("F-Code = ") + numberList(pick(6)),
                                QStringLiteral("Bit Nbr = ") + numberList(pick(6)),
                                QStringLiteral("Invert = ") + numberList(pick(6)),
                                QStringLiteral("InBict = ") + numberList(pick(12))});
        section("DRAWING",
                {QStringLiteral("Target row 1=") + text(30), QStringLiteral("Date=") + text(10),
                 QStringLiteral("Text=") + text(30)});
        // Whole sections are moved, so lines stay under their heading while the reader meets the
        // sections in an order the writer does not use.
        std::shuffle(sections.begin(), sections.end(), rng_);
        return QStringLiteral("; KELVO VX-310\r\n\r\n") + sections.join(QString());
    }

private:
    std::mt19937 rng_;
};

// Each test gets its own fixture object and so its own temporary folder, which QTemporaryDir
// removes with its files at the end.
class ConfigFileRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // A file that cannot be opened gives empty bytes, and two of those would compare equal. The
    // EXPECT checks in saveOpenSave are what report a failed save.
    static QByteArray bytesOf(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Saves doc, opens the file and saves again; both saves' bytes.
    std::pair<QByteArray, QByteArray> saveOpenSave(ConfigDocument& doc) {
        const QString first = path(QStringLiteral("first.310"));
        const QString second = path(QStringLiteral("second.310"));
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns one.
        EXPECT_TRUE(SaveConfigFile(doc, first, 0, kWhen).ok);
        // A new document, so that whatever the second save writes has come from the file or from
        // defaults, not from doc.
        ConfigDocument back;
        EXPECT_TRUE(OpenConfigFile(back, first).ok);
        EXPECT_TRUE(SaveConfigFile(back, second, 0, kWhen).ok);
        return {bytesOf(first), bytesOf(second)};
    }

    QTemporaryDir dir_;
};

// The first line where two files part, for the failure message.
std::string firstDifference(const QByteArray& a, const QByteArray& b) {
    const QList<QByteArray> x = a.split('\n');
    const QList<QByteArray> y = b.split('\n');
    // Runs to the longer of the two, so extra lines at the end of one file are also reported,
    // against "(none)".
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const QByteArray l = i < x.size() ? x[i] : "(none)";
        const QByteArray r = i < y.size() ? y[i] : "(none)";
        if (l != r)
            return "line " + std::to_string(i + 1) + ": '" + l.toStdString() + "' then '" +
                   r.toStdString() + "'";
    }
    return {};
}

} // namespace

// The random source is not compared with the first save, because opening may cut or refuse values
// and saving puts the sections in order. What must hold is that one open and save settles the
// content: the second save adds no further change. Five failures end the loop to keep the output
// short.
TEST_F(ConfigFileRoundTrip, RandomFilesSaveTheSameAfterAnOpen) {
    RandomText random(310);
    const QString source = path(QStringLiteral("random.310"));
    int failures = 0;
    for (int i = 0; i < 150 && failures < 5; ++i) {
        const QString text = random.configurationFile();
        {
            // The inner block closes the file, and so flushes it, before OpenConfigFile reads it.
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(platform::ToWindows1252(text));
        }
        ConfigDocument doc;
        const LoadResult opened = OpenConfigFile(doc, source);
        ASSERT_TRUE(opened.ok) << opened.error.toStdString();
        const auto [first, second] = saveOpenSave(doc);
        if (first != second) {
            ++failures;
            ADD_FAILURE() << firstDifference(first, second) << "\nfrom the file:\n"
                          << text.toStdString();
        }
    }
}

// Here the fields are set directly, so the first save writes values that no reader has cut or
// checked. They are kept to what a file can carry, since otherwise a difference would say nothing
// about the code.
TEST_F(ConfigFileRoundTrip, RandomDocumentsSaveTheSameAfterAnOpen) {
    RandomText random(4826);
    int failures = 0;
    for (int i = 0; i < 150 && failures < 5; ++i) {
        ConfigDocument doc;
        DeviceInfo& d = doc.device;
        // Blanks at the ends of a value, and quotes around it, are not kept by any ini file:
        // values start as they read back.
        d.ownerName = random.field(40);
        d.ownerAddress = random.field(50);
        d.pin = QStringLiteral("%1").arg(random.pick(10000), 4, 10, QChar(u'0'));
        // Master or slave: a remote-access document's SlaveAddress (1) is not in the file, which
        // only says "Via Master" with the address 0, and reads back as 0.
        doc.ApplyConnectType(random.chance(50) ? ConnectType::Master : ConnectType::Slave);
        // A slave gets an address from 1 to 31, with SlaveAddress either equal to it or 0.
        if (doc.connectType == ConnectType::Slave) {
            doc.address = 1 + random.pick(31);
            doc.SlaveAddress = random.chance(50) ? doc.address : 0;
        }
        for (GSM_NBRS& a : doc.alarmFields)
            a = {random.field(20), random.number()};
        // Counting down from e gives distinct names, such as VO-13, VO-12, VO-11 for 3. '=' is
        // removed because ParseEntityFileLine ends the long name at the first one, and the second
        // trim drops a blank this may leave at an end.
        for (int e = random.pick(5); e > 0; --e)
            doc.AddEntityRecord({'+', QStringLiteral("VO-%1").arg(10 + e),
                                 random.field(30).remove(u'=').trimmed(),
                                 QStringLiteral("R%1F01").arg(e)});
        // The index runs from 1 to 254, which leaves out 0 and the master's place at 255.
        doc.PointTables.busdevice[static_cast<size_t>(1 + random.pick(254))] = {
            random.field(20).remove(u'/').trimmed(), QStringLiteral("AB12"), 2 + random.pick(6)};
        doc.ImgLabels[IMGLABELS::Text] = random.field(30);
        doc.RebuildPointUsage();
        const auto [first, second] = saveOpenSave(doc);
        if (first != second) {
            ++failures;
            ADD_FAILURE() << firstDifference(first, second);
        }
    }
}

// The odd inputs that once read back as something else.
TEST_F(ConfigFileRoundTrip, OddValuesReadAsTheyWereWritten) {
    struct Case {
        const char* what;
        QByteArray lines;
        // Runs twice per case, on the document read from the given lines and on the one read back
        // after a save.
        std::function<void(const ConfigDocument&)> check;
    };
    const Case cases[] = {
        {"a device of no known type at the master's address",
         "[DEVICE INFO]\r\nDevice id = KX01\r\n[DEVICES]\r\n255 = (XYZ) AB12 Outo\r\n",
         [](const ConfigDocument& d) {
             // The line for 255 names another device, yet the entry must stay the master, with the
             // identifier from "[DEVICE INFO]" rather than AB12.
             const Tables::BUSDEVICE& master = d.PointTables.busdevice[255];
             EXPECT_EQ(master.name, QStringLiteral("Master"));
             EXPECT_EQ(master.deviceId, QStringLiteral("KX01"));
             EXPECT_EQ(master.deviceType, 6);
         }},
        {"names ending in digits with an empty number",
         "[ALARM NUMBERS]\r\nNbr1 = PALO1  \r\nNbr2 = Vartija 2 +  \r\nNbr3 = PALO 1 \r\n"
         "[MODEM SETUPS]\r\nSMS center = Keskus 2 \r\n",
         [](const ConfigDocument& d) {
             // "PALO1" keeps its digit in the name because blanks follow it, while "PALO 1" with a
             // blank before the digit splits. Index 4 holds the SMS center, after the four alarm
             // numbers.
             EXPECT_EQ(d.alarmFields[0], (GSM_NBRS{QStringLiteral("PALO1"), QString()}));
             EXPECT_EQ(d.alarmFields[1], (GSM_NBRS{QStringLiteral("Vartija 2 +"), QString()}));
             EXPECT_EQ(d.alarmFields[2], (GSM_NBRS{QStringLiteral("PALO"), QStringLiteral("1")}));
             EXPECT_EQ(d.alarmFields[4], (GSM_NBRS{QStringLiteral("Keskus 2"), QString()}));
         }},
        {"a value cut to its field right after a blank",
         "[DEVICE INFO]\r\nOwner name = " + QByteArray(39, 'x') +
             " yz\r\n"
             "[ALARM NUMBERS]\r\nNbr1 = " +
             QByteArray(19, 'n') + " abc 123 \r\n",
         [](const ConfigDocument& d) {
             // 39 letters and a blank fill a field of 40, so the cut falls right after the blank,
             // which must then go as well. The alarm name does the same with 19 letters in a field
             // of 20.
             EXPECT_EQ(d.device.ownerName, QString(39, u'x'));
             EXPECT_EQ(d.alarmFields[0].name, QString(19, u'n'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("odd.310"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.lines);
        }
        ConfigDocument doc;
        ASSERT_TRUE(OpenConfigFile(doc, file).ok);
        // Checked before saveOpenSave, because saving stores the alarm numbers in doc and changes
        // its FileName.
        c.check(doc);
        const auto [first, second] = saveOpenSave(doc);
        EXPECT_EQ(first, second) << firstDifference(first, second);
        // Equal saves alone would not show a value that was misread the same way each time, so the
        // first saved file is opened once more and its values checked.
        ConfigDocument back;
        ASSERT_TRUE(OpenConfigFile(back, path(QStringLiteral("first.310"))).ok);
        c.check(back);
    }
}
