#pragma once

// Binds the shared modem's client library (libNAClient.so) at run time and keeps the one
// connection context that every call of the library takes.

#include "textbench/SharedModem/NAClient.h"

#include <array>
#include <string>

class SNDll {
public:
    // Load results.
    static constexpr int kLoaded = 0;
    static constexpr int kNotFound = 1;
    static constexpr int kFunctionMissing = 2;
    // A call while no library is loaded.
    static constexpr int kNotLoaded = -10;

    // The library is looked for in `folder` only (the program's folder by default), never in the
    // current folder or the loader's search path.
    explicit SNDll(std::string folder = {});
    virtual ~SNDll();
    SNDll(const SNDll&) = delete;
    SNDll& operator=(const SNDll&) = delete;

    // The file the library is loaded from when it lies in `folder` (the program's by default).
    static std::string LibraryPath(const std::string& folder = {});

    // 0 when loaded (now or before), 1 when the library is not there or does not load, 2 when a
    // function is missing (the library is released again).
    int Load();
    bool IsLoaded() const { return handle_ != nullptr; }
    // Why the last Load failed.
    const std::string& LoadError() const { return loadError_; }

    int TCPIPCOpen(const char* serverAddress, int serverPort, const char* userName);
    int TCPIPCWrite(const char* text, int length, const char* processName, int flags);
    int TCPIPCRead(char** text, int32_t* reserved1, char* processName, int32_t* reserved2);
    int TCPIPCClose();
    int TCPIPCFree(char* text);

private:
    void unload();

    std::string folder_;
    void* handle_ = nullptr;
    TCPIPCOpenFunction open_ = nullptr;
    TCPIPCWriteFunction write_ = nullptr;
    TCPIPCReadFunction read_ = nullptr;
    TCPIPCCloseFunction close_ = nullptr;
    TCPIPCFreeFunction free_ = nullptr;
    std::string loadError_;
    alignas(8) std::array<unsigned char, NACLIENT_CONTEXT_SIZE> context_{};
};
