/*
 * Checks the settings file from both sides: what the readers make of given INI text and what the
 * writers leave on disk. A fixture gives each test its own temporary directory with a program path
 * inside it, and IniFile derives the file's place from that path. Tests often create a second
 * IniFile on the same path, so that the values compared must have come from the file. The last
 * tests cover writes that fail.
 */
#include "designer/document/IniFile.h"
#include "designer/document/TestPrint.h"
#include "tests/support/CutShortWrites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace designer;

namespace {

// The path in program_ is only a name: no program file is created, so a test starts with an empty
// "Configurator" directory. The temporary directory is deleted with the fixture.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The program sits one level down so that the directory above it can serve as the top of
        // the suite in the server path test.
        QDir(dir_.path()).mkpath(QStringLiteral("Configurator"));
        program_ = dir_.filePath(QStringLiteral("Configurator/VX310Designer"));
    }
    QString iniPath() const {
        return dir_.filePath(QStringLiteral("Configurator/VX310Designer.INI"));
    }
    void writeIni(const QByteArray& text) {
        QFile f(iniPath());
        // WriteOnly truncates, so each call replaces the whole file. The text is flushed when f
        // goes out of scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readIni() const {
        QFile f(iniPath());
        // A missing file and an empty one both give an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QString program_;
};

} // namespace

TEST_F(IniFileTest, PathIsTheProgramWithIni) {
    EXPECT_EQ(IniFile::SettingsPathFor(QStringLiteral("/a/b/VX310Designer")),
              QStringLiteral("/a/b/VX310Designer.INI"));
    // The dot in the directory name must not be taken for the start of the extension.
    EXPECT_EQ(IniFile::SettingsPathFor(QStringLiteral("/a/b.c/VX310Designer.exe")),
              QStringLiteral("/a/b.c/VX310Designer.INI"));
    EXPECT_EQ(IniFile(program_).path(), iniPath());
}

TEST_F(IniFileTest, DefaultsWithoutAFile) {
    IniFile ini(program_);
    // Without a file the main form has no position (-1) but does have a size, whereas the drawing
    // form is all zeros.
    EXPECT_EQ(ini.ReadMainFormPosition(), (WindowPlace{-1, -1, 340, 612}));
    EXPECT_EQ(ini.ReadManualCreatePosition().left, -1);
    EXPECT_EQ(ini.ReadRaportPosition().top, -1);
    EXPECT_EQ(ini.ReadDrawingFormPosition(), (WindowPlace{0, 0, 0, 0}));
    EXPECT_FALSE(ini.ReadDrawingActivePage());
    EXPECT_FALSE(ini.ReadAutoLogClose());
    EXPECT_EQ(ini.ReadLanguage(), 0);
    EXPECT_TRUE(ini.ReadHelpFile().isEmpty());
    EXPECT_FALSE(QFile::exists(iniPath())); // reading creates nothing
}

TEST_F(IniFileTest, WrittenPositionsReadBackThroughTheLowerCaseKeys) {
    {
        // This object is gone before the values are read back by another one further down.
        IniFile ini(program_);
        ini.WriteMainFormPosition({10, 20, 400, 700});
        ini.WriteManualCreatePosition(30, 40);
        ini.WriteRaportPosition(50, 60);
        ini.WriteDrawingFormPosition({1, 2, 3, 4});
        ini.WriteDrawingActivePage(true);
        EXPECT_TRUE(ini.lastError().isEmpty());
    }
    // Looks at the raw bytes, since reading back alone would not show the section names, the key
    // spelling or the CR LF line ends.
    const QByteArray text = readIni();
    EXPECT_TRUE(text.contains("[PROGRAM SETUPS]\r\n"));
    EXPECT_TRUE(text.contains("Form Position Y=20\r\n"));
    EXPECT_TRUE(text.contains("ManualCreate form Position Y=40\r\n"));
    EXPECT_TRUE(text.contains("Active Page kytkentakaavio=1\r\n"));
    IniFile ini(program_);
    EXPECT_EQ(ini.ReadMainFormPosition(), (WindowPlace{10, 20, 400, 700}));
    EXPECT_EQ(ini.ReadManualCreatePosition().top, 40);
    EXPECT_EQ(ini.ReadRaportPosition().top, 60);
    EXPECT_EQ(ini.ReadDrawingFormPosition(), (WindowPlace{1, 2, 3, 4}));
    EXPECT_TRUE(ini.ReadDrawingActivePage());
}

TEST_F(IniFileTest, KeysMatchWithoutRegardToCase) {
    // One value for each kind of reading: blanks around '=' are ignored, 0x10 is read as 16, "abc"
    // is no number and leaves the default width 340, and -3 is taken as it stands.
    writeIni("[program setups]\r\nFORM POSITION x = 5\r\nform position y=0x10\r\n"
             "Form width=abc\r\nform HEIGHT=-3\r\n"
             "[Connection Setups]\r\nautomatic LOGFORM close=1\r\n");
    IniFile ini(program_);
    EXPECT_EQ(ini.ReadMainFormPosition(), (WindowPlace{5, 16, 340, -3}));
    EXPECT_TRUE(ini.ReadAutoLogClose());
}

TEST_F(IniFileTest, LanguageIsCaseSensitive) {
    // The value is compared exactly, unlike the key names: "eng" is not English and falls to 0, as
    // an empty value does.
    const std::pair<const char*, int> cases[] = {{"ENG", 1}, {"SWE", 2}, {"FIN", 0},
                                                 {"eng", 0}, {"Swe", 0}, {"", 0}};
    for (auto [value, language] : cases) {
        writeIni(QByteArray("[PROGRAM SETUPS]\r\nLanguage=") + value + "\r\n");
        EXPECT_EQ(IniFile(program_).ReadLanguage(), language) << value;
    }
}

TEST_F(IniFileTest, AutoLogCloseOnlyForOne) {
    // 2 is the telling row: a number other than 0 is still off.
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"2", false}, {"0", false}, {"x", false}};
    for (auto [value, expected] : cases) {
        writeIni(QByteArray("[CONNECTION SETUPS]\r\nAutomatic logform close=") + value + "\r\n");
        EXPECT_EQ(IniFile(program_).ReadAutoLogClose(), expected) << value;
    }
    IniFile ini(program_);
    // Replaces the "x" left by the last row, and a new object then reads it from the file.
    ini.WriteAutoLogClose(true);
    EXPECT_TRUE(IniFile(program_).ReadAutoLogClose());
}

TEST_F(IniFileTest, ServerPathDefaultsToTheSuiteTopAndIsStored) {
    {
        IniFile ini(program_);
        // The program is in "Configurator", so the default lies beside that directory and not in
        // it.
        EXPECT_EQ(ini.ReadServerPath(), dir_.filePath(QStringLiteral("VX310Hub")));
    }
    // Reading the server path has also stored it, unlike the readers in the defaults test, which
    // create no file.
    EXPECT_TRUE(readIni().contains("Server=" + QFile::encodeName(dir_.filePath("VX310Hub"))));
    // A stored value stands even when the program has moved.
    QDir(dir_.path()).mkpath(QStringLiteral("elsewhere/deeper"));
    // QFile::copy creates no directories, hence the mkpath before it. At the new place the default
    // would be under "elsewhere", so the old path can only come from the stored value.
    QFile::copy(iniPath(), dir_.filePath(QStringLiteral("elsewhere/deeper/VX310Designer.INI")));
    IniFile moved(dir_.filePath(QStringLiteral("elsewhere/deeper/VX310Designer")));
    EXPECT_EQ(moved.ReadServerPath(), dir_.filePath(QStringLiteral("VX310Hub")));
}

TEST_F(IniFileTest, ConnectionSetups) {
    // The rows write to the same file in turn, so the row with 0 also shows that the "Modem"
    // before it is replaced by an empty text.
    const std::pair<int, const char*> cases[] = {{1, "Direct"}, {2, "Modem"}, {0, ""}, {7, ""}};
    for (auto [type, text] : cases) {
        IniFile ini(program_);
        ini.WriteConnectionSetups(3, type);
        const QByteArray file = readIni();
        EXPECT_TRUE(file.contains("[CONNECTION SETUPS]\r\nCom=3\r\n")) << file.constData();
        EXPECT_TRUE(file.contains(QByteArray("Connection type=") + text + "\r\n")) << type;
    }
}

TEST_F(IniFileTest, DocumentDefaultsComeFromSettings) {
    // No file exists yet, so these are the built-in values.
    DocumentDefaults builtIn = IniFile(program_).ReadDocumentDefaults();
    EXPECT_EQ(builtIn.newServiceCode, QStringLiteral("4826"));
    EXPECT_EQ(builtIn.newPin, QStringLiteral("4826"));
    EXPECT_EQ(builtIn.fileServiceCode, QStringLiteral("4826"));
    EXPECT_EQ(builtIn.filePin, QStringLiteral("7395"));
    EXPECT_TRUE(builtIn.smsCentreNumber.startsWith(QStringLiteral("+358")));

    // The first section holds usable values and the second one broken ones: "bad code" has eight
    // characters and a blank, and "12a4" has a letter. The good section must survive the bad one.
    writeIni("[NEW CONFIGURATION]\r\nService code=Ab12\r\nPIN=1111\r\n"
             "SMS center number=+358 40 000\r\n"
             "[FILE DEFAULTS]\r\nService code=bad code\r\nPIN=12a4\r\n");
    DocumentDefaults d = IniFile(program_).ReadDocumentDefaults();
    EXPECT_EQ(d.newServiceCode, QStringLiteral("Ab12"));
    EXPECT_EQ(d.newPin, QStringLiteral("1111"));
    EXPECT_EQ(d.smsCentreNumber, QStringLiteral("+35840000"));
    // Values that break the code rules fall back to the built-in ones.
    EXPECT_EQ(d.fileServiceCode, QStringLiteral("4826"));
    EXPECT_EQ(d.filePin, QStringLiteral("7395"));
}

TEST_F(IniFileTest, WriteFailureIsKnown) {
    QDir(dir_.path()).mkpath(QStringLiteral("ro"));
    // Without write permission on the directory its owner cannot create the settings file there.
    QFile::setPermissions(dir_.filePath(QStringLiteral("ro")),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    IniFile ini(dir_.filePath(QStringLiteral("ro/VX310Designer")));
    ini.WriteAutoLogClose(true);
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(ini.lastError().isEmpty());
    }
    // Gives the owner write permission back before the fixture deletes the tree.
    QFile::setPermissions(dir_.filePath(QStringLiteral("ro")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(IniFileTest, AWriteCutShortIsKnownAndKeepsTheOldSettings) {
    const QByteArray old = "[PROGRAM SETUPS]\r\nLanguage=ENG\r\nAuto log close=0\r\n";
    writeIni(old);
    // The limit is exactly the length of the old text. The added main form keys make the new text
    // longer, so it cannot be written in full.
    const int code = vxtest::RunWithFileSizeLimit(static_cast<rlim_t>(old.size()), [&] {
        IniFile ini(program_);
        ini.WriteMainFormPosition({10, 20, 800, 600});
        // 0 means that the failure was reported, which is the outcome wanted here.
        return ini.lastError().isEmpty() ? 1 : 0;
    });
    EXPECT_EQ(code, 0) << "the cut-short write passed for a saved one";
    // The old text must be there byte for byte, not cut or mixed with the new one.
    EXPECT_EQ(readIni(), old);
    // The settings file is the only entry, so the failed write has left no partial file beside it.
    EXPECT_EQ(QDir(dir_.filePath(QStringLiteral("Configurator"))).entryList(QDir::Files),
              QStringList{QStringLiteral("VX310Designer.INI")});
}
