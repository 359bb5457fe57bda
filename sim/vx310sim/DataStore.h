#pragma once

// The controller's data points: a byte string per index (bus address × 256 + variable).

#include "sim/vx310sim/Frame.h"

#include <map>
#include <optional>

namespace vxsim {

class DataStore {
public:
    // Nothing when the point was never written.
    std::optional<Bytes> value(uint16_t index) const;
    // Values longer than a frame can carry are cut to kMaxFrameData bytes.
    void setValue(uint16_t index, Bytes value);
    void erase(uint16_t index);
    void clear() { values_.clear(); }

    const std::map<uint16_t, Bytes>& all() const { return values_; }
    // The points of one bus address, by variable.
    std::map<uint8_t, Bytes> ofAddress(uint8_t busAddress) const;

private:
    std::map<uint16_t, Bytes> values_;
};

} // namespace vxsim
