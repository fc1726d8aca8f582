// Module and symbol lookup for the crash report. Everything after InitCrashSymbols runs inside the
// fault handler: only system calls and reads of memory checked beforehand, no allocation.
#include "framework/crash/CrashSymbols.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace Kivo {

namespace {

using ElfHeader = ElfW(Ehdr);
using SectionHeader = ElfW(Shdr);
using ProgramHeader = ElfW(Phdr);
using Symbol = ElfW(Sym);

// Filled once by InitCrashSymbols. Its address also serves as the path and the cache key of the
// main program, which the link map lists without a name.
char executablePath[4096];
// Written from the address to test, read back at once: the kernel refuses an unreadable address
// with an error instead of a fault.
int probePipe[2] = {-1, -1};

// One module file, mapped for reading. A null key marks a free slot; a failed one keeps its key so
// that the file is not tried again for the next frame.
struct MappedFile {
    const char* key = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool failed = false;
};
// A fixed table, as nothing may be allocated here. Slots are held until ReleaseCrashSymbols.
MappedFile mappedFiles[16];

const char* FileNameOf(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != 0; ++p) {
        if (*p == '/') {
            name = p + 1;
        }
    }
    return name;
}

// Returns the cached mapping of a file or makes one in the first free slot. Null means that the
// file could not be mapped, now or earlier, or that all 16 slots are taken.
const MappedFile* MapModuleFile(const char* path) {
    for (MappedFile& file : mappedFiles) {
        // Compares pointers, not text: callers must pass the same string for the same module, as
        // FindCrashModule does with the link map's name.
        if (file.key == path) {
            return file.failed ? nullptr : &file;
        }
    }
    for (MappedFile& file : mappedFiles) {
        if (file.key != nullptr) {
            continue;
        }
        file.key = path;
        // Set before the first attempt, so that each early way out leaves the slot marked; only a
        // finished mapping clears it.
        file.failed = true;
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return nullptr;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_size > 0) {
            void* data = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) {
                file.data = static_cast<const uint8_t*>(data);
                file.size = size_t(info.st_size);
                file.failed = false;
            }
        }
        ::close(fd);
        return file.failed ? nullptr : &file;
    }
    return nullptr;
}

// Copies a record out of the mapped file: its offsets need not be aligned.
template <typename Record> bool ReadRecord(const MappedFile& file, size_t offset, Record& record) {
    // The first test keeps the subtraction from wrapping. In a file of 100 bytes a 64-byte record
    // fits at offset 36 but not at 37.
    if (offset > file.size || sizeof(Record) > file.size - offset) {
        return false;
    }
    std::memcpy(&record, file.data + offset, sizeof record);
    return true;
}

// A section header of the mapped file when the table and the section lie inside the file.
bool ReadSection(const MappedFile& file, const ElfHeader& header, unsigned index, SectionHeader& section) {
    if (index >= header.e_shnum || header.e_shentsize != sizeof(SectionHeader) || header.e_shoff == 0 ||
        header.e_shoff > file.size) {
        return false;
    }
    if (!ReadRecord(file, size_t(header.e_shoff) + size_t(index) * sizeof section, section)) {
        return false;
    }
    // A section without file contents, such as .bss, has a size that says nothing about the file.
    // Rejecting it would make FindSymbolTable give up on a sound module.
    return section.sh_type == SHT_NOBITS ||
           (section.sh_offset <= file.size && section.sh_size <= file.size - section.sh_offset);
}

// Prefers the full symbol table, which ends the search at once, and falls back on the dynamic one,
// which a stripped file still has. One unreadable section ends the search without a table.
bool FindSymbolTable(const MappedFile& file, const ElfHeader& header, SectionHeader& table) {
    bool found = false;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        SectionHeader section{};
        if (!ReadSection(file, header, i, section)) {
            return false;
        }
        if (section.sh_type == SHT_SYMTAB) {
            table = section;
            return true;
        }
        if (section.sh_type == SHT_DYNSYM) {
            table = section;
            found = true;
        }
    }
    return found;
}

// Undefined symbols are imports whose body lies in another module, so they cannot cover an address
// here.
bool IsFunction(const Symbol& symbol) {
    const unsigned type = ELF64_ST_TYPE(symbol.st_info);
    return (type == STT_FUNC || type == STT_GNU_IFUNC) && symbol.st_shndx != SHN_UNDEF;
}

bool Covers(const Symbol& symbol, uintptr_t target) {
    if (target < symbol.st_value) {
        return false;
    }
    // A symbol of unknown size matches only its very first byte; otherwise it would claim
    // everything behind it.
    return symbol.st_size == 0 ? target == symbol.st_value : target - symbol.st_value < symbol.st_size;
}

// Special names of the mangling scheme in nested names that the report can spell.
struct OperatorName {
    const char* code;
    const char* name;
};
// Each code must be two characters long, because ReadUnqualified steps over a match by two.
constexpr OperatorName OPERATOR_NAMES[] = {
    {"cl", "operator()"}, {"ix", "operator[]"},   {"eq", "operator=="},      {"ne", "operator!="},
    {"lt", "operator<"},  {"gt", "operator>"},    {"le", "operator<="},      {"ge", "operator>="},
    {"aS", "operator="},  {"pl", "operator+"},    {"mi", "operator-"},       {"ml", "operator*"},
    {"dv", "operator/"},  {"nw", "operator new"}, {"dl", "operator delete"}, {"co", "operator~"},
};

// Compares without reading past the end of the text.
bool StartsWith(const char* text, const char* prefix) {
    for (; *prefix != 0; ++text, ++prefix) {
        if (*text != *prefix) {
            return false;
        }
    }
    return true;
}

// Reads the subset of the mangling scheme that plain function names use.
class NameReader {
public:
    NameReader(const char* text, CrashText& out) : p(text), out(out) {}

    // Reads "_ZN4Kivo4DumpEv" as "Kivo::Dump": after the prefix, N opens a nested name and E
    // closes it. The parameter types behind the name are not printed. On failure, part of the name
    // may already be in the output; DemangleFunctionName takes it out again.
    bool ReadEncoding() {
        if (p[0] != '_' || p[1] != 'Z') {
            return false;
        }
        p += 2;
        if (*p == 'N') {
            ++p;
            if (!ReadNested()) {
                return false;
            }
        } else {
            // Names directly in std have a short form without N and E: "_ZSt9terminatev" gives
            // "std::terminate".
            if (StartsWith(p, "St")) {
                out.Add("std::");
                p += 2;
            }
            if (!ReadUnqualified()) {
                return false;
            }
        }
        // Template arguments and local names need the whole type grammar.
        if (*p == 'I' || *p == 'Z') {
            return false;
        }
        AddCloneSuffix();
        // A name cut short by a full buffer counts as a failure too.
        return !out.Truncated();
    }

private:
    bool ReadNested() {
        // Qualifiers and reference marks of a member function come before its name; they are
        // passed over and not shown.
        while (*p == 'r' || *p == 'V' || *p == 'K') {
            ++p;
        }
        if (*p == 'R' || *p == 'O') {
            ++p;
        }
        bool first = true;
        while (*p != 'E') {
            // Template arguments, substitutions, unnamed types and template parameters are not read.
            if (*p == 0 || *p == 'I' || (*p == 'S' && p[1] != 't') || *p == 'U' || *p == 'L' || *p == 'T') {
                return false;
            }
            if (!first) {
                out.Add("::");
            }
            first = false;
            if (StartsWith(p, "St")) {
                out.Add("std");
                p += 2;
            } else if (!ReadUnqualified()) {
                return false;
            }
        }
        ++p;
        return true;
    }

    bool ReadUnqualified() {
        // Constructors and destructors carry no name of their own, only a variant digit, so the
        // enclosing class name is repeated: "_ZN3FooD1Ev" becomes "Foo::~Foo".
        if (*p == 'C' && p[1] >= '1' && p[1] <= '3') {
            p += 2;
            return AddLastName("");
        }
        if (*p == 'D' && p[1] >= '0' && p[1] <= '2') {
            p += 2;
            return AddLastName("~");
        }
        if (*p >= '0' && *p <= '9') {
            return ReadSourceName();
        }
        for (const OperatorName& op : OPERATOR_NAMES) {
            if (StartsWith(p, op.code)) {
                out.Add(op.name);
                p += 2;
                return SkipAbiTags();
            }
        }
        return false;
    }

    bool ReadSourceName() {
        size_t length = 0;
        while (*p >= '0' && *p <= '9') {
            length = length * 10 + size_t(*p++ - '0');
            // Stops a long run of digits before the length can overflow.
            if (length > 4096) {
                return false;
            }
        }
        // The length comes from the text itself, so the name must really have that many characters
        // before the terminator.
        if (length == 0 || ::strnlen(p, length) < length) {
            return false;
        }
        const std::string_view name(p, length);
        p += length;
        // Remembers where the name went in the output, for a constructor or destructor that may
        // follow.
        lastNameStart = out.Size();
        out.Add(name.starts_with("_GLOBAL__N") ? "(anonymous namespace)" : name);
        lastNameSize = out.Size() - lastNameStart;
        return SkipAbiTags();
    }

    // Passes over tags such as "B5cxx11" without printing them; several may follow one another.
    bool SkipAbiTags() {
        while (*p == 'B') {
            ++p;
            size_t length = 0;
            while (*p >= '0' && *p <= '9') {
                length = length * 10 + size_t(*p++ - '0');
            }
            if (length == 0 || ::strnlen(p, length) < length) {
                return false;
            }
            p += length;
        }
        return true;
    }

    bool AddLastName(const char* prefix) {
        // Nothing to repeat when no source name came before, and no room in the copy below for
        // more than 512 characters.
        if (lastNameSize == 0 || lastNameSize > 512) {
            return false;
        }
        char copy[512];
        std::memcpy(copy, out.Data() + lastNameStart, lastNameSize);
        out.Add(prefix);
        out.Add(std::string_view(copy, lastNameSize));
        return true;
    }

    // Copies made by the optimiser keep their suffix (".cold", ".constprop.0").
    void AddCloneSuffix() {
        // Skips the unread parameter types up to the first dot: from "v.cold" only ".cold" is
        // added.
        for (const char* q = p; *q != 0; ++q) {
            if (*q == '.') {
                out.Add(q);
                return;
            }
        }
    }

    const char* p;
    CrashText& out;
    size_t lastNameStart = 0;
    size_t lastNameSize = 0;
};

} // namespace

// Must run before a fault: without the pipe SafeRead refuses each address, and without the path
// the main program has no file to take symbols from.
void InitCrashSymbols() {
    if (probePipe[0] >= 0) {
        return;
    }
    // Non-blocking, so that a full or empty pipe gives an error instead of hanging the handler.
    if (::pipe2(probePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        probePipe[0] = probePipe[1] = -1;
    }
    const ssize_t length = ::readlink("/proc/self/exe", executablePath, sizeof executablePath - 1);
    // readlink does not end the text itself, hence the byte kept free above; on failure the path
    // is left empty.
    executablePath[length > 0 ? length : 0] = 0;
}

const char* CrashExecutablePath() {
    return executablePath;
}

// Copies memory that may not be mapped, by way of the pipe. Succeeds only for the whole size; the
// limit of 512 bytes keeps each request within what a pipe takes in one piece.
bool SafeRead(uintptr_t address, void* out, size_t size) {
    if (probePipe[1] < 0 || size > 512 || address == 0) {
        return false;
    }
    const ssize_t written = ::write(probePipe[1], reinterpret_cast<const void*>(address), size);
    if (written <= 0) {
        return false;
    }
    // Fetches exactly what went in, even after a partial write, so that nothing is left over for
    // the next call to read as its own.
    const ssize_t read = ::read(probePipe[0], out, size_t(written));
    return written == ssize_t(size) && read == written;
}

// Finds the loaded module around an address, then the loadable segment within it. True means that
// the module is known; the segment stays 0 when the headers cannot be read or no segment fits.
bool FindCrashModule(uintptr_t address, CrashModule& module) {
    dl_find_object found{};
    // This glibc lookup takes no lock, so it can be used in a signal handler.
    if (::_dl_find_object(reinterpret_cast<void*>(address), &found) != 0 || found.dlfo_link_map == nullptr) {
        return false;
    }
    const link_map* map = found.dlfo_link_map;
    module.path = map->l_name != nullptr && map->l_name[0] != 0 ? map->l_name : executablePath;
    module.fileName = FileNameOf(module.path);
    module.bias = map->l_addr;
    module.segment = 0;
    // Provisional: the distance from the start of the mapping, kept unless a segment is found
    // below.
    module.offset = address - reinterpret_cast<uintptr_t>(found.dlfo_map_start);
    // The first loadable segment starts with the file's header, so the program headers are mapped.
    ElfHeader header{};
    const auto start = reinterpret_cast<uintptr_t>(found.dlfo_map_start);
    if (!SafeRead(start, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_phentsize != sizeof(ProgramHeader)) {
        return true;
    }
    int loadNumber = 0;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment{};
        if (!SafeRead(start + header.e_phoff + i * sizeof segment, &segment, sizeof segment)) {
            return true;
        }
        if (segment.p_type != PT_LOAD) {
            continue;
        }
        // Counts loadable segments only, from 1. With bias 0x555555554000 and a second segment at
        // 0x1000, address 0x555555555234 becomes segment 2, offset 0x234.
        ++loadNumber;
        const uintptr_t begin = module.bias + segment.p_vaddr;
        const uintptr_t size = segment.p_memsz > segment.p_filesz ? segment.p_memsz : segment.p_filesz;
        if (address >= begin && address - begin < size) {
            module.segment = loadNumber;
            module.offset = address - begin;
            return true;
        }
    }
    return true;
}

// Reads the symbols from the file on disk, because the full symbol table is not loaded into
// memory. The name is appended only on success.
bool FindCrashSymbol(const CrashModule& module, uintptr_t address, CrashText& name, uintptr_t& displacement) {
    const MappedFile* file = MapModuleFile(module.path);
    ElfHeader header{};
    if (file == nullptr || !ReadRecord(*file, 0, header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
        return false;
    }
    SectionHeader table{};
    SectionHeader strings{};
    // The symbol table's link field is the index of its string table. ReadSection lets a section
    // without contents pass unchecked, so it is refused here before its offset is used.
    if (!FindSymbolTable(*file, header, table) || table.sh_entsize != sizeof(Symbol) ||
        !ReadSection(*file, header, table.sh_link, strings) || strings.sh_type == SHT_NOBITS) {
        return false;
    }
    // Symbol values are relative to the load bias, so the running address is brought back to the
    // file's own numbering.
    const uintptr_t target = address - module.bias;
    Symbol best{};
    bool found = false;
    for (size_t i = 0; i < table.sh_size / sizeof(Symbol); ++i) {
        Symbol symbol{};
        if (!ReadRecord(*file, size_t(table.sh_offset) + i * sizeof symbol, symbol)) {
            break;
        }
        // Where symbols overlap, the one that starts closest below the address wins; among equal
        // starts the first in the table stays.
        if (IsFunction(symbol) && Covers(symbol, target) && (!found || symbol.st_value > best.st_value)) {
            best = symbol;
            found = true;
        }
    }
    if (!found || best.st_name >= strings.sh_size) {
        return false;
    }
    const char* text = reinterpret_cast<const char*>(file->data + strings.sh_offset + best.st_name);
    const size_t room = size_t(strings.sh_size - best.st_name);
    // No terminator before the end of the string table, so the name cannot be read as text.
    if (::strnlen(text, room) == room) {
        return false;
    }
    // Names the reader does not understand, plain C names such as "main" among them, are shown as
    // they are.
    if (!DemangleFunctionName(text, name)) {
        name.Add(text);
    }
    displacement = target - best.st_value;
    return true;
}

void ReleaseCrashSymbols() {
    for (MappedFile& file : mappedFiles) {
        if (file.data != nullptr) {
            ::munmap(const_cast<uint8_t*>(file.data), file.size);
        }
        // Empties failed slots as well, so a later lookup tries those files afresh.
        file = MappedFile{};
    }
}

bool DemangleFunctionName(const char* mangled, CrashText& out) {
    const size_t start = out.Size();
    NameReader reader(mangled, out);
    if (!reader.ReadEncoding()) {
        // Removes the partly written name, so that the caller can put the raw one in its place.
        out.Cut(start);
        return false;
    }
    return true;
}

} // namespace Kivo
