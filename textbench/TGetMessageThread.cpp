/*
 * Runs the receive loop of one connection. A round takes what the link has, queues it to the
 * window and then waits; linkType decides which of the three link pointers is read. On the message
 * channel the address comes from the walk through the slaves unless a command's answer is awaited,
 * which takes precedence. The loop ends by Stop, or by itself after reporting a lost link or a
 * taken device.
 */
#include "textbench/TGetMessageThread.h"

#include "common/MessageChannel.h"
#include "common/TPCConnection.h"
#include "platform/TextCodec.h"
#include "textbench/SMS.h"
#include "textbench/SharedModem/TSharedModem.h"

#include <QMetaObject>

namespace textbench {

// An interval of zero or less would let the slave walk poll without a pause, so the default takes
// its place.
TGetMessageThread::TGetMessageThread(Window window, int pollIntervalSeconds)
    : window_(std::move(window)),
      pollInterval_(pollIntervalSeconds > 0 ? pollIntervalSeconds : DefaultPollInterval) {}

TGetMessageThread::~TGetMessageThread() {
    // A QThread must not be destroyed while it runs, hence the stop and the wait.
    Stop();
    wait();
}

void TGetMessageThread::SetPendingAddress(int address) {
    pendingPolls_ = 0;
    pendingAddress_ = address;
    wake_.notify_all();
}

void TGetMessageThread::Stop() {
    {
        // The flag is set under the lock so that it cannot slip in between the loop's check and
        // its sleep, where the wake-up would be lost.
        std::lock_guard lock(wakeMutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

bool TGetMessageThread::Wait(std::chrono::milliseconds duration) {
    std::unique_lock lock(wakeMutex_);
    return !wake_.wait_for(lock, duration, [this] { return stop_.load(); });
}

void TGetMessageThread::Report(const QString& text) {
    QPointer<QObject> receiver = window_.receiver;
    if (!receiver || !window_.showAndLog)
        return;
    // The function is copied into the queued call, which may run after this thread object is gone.
    auto show = window_.showAndLog;
    QMetaObject::invokeMethod(
        receiver, [show, text] { show(text); }, Qt::QueuedConnection);
}

void TGetMessageThread::ReportCode(int32_t code) {
    QPointer<QObject> receiver = window_.receiver;
    if (!receiver || !window_.threadReport)
        return;
    auto report = window_.threadReport;
    QMetaObject::invokeMethod(
        receiver, [report, code] { report(code); }, Qt::QueuedConnection);
}

// Every slave entry in turn up to the end mark, then the master.
int TGetMessageThread::NextAddress() {
    // Slaves at 3 and 5 give the round 3, 5, 0, then 3 again.
    if (slaveIndex_ >= MaxSlaves || slaveList[slaveIndex_].address == 255) {
        slaveIndex_ = 0;
        return 0;
    }
    return slaveList[slaveIndex_++].address;
}

void TGetMessageThread::Execute() {
    while (!Stopping()) {
        bool ending = false;
        if (linkType == 2 && sms != nullptr) {
            // Every message the modem took since the last round.
            QString text;
            while (sms->GetMessage(text))
                Report(text);
        } else if ((linkType == 1 || linkType == common::kHubLinkMode) && connection != nullptr) {
            if (linkType == common::kHubLinkMode && connection->IsDeviceTaken()) {
                ReportCode(kReportDeviceTaken);
                return;
            }
            int address = NextAddress();
            const int pending = pendingAddress_;
            if (pending >= 0) {
                address = pending;
                if (++pendingPolls_ >= PendingPolls) {
                    int expected = pending; // a newer address set meanwhile stays
                    pendingAddress_.compare_exchange_strong(expected, -1);
                    pendingPolls_ = 0;
                }
            }
            std::string text;
            const int result = connection->GetSNVT(text, static_cast<uint16_t>(address));
            if (result == common::RECEIVE_MESSAGE) {
                const QString received = platform::FromWindows1252(text);
                // The wait for an answer ends when no further part is announced and the awaited
                // address is still the one just polled. A very short message ends it too, though
                // it is not reported.
                if (!MorePartsFollow(received) && pendingAddress_ == address) {
                    pendingAddress_ = -1;
                    pendingPolls_ = 0;
                }
                if (received.size() > 4)
                    Report(received);
            } else if (result == common::RECEIVE_LINK_LOST) {
                ReportCode(kReportLinkLost);
                ending = true;
            }
        } else if (linkType == 3 && sharedModem != nullptr) {
            QString text;
            switch (const int result = sharedModem->Receive(text)) {
            case TSharedModem::kMessage:
                Report(text);
                break;
            case TSharedModem::kConnectionLost:
                ReportCode(kReportModemLost);
                ending = true;
                break;
            case TSharedModem::kSendConfirmed:
            case TSharedModem::kSendFailed:
                sendResult = result;
                break;
            default:
                break;
            }
        }
        if (pendingAddress_ >= 0) {
            Wait(second);
        } else if (slavesPresent) {
            // The long wait is cut into single seconds, so a stop or a newly awaited address is
            // noticed at the next step and not after the whole interval.
            for (int s = 0; s < pollInterval_ && !Stopping() && pendingAddress_ < 0; ++s)
                Wait(second);
        } else if (!Stopping()) {
            Wait(second);
        }
        if (ending)
            return;
    }
}

} // namespace textbench
