/*
 * Finds the folder of the module that holds an address, falling back to "./", and writes flushed
 * lines to standard error.
 */
#include "links/support/LinkSupport.h"

#include <cstdio>
#include <dlfcn.h>

namespace links {

std::string ModuleFolderOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_fname)
        return "./";
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    // The slash is kept: "/opt/a/lib.so" gives "/opt/a/".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void DebugText(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

} // namespace links
