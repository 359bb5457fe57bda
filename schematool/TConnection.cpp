/*
 * Runs a text dialogue with one controller over a hub client: it checks the controller's
 * identifier, unlocks it, then writes commands to one variable and reads answers from another.
 * SetLogin has to come before OpenDevice, because the bus address goes into each variable index
 * and the identifier and code into the unlock text. The link lock is held for one link call at a
 * time, so another thread can use the link between a write and its read. After a failed try
 * SendCommand unlocks again before going on.
 */
#include "schematool/TConnection.h"

#include "common/ClientConnection.h"
#include "common/TextExchange.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

namespace {

// The working buffer's content before each exchange: '0' and zeros.
std::array<uint8_t, TConnection::BufferSize> FreshBuffer() {
    std::array<uint8_t, TConnection::BufferSize> buffer{};
    buffer[0] = '0';
    return buffer;
}

} // namespace

const QString TConnection::FAILURE_REPLY = QString::fromUtf8("¤%%$$£");

// A null link is accepted: the operations then report failure without a request.
TConnection::TConnection(TClientConnection* link_) : link(link_) {}

void TConnection::SetLogin(const QString& deviceId_, const QString& serviceCode_, int busAddress_) {
    deviceId = deviceId_;
    serviceCode = serviceCode_;
    busAddress = static_cast<uint16_t>(busAddress_);
}

// With no lock set this gives an empty unique_lock that owns nothing, so Request works the same
// either way.
std::unique_lock<LinkLock> TConnection::Locked() const {
    return linkLock ? std::unique_lock<LinkLock>(*linkLock) : std::unique_lock<LinkLock>();
}

// The bus address is the high byte: address 2 and variable 251 give 2 * 256 + 251 = 763.
uint16_t TConnection::Index(int variable) const {
    return static_cast<uint16_t>(busAddress * 256 + variable);
}

bool TConnection::OpenDevice() {
    if (!link)
        return false;
    if (!Request([&] { return link->DeviceConnect(); }))
        return false;
    if (!UnlockDevice()) {
        Request([&] { return link->DeviceDisconnect(); });
        return false;
    }
    isOpen = true;
    return true;
}

bool TConnection::CloseDevice() {
    if (!link || !Request([&] { return link->DeviceDisconnect(); }))
        return false;
    isOpen = false;
    return true;
}

QString TConnection::ReadDeviceId() {
    auto buffer = FreshBuffer();
    int length = 0;
    if (link)
        Request([&] { return link->GetSNVT(Index(DEVICE_ID_SNVT), buffer, length); });
    // A failed read leaves the buffer as it was: four zero characters, no typed identifier.
    return platform::FromWindows1252(QByteArrayView(buffer.data() + 1, 4));
}

// The identifier is compared before anything is written, so another controller is never sent the
// service code.
bool TConnection::UnlockDevice() {
    if (!link || ReadDeviceId() != deviceId)
        return false;
    const QByteArray text = platform::ToWindows1252("UNLOCK " + deviceId + " " + serviceCode);
    QByteArray bytes = text;
    bytes.append('\0');
    const bool written = Request([&] {
        return link->SetSNVT(Index(TEXT_COMMAND_SNVT), bytes.constData(),
                             static_cast<int>(bytes.size()));
    });
    auto buffer = FreshBuffer();
    int length = 0;
    Request([&] {
        return link->GetSNVT(Index(TEXT_REPLY_SNVT), buffer, length);
    }); // the answer is not examined
    return written;
}

QByteArray TConnection::CommandBytes(const QString& command) {
    return platform::EncodeForDevice(command);
}

// The text ends at the first zero byte, or at length when there is none: 'O', 'K', 0 gives "OK".
// Letters are mapped as bytes, before decoding.
QString TConnection::ReplyText(const uint8_t* data, int length) {
    const auto* end = std::find(data, data + length, uint8_t{0});
    const QByteArrayView bytes(data, end - data);
    return platform::FromWindows1252(platform::FromDeviceAnswerLetters(bytes));
}

// The pause comes after the unlock's requests have released the link lock, so other users of the
// link are not held up by it.
void TConnection::AfterFailedTry() {
    UnlockDevice();
    std::this_thread::sleep_for(retryPause);
}

QString TConnection::SendCommand(const QString& command) {
    if (!link)
        return FAILURE_REPLY;
    QByteArray mapped = CommandBytes(command);
    mapped.append('\0');
    auto commandBytes = FreshBuffer();
    // The hub client refuses more than 251 bytes without sending anything, so an overlong
    // command fails every write; the buffer is never filled past that.
    const int length = static_cast<int>(mapped.size());
    std::memcpy(commandBytes.data(), mapped.constData(),
                static_cast<size_t>(std::min(length, TClientConnection::MaxWriteData)));
    // Answers go to a buffer of their own: a short answer must not become the next try's
    // command.
    auto buffer = FreshBuffer();
    int received = 0;
    common::ExchangeSteps steps;
    steps.write = [&] {
        return Request(
            [&] { return link->SetSNVT(Index(TEXT_COMMAND_SNVT), commandBytes.data(), length); });
    };
    steps.read = [&] {
        // Cleared for each try, so that a count left by an earlier read cannot pass the test
        // below. The count includes the zero byte, so "OK" arrives as 3 and passes, while "K"
        // arrives as 2 and fails.
        received = 0;
        return Request([&] { return link->GetSNVT(Index(TEXT_REPLY_SNVT), buffer, received); }) &&
               received > 2;
    };
    steps.afterFailedRead = [this] { AfterFailedTry(); };
    steps.afterFailedWrite = [this] { AfterFailedTry(); };
    steps.giveUp = [this] { AfterFailedTry(); };
    if (!common::ExchangeInPasses(steps))
        return FAILURE_REPLY;
    return ReplyText(buffer.data(), received);
}

bool TConnection::ReadVariable(int variable, uint8_t* buffer, int& length) {
    length = 0;
    if (!link)
        return false;
    // Read into a local array first, so that a failed request leaves the caller's buffer alone. On
    // success just the received bytes are copied and the rest of the buffer keeps its content.
    std::array<uint8_t, BufferSize> data{};
    int received = 0;
    if (!Request([&] { return link->GetSNVT(Index(variable), data, received); }))
        return false;
    std::memcpy(buffer, data.data(), static_cast<size_t>(received));
    length = received;
    return true;
}
