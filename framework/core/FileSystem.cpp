/*
 * Resolves resource names to paths on disk, chooses the folders for data, settings and caches, and
 * reads and replaces whole files. Lookups split a name into components and match them one folder
 * at a time, so a name whose case differs from the disk still resolves. Replacing a file goes
 * through AtomicFileWriter in a fixed order: Open, any number of Write calls, then Commit;
 * Abandon, which the destructor also runs, drops a write that was not committed. The writer keeps
 * its first failure in `state`, so a caller can learn of it as late as Commit.
 */
#include "framework/core/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Kivo {

namespace {

// Folds only the ASCII letters, whatever the locale; other bytes, such as those of UTF-8 letters,
// must be identical. The four-iterator std::equal returns false for different lengths.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The entry of `folder` spelled like `component` but for case; the alphabetically first when the
// folder holds several, so the choice does not depend on directory order.
std::optional<fs::path> MatchInFolder(const fs::path& folder, const fs::path& component) {
    std::error_code ec;
    if (fs::exists(folder / component, ec))
        return folder / component;
    std::optional<fs::path> best;
    // A folder that cannot be opened sets `ec`, so the loop ends at once and the component counts
    // as missing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        fs::path entry = it->path().filename();
        if (SameIgnoringCase(entry.native(), component.native()) && (!best || entry < *best))
            best = entry;
    }
    if (!best)
        return std::nullopt;
    return folder / *best;
}

// A variable that is set but empty counts as unset.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : fallback;
}

fs::path HomeFolder() {
    return EnvOr("HOME", "/tmp");
}

// Returns the folder even when it could not be created; the failure then shows up when something
// is written there.
fs::path Created(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

// Reads errno, so call it straight after the failed system call, before another call can change
// it.
std::string Describe(const char* what, const fs::path& file) {
    return std::string(what) + " \"" + file.string() + "\": " + std::strerror(errno);
}

fs::path Folder(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// A hidden name beside the target, so the rename stays within one file system. Built step by step:
// g++ 12 warns wrongly about the concatenation in Release builds.
std::string TemporaryPrefix(const fs::path& file) {
    std::string prefix = ".";
    prefix += file.filename().string();
    prefix += '.';
    return prefix;
}

// The rename itself survives a power loss only once the directory is flushed. Errors are ignored
// because the new file is already in place.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

fs::path ResourceNameToPath(std::string_view name) {
    fs::path result;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        // Skipping empty pieces drops leading and doubled separators; appending a piece that began
        // with a slash would replace the path built so far. For "images\atoms", the pieces are 0-6
        // and 7-12, and `start` = 13 then ends the loop.
        if (end > start)
            result /= std::string(name.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::optional<fs::path> FindResource(const fs::path& base, std::string_view name) {
    fs::path current = base;
    for (const fs::path& component : ResourceNameToPath(name)) {
        auto match = MatchInFolder(current, component);
        if (!match)
            return std::nullopt;
        current = *match;
    }
    return current;
}

std::optional<fs::path> PrepareWritePath(const fs::path& base, std::string_view name, std::string* error) {
    fs::path relative = ResourceNameToPath(name);
    fs::path current = base;
    for (auto it = relative.begin(); it != relative.end(); ++it) {
        bool last = std::next(it) == relative.end();
        auto match = MatchInFolder(current, *it);
        // A missing component keeps the caller's spelling. The last one is never created here,
        // only named.
        current = match ? *match : current / *it;
        if (last)
            break;
        std::error_code ec;
        // create_directories returns false for a folder that already exists, hence the
        // is_directory test first.
        if (!fs::is_directory(current, ec) && !fs::create_directories(current, ec)) {
            if (error)
                *error = "cannot create the folder \"" + current.string() + "\": " + ec.message();
            return std::nullopt;
        }
    }
    return current;
}

fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path(ec);
    return exe.parent_path();
}

fs::path DataFolder() {
    if (const char* data = std::getenv("MOLTRIX_DATA"); data && *data)
        return data;
    fs::path exeFolder = ExecutableFolder();
    if (FindResource(exeFolder, "images"))
        return exeFolder;
    std::error_code ec;
    fs::path installed = exeFolder.parent_path() / "share" / "moltrix";
    if (fs::is_directory(installed, ec))
        return installed;
    return exeFolder;
}

bool IsPortable() {
    std::error_code ec;
    return fs::exists(ExecutableFolder() / "portable.txt", ec);
}

fs::path UserFolder() {
    if (const char* home = std::getenv("MOLTRIX_HOME"); home && *home)
        return Created(home);
    if (IsPortable())
        return ExecutableFolder();
    fs::path dataHome = EnvOr("XDG_DATA_HOME", (HomeFolder() / ".local" / "share").string());
    return Created(dataHome / "Nuvaro" / "Moltrix");
}

fs::path CacheFolder() {
    if (const char* home = std::getenv("MOLTRIX_HOME"); home && *home)
        return Created(fs::path(home) / "cache");
    if (IsPortable())
        return ExecutableFolder();
    fs::path cacheHome = EnvOr("XDG_CACHE_HOME", (HomeFolder() / ".cache").string());
    return Created(cacheHome / "Nuvaro" / "Moltrix");
}

FileResult WriteFileAtomically(const fs::path& file, std::span<const uint8_t> data) {
    AtomicFileWriter writer;
    if (FileResult opened = writer.Open(file); !opened) {
        return opened;
    }
    if (FileResult written = writer.Write(data); !written) {
        return written;
    }
    return writer.Commit();
}

AtomicFileWriter::~AtomicFileWriter() {
    Abandon();
}

FileResult AtomicFileWriter::Open(const fs::path& target) {
    Abandon();
    file = target;
    std::string pattern = (Folder(file) / TemporaryPrefix(file)).string() + "XXXXXX";
    // mkstemp replaces the six X's in place, so `pattern` then holds the real name: for
    // "save.dat", ".save.dat." plus six characters.
    fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        state = {false, Describe("cannot create a file in", Folder(file))};
        return state;
    }
    temporary = pattern;
    state = {true, {}};
    return state;
}

FileResult AtomicFileWriter::Write(std::span<const uint8_t> data) {
    // Reached when Abandon closed the writer after a successful Open, since Abandon leaves `state`
    // alone.
    if (fd < 0 && state.ok) {
        state = {false, "cannot write \"" + file.string() + "\": it is not open"};
    }
    // After one failed piece the later ones are skipped, as appending them would leave a gap in
    // the file.
    if (state.ok && !WriteToDescriptor(fd, data.data(), data.size())) {
        state = {false, Describe("cannot write", temporary)};
    }
    return state;
}

FileResult AtomicFileWriter::Commit() {
    if (fd < 0) {
        return state.ok ? FileResult{false, "cannot replace \"" + file.string() + "\": it is not open"}
                        : state;
    }
    FileResult result = state;
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents. An earlier failure skips this but still runs on to the close and unlink
    // below.
    if (result.ok && ::fsync(fd) != 0)
        result = {false, Describe("cannot flush", temporary)};
    // mkstemp makes the file private; keep the old file's permissions, or the usual ones.
    struct stat old {};
    ::fchmod(fd, ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    if (::close(fd) != 0 && result.ok)
        result = {false, Describe("cannot close", temporary)};
    // Keeps Abandon and the destructor from closing the descriptor a second time.
    fd = -1;
    if (result.ok && ::rename(temporary.c_str(), file.c_str()) != 0)
        result = {false, Describe("cannot replace", file)};
    if (!result.ok) {
        ::unlink(temporary.c_str());
    } else {
        SyncFolder(Folder(file));
    }
    temporary.clear();
    state = {false, "cannot write \"" + file.string() + "\": it is already closed"};
    return result;
}

void AtomicFileWriter::Abandon() {
    if (fd >= 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        fd = -1;
    }
    temporary.clear();
}

void RemoveAbandonedTemporaries(const fs::path& file) {
    const std::string prefix = TemporaryPrefix(file);
    std::error_code ec;
    for (fs::directory_iterator it(Folder(file), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // mkstemp adds exactly six characters.
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) {
            // A separate error code, since a failed removal stored in `ec` would end the scan.
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Block reads: a byte-wise copy took most of the start-up's time for the 2 MB music module.
    std::vector<uint8_t> bytes;
    std::error_code error;
    if (const auto size = fs::file_size(file, error); !error)
        bytes.reserve(size_t(size));
    char block[1 << 16];
    // The last, short read fails yet still delivers bytes, which gcount catches: 100000 bytes
    // arrive as 65536, then 34464, and a third read with 0 ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.insert(bytes.end(), block, block + in.gcount());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool WriteToDescriptor(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 counts as failure too; retrying it could loop forever.
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace Kivo
