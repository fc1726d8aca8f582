#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Board;

// The saved game's file name in the user folder.
inline constexpr const char* SAVED_GAME_FILE_NAME = "SAVEGAME.DAT";

// The layout's fixed sizes: a game with no atoms is EMPTY bytes long and every atom entry adds its
// prefix byte and record.
inline constexpr std::size_t SAVED_GAME_EMPTY_SIZE = 1067;
inline constexpr std::size_t SAVED_HEAD_SIZE = 303; // up to the first atom entry, the atom count last
inline constexpr std::size_t SAVED_ATOM_ENTRY_SIZE = 102;
inline constexpr std::size_t SAVED_BONUS_ENTRY_SIZE = 158;
inline constexpr std::size_t SAVED_TAIL_SIZE = 764; // the field's tail and the level shown

// Builds the saved game's bytes field by field: little-endian 32-bit integers and IEEE singles,
// booleans as one byte 0 or 1, no padding. (Other little-endian files use it too, with Int16.)
class SaveWriter {
public:
    void Int16(int16_t value);
    void Int32(int32_t value);
    void F32(float value);
    void Bool(bool value);
    void Byte(uint8_t value);
    void Bytes(std::span<const uint8_t> values);

    [[nodiscard]] const std::vector<uint8_t>& Data() const { return data; }

private:
    std::vector<uint8_t> data;
};

// Reads the saved game's fields in the order they were written, checking each before the caller
// may store it. The first field that is missing or out of its range fails the reader: it says
// which field and why, and every later read gives the field's lowest allowed value (or false), so
// a caller may read on without testing after every field.
class SaveReader {
public:
    explicit SaveReader(std::span<const uint8_t> bytes) : data(bytes) {}

    // A 16-bit integer within min..max.
    [[nodiscard]] int16_t Int16(std::string_view field, int16_t min = INT16_MIN, int16_t max = INT16_MAX);
    // An integer within min..max.
    [[nodiscard]] int32_t Int32(std::string_view field, int32_t min = INT32_MIN, int32_t max = INT32_MAX);
    // A finite number within min..max.
    [[nodiscard]] float F32(std::string_view field, float min = -3.4e38f, float max = 3.4e38f);
    // Any non-zero byte is true.
    [[nodiscard]] bool Bool(std::string_view field);
    [[nodiscard]] uint8_t Byte(std::string_view field, uint8_t max = 255);
    // Fills `values` with the next bytes as they are.
    void Bytes(std::string_view field, std::span<uint8_t> values);
    // Fails the reader with `why` (a value that is fine alone but not with the others).
    void Fail(std::string_view why);
    // Fails the reader when bytes are left after the last field.
    void ExpectEnd();

    [[nodiscard]] bool Failed() const { return !error.empty(); }
    // What was wrong, in words for the player; empty while nothing was.
    [[nodiscard]] const std::string& Error() const { return error; }
    [[nodiscard]] std::size_t Offset() const { return offset; }
    [[nodiscard]] std::size_t Remaining() const { return data.size() - offset; }

private:
    // The next `size` bytes, or none (failing the reader) when the file ends first.
    [[nodiscard]] const uint8_t* Take(std::string_view field, std::size_t size);
    void OutOfRange(std::string_view field, std::size_t at, const std::string& value);

    std::span<const uint8_t> data;
    std::size_t offset = 0;
    std::string error;
};

// The whole saved game of `board`: the game type, then what the board saves.
[[nodiscard]] std::vector<uint8_t> SavedGameBytes(const Board& board, int32_t gameType);

// Reads a whole saved game into `board`, which has just run NewGame for the file's game type:
// first its length against the atoms it counts, then the type, the board, and nothing after it. Returns why
// the file was refused, or "" when it was read; a refused file may have been half read, so only files that
// CheckSavedGame accepted are to be read into a board that is kept.
[[nodiscard]] std::string ReadSavedGame(Board& board, std::span<const uint8_t> bytes);

// The game type of a saved game that can be continued, found by reading it into a board of its own
// apart from the game; nothing when it is refused, with why in `error`.
[[nodiscard]] std::optional<int32_t> CheckSavedGame(std::span<const uint8_t> bytes, std::string& error);
