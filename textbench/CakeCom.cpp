/*
 * Runs a serial port whose input is collected by a background thread and taken out by the caller
 * through Read. Open validates the settings, opens the port and starts readerLoop, which passes
 * each byte to takeByte and then checks the modem lines; Close stops and joins that thread before
 * the descriptor goes away. Received bytes sit in a ring buffer guarded by bufferLock_, while
 * writes are serialised by a separate lock, so sending does not hold up reception. Failures go
 * through record, which accumulates flags until they are cleared.
 */
#include "textbench/CakeCom.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Serves both as the poll time-out, which bounds how long an idle reader takes to notice a stop
// request, and as the pause that keeps a failing port from spinning.
constexpr auto kIdlePause = std::chrono::milliseconds(10);

struct RateEntry {
    TBaudRate rate;
    int value;
};
constexpr RateEntry kRates[] = {
    {TBaudRate::tbr110, 110},       {TBaudRate::tbr300, 300},     {TBaudRate::tbr600, 600},
    {TBaudRate::tbr1200, 1200},     {TBaudRate::tbr2400, 2400},   {TBaudRate::tbr4800, 4800},
    {TBaudRate::tbr9600, 9600},     {TBaudRate::tbr14400, 14400}, {TBaudRate::tbr19200, 19200},
    {TBaudRate::tbr38400, 38400},   {TBaudRate::tbr56000, 56000}, {TBaudRate::tbr128000, 128000},
    {TBaudRate::tbr256000, 256000},
};

platform::Parity toPlatform(TParity parity) {
    switch (parity) {
    case TParity::tpOdd:
        return platform::Parity::Odd;
    case TParity::tpEven:
        return platform::Parity::Even;
    case TParity::tpMark:
        return platform::Parity::Mark;
    case TParity::tpSpace:
        return platform::Parity::Space;
    case TParity::tpNone:
        break;
    }
    return platform::Parity::None;
}

} // namespace

int BaudRateValue(TBaudRate rate) {
    for (const RateEntry& entry : kRates) {
        if (entry.rate == rate) {
            return entry.value;
        }
    }
    // A rate without a table entry gives 0.
    return 0;
}

// The buffer takes its size from rxBufferSize_, which is initialised first because it is declared
// earlier in the class; that order must be kept.
TCakeCom::TCakeCom(QObject* parent) : QObject(parent), buffer_(rxBufferSize_) {
    blockTimer_.setSingleShot(true);
    connect(&blockTimer_, &QTimer::timeout, this, &TCakeCom::blockTimerFired);
}

TCakeCom::~TCakeCom() {
    OnReceiveChar = nullptr;
    OnReceiveBlock = nullptr;
    OnReceiveBufferFull = nullptr;
    OnError = nullptr;
    OnRing = nullptr;
    OnCarrierDetect = nullptr;
    OnCarrierLost = nullptr;
    Close();
}

void TCakeCom::SetComPort(TComPort port) {
    Close();
    comPort_ = port;
    Open();
}

// Line settings are applied only while opening, so a change needs a full close and open. A closed
// port just keeps the new value for its next Open.
void TCakeCom::reopenIfOpen() {
    if (IsOpen()) {
        Close();
        Open();
    }
}

void TCakeCom::SetBaudRate(TBaudRate rate) {
    if (rate != baudRate_) {
        baudRate_ = rate;
        reopenIfOpen();
    }
}

void TCakeCom::SetParity(TParity parity) {
    if (parity != parity_) {
        parity_ = parity;
        reopenIfOpen();
    }
}

void TCakeCom::SetDataBits(TDataBits bits) {
    if (bits != dataBits_) {
        dataBits_ = bits;
        reopenIfOpen();
    }
}

void TCakeCom::SetStopBits(TStopBits bits) {
    if (bits != stopBits_) {
        stopBits_ = bits;
        reopenIfOpen();
    }
}

void TCakeCom::SetRxBufferSize(std::uint16_t size) {
    // One slot always stays free, so a size of 1 could hold nothing, and 0 would make the index
    // arithmetic divide by zero.
    if (size == rxBufferSize_ || size < 2) {
        return;
    }
    const bool wasOpen = IsOpen();
    // Joins the reader before the buffer is replaced; bytes not yet read are discarded.
    Close();
    {
        std::lock_guard lock(bufferLock_);
        rxBufferSize_ = size;
        buffer_.assign(size, 0);
        readPos_ = writePos_ = 0;
    }
    if (wasOpen) {
        Open();
    }
}

// Runs OnError on whichever thread met the failure, with the accumulated flags: a setup failure
// followed by a read failure reports 0x01 and then 0x11.
void TCakeCom::record(std::uint32_t flag, int error) {
    lastError_ = error;
    errorFlags_ |= flag;
    if (OnError) {
        OnError(this, errorFlags_);
    }
}

bool TCakeCom::Open() {
    Close();
    // With no port chosen, opening counts as success although nothing is opened, so callers that
    // need a connection must check IsOpen.
    if (comPort_ == tptNone) {
        return true;
    }
    // Line settings that termios cannot express fail like a rejected device-control block.
    const int baud = BaudRateValue(baudRate_);
    if (!platform::IsSupportedBaudRate(baud) || dataBits_ == TDataBits::tdb4 ||
        stopBits_ == TStopBits::tsb1_5) {
        record(kSetupFailed, EINVAL);
        return false;
    }
    platform::SerialSettings settings;
    settings.baudRate = baud;
    settings.parity = toPlatform(parity_);
    // The enumerators count up from zero at four data bits: tdb7 is 3 and gives 7, tdb8 is 4 and
    // gives 8.
    settings.dataBits = 4 + static_cast<int>(dataBits_);
    settings.stopBits = stopBits_ == TStopBits::tsb2 ? 2 : 1;

    const platform::SerialStatus status = port_.openCom(comPort_, settings);
    // Saved at once, because the calls that follow, such as close, may overwrite errno.
    const int error = errno;
    if (status == platform::SerialStatus::OpenFailed) {
        // Forgets the port number, so a later Open does nothing until SetComPort names a port
        // again. A setup failure keeps the number.
        comPort_ = tptNone;
        record(kOpenFailed, error);
        return false;
    }
    if (status != platform::SerialStatus::Ok) {
        port_.close();
        record(kSetupFailed, error);
        return false;
    }
    // A pseudo-terminal or a three-wire adapter has no modem lines: noted once, not fatal.
    modemQueryFailed_ = false;
    readFailing_ = false;
    if (!port_.setDtr(true) || !port_.setRts(true)) {
        modemQueryFailed_ = true;
        record(kOtherFailed, errno);
    }
    if (!port_.purge()) {
        record(kOtherFailed, errno);
        port_.close();
        return false;
    }
    // Starting from no lines set means a carrier already present is reported as detected on the
    // first poll.
    modemStatus_ = 0;
    // Close leaves this flag set, so it has to be cleared before the thread starts or the loop
    // would end at once.
    stopReader_ = false;
    try {
        reader_ = std::thread([this] { readerLoop(); });
    } catch (const std::system_error& e) {
        port_.close();
        record(kSetupFailed, e.code().value());
        return false;
    }
    return true;
}

// Waits for the reader to finish, so it must not be called from an event that runs on the reader
// thread: a thread cannot join itself.
bool TCakeCom::Close() {
    if (!IsOpen()) {
        return true;
    }
    blockTimer_.stop();
    port_.setDtr(false);
    port_.setRts(false);
    // The reader goes first, so it never reads a descriptor that is closed (or reused).
    stopReader_ = true;
    if (reader_.joinable()) {
        reader_.join();
    }
    if (!port_.close()) {
        record(kCloseFailed, errno);
        return false;
    }
    return true;
}

bool TCakeCom::Write(const void* buffer, std::uint32_t count) {
    std::lock_guard lock(writeLock_);
    if (!IsOpen()) {
        record(kWriteFailed, EBADF);
        return false;
    }
    // The allowance grows with the length: 50 bytes get 1500 ms, and even an empty write has one
    // second.
    const auto allowed = std::chrono::milliseconds(1000 + 10 * static_cast<long>(count));
    if (!port_.writeAll(buffer, count, allowed)) {
        record(kWriteFailed, errno);
        return false;
    }
    return true;
}

// The caller must hold bufferLock_. When the write position has wrapped, the gap is subtracted
// from the size: with size 512, read position 510 and write position 3, the result is 512 - 507 =
// 5.
std::uint32_t TCakeCom::unreadLocked() const {
    if (writePos_ >= readPos_) {
        return writePos_ - readPos_;
    }
    return rxBufferSize_ - (readPos_ - writePos_);
}

std::uint32_t TCakeCom::BytesInRxBuffer() const {
    std::lock_guard lock(bufferLock_);
    return unreadLocked();
}

bool TCakeCom::Read(void* buffer, std::uint32_t count) {
    std::lock_guard lock(bufferLock_);
    // A short buffer still hands over what it has and removes it, so after a false result the
    // first bytes of the output are valid and are no longer in the buffer.
    const std::uint32_t moved = std::min(count, unreadLocked());
    char* out = static_cast<char*>(buffer);
    for (std::uint32_t i = 0; i < moved; ++i) {
        out[i] = buffer_[readPos_];
        readPos_ = (readPos_ + 1) % rxBufferSize_;
    }
    return moved == count;
}

// Empties the ring buffer first and then drops what the system has received but the reader has not
// fetched.
bool TCakeCom::ClearRxBuffer() {
    {
        std::lock_guard lock(bufferLock_);
        readPos_ = writePos_;
    }
    if (IsOpen() && ::tcflush(port_.fd(), TCIFLUSH) != 0) {
        record(kOtherFailed, errno);
        return false;
    }
    return true;
}

void TCakeCom::readerLoop() {
    const int fd = port_.fd();
    char chunk[256];
    while (!stopReader_) {
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(kIdlePause.count()));
        if (ready > 0 && (pfd.revents & POLLIN) != 0) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                readFailing_ = false;
                // Checking the stop flag for each byte lets Close interrupt a large chunk; the
                // rest of the chunk is then dropped.
                for (ssize_t i = 0; i < n && !stopReader_; ++i) {
                    takeByte(chunk[i]);
                }
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                // nothing after all
            } else {
                // A gone peer fails every round: noted once until reading works again.
                if (!readFailing_) {
                    readFailing_ = true;
                    record(kReadFailed, n < 0 ? errno : EIO);
                }
                std::this_thread::sleep_for(kIdlePause);
            }
        } else if (ready > 0) {
            // Hang-up or error without data (the other end of a pseudo-terminal closed).
            if (!readFailing_) {
                readFailing_ = true;
                record(kReadFailed, EIO);
            }
            std::this_thread::sleep_for(kIdlePause);
        }
        pollModemLines();
    }
}

// The lock covers only the buffer update and is released before the events run, so a handler can
// call Read or BytesInRxBuffer without deadlock.
void TCakeCom::takeByte(char byte) {
    std::uint32_t inBuffer = 0;
    bool full = false;
    {
        std::lock_guard lock(bufferLock_);
        const std::uint32_t unread = unreadLocked();
        // With size 512 this becomes true at 511 unread bytes, because a 512th would make both
        // positions equal, which means empty.
        full = unread + 1 >= rxBufferSize_;
        if (!full) {
            buffer_[writePos_] = byte;
            writePos_ = (writePos_ + 1) % rxBufferSize_;
            inBuffer = unread + 1;
        }
    }
    if (full) {
        // The byte is not stored, but the handler still sees it, with the full buffer size as its
        // count, a value that stored bytes never report. The pause then gives the consumer time to
        // catch up.
        if (OnReceiveChar) {
            OnReceiveChar(this, byte, rxBufferSize_);
        }
        if (OnReceiveBufferFull) {
            OnReceiveBufferFull(this);
        }
        std::this_thread::sleep_for(kIdlePause);
        return;
    }
    if (OnReceiveChar) {
        OnReceiveChar(this, byte, inBuffer);
    }
    // A QTimer may be started only from its own thread. Each byte restarts the single-shot timer,
    // so it runs out only after blockTimeout_ milliseconds without a new start.
    QMetaObject::invokeMethod(
        this, [this] { blockTimer_.start(blockTimeout_); }, Qt::QueuedConnection);
}

void TCakeCom::pollModemLines() {
    // After one failed query the modem lines are left alone until the next Open, so ports without
    // them do not report an error every round.
    if (modemQueryFailed_) {
        return;
    }
    int status = 0;
    if (::ioctl(port_.fd(), TIOCMGET, &status) != 0) {
        modemQueryFailed_ = true;
        record(kOtherFailed, errno);
        return;
    }
    // Ring is reported on every round in which the line is active, while carrier events below fire
    // only on a change.
    if ((status & TIOCM_RI) != 0 && OnRing) {
        OnRing(this);
    }
    if (((status ^ modemStatus_) & TIOCM_CD) != 0) {
        if ((status & TIOCM_CD) != 0) {
            if (OnCarrierDetect) {
                OnCarrierDetect(this);
            }
        } else if (OnCarrierLost) {
            OnCarrierLost(this);
        }
    }
    modemStatus_ = status;
}

void TCakeCom::blockTimerFired() {
    // A restart queued by the reader can arrive after Close has stopped the timer, so the timer
    // may still fire on a closed port.
    if (!IsOpen()) {
        return;
    }
    const std::uint32_t unread = BytesInRxBuffer();
    // The bytes may already have been taken by a handler or cleared, in which case there is no
    // block to report.
    if (unread > 0 && OnReceiveBlock) {
        OnReceiveBlock(this, unread);
    }
}
