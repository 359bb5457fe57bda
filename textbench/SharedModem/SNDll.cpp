/*
 * Loads the client library from one fixed path, looks up its five functions and forwards calls to
 * them with the context this object owns. Load must succeed first; until then, and after unload,
 * the function pointers are null and each forwarding call returns kNotLoaded.
 */
#include "textbench/SharedModem/SNDll.h"

#include "platform/ModuleFolder.h"

#include <utility>

#include <dlfcn.h>

namespace {

constexpr const char* kLibraryFile = "libNAClient.so";

// Looks up one function and, when it is absent, adds its name to the comma-separated list in
// `missing`.
template <class F> bool bind(void* handle, const char* name, F& function, std::string& missing) {
    function = reinterpret_cast<F>(::dlsym(handle, name));
    if (function == nullptr) {
        missing += missing.empty() ? name : std::string(", ") + name;
        return false;
    }
    return true;
}

} // namespace

SNDll::SNDll(std::string folder) : folder_(std::move(folder)) {}

SNDll::~SNDll() {
    unload();
}

std::string SNDll::LibraryPath(const std::string& folder) {
    return (folder.empty() ? platform::ProgramFolder() : folder) + "/" + kLibraryFile;
}

int SNDll::Load() {
    if (handle_ != nullptr) {
        return kLoaded;
    }
    // An absolute path: dlopen then looks nowhere else.
    const std::string path = LibraryPath(folder_);
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols out of later lookups by other libraries.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        loadError_ = why != nullptr ? why : path + ": cannot load";
        return kNotFound;
    }
    // Stored before the lookups so that unload can release the library if one fails.
    handle_ = handle;
    std::string missing;
    bool all = bind(handle_, "TCPIPCOpen", open_, missing);
    // bind stands left of && so that it runs even after a failure, and the error names every
    // absent function.
    all = bind(handle_, "TCPIPCWrite", write_, missing) && all;
    all = bind(handle_, "TCPIPCRead", read_, missing) && all;
    all = bind(handle_, "TCPIPCClose", close_, missing) && all;
    all = bind(handle_, "TCPIPCFree", free_, missing) && all;
    if (!all) {
        loadError_ = path + " lacks " + missing;
        unload();
        return kFunctionMissing;
    }
    loadError_.clear();
    return kLoaded;
}

// Clears the pointers with the handle, since they would point into unmapped code. Calling it again
// does nothing.
void SNDll::unload() {
    if (handle_ != nullptr) {
        ::dlclose(handle_);
    }
    handle_ = nullptr;
    open_ = nullptr;
    write_ = nullptr;
    read_ = nullptr;
    close_ = nullptr;
    free_ = nullptr;
}

int SNDll::TCPIPCOpen(const char* serverAddress, int serverPort, const char* userName) {
    return open_ ? open_(context_.data(), serverAddress, serverPort, userName) : kNotLoaded;
}

int SNDll::TCPIPCWrite(const char* text, int length, const char* processName, int flags) {
    return write_ ? write_(context_.data(), text, length, processName, flags) : kNotLoaded;
}

int SNDll::TCPIPCRead(char** text, int32_t* reserved1, char* processName, int32_t* reserved2) {
    return read_ ? read_(context_.data(), text, reserved1, processName, reserved2) : kNotLoaded;
}

int SNDll::TCPIPCClose() {
    return close_ ? close_(context_.data()) : kNotLoaded;
}

int SNDll::TCPIPCFree(char* text) {
    return free_ ? free_(context_.data(), text) : kNotLoaded;
}
