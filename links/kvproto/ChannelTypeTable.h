#pragma once

// The ten channel types of kvproto and the link library bound to each.

#include "links/include/ProtocolDll.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class Profile;
}

namespace kvproto {

constexpr unsigned kChannelTypes = 10;
constexpr size_t kMaxPrefix = 31;
constexpr size_t kMaxLibraryName = 255;

struct ChannelTypeEntry {
    void* module = nullptr; // the dlopen handle, shared by remapped entries
    ProtocolDll functions;
    std::string prefix;
    std::string libraryName;
    bool loaded = false;
};

// The defaults of the ini file's "DLLNAMES" and "FUNCPREFIX" sections.
std::string DefaultLibraryName(unsigned channelType);
std::string DefaultPrefix(unsigned channelType);

// The file a library name stands for. A name with a '/' is a path and is used as it is; any other
// name is a file in kvproto's own folder, never one found on the search path. A name that is not
// there as written is tried in the form "lib<name>.so" (a ".dll" ending dropped, as written and in
// lower case), so "KVCOM.dll" and "kvcom" both find libkvcom.so.
std::string ResolveLibraryPath(const std::string& folder, const std::string& name);

// A decimal number with optional sign and trailing text; a text that is not one counts as 0.
long ParseDecimalOrZero(const std::string& text);

// What a marker or a call of the table tells the trace.
struct TableEvent {
    unsigned channelType = 0;
    unsigned channel = 0;
    const ChannelTypeEntry* entry = nullptr;
    const char* marker = nullptr;    // for markers
    const char* operation = nullptr; // for module_close
    unsigned markerLength = 0;
};
using TableTracer = std::function<void(const TableEvent&)>;

class ChannelTypeTable {
public:
    ChannelTypeTable() = default;
    // Deliberately closes nothing: at process exit the bound libraries may already be finalised,
    // so only module_close calls into them.
    ~ChannelTypeTable() = default;
    ChannelTypeTable(const ChannelTypeTable&) = delete;
    ChannelTypeTable& operator=(const ChannelTypeTable&) = delete;

    // Loads and binds every channel type from the ini file, calls each bound library's
    // module_open, then applies the remap section. Closes what an earlier call loaded first.
    void open(const std::string& folder, const std::string& iniPath, const TableTracer& trace);

    // Calls module_close of each distinct library once and unloads every library.
    void closeAll(const TableTracer& trace);

    const ChannelTypeEntry& entry(unsigned channelType) const { return entries_[channelType]; }

private:
    struct Loaded {
        void* handle;
        ProtocolDll_module_close moduleClose;
        unsigned channelType;
        ChannelTypeEntry entry; // as it was bound, for the trace
    };

    void bind(unsigned channelType, const std::string& folder, const platform::Profile& ini,
              const TableTracer& trace);

    std::array<ChannelTypeEntry, kChannelTypes> entries_{};
    std::vector<Loaded> loaded_; // one per successful load, in load order
};

} // namespace kvproto
