/*
 * Sends a command over the link and gathers the parts of its answer by polling. SendAndCollect
 * skips messages until one holds the filter word, then takes each message as a part until one
 * announces no further part. It returns 1 for a complete answer and -2 when sending fails, the
 * link is lost or the wait runs out.
 */
#include "textbench/PCSlaveChannel.h"

#include "common/MessageChannel.h"
#include "common/MessageFrame.h"
#include "common/TPCConnection.h"
#include "platform/TextCodec.h"
#include "textbench/TGetMessageThread.h"

#include <array>
#include <thread>

namespace textbench {

bool PCSlaveChannel::ReadModelVariable(QByteArray* value) {
    std::array<uint8_t, common::TPCConnection::BufferSize> buffer{};
    int length = 0;
    // A read that succeeds with no bytes counts as a failure too, and leaves the caller's value
    // untouched.
    if (!link_.ReadSNVT(95, buffer, length) || length <= 0)
        return false;
    *value = QByteArray(reinterpret_cast<const char*>(buffer.data()), length);
    return true;
}

int PCSlaveChannel::SendAndCollect(const QString& command, QStringList* parts,
                                   const QString& filter) {
    parts->clear();
    common::MessageFrame frame = common::MessageFrame::Make(common::MessageFrame::ToolSender,
                                                            platform::ToWindows1252String(command));
    if (!link_.SendMessage(frame, 0))
        return -2;
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastPart = Clock::now();
    bool collecting = false;
    while (Clock::now() - lastPart < idleLimit_) {
        std::string text;
        const int result = link_.GetSNVT(text, 0);
        if (result == common::RECEIVE_LINK_LOST)
            return -2;
        if (result == common::RECEIVE_MESSAGE) {
            // Set before the filter is looked at, so an unrelated message also restarts the idle
            // time.
            lastPart = Clock::now();
            const QString part = platform::FromWindows1252(text);
            // Later pages of the answer need not repeat the word the first one held.
            if (collecting || part.contains(filter)) {
                collecting = true;
                parts->append(part);
                if (!MorePartsFollow(part))
                    return 1;
            }
            // Looks for the next message at once; the pause is only for when nothing has come.
            continue;
        }
        std::this_thread::sleep_for(PollPause);
    }
    // Parts gathered before the wait ran out stay in the list.
    return -2;
}

} // namespace textbench
