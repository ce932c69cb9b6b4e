// Natively the SDK is a shared object: named by VORNEL_MVPELLORA_LIBRARY, else libMvPellora.so
// beside the executable. The entry-point rules are those of the Windows loader.
#include "providers/morvane/CMvPelloraApi.h"
#include "providers/morvane/SdkLocator.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// readlink writes no terminator and returns the number of bytes written. A result that fills the
// whole buffer may have been cut off, so the buffer doubles (256, 512 and so on) and the read
// repeats.
std::string ExecutableFolder()
{
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", &path[0], path.size());
        if (length < 0)
            return std::string();
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    // Drops the last slash and the file name after it.
    return path.substr(0, path.find_last_of('/'));
}

} // namespace

HRESULT CMvPelloraApi::LoadHapticsLibrary()
{
    const char* named = std::getenv("VORNEL_MVPELLORA_LIBRARY");
    // A variable that is unset or empty falls back to the executable's folder.
    const std::string path =
        named && *named ? std::string(named) : ExecutableFolder() + "/" + kHapticsLibraryFile;
    if (access(path.c_str(), F_OK) != 0) {
        std::printf("IsFileExist: DLL '%s' doesn't exist.\n", path.c_str());
        std::fflush(stdout);
        return E_FAIL;
    }
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than
    // at a later call. RTLD_LOCAL keeps the SDK's symbols from serving libraries loaded later.
    m_hModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_hModule) {
        const char* error = dlerror();
        std::printf("CMvPelloraApi::LoadHapticsLibrary: DLL '%s' dlopen failed (%s).\n", path.c_str(),
                    error ? error : "");
        std::fflush(stdout);
        return E_FAIL;
    }
    const std::size_t slash = path.find_last_of('/');
    // A bare file name taken from the variable gives the folder ".".
    return CheckLoadedLibrary(slash == std::string::npos ? std::string(".") : path.substr(0, slash));
}

void (*CMvPelloraApi::FindEntry(const char* name) const)()
{
    return m_hModule ? reinterpret_cast<void (*)()>(dlsym(m_hModule, name)) : nullptr;
}

void CMvPelloraApi::UnloadLibrary()
{
    dlclose(m_hModule);
}
