// Extracts an archive into the current directory through UNZDLL.DLL, called
// as the program calls it, and prints each reported fault as the program
// shows it. Usage: unzdll_driver LIBRARY ARCHIVE. Exits with the first
// fault's code, 0 when there was none.
#include <cstdio>

#include "unzip/unzip_records.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// Reports without a code name the files written: only faults are shown.
int UNZ_CALL ShowFault(UnzipStatus* status) {
    if (status->nErrorCode != 0) std::fprintf(stderr, "Zip error %d:\n%s\n", status->nErrorCode, status->szMessage);
    return 0;
}

template <typename Function>
Function Symbol(const char* library, const char* name) {
#if defined(_WIN32)
    HMODULE module = LoadLibraryA(library);
    void* symbol = module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
#else
    void* module = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    void* symbol = module ? dlsym(module, name) : nullptr;
#endif
    return reinterpret_cast<Function>(symbol);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LIBRARY ARCHIVE\n", argv[0]);
        return 2;
    }
    const auto getVersion = Symbol<GetUnzDllVersionFn>(argv[1], "GetUnzDllVersion");
    const auto exec = Symbol<UnzDllExecFn>(argv[1], "UnzDllExec");
    if (getVersion == nullptr || exec == nullptr) {
        std::fprintf(stderr, "%s: cannot load UnzDllExec from %s\n", argv[0], argv[1]);
        return 2;
    }
    static UnzipRequest request{};
    static char allFiles[] = "*.*";
    request.dwVersion = getVersion();
    request.pfnCallback = ShowFault;
    request.dwReserved38 = 1;
    request.dwReserved3C = 1;
    request.dwReserved48 = 7;
    request.nFileSpecCount = 1;
    request.pszArchivePath = argv[2];
    request.apszFileSpecs[0] = allFiles;
    return exec(&request);
}
