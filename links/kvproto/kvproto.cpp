// kvproto: the link interface once more, each call forwarded to the link library that the ini
// file binds to the call's channel type.

#include "links/include/ProtocolDll.h"
#include "links/kvproto/ChannelTypeTable.h"
#include "links/kvproto/ProtoTrace.h"

#include "platform/DebugOutput.h"
#include "platform/ModuleFolder.h"
#include "platform/Profile.h"

#include <string>

namespace {

using namespace kvproto;

// The one state all exported functions share. The folder and iniPath are valid once pathsKnown is
// set, and the table may be used for calls while initialised is true.
struct ModuleState {
    ChannelTypeTable table;
    bool initialised = false;
    bool doDebug = false;
    bool pathsKnown = false;
    std::string folder; // ends with '/'
    std::string iniPath;
};

// Built at the first call and kept until the process ends, so references handed to a tracer stay
// valid.
ModuleState& State() {
    static ModuleState state;
    return state;
}

// The address of this function identifies the library it was loaded from, so the ini file is
// looked for beside kvproto and not beside the program. The result is kept for later calls.
void FindPaths(ModuleState& s) {
    if (s.pathsKnown)
        return;
    s.folder = platform::ModuleFolder(reinterpret_cast<const void*>(&FindPaths)) + "/";
    s.iniPath = s.folder + "KVPROTO.ini";
    s.pathsKnown = true;
    platform::DebugOutput("KVPROTO.ini: " + s.iniPath);
}

// Reads the setting afresh from the ini file, so it can be switched while the program runs. A
// missing entry or a text such as "abc" counts as 0 and means off; a nonzero number, even -1,
// means on.
void ReadDoDebug(ModuleState& s) {
    FindPaths(s);
    const std::string value =
        platform::GetPrivateProfileString("General", "DoDebug", "0", s.iniPath);
    s.doDebug = ParseDecimalOrZero(value) != 0;
}

void Trace(const ModuleState& s, const TraceRecord& record) {
    if (s.doDebug)
        platform::StandardErrorOutput(FormatTraceLine(LocalTraceTime(), record));
}

// A marker is reported as part of module_open with its own length; an event without one carries
// the operation's name. The status stays 0 in both cases.
void TraceTableEvent(const ModuleState& s, const TableEvent& e) {
    TraceRecord r;
    r.library = e.entry ? e.entry->libraryName : std::string();
    r.channelType = e.channelType;
    r.channel = e.channel;
    if (e.marker) {
        r.operation = "module_open";
        r.marker = e.marker;
        r.length = e.markerLength;
    } else {
        r.operation = e.operation ? e.operation : "";
    }
    Trace(s, r);
}

// The state is captured by reference, so doDebug is looked at when an event arrives, not when the
// tracer is made.
TableTracer Tracer(const ModuleState& s) {
    return [&s](const TableEvent& e) { TraceTableEvent(s, e); };
}

// The checks every forwarded call makes, in this order.
uint16_t Check(const ModuleState& s, uint8_t channel_type) {
    if (!s.initialised)
        return LINK_NOT_INITIALISED;
    // Must come before the table is asked, because entry() indexes an array of ten without a check
    // of its own.
    if (channel_type >= kChannelTypes)
        return LINK_BAD_CHANNEL_TYPE;
    if (!s.table.entry(channel_type).loaded)
        return LINK_NOT_BOUND;
    return LINK_OK;
}

// Call it only after Check has accepted the channel type, which is used as an index here. Index,
// command, length and data stay zero or null until the caller fills them in.
TraceRecord CallRecord(const ModuleState& s, const char* operation, uint8_t channel_type,
                       uint8_t channel, uint16_t status) {
    TraceRecord r;
    r.library = s.table.entry(channel_type).libraryName;
    r.operation = operation;
    r.channelType = channel_type;
    r.channel = channel;
    r.status = status;
    return r;
}

} // namespace

extern "C" {

VX_LINK_EXPORT int KVPROTO_module_open(void) {
    ModuleState& s = State();
    // Cleared first, so that calls are refused with LINK_NOT_INITIALISED until the table is
    // complete.
    s.initialised = false;
    // Has to run before the table is opened, since it also fills in folder and iniPath.
    ReadDoDebug(s);
    s.table.open(s.folder, s.iniPath, Tracer(s));
    s.initialised = true;
    return 0;
}

VX_LINK_EXPORT uint16_t KVPROTO_Open(uint8_t channel_type, uint8_t channel, uint8_t open_type,
                                     const char* ini_string, const char* dial_string,
                                     const char* hangup_string, const char* password_string) {
    ModuleState& s = State();
    ReadDoDebug(s);
    if (const uint16_t refused = Check(s, channel_type))
        return refused;
    // The library receives the caller's channel type even when a remap chose the library, and its
    // status goes back unchanged.
    const uint16_t status = s.table.entry(channel_type)
                                .functions.Open(channel_type, channel, open_type, ini_string,
                                                dial_string, hangup_string, password_string);
    Trace(s, CallRecord(s, "Open", channel_type, channel, status));
    return status;
}

VX_LINK_EXPORT uint16_t KVPROTO2_Open(uint8_t channel_type, uint8_t channel, const char*,
                                      const char*, const char*, const char*) {
    ModuleState& s = State();
    if (const uint16_t refused = Check(s, channel_type))
        return refused;
    // This variant is never forwarded: a call that passes the checks is traced and then answered
    // with LINK_NOT_BOUND.
    Trace(s, CallRecord(s, "Open2", channel_type, channel, 0));
    return LINK_NOT_BOUND;
}

VX_LINK_EXPORT uint16_t KVPROTO_Write(uint8_t channel_type, uint8_t channel, uint16_t index,
                                      uint8_t m_cmd, const uint8_t* data, uint16_t data_len) {
    ModuleState& s = State();
    ReadDoDebug(s);
    if (const uint16_t refused = Check(s, channel_type))
        return refused;
    const uint16_t status =
        s.table.entry(channel_type)
            .functions.Write(channel_type, channel, index, m_cmd, data, data_len);
    TraceRecord r = CallRecord(s, "Write", channel_type, channel, status);
    r.index = index;
    r.command = m_cmd;
    r.length = data_len;
    // For variable 251 the data pointer stays null, so the trace shows the length alone. The low
    // byte decides: 0x02FB is hidden as well as 0x00FB.
    if ((index & 0xFF) != 251) {
        r.data = data;
        r.dataCount = data_len;
    }
    Trace(s, r);
    return status;
}

VX_LINK_EXPORT uint16_t KVPROTO_Read(uint8_t channel_type, uint8_t channel, uint16_t* index,
                                     uint8_t* s_cmd, uint8_t* is_resp, uint8_t* data,
                                     uint16_t* data_len) {
    ModuleState& s = State();
    // The ini file is not read again here; tracing follows the value the last Open, Write, Close
    // or module_open found.
    if (const uint16_t refused = Check(s, channel_type))
        return refused;
    const uint16_t status =
        s.table.entry(channel_type)
            .functions.Read(channel_type, channel, index, s_cmd, is_resp, data, data_len);
    TraceRecord r = CallRecord(s, "Read", channel_type, channel, status);
    // The outputs are read after the library has filled them in. A pointer the caller left null
    // counts as 0, and without a length no data bytes are traced.
    r.index = index ? *index : 0;
    r.command = s_cmd ? *s_cmd : 0;
    r.length = data_len ? *data_len : 0;
    if ((r.index & 0xFF) != 252) {
        r.data = data;
        r.dataCount = r.length;
    }
    Trace(s, r);
    return status;
}

VX_LINK_EXPORT uint16_t KVPROTO_Close(uint8_t channel_type, uint8_t channel) {
    ModuleState& s = State();
    ReadDoDebug(s);
    if (const uint16_t refused = Check(s, channel_type))
        return refused;
    const uint16_t status = s.table.entry(channel_type).functions.Close(channel_type, channel);
    Trace(s, CallRecord(s, "Close", channel_type, channel, status));
    return status;
}

VX_LINK_EXPORT int KVPROTO_module_close(void) {
    ModuleState& s = State();
    // The libraries are closed while the table still knows them; afterwards calls get
    // LINK_NOT_INITIALISED until the next module_open.
    s.table.closeAll(Tracer(s));
    s.initialised = false;
    return 0;
}

} // extern "C"
