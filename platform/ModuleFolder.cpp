/*
 * Finds the file behind the program or a loaded module and cuts it down to its folder. The two
 * folder functions apply folderOf() to the path functions, so an unknown path stays an empty
 * string all the way through.
 */
#include "platform/ModuleFolder.h"

#include <climits>
#include <cstdlib>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace platform {

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    // A file directly under the root gives "/", because cutting at the slash would leave the empty
    // string that means unknown; "/a/b.so" gives "/a".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string resolved(const char* path) {
    char buffer[PATH_MAX];
    if (::realpath(path, buffer) == nullptr) {
        return path;
    }
    return buffer;
}

} // namespace

std::string ProgramPath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return {};
    }
    // readlink() adds no terminating zero, so the string is built from the returned length.
    return std::string(buffer, static_cast<size_t>(n));
}

std::string ProgramFolder() {
    return folderOf(ProgramPath());
}

std::string ModulePath(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
        return {};
    }
    // The program itself has an empty name in the link map; dli_fname would only repeat how it
    // was started (argv[0]).
    if (map != nullptr && (map->l_name == nullptr || map->l_name[0] == '\0')) {
        return ProgramPath();
    }
    if (info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
        return {};
    }
    return resolved(info.dli_fname);
}

std::string ModuleFolder(const void* address) {
    return folderOf(ModulePath(address));
}

} // namespace platform
