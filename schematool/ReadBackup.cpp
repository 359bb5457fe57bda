/*
 * Appends each block to a text file, trying the program's folder first and the data folder second
 * on every call to Append. The time is fixed at construction, so the blocks of one object share a
 * file name, though they can end up in both folders if the first starts or stops taking writes.
 * AppendIn leaves the path and error of its latest attempt for the caller to read.
 */
#include "schematool/ReadBackup.h"

#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// A typed identifier names a file: only letters, digits, '-' and '_' stay.
QString FileNamePart(const QString& text) {
    QString out;
    // The ASCII test is needed because isLetterOrNumber also accepts letters such as ä; "VX 1ä"
    // becomes "VX_1_".
    for (QChar c : text)
        out += (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == '-' || c == '_')) ? c : '_';
    return out.isEmpty() ? QString("laite") : out;
}

} // namespace

ReadBackup::ReadBackup(QString programFolder, QString dataFolder, QString identifier,
                       QString serviceCode, QDateTime time)
    : m_ProgramFolder(std::move(programFolder)), m_DataFolder(std::move(dataFolder)),
      m_Identifier(std::move(identifier)), m_ServiceCode(std::move(serviceCode)),
      m_Time(std::move(time)) {}

QString ReadBackup::FileName() const {
    return FileNamePart(m_Identifier) + "-" + m_Time.toString("yyyyMMdd-HHmmss") + ".txt";
}

// With the code 1234, "1234;" becomes "****;" while "12345" stays. Escaping makes a code with
// pattern characters match literally.
QString ReadBackup::Masked(QString text) const {
    if (m_ServiceCode.isEmpty())
        return text;
    // The code where it stands as a word of its own.
    const QRegularExpression word("(?<![\\p{L}\\p{N}])" +
                                  QRegularExpression::escape(m_ServiceCode) + "(?![\\p{L}\\p{N}])");
    return text.replace(word, QString(m_ServiceCode.size(), '*'));
}

bool ReadBackup::AppendIn(const QString& folder, const QByteArray& block) {
    if (folder.isEmpty())
        return false;
    const QString dir = QDir(folder).filePath("backups");
    m_Path = QDir(dir).filePath(FileName());
    if (!QDir().mkpath(dir)) {
        m_Error = m_Path + ": kansiota ei voitu luoda";
        return false;
    }
    QFile file(m_Path);
    // Append mode keeps the earlier blocks; WriteOnly alone would truncate the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_Error = m_Path + ": " + file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // write may only fill Qt's buffer, so the flush must succeed too before the block counts as
    // stored.
    const qint64 written = file.write(block);
    const bool flushed = file.flush();
    file.close();
    if (written != block.size() || !flushed || file.error() != QFileDevice::NoError) {
        m_Error = m_Path + ": " + file.errorString();
        return false;
    }
    m_Error.clear();
    return true;
}

bool ReadBackup::Append(const QString& title, const QString& command, const QString& pages) {
    const QString text = "[" + m_Time.toString("yyyy-MM-dd HH:mm:ss") + "] " + title + "\r\n" +
                         Masked(command) + "\r\n" + Masked(pages) + "\r\n\r\n";
    const QByteArray block = platform::ToWindows1252(text);
    if (AppendIn(m_ProgramFolder, block))
        return true;
    const QString firstError = m_Error;
    if (AppendIn(m_DataFolder, block))
        return true;
    // When both folders fail, the data folder's error is the one reported; without a data folder
    // it is the program folder's.
    if (m_DataFolder.isEmpty())
        m_Error = firstError;
    return false;
}
