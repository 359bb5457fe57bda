#pragma once

// Helpers for the link libraries' tests: a private folder of libraries with their own ini files,
// a library handle, and a capture of standard error (where debug output goes).
//
// Libraries are copied, not hard-linked: the dynamic loader knows a loaded file by its inode, so
// a hard link of a library that is already loaded would give the loaded copy back.

#include "links/include/ProtocolDll.h"
#include "tests/support/TestFolders.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace linktest {

namespace fs = std::filesystem;

// A temporary folder under the build folder (vxtest::TempFolder) that also takes copies of the
// link libraries and their ini files.
class TempFolder : public vxtest::TempFolder {
public:
    explicit TempFolder(const std::string& name) : vxtest::TempFolder(name) {}

    // Copies a file of build/bin (or any path) into the folder under the given name.
    std::string copy(const std::string& source, const std::string& name = {}) const {
        const fs::path from = source.find('/') == std::string::npos ? fs::path(VX_BIN_DIR) / source
                                                                    : fs::path(source);
        const std::string to = file(name.empty() ? from.filename().string() : name);
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return to;
    }
    void write(const std::string& name, const std::string& text) const {
        vxtest::writeFile(file(name), text);
    }
};

// A library loaded with dlopen, closed with the object.
class Library {
public:
    explicit Library(const std::string& path) : handle_(::dlopen(path.c_str(), RTLD_NOW)) {
        if (!handle_)
            ADD_FAILURE() << "dlopen " << path << ": " << ::dlerror();
    }
    ~Library() {
        if (handle_)
            ::dlclose(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }

    template <typename F> F symbol(const char* name) const {
        void* address = handle_ ? ::dlsym(handle_, name) : nullptr;
        if (!address)
            ADD_FAILURE() << "no symbol " << name;
        return reinterpret_cast<F>(address);
    }

private:
    void* handle_;
};

// The six functions of a link library, bound by prefix ("KVC_").
struct LinkFunctions {
    void bind(const Library& library, const std::string& prefix) {
        module_open = library.symbol<int (*)()>((prefix + "module_open").c_str());
        module_close = library.symbol<int (*)()>((prefix + "module_close").c_str());
        Open = library.symbol<ProtocolDll_Open>((prefix + "Open").c_str());
        Write = library.symbol<ProtocolDll_Write>((prefix + "Write").c_str());
        Read = library.symbol<ProtocolDll_Read>((prefix + "Read").c_str());
        Close = library.symbol<ProtocolDll_Close>((prefix + "Close").c_str());
    }

    int (*module_open)() = nullptr;
    int (*module_close)() = nullptr;
    ProtocolDll_Open Open = nullptr;
    ProtocolDll_Write Write = nullptr;
    ProtocolDll_Read Read = nullptr;
    ProtocolDll_Close Close = nullptr;
};

// A link library loaded from a path with its six functions bound by prefix.
struct BoundLink : LinkFunctions {
    BoundLink(const std::string& path, const std::string& prefix) : library(path) {
        bind(library, prefix);
    }

    Library library;
};

inline bool IsLoaded(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

// Redirects standard error into a file while it lives; text() gives what was written so far.
class StderrCapture {
public:
    explicit StderrCapture(const std::string& path) : path_(path) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() const {
        std::fflush(stderr);
        return vxtest::readFile(path_);
    }
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }

private:
    std::string path_;
    int saved_ = -1;
};

} // namespace linktest
