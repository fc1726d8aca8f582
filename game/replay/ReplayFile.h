#pragma once

#include "game/replay/Replay.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The replay file's format version this program writes and reads; files of a later one are refused.
inline constexpr uint16_t REPLAY_FORMAT_VERSION = 1;

// The replay as a file: magic, format version, program version, start, outcome, events, snapshots
// and a CRC-32 of every byte before it, all little-endian. Values outside the replay's limits are
// written as they are, and such a file is refused when read (WriteReplayFile refuses to write it).
[[nodiscard]] std::vector<uint8_t> EncodeReplay(const Replay& replay);

struct ReplayReadResult {
    std::optional<Replay> replay; // none when refused
    std::string error;            // why, in words for the player ("the replay file is cut short")
};

// Reads a replay from a file's bytes. A file that is short, not a replay, of a later format,
// damaged, or that holds any value outside the replay's limits is refused with why.
[[nodiscard]] ReplayReadResult DecodeReplay(std::span<const uint8_t> bytes);

// Reads and decodes a replay file; a missing, unreadable or oversized file is refused with why.
[[nodiscard]] ReplayReadResult ReadReplayFile(const std::filesystem::path& file);

// Writes the replay atomically (the old file stays when it fails); false with `error` set when the
// replay holds a value a replay file cannot keep or the file could not be written.
[[nodiscard]] bool WriteReplayFile(const std::filesystem::path& file, const Replay& replay,
                                   std::string& error);

// The program version as a replay keeps it: at most 64 characters, each one not printable ASCII
// replaced by '?'.
[[nodiscard]] std::string ReplayProgramVersion(std::string_view version);
