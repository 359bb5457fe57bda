// Settings.ini of the schema tool, on real files in a temporary folder.

#include "schematool/ReplyText.h"
#include "schematool/SchemaToolSettings.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// The message of the failure, or "no failure".
template <class F> QString Failure(F f) {
    // Only ReadFailure is turned into text; another exception type leaves the helper and fails the
    // test.
    try {
        f();
    } catch (const schematool::ReadFailure& e) {
        return e.message();
    }
    return "no failure";
}

TEST(SchemaToolSettings, TheShippedFileNamesTwoLanguagesWhoseFilesShipBesideIt) {
    // The settings come from the source tree while the files are looked for in the built suite, so
    // the test compares what is named with what is shipped.
    const QString source = Q(VX_SOURCE_DIR "/schematool");
    const SchemaToolSettings s(source);
    EXPECT_EQ(s.Languages(), (QStringList{"Suomi", "English"}));
    const QString shipped = Q(vxtest::binFolder() + "/XmlTemplateConfigurator/");
    for (int n = 1; n <= 2; ++n) {
        const QString files[] = {
            s.RegisterTemplate(n), s.DescriptionTemplate(DescriptionKind::VXnet, n),
            s.DescriptionTemplate(DescriptionKind::KelnetModbus, n),
            s.DescriptionTemplate(DescriptionKind::KelnetSms, n), s.StringsFile(n)};
        for (const QString& file : files) {
            // The prefix shows that the relative entry was resolved against the folder given to
            // the constructor.
            EXPECT_TRUE(file.startsWith(source + "/")) << file.toStdString();
            // Only the file name is carried over, since the shipped folder lies elsewhere.
            EXPECT_TRUE(QFile::exists(shipped + QFileInfo(file).fileName())) << file.toStdString();
        }
    }
    EXPECT_EQ(s.DeviceId(), "VX01");
    EXPECT_EQ(s.ServiceCode(), "4826");
}

TEST(SchemaToolSettings, MissingEntriesGiveTheMessagesWithTheFullPath) {
    vxtest::TempFolder folder("schemasettings");
    const SchemaToolSettings s(Q(folder.path()));
    const QString path = Q(folder.file("Settings.ini"));
    // The folder is still empty, so the checks up to the first write cover a missing ini file.
    EXPECT_TRUE(s.Languages().isEmpty()); // no file at all
    EXPECT_EQ(Failure([&] { s.RegisterTemplate(1); }),
              path + U(" tiedostoa ei löydy tai sen sisältö on vahingoittunut, "
                       "modbus-rekistereiden muodostaminen ei onnistu!"));
    for (DescriptionKind kind :
         {DescriptionKind::VXnet, DescriptionKind::KelnetModbus, DescriptionKind::KelnetSms})
        EXPECT_EQ(Failure([&] { s.DescriptionTemplate(kind, 1); }),
                  path + U(" tiedostoa ei löydy tai sen sisältö on vahingoittunut, "
                           "kuvaustiedostoa ei voida tehdä!"));
    // The strings file is optional: no entry gives an empty path, not a failure.
    EXPECT_EQ(s.StringsFile(1), "");
    EXPECT_EQ(s.DeviceId(), "VX01");

    // Lang1 only from [Langs]; the further ones until the first gap.
    vxtest::writeFile(folder.file("Settings.ini"),
                      "[langs]\r\nlang1=Suomi\r\n[DescriptionXmlFileLangs]\r\nLang1=X\r\n"
                      "Lang2=Svenska\r\nLang3=\r\nLang4=Deutsch\r\n[GeneralXmlFiles]\r\n"
                      "Lang2=  \r\n[Strings]\r\nLang1=s\xe4.ini\r\n");
    // Lang1=X in the second section is not taken, and the empty Lang3 ends the list before
    // Deutsch.
    EXPECT_EQ(s.Languages(), (QStringList{"Suomi", "Svenska"}));
    // The entry exists but holds only blanks, which must fail like a missing one.
    EXPECT_NE(Failure([&] { s.RegisterTemplate(2); }), "no failure");
    // The byte E4 in the file is ä in Windows-1252, so this also checks the decoding of file
    // names.
    EXPECT_EQ(s.StringsFile(1), Q(folder.file("sä.ini")));
}

TEST(SchemaToolSettings, OnlyTheFtpFieldsAreWritten) {
    vxtest::TempFolder folder("schemasettings");
    // Host exists while User and Directory do not, so the save must both replace a key and add new
    // ones.
    const std::string before = "; own comment\r\n[Langs]\r\nLang1=Suomi\r\n[FTP]\r\nHost=old\r\n";
    vxtest::writeFile(folder.file("Settings.ini"), before);
    const SchemaToolSettings s(Q(folder.path()));
    ASSERT_TRUE(s.WriteFtp({"ftp.example:2121", U("käyttäjä"), "/kuvaus"}));
    const auto ftp = s.ReadFtp();
    EXPECT_EQ(ftp.host, "ftp.example:2121");
    EXPECT_EQ(ftp.user, U("käyttäjä"));
    EXPECT_EQ(ftp.directory, "/kuvaus");
    // Compares the whole file byte by byte: the comment, the other section and the CRLF line ends
    // must survive, and ä must be stored as the single byte E4.
    EXPECT_EQ(vxtest::readFile(folder.file("Settings.ini")),
              "; own comment\r\n[Langs]\r\nLang1=Suomi\r\n[FTP]\r\nHost=ftp.example:2121\r\n"
              "User=k\xe4ytt\xe4j\xe4\r\nDirectory=/kuvaus\r\n");
}

} // namespace
