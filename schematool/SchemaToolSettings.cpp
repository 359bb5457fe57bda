/*
 * Looks up entries of one ini file in the program's folder and turns them into language names,
 * full file paths and plain field values. The object keeps only the folder; each lookup builds its
 * own platform::Profile, so no setting is held between calls. Text is converted between QString
 * and Windows-1252 here, in both directions. Files that must be named go through one helper that
 * throws schematool::ReadFailure, while the other entries fall back to a default or an empty
 * string.
 */
#include "schematool/SchemaToolSettings.h"

#include "platform/Profile.h"
#include "platform/TextCodec.h"
#include "schematool/ReplyText.h"

#include <QDir>
#include <QFile>

namespace {

// Appended straight to the full path of the ini file, hence the leading space.
constexpr const char* kRegistersImpossible =
    " tiedostoa ei löydy tai sen sisältö on vahingoittunut, modbus-rekistereiden muodostaminen "
    "ei onnistu!";
constexpr const char* kDescriptionImpossible =
    " tiedostoa ei löydy tai sen sisältö on vahingoittunut, kuvaustiedostoa ei voida tehdä!";

std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
std::string Bytes(const QString& text) {
    return platform::ToWindows1252String(text);
}

} // namespace

SchemaToolSettings::SchemaToolSettings(QString programFolder)
    : programFolder(std::move(programFolder)) {}

QString SchemaToolSettings::Path() const {
    return QDir(programFolder).filePath(FileName);
}

// The default passes through the same Windows-1252 conversion as a stored value, so keep defaults
// in ASCII.
QString SchemaToolSettings::Read(const char* section, const QString& key,
                                 const char* defaultValue) const {
    const platform::Profile profile(Local(Path()));
    return platform::FromWindows1252(profile.readString(section, Bytes(key), defaultValue));
}

QStringList SchemaToolSettings::Languages() const {
    const platform::Profile profile(Local(Path()));
    QStringList names;
    const auto first = profile.value("Langs", "Lang1");
    if (!first || first->empty())
        return names;
    names << platform::FromWindows1252(*first);
    // Starts at 2 because a Lang1 in this section is ignored. With Lang2=Svenska, Lang3 empty and
    // Lang4=Deutsch, n stops at 3 and Deutsch is not listed.
    for (int n = 2;; ++n) {
        const auto name = profile.value("DescriptionXmlFileLangs", "Lang" + std::to_string(n));
        if (!name || name->empty())
            break;
        names << platform::FromWindows1252(*name);
    }
    return names;
}

QString SchemaToolSettings::RequiredFile(const char* section, int n,
                                         const char* consequence) const {
    // Trimmed so that an entry of blanks counts as missing. Only the entry is checked here, not
    // whether the file it names exists.
    const QString file = Read(section, "Lang" + QString::number(n)).trimmed();
    if (file.isEmpty())
        throw schematool::ReadFailure(Path() + QString::fromUtf8(consequence));
    return QDir(programFolder).filePath(file);
}

QString SchemaToolSettings::RegisterTemplate(int n) const {
    return RequiredFile("GeneralXmlFiles", n, kRegistersImpossible);
}

QString SchemaToolSettings::DescriptionTemplate(DescriptionKind kind, int n) const {
    const char* section = kind == DescriptionKind::VXnet          ? "DescriptionXmlFiles"
                          : kind == DescriptionKind::KelnetModbus ? "DescriptionKelnetXmlFiles"
                                                                  : "DescriptionKelnetSmsXmlFiles";
    return RequiredFile(section, n, kDescriptionImpossible);
}

QString SchemaToolSettings::StringsFile(int n) const {
    const QString file = Read("Strings", "Lang" + QString::number(n)).trimmed();
    // The empty case is kept apart because filePath of an empty name would return the folder
    // itself.
    return file.isEmpty() ? QString() : QDir(programFolder).filePath(file);
}

QString SchemaToolSettings::DeviceId() const {
    return Read("Device", "Id", "VX01");
}

QString SchemaToolSettings::ServiceCode() const {
    return Read("Device", "ServiceCode", "4826");
}

SchemaToolSettings::Ftp SchemaToolSettings::ReadFtp() const {
    return {Read("FTP", "Host"), Read("FTP", "User"), Read("FTP", "Directory")};
}

bool SchemaToolSettings::WriteFtp(const Ftp& ftp, QString* error) const {
    // Built from the existing file, so the save carries its other sections along with the three
    // changed keys.
    platform::Profile profile(Local(Path()));
    profile.setValue("FTP", "Host", Bytes(ftp.host));
    profile.setValue("FTP", "User", Bytes(ftp.user));
    profile.setValue("FTP", "Directory", Bytes(ftp.directory));
    std::string why;
    if (profile.save(&why))
        return true;
    if (error)
        *error = "Tiedoston " + Path() +
                 " tallennus epäonnistui: " + QString::fromLocal8Bit(why.c_str());
    return false;
}
