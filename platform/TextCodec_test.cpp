/*
 * Checks the text conversions against tables of expected results, then whole files against the
 * bytes stored on disk, then reads and writes that must fail. The file tests look at the disk
 * through readBytes, which bypasses the codec, and each works in a folder of its own. The last
 * part of the failure test runs in a forked child, since the file size limit it sets would
 * otherwise hold for the rest of the run.
 */
#include "platform/TextCodec.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Windows-1252 byte to Unicode: the whole block 0x80-0x9F (the five bytes Windows leaves
// undefined keep the control character of their number), and samples of the rest.
struct Decoded {
    unsigned char byte;
    char32_t code;
};
const Decoded kDecodeTable[] = {
    {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
    {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
    {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018},
    {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
    {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D},
    {0x9E, 0x017E}, {0x9F, 0x0178}, {0x00, 0x0000}, {0x0D, 0x000D}, {0x41, 0x0041}, {0x7F, 0x007F},
    {0xA0, 0x00A0}, {0xC4, 0x00C4}, {0xD6, 0x00D6}, {0xE4, 0x00E4}, {0xE5, 0x00E5}, {0xF6, 0x00F6},
    {0xFF, 0x00FF},
};

// Unicode to Windows-1252: the characters of 0x80-0x9F, Finnish and Swedish letters, and
// characters Windows-1252 lacks, which become '?'.
struct Encoded {
    QString text;
    QByteArray bytes;
    bool lossless;
};
const Encoded kEncodeTable[] = {
    {QString::fromUtf8("€‚ƒ„…†‡ˆ‰Š‹ŒŽ"), "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E",
     true},
    {QString::fromUtf8("‘’“”•–—˜™š›œžŸ"),
     "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F", true},
    {QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D),
     "\x81\x8D\x8F\x90\x9D", true},
    {QString::fromUtf8("Lämmitys ÄÖÅäöå"), "L\xE4mmitys \xC4\xD6\xC5\xE4\xF6\xE5", true},
    {QString::fromUtf8("a\u0100b"), "a?b", false},     // Ā
    {QString::fromUtf8("\u4e00"), "?", false},         // CJK
    {QString::fromUtf8("x\U0001F600y"), "x?y", false}, // one '?' for a surrogate pair
    {QString::fromUtf8("€\u0100"), "\x80?", false},
    {QString(), QByteArray(), true},
};

// A file of a test's folder, named as Qt takes it.
QString fileOf(const vxtest::TempFolder& folder, const char* name) {
    return QString::fromStdString(folder.file(name));
}

// Reads the file in binary mode and past the codec, so a test compares the bytes as stored. A file
// that can't be opened gives an empty string, the same as an empty file.
std::string readBytes(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(TextCodecTest, QtHasTheWindows1252Codec) {
    ASSERT_TRUE(HasWindows1252Codec());
}

TEST(TextCodecTest, DecodesWindows1252) {
    for (const Decoded& d : kDecodeTable) {
        const char byte = static_cast<char>(d.byte);
        // The explicit length lets the byte 0x00 through as one character instead of ending the
        // text.
        const QString text = FromWindows1252(QByteArrayView(&byte, 1));
        // Stops before text[0] if decoding gave nothing. One UTF-16 unit is enough, as the table's
        // codes are all below 0x10000.
        ASSERT_EQ(text.size(), 1) << int(d.byte);
        EXPECT_EQ(char32_t(text[0].unicode()), d.code) << std::hex << int(d.byte);
    }
}

TEST(TextCodecTest, EncodesWindows1252) {
    for (const Encoded& e : kEncodeTable) {
        // Starts as the opposite of the expected value, so a conversion that never sets the flag
        // fails the row.
        bool lossless = !e.lossless;
        EXPECT_EQ(ToWindows1252(e.text, &lossless), e.bytes) << e.text.toStdString();
        EXPECT_EQ(lossless, e.lossless) << e.text.toStdString();
    }
}

TEST(TextCodecTest, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    const QString text = FromWindows1252(all);
    EXPECT_EQ(text.size(), 256);
    bool lossless = false;
    EXPECT_EQ(ToWindows1252String(text, &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(TextCodecTest, ConvertsToAndFromTheControllersLetters) {
    // Windows-1252 to the controller, then the controller back: the table in both directions.
    struct Case {
        unsigned char windows1252;
        unsigned char device;
    };
    // 0xC4 goes to 0x5B, but '[' (0x5B) also stays 0x5B, so two inputs share one controller code
    // and the way back can't tell them apart.
    const Case toDevice[] = {
        {0xC4, 0x5B}, {0xD6, 0x5C}, {0xE4, 0x7B}, {0xF6, 0x7C}, {0xC5, 0x0E},
        {0xE5, 0x0F}, {0x5F, 0x11}, {0x5B, 0x5B}, {0x41, 0x41}, {0x00, 0x00},
        {0x80, 0x80}, {0xDC, 0xDC}, {0x11, 0x11},
    };
    for (const Case& c : toDevice) {
        EXPECT_EQ(ToDeviceLetters(QByteArray(1, char(c.windows1252))),
                  QByteArray(1, char(c.device)))
            << std::hex << int(c.windows1252);
    }
    // The input is the second column here: 0x5B comes back as 0xC4, not as '[', while 0x11 and
    // 0x5F both give 0x5F.
    const Case fromDevice[] = {
        {0xC4, 0x5B}, {0xD6, 0x5C}, {0xE4, 0x7B}, {0xF6, 0x7C}, {0xC5, 0x0E}, {0xE5, 0x0F},
        {0x5F, 0x11}, {0x5F, 0x5F}, {0x41, 0x41}, {0x00, 0x00}, {0xE4, 0xE4}, {0x0D, 0x0D},
    };
    for (const Case& c : fromDevice) {
        EXPECT_EQ(FromDeviceLetters(QByteArray(1, char(c.device))),
                  QByteArray(1, char(c.windows1252)))
            << std::hex << int(c.device);
    }

    EXPECT_EQ(EncodeForDevice(QString::fromUtf8("Vähän_öljyä")),
              QByteArray("V\x7Bh\x7Bn\x11\x7Clj\x79\x7B"));
    // The escape \x5B and the written '[' are the same byte, so both decode to 'Ä'.
    EXPECT_EQ(DecodeFromDevice(QByteArray("\x5B\x5C\x0E\x0F[]_", 7)), QString::fromUtf8("ÄÖÅåÄ]_"));
}

TEST(TextCodecTest, ReadsAndWritesWholeFilesAsWindows1252) {
    vxtest::TempFolder t("vxcodec");
    const QString path = fileOf(t, "TEST.INI");
    const QString text = QString::fromUtf8("[Mittaus]\r\nNimi=Lämmitys €\r\n");
    QString error;
    ASSERT_TRUE(WriteWindows1252File(path, text, &error)) << error.toStdString();
    EXPECT_EQ(readBytes(path), "[Mittaus]\r\nNimi=L\xE4mmitys \x80\r\n");

    const TextFile read = ReadWindows1252File(path);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.text, text);

    // Starts true, so the false below must come from the call. A lossy text is still written: the
    // call succeeds and the file holds just "?".
    bool lossless = true;
    ASSERT_TRUE(WriteWindows1252File(path, QString::fromUtf8("Ā"), &error, &lossless));
    EXPECT_FALSE(lossless);
    EXPECT_EQ(readBytes(path), "?");
}

TEST(TextCodecTest, FailuresNameTheFileAndKeepTheOldOne) {
    vxtest::TempFolder t("vxcodec");
    const TextFile missing = ReadWindows1252File(fileOf(t, "MISSING.TXT"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains(fileOf(t, "MISSING.TXT"))) << missing.error.toStdString();

    QString error;
    // The test never makes the folder "none", so the file can't be created, and the error must
    // still name its path.
    EXPECT_FALSE(WriteWindows1252File(fileOf(t, "none/NEW.TXT"), "new", &error));
    EXPECT_TRUE(error.contains(fileOf(t, "none/NEW.TXT"))) << error.toStdString();

    // A save that runs out of room half-way (a file size limit) leaves the old file whole and no
    // temporary file behind.
    const QString path = fileOf(t, "KEEP.TXT");
    ASSERT_TRUE(WriteWindows1252File(path, "old"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Ignoring SIGXFSZ makes a write beyond the limit fail with an error instead of killing the
    // child, so the save can report it.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString why;
        // 5000 characters need 5000 bytes, far over the limit of 100. The child reports 0 for a
        // save that failed and named the file, and leaves by _exit so that the exit handlers
        // inherited from the parent don't run.
        const bool saved = WriteWindows1252File(path, QString(5000, QChar('x')), &why);
        ::_exit(!saved && why.contains(path) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal fails here too, since WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readBytes(path), "old");
    // Counts every entry of the folder, so anything left by the failed saves above would show as
    // well.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(t.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(TextCodecTest, AnswerLettersAddTheOlderCodesAndTilde) {
    struct Case {
        unsigned char device;
        unsigned char windows1252;
    };
    // 0x8E and 0x0E both give 0xC5, as 0x8F and 0x0F both give 0xE5, so an answer may use either
    // code for a letter.
    const Case table[] = {
        {0x5B, 0xC4}, {0x5C, 0xD6}, {0x8E, 0xC5}, {0x0E, 0xC5}, {0x7B, 0xE4}, {0x7C, 0xF6},
        {0x8F, 0xE5}, {0x0F, 0xE5}, {0x7E, 0xFC}, {0x11, 0x5F}, {0x41, 0x41}, {0xFC, 0xFC},
    };
    for (const Case& c : table) {
        EXPECT_EQ(FromDeviceAnswerLetters(QByteArray(1, char(c.device))),
                  QByteArray(1, char(c.windows1252)))
            << std::hex << int(c.device);
    }
    // The designer's map keeps '~' and the older codes as they are.
    EXPECT_EQ(FromDeviceLetters(QByteArray("~\x8E\x8F")), QByteArray("~\x8E\x8F"));
}
