#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kivo {

// Outcome of a file operation that can fail; `error` says why in words fit for a player.
struct FileResult {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
};

// Turns a resource name written with backslashes ("images\atoms") into a relative path.
std::filesystem::path ResourceNameToPath(std::string_view name);

// Finds the existing file or folder below `base` that `name` names, matching every component
// without regard to case (an exact spelling wins). Returns nothing when some component is missing.
[[nodiscard]] std::optional<std::filesystem::path> FindResource(const std::filesystem::path& base,
                                                                std::string_view name);

// Gives the path at which `name` is to be written below `base`: components that exist keep their
// spelling on disk, missing folders are created as written. Fails when a folder cannot be made.
[[nodiscard]] std::optional<std::filesystem::path>
PrepareWritePath(const std::filesystem::path& base, std::string_view name, std::string* error = nullptr);

// The folder holding the running executable.
std::filesystem::path ExecutableFolder();

// The read-only game data: MOLTRIX_DATA, else the executable's folder when it holds the data,
// else an installed tree's ../share/moltrix, else the executable's folder.
std::filesystem::path DataFolder();

// True when a "portable.txt" beside the executable makes its folder the user and cache folder.
bool IsPortable();

// The writable user folder (settings, high scores, saved game, crash report), created on demand:
// MOLTRIX_HOME, the executable's folder when portable, else the XDG data home's Nuvaro/Moltrix.
std::filesystem::path UserFolder();

// The writable cache folder, which may be deleted at any time, created on demand:
// MOLTRIX_HOME/cache, the executable's folder when portable, else the XDG cache home's Nuvaro/Moltrix.
std::filesystem::path CacheFolder();

// Writes all `size` bytes to the open descriptor, going on after interruptions; false when a write
// fails. Plain system calls only, so a fault handler may use it.
[[nodiscard]] bool WriteToDescriptor(int fd, const void* data, size_t size);

// Replaces `file` with `data` so that a crash or a full disk never leaves a half file: the bytes go
// to a temporary file in the same folder, are flushed to disk and renamed over the old file. On
// failure the old file is untouched and no temporary file is left behind.
[[nodiscard]] FileResult WriteFileAtomically(const std::filesystem::path& file,
                                             std::span<const uint8_t> data);

// Writes a file piece by piece so that it appears whole or not at all: the pieces go to a temporary
// file beside it, which Commit flushes and renames over the old file. Until a successful Commit the
// old file is untouched; destroying the writer (or Abandon) removes the temporary.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    // Starts the temporary for `file`; fails when the folder takes no new file.
    [[nodiscard]] FileResult Open(const std::filesystem::path& file);
    // Appends to the temporary; fails when not open or after an earlier failure.
    [[nodiscard]] FileResult Write(std::span<const uint8_t> data);
    // Flushes the temporary and renames it over the file, keeping the old file's permissions; on
    // failure the temporary is removed. The writer is closed afterwards either way.
    [[nodiscard]] FileResult Commit();
    // Removes the temporary without touching the file.
    void Abandon();
    bool IsOpen() const { return fd >= 0; }

private:
    std::filesystem::path file;
    std::filesystem::path temporary;
    int fd = -1;
    FileResult state; // the first failure since Open
};

// Removes the temporaries that writers of `file` left behind when their process was killed.
void RemoveAbandonedTemporaries(const std::filesystem::path& file);

// Reads a whole file; nothing when it cannot be opened or read.
[[nodiscard]] std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& file);

} // namespace Kivo
