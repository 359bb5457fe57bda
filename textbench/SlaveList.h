#pragma once

// The master's slave devices on the RS-485 bus and their bus addresses, asked from the master so
// that a command addressed to a slave reaches its address.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace textbench {

struct TDeviceInfo {
    QString id; // four characters; empty for an unused entry
    int address = 255;
};
inline constexpr int MaxSlaves = 31;
using SlaveList = std::array<TDeviceInfo, MaxSlaves>;

// What the fetch needs of the link to the master.
class SlaveChannel {
public:
    virtual ~SlaveChannel() = default;
    // The value of the master's variable 95; false when it could not be read.
    virtual bool ReadModelVariable(QByteArray* value) = 0;
    // Sends a command and collects the parts of its answer that hold `filter` (and the parts that
    // follow them) until the answer is complete: 1 done, -2 failed.
    virtual int SendAndCollect(const QString& command, QStringList* parts,
                               const QString& filter) = 0;
};

// True when the model bytes 8 to 10 of variable 95 read "310" (counted from 0, as the
// identifier's bytes 1 to 4 are).
bool NamesVx310(const QByteArray& modelVariable);

// The bus address in a "*SYS: 485" answer: all digits after "Addr=", 1 to 254; 0 when there is
// none or it is out of range.
int SlaveAddress(const QString& answer);

// Fills `list` from the master's "LAITTEET" and "*SYS 485 INFO <ID>" answers; an entry that
// already holds the same ID keeps its address without a question. `prefix` is the master's
// device ID, a blank and the service code. The number of slaves found, 0 when the master is not a
// VX-310, -1 when the conversation failed. Entries after the last one found are emptied.
int FetchSlaveList(SlaveList& list, const QString& prefix, SlaveChannel& channel);

} // namespace textbench
