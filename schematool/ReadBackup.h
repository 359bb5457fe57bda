#pragma once

// The backup of what the schema tool read before it writes to the controller:
// backups/<identifier>-<date>-<time>.txt in the program's folder, or in the user's data folder
// when the program's folder takes none. Each block is appended and checked; the service code
// never reaches the file.

#include <QDateTime>
#include <QString>

class ReadBackup {
public:
    ReadBackup() = default;
    ReadBackup(QString programFolder, QString dataFolder, QString identifier, QString serviceCode,
               QDateTime time = QDateTime::currentDateTime());

    // Appends one block (a title, the command that read it and the pages as answered); false
    // when neither folder took it, with error naming the file and the reason.
    bool Append(const QString& title, const QString& command, const QString& pages);

    // The file written last, or the one that failed.
    const QString& Path() const { return m_Path; }
    const QString& Error() const { return m_Error; }
    QString FileName() const;

private:
    bool AppendIn(const QString& folder, const QByteArray& block);
    QString Masked(QString text) const;

    QString m_ProgramFolder;
    QString m_DataFolder;
    QString m_Identifier;
    QString m_ServiceCode;
    QDateTime m_Time;
    QString m_Path;
    QString m_Error;
};
