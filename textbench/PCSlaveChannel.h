#pragma once

// The slave-list conversation over the master's message channel: commands go out with the
// tool's sender number and the answer's parts are read from the master as they come.

#include "textbench/SlaveList.h"

#include <chrono>

namespace common {
class TPCConnection;
}

namespace textbench {

class PCSlaveChannel final : public SlaveChannel {
public:
    // A controller that is busy can take seconds to answer; only this long without any part
    // ends the wait.
    static constexpr std::chrono::milliseconds IdleLimit{10000};
    static constexpr std::chrono::milliseconds PollPause{10};

    explicit PCSlaveChannel(common::TPCConnection& link,
                            std::chrono::milliseconds idleLimit = IdleLimit)
        : link_(link), idleLimit_(idleLimit) {}

    bool ReadModelVariable(QByteArray* value) override;
    int SendAndCollect(const QString& command, QStringList* parts, const QString& filter) override;

private:
    common::TPCConnection& link_;
    std::chrono::milliseconds idleLimit_;
};

} // namespace textbench
