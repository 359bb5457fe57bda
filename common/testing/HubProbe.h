#pragma once

// What a test asks a running hub without registering with it.

#include "common/ClientConnection.h"
#include "common/HubProtocol.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace vxtest {

// The hub's count of registered clients; -1 when no hub answers on `port`.
inline int HubClientCount(int port) {
    TClientConnection probe("localhost", static_cast<uint16_t>(port));
    std::string count;
    if (!probe.Connect() || !probe.GetDATA(CLIENTS, count))
        return -1;
    return std::atoi(count.c_str());
}

} // namespace vxtest
