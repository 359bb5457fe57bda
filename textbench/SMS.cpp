/*
 * Plays a GSM modem on a serial port. The port reports each received character, and the bytes stay
 * in its buffer until a CR ends a command or, after AT+CMGS, a Ctrl-Z ends a message text.
 * Commands are answered directly, while texts are decoded and queued under a lock for GetMessage,
 * which may be called from another thread.
 */
#include "textbench/SMS.h"

#include "platform/TextCodec.h"

namespace {

constexpr char kCtrlZ = 26;
constexpr char kCr = 13;
// A line this long has lost its end: it is thrown away.
constexpr std::uint32_t kLongestLine = 256;

} // namespace

TSMS::TSMS() {
    port_.OnReceiveChar = [this](TCakeCom* sender, char rxChar, std::uint32_t inBuffer) {
        OnReceiveChar(sender, rxChar, inBuffer);
    };
}

TSMS::~TSMS() {
    // The port is declared before the queue and its lock, so it would outlive them. Taking the
    // handler away and closing here keeps a late character from reaching destroyed members.
    port_.OnReceiveChar = nullptr;
    port_.Close();
}

bool TSMS::Open(int comNumber) {
    if (comNumber < 1) {
        port_.Close();
        return false;
    }
    port_.SetComPort(comNumber);
    return port_.ComPort() == comNumber && port_.IsOpen();
}

bool TSMS::Close() {
    return port_.Close();
}

bool TSMS::write(const QByteArray& bytes) {
    return port_.Write(bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
}

void TSMS::OnReceiveChar(TCakeCom* sender, char rxChar, std::uint32_t inBuffer) {
    if (inBuffer > kLongestLine) {
        sender->ClearRxBuffer();
        return;
    }
    // While a message is being written, only its Ctrl-Z ends it: its line breaks and any "AT"
    // inside it are text.
    if (textMode_ ? rxChar != kCtrlZ : rxChar != kCr) {
        return;
    }
    // The count includes the end character, which is why a queued message still carries its
    // Ctrl-Z.
    QByteArray line(static_cast<qsizetype>(inBuffer), '\0');
    sender->Read(line.data(), inBuffer);
    if (textMode_) {
        textMode_ = false;
        {
            // The lock is released before the answer goes out, and the message is already queued
            // when the "OK" is seen.
            std::lock_guard lock(messageLock_);
            messages_.push_back(platform::FromWindows1252(platform::FromDeviceAnswerLetters(line)));
        }
        write(QByteArray("OK\r"));
        return;
    }
    answerLine(line);
}

void TSMS::answerLine(const QByteArray& line) {
    // The order matters: the last branch accepts any line with "AT" in it, so the special commands
    // must be tried first.
    if (line.contains("AT+CPIN?")) {
        write(QByteArray("+CPIN: READY\r"));
    } else if (line.contains("AT+CMGS")) {
        if (line.contains('"')) {
            write(QByteArray(">"));
        }
        textMode_ = true;
    } else if (const qsizetype at = line.indexOf("AT+CSMS="); at >= 0) {
        // sizeof also counts the closing zero, hence the minus one: in "AT+CSMS=1" the mode is at
        // 0 + 9 - 1 = 8.
        const qsizetype modeAt = at + qsizetype(sizeof "AT+CSMS=") - 1;
        if (modeAt < line.size()) {
            messageServiceMode_ = line[modeAt];
        }
        write(QByteArray("+CSMS:1,1,1\rOK\r"));
    } else if (line.contains("AT+CSMS?")) {
        write(QByteArray("+CSMS:") + messageServiceMode_ + QByteArray(",1,1,1\rOK\r"));
    } else if (line.contains("AT+CNMA") || line.contains("AT")) {
        write(QByteArray("OK\r"));
    }
}

void TSMS::SendToDevice(const QString& text, const QString& sender) {
    QString body = text;
    // A CR ends the delivery, so none may remain inside the body.
    body.remove(QChar('\r'));
    body.remove(QChar('\n'));
    const QString delivery =
        QStringLiteral("+CMT: \"") + sender + QStringLiteral("\",,\"\"\r\n") + body + QChar('\r');
    write(platform::ToDeviceLetters(platform::ToWindows1252(delivery)));
}

bool TSMS::GetMessage(QString& text) {
    std::lock_guard lock(messageLock_);
    if (messages_.empty()) {
        return false;
    }
    text = messages_.front();
    messages_.pop_front();
    return true;
}
