#pragma once

#include "links/include/ProtocolDll.h"

namespace hub {

// kvcom's six exports, linked at build time.
ProtocolDll KvcomDll();

} // namespace hub
