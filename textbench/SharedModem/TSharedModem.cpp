/*
 * Sends SMS requests through the shared modem's library and sorts what comes back into
 * confirmations, texts and a lost connection. Open stores the settings that Send and Receive use
 * later; the caller then polls Receive, which returns at most one result per call. The flag
 * sendWaiting_, guarded by lock_, links a Send to the confirmation that Receive finds.
 */
#include "textbench/SharedModem/TSharedModem.h"

#include "platform/TextCodec.h"

#include <QByteArray>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <unistd.h>

namespace {

// Numbers the requests of the whole run, across connections.
std::atomic<std::uint32_t> sendCounter{0};

constexpr int kFieldsBeforeText = 3;

// Drops "<field>/" three times (as many as there are).
QByteArray stripFields(QByteArray text) {
    // "TRECV/7/+358401234567/VX01 OK/jatkuu" becomes "VX01 OK/jatkuu": slashes after the third
    // stay.
    for (int i = 0; i < kFieldsBeforeText; ++i) {
        const qsizetype slash = text.indexOf('/');
        if (slash < 0) {
            break;
        }
        text.remove(0, slash + 1);
    }
    return text;
}

} // namespace

QString StripMessageFields(const QString& text) {
    return platform::FromWindows1252(stripFields(platform::ToWindows1252(text)));
}

TSharedModem::TSharedModem(std::string libraryFolder) : link_(std::move(libraryFolder)) {}

// The effective user's account entry comes first; USER is the fallback, and without either the
// name is empty.
QString TSharedModem::UserName() {
    if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
    const char* user = std::getenv("USER");
    return QString::fromLocal8Bit(user != nullptr ? user : "");
}

bool TSharedModem::Open(const QString& gsmNumber, const QString& address, int port,
                        const QString& process) {
    settings_ = {gsmNumber, address, port, process};
    if (link_.Load() != SNDll::kLoaded) {
        return false;
    }
    const QByteArray host = address.toLocal8Bit();
    const QByteArray user = platform::ToWindows1252(QStringLiteral("SMS_USER-") + UserName());
    return link_.TCPIPCOpen(host.constData(), port, user.constData()) == 0;
}

bool TSharedModem::Close() {
    {
        std::lock_guard guard(lock_);
        sendWaiting_ = false;
    }
    return link_.IsLoaded() && link_.TCPIPCClose() == 0;
}

bool TSharedModem::Send(const QString& text) {
    // The number is used up even when the write fails.
    const std::uint32_t number = ++sendCounter;
    const QByteArray request = platform::ToWindows1252(
        QStringLiteral("TSEND/%1/%2/").arg(number).arg(settings_.gsmNumber) + text);
    const QByteArray process = platform::ToWindows1252(settings_.process);
    // Held across the write and the flag, so a Receive on another thread cannot read the
    // confirmation before the send counts as waiting.
    std::lock_guard guard(lock_);
    const bool taken = link_.TCPIPCWrite(request.constData(), static_cast<int>(request.size()),
                                         process.constData(), NACLIENT_WRITE_FLAGS) == 0;
    sendWaiting_ = taken;
    return taken;
}

void TSharedModem::EndSendWait() {
    std::lock_guard guard(lock_);
    sendWaiting_ = false;
}

int TSharedModem::Receive(QString& text) {
    std::lock_guard guard(lock_);
    char* message = nullptr;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    char processName[NACLIENT_PROCESS_NAME_SIZE] = {};
    const int status = link_.TCPIPCRead(&message, &reserved1, processName, &reserved2);
    // Without a library the read gives kNotLoaded and no text, which also ends here as a lost
    // connection.
    if (message == nullptr) {
        return status != 0 ? kConnectionLost : kNothing;
    }
    // Copied and released before any check, so no return below leaks the library's text.
    const QByteArray body(message);
    link_.TCPIPCFree(message);
    if (status != 0) {
        return kConnectionLost;
    }
    // Guarantees a terminator even if the library filled the whole buffer.
    processName[sizeof processName - 1] = '\0';
    if (QByteArray(processName) != platform::ToWindows1252(settings_.process)) {
        return kNothing;
    }
    // Bodies starting with "C" never reach the caller as text. "C+" or "C-" ends the wait, so a
    // second confirmation for the same send gives kNothing.
    if (body.startsWith('C')) {
        // A confirmation belongs to the send that waits for one; with none waiting it is late.
        const bool waiting = sendWaiting_;
        if (body.startsWith("C+") && waiting) {
            sendWaiting_ = false;
            return kSendConfirmed;
        }
        if (body.startsWith("C-") && waiting) {
            sendWaiting_ = false;
            return kSendFailed;
        }
        return kNothing;
    }
    text = platform::FromWindows1252(stripFields(body));
    return kMessage;
}
