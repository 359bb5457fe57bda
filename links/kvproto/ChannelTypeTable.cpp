/*
 * Binds numbered channel types to protocol libraries loaded at run time. Opening the table first
 * closes what an earlier open left, then reads a library name and symbol prefix per type from the
 * INI file, loads the library, looks up its functions and runs its module_open. Only then are
 * remaps applied, which let one type use another's entry. entries_ holds what each type resolves
 * to, while loaded_ records every successful load, so that closing also reaches libraries hidden
 * by a remap.
 */
#include "links/kvproto/ChannelTypeTable.h"

#include "platform/Profile.h"

#include <cctype>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace kvproto {

namespace {

// Pads to two digits, so type 3 is looked up as CHNTYPE03.
std::string ChannelKey(unsigned channelType) {
    char key[16];
    std::snprintf(key, sizeof key, "CHNTYPE%02u", channelType);
    return key;
}

bool FileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    // Also keeps the unsigned subtraction in the loop from wrapping below zero.
    if (text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i) {
        // The casts matter because tolower is undefined for negative char values other than EOF.
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
            std::tolower(static_cast<unsigned char>(end[i])))
            return false;
    }
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void Trace(const TableTracer& trace, const TableEvent& event) {
    if (trace)
        trace(event);
}

} // namespace

std::string DefaultLibraryName(unsigned channelType) {
    if (channelType == 0)
        return "libkvcom.so";
    if (channelType == 1)
        return "libkvbus.so";
    char name[40];
    std::snprintf(name, sizeof name, "libKVPROTOChnType%02u.so", channelType);
    return name;
}

std::string DefaultPrefix(unsigned channelType) {
    if (channelType == 0)
        return "KVC_";
    if (channelType == 1)
        return "KVB_";
    return "EXP_";
}

// The folder is joined without a separator, so it must end in a slash. A name containing a slash
// is used as it stands. Otherwise the exact file wins, then the Linux forms: KVCOM.DLL is tried as
// libKVCOM.so and then libkvcom.so.
std::string ResolveLibraryPath(const std::string& folder, const std::string& name) {
    if (name.find('/') != std::string::npos)
        return name;
    const std::string asWritten = folder + name;
    if (FileExists(asWritten) || name.empty() || EndsWithNoCase(name, ".so"))
        return asWritten;
    std::string base = name;
    if (EndsWithNoCase(base, ".dll"))
        base.resize(base.size() - 4);
    for (const std::string& candidate :
         {folder + "lib" + base + ".so", folder + "lib" + Lower(base) + ".so"}) {
        if (FileExists(candidate))
            return candidate;
    }
    // Nothing matched; the later dlopen fails on this path and the failure is traced.
    return asWritten;
}

// Skips blanks, takes one sign and stops at the first character that is no digit: " 7x" gives 7,
// "-3" gives -3, and text without digits gives 0.
long ParseDecimalOrZero(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps long digit strings from overflowing; 1234567 ends as 123456.
        if (value > 100000)
            break; // far outside 0 to 9 already
    }
    return negative ? -value : value;
}

void ChannelTypeTable::bind(unsigned i, const std::string& folder, const platform::Profile& ini,
                            const TableTracer& trace) {
    ChannelTypeEntry& e = entries_[i];
    // Both names are stored before loading, so that an entry whose library fails still shows the
    // tracer what was tried.
    e.libraryName =
        ini.readString("DLLNAMES", ChannelKey(i), DefaultLibraryName(i)).substr(0, kMaxLibraryName);
    e.prefix = ini.readString("FUNCPREFIX", ChannelKey(i), DefaultPrefix(i)).substr(0, kMaxPrefix);

    const std::string path = ResolveLibraryPath(folder, e.libraryName);
    // RTLD_NOW makes unresolved functions fail here, not at a later call, and RTLD_LOCAL keeps one
    // library's symbols from serving another.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        Trace(trace, {i, 0, &e, "DLLNOTFOUND", nullptr, 11});
        return;
    }
    Trace(trace, {i, 0, &e, "DLLFOUND", nullptr, 8});

    auto symbol = [&](const char* operation) {
        return ::dlsym(handle, (e.prefix + operation).c_str());
    };
    // Looked up in this order; all six must be there.
    void* moduleOpen = symbol("module_open");
    void* moduleClose = symbol("module_close");
    void* open = symbol("Open");
    void* close = symbol("Close");
    void* read = symbol("Read");
    void* write = symbol("Write");
    // Checked before module_open runs, so an incomplete library is unloaded without having been
    // started.
    if (!moduleOpen || !moduleClose || !open || !close || !read || !write) {
        Trace(trace, {i, 0, &e, "FUNCNOTFOUND", nullptr, 10});
        ::dlclose(handle);
        return;
    }
    Trace(trace, {i, 0, &e, "FUNCFOUND", nullptr, 9});
    e.module = handle;
    e.functions.module_open = reinterpret_cast<ProtocolDll_module_open>(moduleOpen);
    e.functions.module_close = reinterpret_cast<ProtocolDll_module_close>(moduleClose);
    e.functions.Open = reinterpret_cast<ProtocolDll_Open>(open);
    e.functions.Close = reinterpret_cast<ProtocolDll_Close>(close);
    e.functions.Read = reinterpret_cast<ProtocolDll_Read>(read);
    e.functions.Write = reinterpret_cast<ProtocolDll_Write>(write);
    e.functions.module_open();
    e.loaded = true;
    // Stores a copy of the finished entry, since a remap may overwrite entries_[i].
    loaded_.push_back({handle, e.functions.module_close, i, e});
}

void ChannelTypeTable::open(const std::string& folder, const std::string& iniPath,
                            const TableTracer& trace) {
    // A second open without a close would otherwise leave the first one's libraries loaded
    // and their links open.
    closeAll(trace);
    const platform::Profile ini(iniPath);
    for (unsigned i = 0; i < kChannelTypes; ++i)
        bind(i, folder, ini, trace);

    // Remaps read from this copy, so they do not chain: with 2=3 and 3=2 the types swap, whereas
    // reading entries_ directly would give both the entry of type 3.
    const auto bound = entries_;
    for (unsigned i = 0; i < kChannelTypes; ++i) {
        const long j =
            ParseDecimalOrZero(ini.readString("REMAP", std::to_string(i), std::to_string(i)));
        // A missing key defaults to the type's own number. That and numbers out of range leave the
        // entry alone; the negative test must precede the unsigned cast.
        if (j < 0 || j >= long(kChannelTypes) || unsigned(j) == i)
            continue;
        entries_[i] = bound[j];
        Trace(trace, {i, unsigned(j), &entries_[i], "REMAPPED", nullptr, 10});
    }
}

void ChannelTypeTable::closeAll(const TableTracer& trace) {
    // Several channel types may share one library, through a remap or by naming the same file;
    // each distinct library is closed once, also one that a remap left without a channel type.
    std::vector<void*> closed;
    // Every module_close runs before the first dlclose, because the function pointers lead into
    // the loaded libraries.
    for (const Loaded& lib : loaded_) {
        bool seen = false;
        for (void* h : closed)
            seen = seen || h == lib.handle;
        if (seen)
            continue;
        closed.push_back(lib.handle);
        Trace(trace, {lib.channelType, 0, &lib.entry, nullptr, "module_close", 0});
        lib.moduleClose();
    }
    // One dlclose per dlopen, so the library really goes.
    for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it)
        ::dlclose(it->handle);
    loaded_.clear();
    // Drops the function pointers into unloaded code and gives the next bind() blank entries.
    entries_ = {};
}

} // namespace kvproto
