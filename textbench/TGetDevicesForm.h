#pragma once

// The small borderless window shown while the master is asked for its slave devices; the
// conversation itself is FetchSlaveList over a PCSlaveChannel.

#include "common/TPCConnection.h"
#include "textbench/SlaveList.h"

#include <QLabel>
#include <QWidget>

namespace textbench {

class TGetDevicesForm : public QWidget {
    Q_OBJECT
public:
    explicit TGetDevicesForm(QWidget* owner);

    // Shown over the owner while the list is fetched: the number of slaves found, 0 when the
    // master is not a VX-310, -1 when the conversation failed.
    int FetchSlaveList(SlaveList& list, const QString& prefix, common::TPCConnection& link);

    QLabel* Label1;
};

} // namespace textbench
