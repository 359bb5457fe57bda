#pragma once

// One serial port read by a thread of its own into a ring buffer, with events per byte, after a
// pause that ends a block of bytes, on a full buffer, on errors and on the modem lines.
//
// The per-byte, buffer-full, error and modem-line events run on the reader thread. The block
// event runs on the thread that owns the object (the window thread): the reader asks that thread,
// by a queued call, to restart the block timer after each byte.

#include "platform/SerialPort.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The COM number of the device folder; tptNone opens nothing.
using TComPort = int;
inline constexpr TComPort tptNone = 0;

enum class TBaudRate {
    tbr110,
    tbr300,
    tbr600,
    tbr1200,
    tbr2400,
    tbr4800,
    tbr9600,
    tbr14400,
    tbr19200,
    tbr38400,
    tbr56000,
    tbr128000,
    tbr256000
};
enum class TParity { tpNone, tpOdd, tpEven, tpMark, tpSpace };
enum class TDataBits { tdb4, tdb5, tdb6, tdb7, tdb8 };
enum class TStopBits { tsb1, tsb1_5, tsb2 };

// Bits per second of a rate.
int BaudRateValue(TBaudRate rate);

class TCakeCom : public QObject {
    Q_OBJECT
public:
    // Error flags, OR-ed together until cleared.
    static constexpr std::uint32_t kSetupFailed = 0x01;
    static constexpr std::uint32_t kOpenFailed = 0x02;
    static constexpr std::uint32_t kCloseFailed = 0x04;
    static constexpr std::uint32_t kWriteFailed = 0x08;
    static constexpr std::uint32_t kReadFailed = 0x10;
    static constexpr std::uint32_t kOtherFailed = 0x80000000u;

    using CharEvent = std::function<void(TCakeCom* sender, char rxChar, std::uint32_t inBuffer)>;
    using CountEvent = std::function<void(TCakeCom* sender, std::uint32_t value)>;
    using Event = std::function<void(TCakeCom* sender)>;

    explicit TCakeCom(QObject* parent = nullptr);
    ~TCakeCom() override;
    TCakeCom(const TCakeCom&) = delete;
    TCakeCom& operator=(const TCakeCom&) = delete;

    // Set the events before the port opens; the reader thread reads them without a lock.
    CharEvent OnReceiveChar;
    CountEvent OnReceiveBlock;
    Event OnReceiveBufferFull;
    CountEvent OnError; // the value is all error flags
    Event OnRing;
    Event OnCarrierDetect;
    Event OnCarrierLost;

    // Setting the port closes an open one, stores the number and opens it.
    TComPort ComPort() const { return comPort_; }
    void SetComPort(TComPort port);
    // A new line setting reopens an open port; the same value does nothing.
    TBaudRate BaudRate() const { return baudRate_; }
    void SetBaudRate(TBaudRate rate);
    TParity Parity() const { return parity_; }
    void SetParity(TParity parity);
    TDataBits DataBits() const { return dataBits_; }
    void SetDataBits(TDataBits bits);
    TStopBits StopBits() const { return stopBits_; }
    void SetStopBits(TStopBits bits);
    // A new size closes the port, replaces the buffer with an empty one and reopens.
    std::uint16_t RxBufferSize() const { return rxBufferSize_; }
    void SetRxBufferSize(std::uint16_t size);
    std::uint16_t BlockTimeout() const { return blockTimeout_; }
    void SetBlockTimeout(std::uint16_t ms) { blockTimeout_ = ms; }

    bool Open();
    bool Close();
    bool IsOpen() const { return port_.isOpen(); }
    bool Write(const void* buffer, std::uint32_t count);
    // Moves up to `count` bytes out of the ring buffer; true when `count` were moved.
    bool Read(void* buffer, std::uint32_t count);
    std::uint32_t BytesInRxBuffer() const;
    bool ClearRxBuffer();
    std::uint32_t GetErrorFlags() const { return errorFlags_; }
    void ClearErrorFlags() { errorFlags_ = 0; }
    // The system's code of the last recorded failure.
    int LastError() const { return lastError_; }

private:
    void reopenIfOpen();
    void record(std::uint32_t flag, int error);
    void readerLoop();
    void takeByte(char byte);
    void pollModemLines();
    void blockTimerFired();
    std::uint32_t unreadLocked() const;

    TComPort comPort_ = tptNone;
    TBaudRate baudRate_ = TBaudRate::tbr9600;
    TParity parity_ = TParity::tpNone;
    TDataBits dataBits_ = TDataBits::tdb8;
    TStopBits stopBits_ = TStopBits::tsb1;
    std::uint16_t rxBufferSize_ = 512;
    std::uint16_t blockTimeout_ = 100;

    platform::SerialPort port_;
    std::thread reader_;
    std::atomic<bool> stopReader_{false};
    std::atomic<std::uint32_t> errorFlags_{0};
    std::atomic<int> lastError_{0};
    std::mutex writeLock_;

    // One byte always stays free, so the buffer holds at most size - 1 bytes.
    mutable std::mutex bufferLock_;
    std::vector<char> buffer_;
    std::uint32_t readPos_ = 0;
    std::uint32_t writePos_ = 0;

    int modemStatus_ = 0;
    bool modemQueryFailed_ = false;
    bool readFailing_ = false;
    QTimer blockTimer_;
};
