#pragma once

// Settings.ini of the schema tool, in the program's folder: the languages of the description
// files and the files of each language (relative to the program's folder), the device identifier
// and service code that the window starts with, and the FTP fields. Only [FTP] is ever written.

#include "schematool/DescriptionRewrite.h"

#include <QString>
#include <QStringList>

class SchemaToolSettings {
public:
    static constexpr const char* FileName = "Settings.ini";
    static constexpr const char* NoLanguagesMessage =
        "Settings.ini tiedosto puuttuu, ohjelma ei voi toimia oikein!";

    explicit SchemaToolSettings(QString programFolder);

    QString Path() const;
    // [Langs] Lang1, then [DescriptionXmlFileLangs] Lang2, Lang3, ... up to the first missing one;
    // empty without Lang1.
    QStringList Languages() const;

    // The files of language n (from 1) as full paths. A missing or empty entry is a ReadFailure
    // whose message begins with the full path of Settings.ini.
    QString RegisterTemplate(int n) const;
    QString DescriptionTemplate(DescriptionKind kind, int n) const;
    // The strings file of language n; empty when the entry is missing.
    QString StringsFile(int n) const;

    QString DeviceId() const;    // "VX01" by default
    QString ServiceCode() const; // "4826" by default

    struct Ftp {
        QString host;
        QString user;
        QString directory;
    };
    Ftp ReadFtp() const;
    // Writes the three fields (and nothing else); false with a message naming the file on failure.
    bool WriteFtp(const Ftp& ftp, QString* error = nullptr) const;

private:
    QString Read(const char* section, const QString& key, const char* defaultValue = "") const;
    QString RequiredFile(const char* section, int n, const char* consequence) const;

    QString programFolder;
};
