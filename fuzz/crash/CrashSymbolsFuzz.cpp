// The crash report's symbol lookup on any file as a module, and its name reader on any bytes as a
// name: neither may fault, and a symbol found must start at or before the address.
#include "framework/crash/CrashSymbols.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("module", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size)) {
        return 0;
    }
    Kivo::CrashModule module;
    module.path = path.c_str();
    uint64_t chosen = 0;
    std::memcpy(&chosen, data, size < sizeof chosen ? size : sizeof chosen);
    for (uintptr_t address : {uintptr_t(0), uintptr_t(0x10), uintptr_t(0x1000), uintptr_t(chosen)}) {
        char memory[600];
        Kivo::CrashText name(memory, sizeof memory);
        uintptr_t displacement = 0;
        if (Kivo::FindCrashSymbol(module, address, name, displacement) && displacement > address) {
            std::abort();
        }
    }
    Kivo::ReleaseCrashSymbols();

    // Exactly as long as the name, so that a read past its end is caught.
    const auto text = std::make_unique<char[]>(size + 1);
    std::memcpy(text.get(), data, size);
    char memory[256];
    Kivo::CrashText name(memory, sizeof memory);
    if (!Kivo::DemangleFunctionName(text.get(), name) && name.Size() != 0) {
        std::abort();
    }
    return 0;
}
