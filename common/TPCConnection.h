#pragma once

// The link of the time-program editor (and of the text bench) to the controller through
// VX310Hub: the hub session with its keep-alive thread, raw variable reads and writes, the
// message channel (MessageChannel.h) and the hub's data items for the COM number and for
// reserving the device. Plain C++.
//
// Threads: every hub request takes one process-wide lock for exactly that request, never across
// a pause, so the keep-alive thread and any other thread never mix their replies on the one
// socket. `ready` is atomic and receives are one at a time, so a receive thread may poll while
// the window thread sends.

#include "common/ClientConnection.h"
#include "common/HubSession.h"
#include "common/MessageChannel.h"
#include "common/MessageFrame.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace common {

// The variable requests the channel is made of. TClientConnection serves them through the hub;
// a direct link to the controller can serve them as well.
class SnvtLink {
public:
    virtual ~SnvtLink() = default;
    virtual bool GetSNVT(int index, std::span<uint8_t> buffer, int& length) = 0;
    virtual bool SetSNVT(int index, const void* data, int length) = 0;
};

class HubSnvtLink final : public SnvtLink {
public:
    explicit HubSnvtLink(TClientConnection* client) : client_(client) {}
    bool GetSNVT(int index, std::span<uint8_t> buffer, int& length) override {
        return client_ != nullptr && client_->GetSNVT(index, buffer, length);
    }
    bool SetSNVT(int index, const void* data, int length) override {
        return client_ != nullptr && client_->SetSNVT(index, data, length);
    }

private:
    TClientConnection* client_;
};

// A link straight to the controller, without the hub (the text bench's kvproto link): opened on
// a zero-based COM number, then serving the variable requests, each request with its answer.
class DirectSnvtLink : public SnvtLink {
public:
    virtual bool OpenLink(int channel) = 0;
    // False when closing failed; the link is released either way.
    virtual bool CloseLink() = 0;
};

class TPCConnection {
public:
    struct Options {
        // The hub program ([SERVER] "Directory"), an absolute path; started "hidden".
        std::string serverPath;
        ChannelRules rules = kSchedulerChannel;
        // How long a hub that was just started gets to open its port.
        std::chrono::milliseconds hubStartWait{8000};
        // Runs while the link waits for a hub it started (the window keeps painting).
        std::function<void()> whileWaiting;
        // Serves Open of any port but kHubLinkMode (link mode kDirectLinkMode). Without one, such
        // an Open only marks the object open.
        std::shared_ptr<DirectSnvtLink> directLink;
    };

    static constexpr int BufferSize = 255;

    TPCConnection();
    explicit TPCConnection(Options options);
    ~TPCConnection();
    TPCConnection(const TPCConnection&) = delete;
    TPCConnection& operator=(const TPCConnection&) = delete;

    // kHubLinkMode: the hub link, then DEVICE_CONNECT. OPEN_DONE, OPEN_DEVICE_FAILED (the hub
    // link stays up; the caller renews the link) or OPEN_NO_HUB. Another port, with a direct
    // link: that link on the zero-based COM number `port` (OPEN_DONE at once when it is open).
    int Open(int port);
    // Stops the keep-alive thread, balances Open's DEVICE_CONNECT, logs off and ends a hub this
    // link started once the hub counts no client. False when there was no hub link. A direct
    // link is closed and counts closed even when closing failed (reported by false).
    bool Close();
    bool StartHubLink();

    // With `tries` tries; the buffer is zeroed first, length 0 on failure.
    bool ReadSNVT(uint16_t index, std::span<uint8_t> data, int& length);
    bool WriteSNVT(uint16_t index, const uint8_t* data, int length);

    // Maps the frame's text in place and sends it once the controller has room; the outcome of
    // the write (false also when the controller never had room).
    bool SendMessage(MessageFrame& frame, uint16_t busAddress);
    // One receive poll: RECEIVE_NONE, RECEIVE_MESSAGE (text set) or RECEIVE_LINK_LOST.
    int GetSNVT(std::string& text, uint16_t busAddress);
    void Acknowledge(uint16_t baseIndex);

    // COM_PORT as a number; 0 when unread or not a number.
    int GetComPort();
    bool SetComPort(int comNumber);
    bool ReserveDevice();
    // Disconnects only a reservation whose connect succeeded; true when nothing is held.
    bool ReleaseDevice();
    bool IsDeviceTaken();

    bool isOpen() const { return isOpen_; }
    bool ready() const { return ready_; }
    int linkMode() const { return linkMode_; }
    // The direct link's zero-based COM number.
    int channel() const { return channel_; }
    const std::string& clientId() const { return clientId_; }
    bool startedHub() const { return session_ && session_->startedHub(); }
    pid_t hubPid() const { return session_ ? session_->hubPid() : -1; }
    const ChannelRules& rules() const { return options_.rules; }

    // The keep-alive tick counter, one for the process (never reset by Open or Close).
    static int AliveTickCount();

private:
    void AliveThread(std::string text);
    void StopAliveThread();
    template <class F> bool HubRequest(F&& request);
    // One variable request on the open link, under the request lock.
    template <class F> bool SnvtRequest(F&& request);
    bool Direct() const { return linkMode_ == kDirectLinkMode && options_.directLink != nullptr; }
    int CountFailure();
    bool Pause(std::chrono::milliseconds duration);

    Options options_;
    std::unique_ptr<HubSession> session_;
    std::unique_ptr<HubSnvtLink> snvt_;
    std::string clientId_;
    int linkMode_ = 0;
    int channel_ = 0;
    bool isOpen_ = false;
    std::atomic<bool> ready_{false};
    int openConnects_ = 0; // Open's DEVICE_CONNECTs that succeeded and are not yet balanced
    int reservations_ = 0; // ReserveDevice's likewise

    std::mutex receiveMutex_; // one receive at a time; guards the two flags below
    bool messageWaiting_ = false;
    bool ackPending_ = false;

    std::mutex aliveMutex_;
    std::condition_variable aliveWake_;
    bool aliveRun_ = false;
    std::thread aliveThread_;
};

} // namespace common
