#pragma once

#include "framework/crash/CrashText.h"

#include <cstddef>
#include <cstdint>

namespace Kivo {

// Prepares what the lookups below need while allocation is still allowed (the executable's path,
// the pipe that tests addresses); later calls do nothing.
void InitCrashSymbols();

// The running executable's file, as InitCrashSymbols found it.
[[nodiscard]] const char* CrashExecutablePath();

// Copies `size` bytes (at most 512) from `address` when every one of them can be read; false
// otherwise. Never faults.
[[nodiscard]] bool SafeRead(uintptr_t address, void* out, size_t size);

// The loaded module holding an address, found from the loader's own tables and the module's
// program headers in memory. `segment` is the 1-based number of the loadable segment holding the
// address (0 when the headers cannot be read) and `offset` the address's offset within it.
struct CrashModule {
    const char* path = "";
    const char* fileName = "";
    uintptr_t bias = 0;
    int segment = 0;
    uintptr_t offset = 0;
};
[[nodiscard]] bool FindCrashModule(uintptr_t address, CrashModule& module);

// Writes the readable name of the function that holds `address` in the module's symbol table
// (the full table when the file has one, else the dynamic one) and gives the address's distance
// from its start; false when no function covers the address.
[[nodiscard]] bool FindCrashSymbol(const CrashModule& module, uintptr_t address, CrashText& name,
                                   uintptr_t& displacement);

// Lets go of the module files that FindCrashSymbol mapped.
void ReleaseCrashSymbols();

// Writes the qualified name of a mangled C++ function name ("Kivo::KivoApp::Init" for
// "_ZN4Kivo7KivoApp4InitEv"), without its parameters; false, and nothing written, for a name it
// cannot read (templates, local classes, special names) or one that is not mangled.
[[nodiscard]] bool DemangleFunctionName(const char* mangled, CrashText& out);

} // namespace Kivo
