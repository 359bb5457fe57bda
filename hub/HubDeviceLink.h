#pragma once

// The hub's one link to the controller, over the six functions of a link library (kvcom in the
// program). Connects from all clients add up in the open count; the first opens the link, the
// last disconnect closes it. Requests to a device behind the controller (index 256 and up) wait
// for it before the answer is read. The caller holds the hub lock.
//
// A serial device can go away under an open link (the adapter pulled, the controller's
// pseudo-terminal gone) and come back as a new device behind the same COM number. kvcom reports
// that only as a request that could not be sent or got no answer, so after such a failure the
// next request closes the port and opens it again, whatever the open count.

#include "links/include/ProtocolDll.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace hub {

struct HubClientTable;

// The six functions of the link interface; the program binds kvcom's KVC_ functions.
class LinkFunctions {
public:
    virtual ~LinkFunctions() = default;
    virtual int module_open() = 0;
    virtual uint16_t Open(uint8_t channel_type, uint8_t channel, uint8_t open_type,
                          const char* ini_string, const char* dial_string,
                          const char* hangup_string, const char* password_string) = 0;
    virtual uint16_t Write(uint8_t channel_type, uint8_t channel, uint16_t index, uint8_t m_cmd,
                           const uint8_t* data, uint16_t data_len) = 0;
    virtual uint16_t Read(uint8_t channel_type, uint8_t channel, uint16_t* index, uint8_t* s_cmd,
                          uint8_t* is_resp, uint8_t* data, uint16_t* data_len) = 0;
    virtual uint16_t Close(uint8_t channel_type, uint8_t channel) = 0;
    virtual int module_close() = 0;
};

// A link library bound into a ProtocolDll table (kvcom's exports, or a test's).
class BoundLinkFunctions : public LinkFunctions {
public:
    explicit BoundLinkFunctions(const ProtocolDll& dll) : dll_(dll) {}
    int module_open() override { return dll_.module_open(); }
    uint16_t Open(uint8_t channel_type, uint8_t channel, uint8_t open_type, const char* ini_string,
                  const char* dial_string, const char* hangup_string,
                  const char* password_string) override {
        return dll_.Open(channel_type, channel, open_type, ini_string, dial_string, hangup_string,
                         password_string);
    }
    uint16_t Write(uint8_t channel_type, uint8_t channel, uint16_t index, uint8_t m_cmd,
                   const uint8_t* data, uint16_t data_len) override {
        return dll_.Write(channel_type, channel, index, m_cmd, data, data_len);
    }
    uint16_t Read(uint8_t channel_type, uint8_t channel, uint16_t* index, uint8_t* s_cmd,
                  uint8_t* is_resp, uint8_t* data, uint16_t* data_len) override {
        return dll_.Read(channel_type, channel, index, s_cmd, is_resp, data, data_len);
    }
    uint16_t Close(uint8_t channel_type, uint8_t channel) override {
        return dll_.Close(channel_type, channel);
    }
    int module_close() override { return dll_.module_close(); }

private:
    ProtocolDll dll_;
};

class HubDeviceLink {
public:
    using Pause = std::function<void(std::chrono::milliseconds)>;

    static constexpr std::chrono::milliseconds kSlaveReadWait{700};
    static constexpr std::chrono::milliseconds kSlaveWriteWait{500};
    static constexpr uint16_t kFirstSlaveIndex = 256;

    // pause: how the link waits for a device behind the controller (a sleep unless a test
    // replaces it).
    explicit HubDeviceLink(LinkFunctions& link, Pause pause = {});

    // The table whose MessageWaiting the answers set.
    void SetClientTable(HubClientTable* table) { table_ = table; }
    // Back to the start state: closed, channel 0 (COM1).
    void Reset();

    bool HubDeviceConnect();
    bool HubDeviceDisconnect();
    bool HubForceDeviceClose();
    // Applies a COM number (1 = COM1); numbers below 1 are ignored.
    bool HubSetComNumber(int comNumber);

    // data must hold LINK_READ_BUFFER_SIZE bytes.
    bool HubSnvtRead(uint16_t index, uint8_t* data, uint16_t* length);
    bool HubSnvtWrite(uint16_t index, const uint8_t* data, uint16_t length);

    int OpenCount() const { return openCount_; }
    bool IsOpen() const { return openCount_ > 0; }
    // Changes each time the first connect opens the link: connects counted before it no longer
    // hold the link.
    unsigned Generation() const { return generation_; }
    uint8_t Channel() const { return channel_; }
    std::chrono::milliseconds DeviceWait() const { return deviceWait_; }

private:
    // module_open and Open; module_close again when the open fails.
    bool OpenPort();
    // Close and module_close; false when either failed (the module is closed either way).
    bool ClosePort();
    // With the link in use: the port open, reopened when the last request suggested it is dead.
    bool EnsurePort();
    bool Exchange(uint16_t index, uint8_t command, const uint8_t* data, uint16_t length,
                  uint8_t* answer, uint16_t* answerLength);
    void Wait();

    LinkFunctions& link_;
    Pause pause_;
    HubClientTable* table_ = nullptr;
    int openCount_ = 0;
    bool portOpen_ = false;
    bool reopen_ = false; // the last request may have met a dead port
    unsigned generation_ = 0;
    uint8_t channel_ = 0;
    std::chrono::milliseconds deviceWait_{0};
};

} // namespace hub
