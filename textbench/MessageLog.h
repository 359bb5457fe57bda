#pragma once

// The log file of a connection's messages, always appended to. It holds what the controller
// said, so a file it creates is readable by its owner only, and the service code is masked in
// every line.

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <memory>

namespace textbench {

class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // Opens (or creates) the file at its end and writes the connect header. False when the file
    // cannot be opened or written: the connection then runs without a log.
    bool Open(const QString& path, const QString& serviceCode, const QDateTime& now,
              const QLocale& locale);
    void Close();
    bool IsOpen() const;

    void Sent(const QString& text, const QDateTime& now);
    void Received(const QString& text, const QDateTime& now);

    // "(hh.mm.ss): " of a moment.
    static QString TimeStamp(const QTime& time);
    // The text as a log line holds it: no CR, LF or Ctrl-Z, the code masked.
    static QString LineText(const QString& text, const QString& serviceCode);

private:
    void Write(const QString& text);

    int m_Fd = -1;
    QString m_ServiceCode;
};

inline constexpr char DefaultLogFile[] = "LogFile.txt";
inline constexpr char LogFilter[] = "Txt tiedostot (*.txt)|*.txt|All files (*.*)|*.*";

} // namespace textbench
