/*
 * Keeps the points in one map ordered by index, so that the points of one bus address lie in a
 * single run.
 */
#include "sim/vx310sim/DataStore.h"

namespace vxsim {

std::optional<Bytes> DataStore::value(uint16_t index) const {
    auto it = values_.find(index);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void DataStore::setValue(uint16_t index, Bytes value) {
    if (value.size() > kMaxFrameData) {
        value.resize(kMaxFrameData);
    }
    values_[index] = std::move(value);
}

void DataStore::erase(uint16_t index) {
    values_.erase(index);
}

std::map<uint8_t, Bytes> DataStore::ofAddress(uint8_t busAddress) const {
    std::map<uint8_t, Bytes> out;
    // For address 2 the run starts at index 512 (2 × 256) and stops at the latest at 768, where
    // the upper byte becomes 3.
    for (auto it = values_.lower_bound(dataIndex(busAddress, 0));
         it != values_.end() && (it->first >> 8) == busAddress; ++it) {
        out.emplace(static_cast<uint8_t>(it->first & 0xFF), it->second);
    }
    return out;
}

} // namespace vxsim
