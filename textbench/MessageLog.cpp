/*
 * Keeps the message log on a plain file descriptor. Open writes a header between two rows of
 * stars, and Sent and Received then add one line per message, with the service code masked by
 * LineText. All output goes through Write, which encodes it as Windows-1252. A failed write closes
 * the descriptor, and from then on messages are dropped silently until the next Open.
 */
#include "textbench/MessageLog.h"

#include "common/TextExchange.h"
#include "platform/TextCodec.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace textbench {

namespace {

const QString kStars(160, QLatin1Char('*'));
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

MessageLog::MessageLog() = default;

MessageLog::~MessageLog() {
    Close();
}

bool MessageLog::Open(const QString& path, const QString& serviceCode, const QDateTime& now,
                      const QLocale& locale) {
    // A second Open would otherwise leak the descriptor of the first file.
    Close();
    const QByteArray name = QFile::encodeName(path);
    // The mode counts only when the file is created; a file that already exists keeps its own.
    m_Fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (m_Fd < 0)
        return false;
    m_ServiceCode = serviceCode;
    Write(kCrLf + kStars + kCrLf + QStringLiteral("Yhteys aukaistu: ") +
          locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
          locale.toString(now.time(), QLocale::LongFormat) + kCrLf + kStars + kCrLf);
    // Write closes the file when it fails, so this also tells whether the header was written.
    return IsOpen();
}

void MessageLog::Close() {
    if (m_Fd >= 0)
        ::close(m_Fd);
    // Makes a repeated Close do nothing, as when the destructor follows an explicit one.
    m_Fd = -1;
}

bool MessageLog::IsOpen() const {
    return m_Fd >= 0;
}

QString MessageLog::TimeStamp(const QTime& time) {
    return QLatin1Char('(') + time.toString(QStringLiteral("hh.mm.ss")) + QStringLiteral("): ");
}

QString MessageLog::LineText(const QString& text, const QString& serviceCode) {
    QString line = text;
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(0x1A));
    return common::MaskWholeTokens(line, serviceCode);
}

void MessageLog::Sent(const QString& text, const QDateTime& now) {
    // The leading line break sets a question apart from what stands before it; answers follow
    // without one.
    Write(kCrLf + QStringLiteral("Lähetetty ") + TimeStamp(now.time()) +
          LineText(text, m_ServiceCode) + kCrLf);
}

void MessageLog::Received(const QString& text, const QDateTime& now) {
    Write(QStringLiteral("Vastaanotettu ") + TimeStamp(now.time()) + LineText(text, m_ServiceCode) +
          kCrLf);
}

void MessageLog::Write(const QString& text) {
    if (m_Fd < 0)
        return;
    const QByteArray bytes = platform::ToWindows1252(text);
    qsizetype done = 0;
    // A write may take only part of the bytes, so the loop goes on from what is done.
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(m_Fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A log that cannot be written is given up, not retried on every message.
            Close();
            return;
        }
        done += n;
    }
}

} // namespace textbench
