#pragma once

// The schema tool's text dialogue with the controller, on the program's hub client (not owned):
// a command is written with its zero byte to variable 251 of the controller and the answer read
// from variable 252. One TConnection lives for one configuration fetch.
//
// Texts here are QStrings; on the wire they are Windows-1252 bytes with the controller's letters.

#include "schematool/LinkLock.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

class TClientConnection;

class TConnection {
public:
    static constexpr int TEXT_COMMAND_SNVT = 251;
    static constexpr int TEXT_REPLY_SNVT = 252;
    static constexpr int DEVICE_ID_SNVT = 95;
    static constexpr int BufferSize = 255;
    // What SendCommand gives when no exchange succeeded.
    static const QString FAILURE_REPLY;

    explicit TConnection(TClientConnection* link);

    void SetLogin(const QString& deviceId, const QString& serviceCode, int busAddress);
    // Connects the device in the hub and unlocks it; a failed unlock releases it again.
    bool OpenDevice();
    bool CloseDevice();
    // One command and its answer, tried up to three times (a failed read counts twice);
    // FAILURE_REPLY when none succeeded.
    QString SendCommand(const QString& command);
    // Unlocks only when the controller's identifier is exactly the typed one.
    bool UnlockDevice();
    // Bytes 1 to 4 of variable 95; four zero characters when the read fails.
    QString ReadDeviceId();
    // Raw read of one variable of the controller; buffer holds BufferSize bytes and is written
    // only on success.
    bool ReadVariable(int variable, uint8_t* buffer, int& length);

    const QString& DeviceId() const { return deviceId; }
    const QString& ServiceCode() const { return serviceCode; }
    bool IsOpen() const { return isOpen; }

    // A lock that every request on the link is made under, shared with whoever else uses the
    // link from another thread (the keep-alive). None by default.
    void SetLinkLock(LinkLock* lock) { linkLock = lock; }

    // The pause after a failed try (tests shorten it).
    void SetRetryPause(std::chrono::milliseconds pause) { retryPause = pause; }

    // Letters both ways: the command's before it is written, the answer's as it is read.
    static QByteArray CommandBytes(const QString& command);
    static QString ReplyText(const uint8_t* data, int length);

private:
    uint16_t Index(int variable) const;
    void AfterFailedTry();
    std::unique_lock<LinkLock> Locked() const;
    template <class Call> bool Request(Call call) const {
        const auto held = Locked();
        return call();
    }

    bool isOpen = false;
    uint16_t busAddress = 0;
    TClientConnection* link;
    QString deviceId;
    QString serviceCode;
    std::chrono::milliseconds retryPause{10};
    LinkLock* linkLock = nullptr;
};
