#pragma once

// kvcom loaded from a private copy of the suite (with its own KVCOM.INI beside it) and its six
// exports bound, for a hub server run inside a test. A copy, not build/bin's library: the loader
// would hand back an already loaded library of the same file, with its folder and settings.

#include "links/include/ProtocolDll.h"

#include <dlfcn.h>

#include <string>

namespace hub::testing {

class KvcomCopy {
public:
    explicit KvcomCopy(const std::string& path)
        : handle_(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            error_ = ::dlerror();
            return;
        }
        dll_.module_open = Bind<ProtocolDll_module_open>("KVC_module_open");
        dll_.Open = Bind<ProtocolDll_Open>("KVC_Open");
        dll_.Write = Bind<ProtocolDll_Write>("KVC_Write");
        dll_.Read = Bind<ProtocolDll_Read>("KVC_Read");
        dll_.Close = Bind<ProtocolDll_Close>("KVC_Close");
        dll_.module_close = Bind<ProtocolDll_module_close>("KVC_module_close");
        if (!(dll_.module_open && dll_.Open && dll_.Write && dll_.Read && dll_.Close &&
              dll_.module_close))
            error_ = path + " lacks one of the KVC_ exports";
    }
    ~KvcomCopy() {
        if (handle_ != nullptr)
            ::dlclose(handle_);
    }
    KvcomCopy(const KvcomCopy&) = delete;
    KvcomCopy& operator=(const KvcomCopy&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const ProtocolDll& dll() const { return dll_; }

private:
    template <class F> F Bind(const char* name) {
        return reinterpret_cast<F>(::dlsym(handle_, name));
    }

    void* handle_;
    ProtocolDll dll_;
    std::string error_;
};

} // namespace hub::testing
