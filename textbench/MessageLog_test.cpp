/*
 * Checks the log through the bytes that end up in the file. The main test connects twice to the
 * same path, so it covers appending, the headers, the masking and the encoding in one comparison.
 * The others look at the mode of a new file, an empty service code and a path that cannot be
 * opened.
 */
#include "textbench/MessageLog.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace textbench;

namespace {

// A fixed day and a given time keep the expected text independent of the clock.
QDateTime At(int h, int m, int s) {
    return QDateTime(QDate(2026, 12, 19), QTime(h, m, s));
}

std::string Stars() {
    return std::string(160, '*');
}

} // namespace

TEST(MessageLog, TwoConnectsAppendTwoHeadersWithTheirMessages) {
    vxtest::TempFolder folder("log");
    const QString path = QString::fromStdString(folder.file("LogFile.txt"));
    const QLocale finnish(QLocale::Finnish, QLocale::Finland);
    {
        MessageLog log;
        ASSERT_TRUE(log.Open(path, QStringLiteral("4826"), At(9, 5, 0), finnish));
        log.Sent(QStringLiteral("VX01 4826 HÄL.NUMEROT\r\n"), At(9, 5, 1));
        log.Received(QStringLiteral("HÄL.NUMEROT: 1=+358401234567 jatkuu\x1A"), At(9, 5, 3));
        log.Close();
        EXPECT_FALSE(log.IsOpen());
        // With no open file this must neither fail nor leave anything behind; the comparison at
        // the end would show it.
        log.Sent(QStringLiteral("not written once closed"), At(9, 6, 0));
    }
    MessageLog again;
    ASSERT_TRUE(again.Open(path, QStringLiteral("4826"), At(10, 0, 0), finnish));
    // The answer echoes the code: masked in received texts as well.
    again.Received(QStringLiteral("VX01 4826 OK, sarja 148260"), At(10, 0, 2));
    again.Close();

    // The date and time are formatted by the same locale calls as in Open, since their exact form
    // depends on Qt's locale data.
    const std::string header1 =
        "\r\n" + Stars() + "\r\nYhteys aukaistu: " +
        finnish.toString(QDate(2026, 12, 19), QLocale::ShortFormat).toStdString() + " " +
        finnish.toString(QTime(9, 5, 0), QLocale::LongFormat).toStdString() + "\r\n" + Stars() +
        "\r\n";
    const std::string header2 =
        "\r\n" + Stars() + "\r\nYhteys aukaistu: " +
        finnish.toString(QDate(2026, 12, 19), QLocale::ShortFormat).toStdString() + " " +
        finnish.toString(QTime(10, 0, 0), QLocale::LongFormat).toStdString() + "\r\n" + Stars() +
        "\r\n";
    // The file holds Windows-1252, so ä is the single byte E4 and Ä is C4. In "148260" the digits
    // 4826 are only part of a longer token, so they stay unmasked.
    const std::string expected =
        header1 + "\r\nL\xE4hetetty (09.05.01): VX01 **** H\xC4L.NUMEROT\r\n" +
        "Vastaanotettu (09.05.03): H\xC4L.NUMEROT: 1=+358401234567 jatkuu\r\n" + header2 +
        "Vastaanotettu (10.00.02): VX01 **** OK, sarja 148260\r\n";
    EXPECT_EQ(vxtest::readFile(path.toStdString()), expected);
}

TEST(MessageLog, ANewLogIsReadableByItsOwnerOnly) {
    vxtest::TempFolder folder("log-mode");
    const QString path = QString::fromStdString(folder.file("LogFile.txt"));
    MessageLog log;
    ASSERT_TRUE(log.Open(path, QString(), At(8, 0, 0), QLocale::c()));
    struct stat st {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
    // The mask leaves out the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(MessageLog, AnEmptyCodeMasksNothingAndAnUnopenableFileIsRefused) {
    EXPECT_EQ(MessageLog::LineText(QStringLiteral("VX01 4826 TILA\r\n"), QString()),
              QStringLiteral("VX01 4826 TILA"));
    EXPECT_EQ(MessageLog::TimeStamp(QTime(7, 3, 9)), QStringLiteral("(07.03.09): "));
    vxtest::TempFolder folder("log-fail");
    MessageLog log;
    // Opening creates a missing file but not the missing folders above it.
    EXPECT_FALSE(log.Open(QString::fromStdString(folder.file("no/such/LogFile.txt")),
                          QStringLiteral("4826"), At(8, 0, 0), QLocale::c()));
    EXPECT_FALSE(log.IsOpen());
}
