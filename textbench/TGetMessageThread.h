#pragma once

// The receive thread of a connection: polls the link for the controller's messages (on the modem
// links, the messages the modem took or the server passed on) and hands each one to the main
// window. On the hub and direct links it also walks the master's slaves so
// that a slave's messages are fetched too, and polls the address of the last command every second
// until its answer is complete.
//
// The window is reached only by queued calls, never by blocking ones: the window thread stops
// and waits for this thread (at a disconnect, before a slave-list fetch) and must never wait for
// a thread that waits for it. Queued calls to one receiver run in the order they were posted, so
// texts arrive in the order they were read.

#include "textbench/MessageHistory.h"
#include "textbench/SlaveList.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace common {
class TPCConnection;
}
class TSMS;
class TSharedModem;

namespace textbench {

// Codes the thread reports to the window.
inline constexpr int32_t kReportDeviceTaken = static_cast<int32_t>(0xFF000000u);
inline constexpr int32_t kReportModemLost = -10;
inline constexpr int32_t kReportLinkLost = 2;

class TGetMessageThread : public QThread {
    Q_OBJECT
public:
    static constexpr int DefaultPollInterval = 15;
    static constexpr int PendingPolls = 30;

    struct Window {
        QPointer<QObject> receiver;
        // Both run on the receiver's thread.
        std::function<void(const QString& text)> showAndLog;
        std::function<void(int32_t code)> threadReport;
    };

    // `pollIntervalSeconds`: [Connection] "SlavePollInterval" as read by the window.
    TGetMessageThread(Window window, int pollIntervalSeconds);
    ~TGetMessageThread() override;

    // Set before start.
    uint8_t linkType = 100;
    SlaveList slaveList{};
    bool slavesPresent = false;
    common::TPCConnection* connection = nullptr; // links 1 and 100
    TSMS* sms = nullptr;                         // link 2
    TSharedModem* sharedModem = nullptr;         // link 3
    // One second of the waits; tests shorten it.
    std::chrono::milliseconds second{1000};

    // The answer of the command just sent is awaited from this address; the poll count starts
    // again with each new address.
    void SetPendingAddress(int address);
    int PendingAddress() const { return pendingAddress_; }
    int PollInterval() const { return pollInterval_; }
    // Shared-modem result of the last send: 0 none yet, 2 sent, -1 failed.
    std::atomic<int> sendResult{0};

    // Asks the loop to end and wakes it from its wait; the caller then waits.
    void Stop();
    void Execute();

protected:
    void run() override { Execute(); }

private:
    int NextAddress();
    void Report(const QString& text);
    void ReportCode(int32_t code);
    // False when told to end during the wait.
    bool Wait(std::chrono::milliseconds duration);
    bool Stopping() const { return stop_; }

    Window window_;
    int pollInterval_;
    std::atomic<int> pendingAddress_{-1};
    std::atomic<int> pendingPolls_{0};
    int slaveIndex_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
};

} // namespace textbench
