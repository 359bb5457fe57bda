/*
 * Opens a link to the bus, through a hub session or a direct link, and carries variables and text
 * messages over it. Open chooses the way, ReadSNVT and WriteSNVT add retries to single requests,
 * and SendMessage and GetSNVT build the message exchange from them. Hub and variable requests run
 * under one lock shared by all connections of the program. On the hub way a thread sends
 * keep-alives, and it must be stopped before the session it uses is dropped.
 */
#include "common/TPCConnection.h"

#include "common/Debug.h"

#include <algorithm>

namespace common {
namespace {

// One set for the program: the lock around every hub request, the keep-alive ticks and the
// count of failed receive polls in a row.
std::mutex& RequestLock() {
    static std::mutex lock;
    return lock;
}
std::atomic<int> g_aliveTicks{0};
std::atomic<int> g_receiveFailures{0};

// Cuts the text at its first zero byte, as a value may come with zeros after it.
std::string WithoutZeros(std::string text) {
    const auto zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

} // namespace

TPCConnection::TPCConnection() : TPCConnection(Options{}) {}

TPCConnection::TPCConnection(Options options) : options_(std::move(options)) {}

// Stopping again after Close is harmless and covers the case where Close was not called or
// returned early. Destroying a std::thread that is still joinable would end the program.
TPCConnection::~TPCConnection() {
    if (session_ || (Direct() && isOpen_))
        Close();
    StopAliveThread();
}

int TPCConnection::AliveTickCount() {
    return g_aliveTicks.load();
}

// Runs the request on the session's link under the lock and returns its result, or false when
// there is no session. The lock is not recursive, so a request must not call HubRequest or
// SnvtRequest itself.
template <class F> bool TPCConnection::HubRequest(F&& request) {
    if (!session_ || session_->link() == nullptr)
        return false;
    std::lock_guard lock(RequestLock());
    return request(*session_->link());
}

template <class F> bool TPCConnection::SnvtRequest(F&& request) {
    if (Direct()) {
        // The direct link's request and its answer are one exchange on the serial line: another
        // thread's request must not come between them.
        std::lock_guard lock(RequestLock());
        return request(static_cast<SnvtLink&>(*options_.directLink));
    }
    if (linkMode_ != kHubLinkMode || !snvt_)
        return false;
    // snvt_ already holds the session's link, so HubRequest serves here for its lock and its
    // session check, and the connection it passes is not needed.
    return HubRequest([&](TClientConnection&) { return request(static_cast<SnvtLink&>(*snvt_)); });
}

bool TPCConnection::Pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
    return true;
}

int TPCConnection::Open(int port) {
    if (port != kHubLinkMode && options_.directLink) {
        linkMode_ = kDirectLinkMode;
        channel_ = port;
        // Opening a direct link that is already open succeeds without a second OpenLink.
        if (!isOpen_) {
            if (!options_.directLink->OpenLink(port))
                return OPEN_DEVICE_FAILED;
        }
        isOpen_ = true;
        ready_ = true;
        return OPEN_DONE;
    }
    if (port != kHubLinkMode) {
        // No other link is made by this program: the object only says it is open.
        isOpen_ = true;
        ready_ = true;
        return OPEN_DONE;
    }
    if (!StartHubLink())
        return OPEN_NO_HUB;
    // Set before the device request, so that Close accepts this link and logs off even when the
    // request fails.
    linkMode_ = kHubLinkMode;
    if (!HubRequest([](TClientConnection& c) { return c.DeviceConnect(); }))
        return OPEN_DEVICE_FAILED;
    // Only successful connects are counted, as Close sends one disconnect for each.
    ++openConnects_;
    isOpen_ = true;
    ready_ = true;
    return OPEN_DONE;
}

bool TPCConnection::StartHubLink() {
    // A thread of an earlier Open uses session_, which is replaced next. Assigning to aliveThread_
    // while it is still joinable would also end the program.
    StopAliveThread();
    session_ = std::make_unique<HubSession>();
    HubSession::Options o;
    o.serverPath = options_.serverPath;
    o.serverArguments = {"hidden"};
    o.startWait = options_.hubStartWait;
    o.whileWaiting = options_.whileWaiting;
    std::string why;
    if (session_->ConnectOrStartHub(o, &why) == HubSession::Result::NoHub) {
        DEBUG_Trace("PCConnection", __LINE__, "no hub: %s", why.c_str());
        session_.reset();
        return false;
    }
    snvt_ = std::make_unique<HubSnvtLink>(session_->link());
    clientId_ = session_->clientId();
    {
        // Must be set before the thread starts, or its loop would end at once.
        std::lock_guard lock(aliveMutex_);
        aliveRun_ = true;
    }
    aliveThread_ = std::thread(&TPCConnection::AliveThread, this, "Alive " + clientId_);
    Pause(options_.rules.settlePause);
    return true;
}

// Waits one tick at a time and sends the text to the hub when the count has reached aliveTicks.
// With aliveTicks at 3, three ticks pass and then the text goes out and the count starts again
// from 0.
void TPCConnection::AliveThread(std::string text) {
    std::unique_lock lock(aliveMutex_);
    while (aliveRun_) {
        if (g_aliveTicks >= options_.rules.aliveTicks) {
            // The request may have to wait for another thread's exchange. Without the unlock,
            // StopAliveThread could not even clear aliveRun_ during that time.
            lock.unlock();
            if (!clientId_.empty())
                HubRequest([&](TClientConnection& c) { return c.SetDATA(CLIENTS, text); });
            g_aliveTicks = 0;
            lock.lock();
        }
        // The wait ends early when aliveRun_ is cleared, so a stop need not sit out the tick. The
        // predicate also keeps a spurious wake-up from counting as a tick.
        if (aliveWake_.wait_for(lock, options_.rules.tick, [this] { return !aliveRun_; }))
            break;
        ++g_aliveTicks;
    }
}

// May be called when no thread runs. It waits for a keep-alive request in progress, so the caller
// must not hold the request lock.
void TPCConnection::StopAliveThread() {
    {
        std::lock_guard lock(aliveMutex_);
        aliveRun_ = false;
    }
    aliveWake_.notify_all();
    if (aliveThread_.joinable())
        aliveThread_.join();
}

bool TPCConnection::Close() {
    if (Direct()) {
        if (!isOpen_)
            return true;
        bool closed = false;
        {
            std::lock_guard lock(RequestLock());
            closed = options_.directLink->CloseLink();
        }
        // The link counts as closed even when CloseLink failed. The caller learns of the failure
        // only from the result.
        isOpen_ = false;
        ready_ = false;
        return closed;
    }
    if (linkMode_ != kHubLinkMode || !session_)
        return false;
    StopAliveThread();
    // Every DEVICE_CONNECT this link made is answered by one DEVICE_DISCONNECT, so the hub's
    // count of device users stays right for the other programs.
    while (reservations_ > 0)
        ReleaseDevice();
    for (; openConnects_ > 0; --openConnects_)
        HubRequest([](TClientConnection& c) { return c.DeviceDisconnect(); });
    // The disconnects above need the session, so the logoff comes after them. snvt_ goes before
    // session_ because it was built on the session's link.
    session_->Logoff();
    snvt_.reset();
    session_.reset();
    isOpen_ = false;
    ready_ = false;
    return true;
}

// On failure the length is 0. The lock is held only during each attempt, so other threads can make
// requests during the pauses. With 3 tries there are at most two pauses, as none follows the last
// attempt.
bool TPCConnection::ReadSNVT(uint16_t index, std::span<uint8_t> data, int& length) {
    std::fill(data.begin(), data.end(), uint8_t{0});
    length = 0;
    if (!Direct() && (linkMode_ != kHubLinkMode || !snvt_))
        return false;
    // The direct link does not retry.
    const int tries = Direct() ? 1 : options_.rules.tries;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (attempt > 0)
            Pause(options_.rules.readRetryPause);
        int got = 0;
        if (SnvtRequest([&](SnvtLink& link) { return link.GetSNVT(index, data, got); })) {
            length = got;
            return true;
        }
    }
    return false;
}

bool TPCConnection::WriteSNVT(uint16_t index, const uint8_t* data, int length) {
    if (!Direct() && (linkMode_ != kHubLinkMode || !snvt_))
        return false;
    const int tries = Direct() ? 1 : options_.rules.tries;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (attempt > 0)
            Pause(options_.rules.writeRetryPause);
        if (SnvtRequest([&](SnvtLink& link) { return link.SetSNVT(index, data, length); }))
            return true;
    }
    return false;
}

bool TPCConnection::SendMessage(MessageFrame& frame, uint16_t busAddress) {
    if (!isOpen_)
        return false;
    // While this is false GetSNVT returns at once with nothing, so receive polls stay out of the
    // exchange. Both ways out below must set it again, or nothing more would be received.
    ready_ = false;
    // Changes the caller's frame, which holds the controller's codes afterwards.
    frame.MapOutgoing();
    // The bus address is the high byte of the variable's index: address 3 gives base 768, to which
    // the item's number is added. Only addresses up to 255 fit into the 16 bits.
    const uint16_t base = static_cast<uint16_t>(busAddress * 256);
    bool free = false;
    for (int poll = 0; poll < options_.rules.sendPolls && !free; ++poll) {
        uint8_t status[BufferSize];
        int length = 0;
        free = ReadSNVT(static_cast<uint16_t>(base + MESSAGE_OUT_STATUS_SNVT), status, length) &&
               length > 0 && status[0] == kOutChannelFree;
        // A busy channel is polled again after pollPause. Once it is free, readyPause passes
        // before the message is written.
        Pause(free ? options_.rules.readyPause : options_.rules.pollPause);
    }
    if (!free) {
        ready_ = true;
        return false;
    }
    const auto bytes = frame.Bytes();
    const bool written = WriteSNVT(static_cast<uint16_t>(base + MESSAGE_OUT_SNVT), bytes.data(),
                                   static_cast<int>(bytes.size()));
    ready_ = true;
    return written;
}

int TPCConnection::CountFailure() {
    // fetch_add gives the count before this failure. With failuresBeforeLost at 3, the first three
    // failures in a row return RECEIVE_NONE and the fourth reports the lost link and restarts the
    // count.
    const int before = g_receiveFailures.fetch_add(1);
    if (before >= options_.rules.failuresBeforeLost) {
        g_receiveFailures = 0;
        return RECEIVE_LINK_LOST;
    }
    return RECEIVE_NONE;
}

// One receive poll: reads the status, fetches a waiting message, and acknowledges it. text changes
// only when the result is RECEIVE_MESSAGE. messageWaiting_ and ackPending_ outlive the call, so a
// step that failed is tried again by the next poll.
int TPCConnection::GetSNVT(std::string& text, uint16_t busAddress) {
    if (!ready_)
        return RECEIVE_NONE;
    std::lock_guard receiving(receiveMutex_);
    const uint16_t base = static_cast<uint16_t>(busAddress * 256);
    uint8_t buffer[BufferSize];
    int length = 0;
    if (!ReadSNVT(static_cast<uint16_t>(base + MESSAGE_STATUS_SNVT), buffer, length)) {
        DEBUG_Trace("PCConnection", __LINE__, "GetSNVT ERROR");
        return CountFailure();
    }
    // By this rule the hub's item alone announces a message and the status bit is not looked at.
    // The status read above is still needed, as its failure counts towards a lost link.
    if (linkMode_ == kHubLinkMode && options_.rules.announceByHubItem) {
        std::string waiting;
        if (HubRequest([&](TClientConnection& c) { return c.GetDATA(MESSAGE_WAITING, waiting); }) &&
            waiting.find("true") != std::string::npos)
            messageWaiting_ = true;
    } else if (length > 0 && (buffer[0] & kMessageWaitingBit) != 0) {
        messageWaiting_ = true;
    }
    int result = RECEIVE_NONE;
    // While an acknowledgement is pending, the waiting message is the one already delivered, so it
    // is not read again.
    if (messageWaiting_ && !ackPending_) {
        if (!ReadSNVT(static_cast<uint16_t>(base + MESSAGE_IN_SNVT), buffer, length)) {
            DEBUG_Trace("PCConnection", __LINE__, "GetSNVT: error");
            return CountFailure();
        }
        MessageFrame frame =
            MessageFrame::FromBytes(std::span<const uint8_t>(buffer, static_cast<size_t>(length)));
        frame.MapIncoming();
        text = frame.Text();
        result = RECEIVE_MESSAGE;
        messageWaiting_ = false;
        ackPending_ = true;
    }
    if (ackPending_)
        Acknowledge(base);
    g_receiveFailures = 0;
    return result;
}

void TPCConnection::Acknowledge(uint16_t baseIndex) {
    const uint8_t ack = kAcknowledgeByte;
    WriteSNVT(static_cast<uint16_t>(baseIndex + MESSAGE_ACK_SNVT), &ack, 1);
    const uint8_t clear = kClearByte;
    // Only the clear write decides whether the exchange is over. If it fails, ackPending_ stays
    // set and the next poll writes both again.
    if (WriteSNVT(static_cast<uint16_t>(baseIndex + MESSAGE_CLEAR_SNVT), &clear, 1)) {
        // The old message may have been announced once more before the clear, and would otherwise
        // be fetched a second time.
        messageWaiting_ = false;
        ackPending_ = false;
    }
}

// Returns 0 when the hub could not be asked.
int TPCConnection::GetComPort() {
    std::string text;
    if (!HubRequest([&](TClientConnection& c) { return c.GetDATA(COM_PORT, text); }))
        return 0;
    return HubSession::DecimalOrZero(WithoutZeros(text));
}

bool TPCConnection::SetComPort(int comNumber) {
    const std::string text = std::to_string(comNumber);
    if (!HubRequest([&](TClientConnection& c) { return c.SetDATA(COM_PORT, text); }))
        return false;
    isOpen_ = true;
    return true;
}

// Only the device connect decides the result and is counted. Setting the taken flag may fail
// without notice.
bool TPCConnection::ReserveDevice() {
    if (options_.rules.reserveMarksTaken)
        HubRequest([](TClientConnection& c) { return c.SetDATA(DEVICE_TAKEN, "true"); });
    if (!HubRequest([](TClientConnection& c) { return c.DeviceConnect(); }))
        return false;
    ++reservations_;
    return true;
}

bool TPCConnection::ReleaseDevice() {
    if (options_.rules.reserveMarksTaken)
        IsDeviceTaken(); // the read clears the hub's flag
    // With no reservation left nothing is sent, so an extra call cannot take back a connect made
    // by Open.
    if (reservations_ == 0)
        return true;
    // Counted down before the request and whatever its result, so the loop in Close ends even when
    // the hub no longer answers.
    --reservations_;
    return HubRequest([](TClientConnection& c) { return c.DeviceDisconnect(); });
}

// Also false when the hub could not be asked. Reading the flag clears it, so a second call may
// give another answer.
bool TPCConnection::IsDeviceTaken() {
    std::string text;
    if (!HubRequest([&](TClientConnection& c) { return c.GetDATA(DEVICE_TAKEN, text); }))
        return false;
    return text.find("true") != std::string::npos;
}

} // namespace common
