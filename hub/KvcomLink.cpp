/*
 * Fills a ProtocolDll with kvcom's functions, so that callers reach them through its members.
 */
#include "hub/KvcomLink.h"

namespace hub {

ProtocolDll KvcomDll() {
    ProtocolDll dll;
    dll.module_open = KVC_module_open;
    dll.module_close = KVC_module_close;
    dll.Open = KVC_Open;
    dll.Write = KVC_Write;
    dll.Read = KVC_Read;
    dll.Close = KVC_Close;
    return dll;
}

} // namespace hub
