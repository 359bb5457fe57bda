/*
 * Runs ProgramSettings against a real ini file in a temporary folder laid out like the suite, with
 * the program one folder below the top. Each test gets a new folder, so it starts without a file
 * unless it calls writeIni.
 */
#include "common/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace common {
namespace {

class ProgramSettingsTest : public ::testing::Test {
protected:
    // Only the folder is made. The program itself does not exist, as its path serves only to
    // derive the other paths.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("Settings"));
        program_ = dir_.filePath(QStringLiteral("Settings/VX310Tuner"));
    }
    // The file is closed when f goes out of scope, so the text is on disk before a test constructs
    // its ProgramSettings.
    void writeIni(const QByteArray& text) {
        QFile f(ProgramSettings::SettingsPathFor(program_));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir_;
    QString program_;
};

TEST_F(ProgramSettingsTest, HostAndPortDefaultWithoutAFile) {
    int port = 0;
    QString host;
    ProgramSettings(program_).ReadHostPort(&port, &host);
    EXPECT_EQ(port, 7310);
    EXPECT_EQ(host, u"localhost");
}

TEST_F(ProgramSettingsTest, HostAndPortFromTheFileWhateverTheKeyCase) {
    writeIni("[program setups]\r\nhost=pc1\r\nPORT=7400\r\n");
    int port = 0;
    QString host;
    ProgramSettings(program_).ReadHostPort(&port, &host);
    EXPECT_EQ(port, 7400);
    EXPECT_EQ(host, u"pc1");
}

TEST_F(ProgramSettingsTest, TheTestsHubPortWinsOverTheFile) {
    writeIni("[PROGRAM SETUPS]\r\nPort=7310\r\n");
    ::setenv("VX310_HUB_PORT", "21002", 1);
    int port = 0;
    // The null host also checks that the port can be asked for alone. The variable belongs to the
    // whole process and is cleared straight afterwards, or later tests would get 21002 too.
    ProgramSettings(program_).ReadHostPort(&port, nullptr);
    ::unsetenv("VX310_HUB_PORT");
    EXPECT_EQ(port, 21002);
}

TEST_F(ProgramSettingsTest, ServerDefaultsToTheHubAboveAndIsWrittenBack) {
    ProgramSettings settings(program_);
    const QString expected = dir_.path() + QStringLiteral("/VX310Hub");
    EXPECT_EQ(settings.ReadServerPath(), expected);
    QFile f(settings.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(("Server=" + expected).toUtf8()));
}

TEST_F(ProgramSettingsTest, MainFormPlaceRoundTrips) {
    // Each step uses a new object, so the last values can only have come through the file.
    EXPECT_EQ(ProgramSettings(program_).ReadMainFormPosition(), (WindowPlace{-1, -1, 340, 612}));
    ProgramSettings(program_).WriteMainFormPosition({10, 20, 400, 500});
    EXPECT_EQ(ProgramSettings(program_).ReadMainFormPosition(), (WindowPlace{10, 20, 400, 500}));
}

} // namespace
} // namespace common
