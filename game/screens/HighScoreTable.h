#pragma once

#include "framework/core/FileSystem.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

class HighScoreTable;

// What a table asks of the application when a final score deserves a name. The defaults ignore
// the requests, so a table works without an application.
class HighScoreHost {
public:
    virtual ~HighScoreHost() = default;
    // Plays "sounds\voices\anewhighscore".
    virtual void PlayNewHighScoreSound() {}
    // Opens the name-entry dialog, which calls InsertScore(score, name) on `table` when saved.
    virtual void OpenNewHighScoreDialog(int /*score*/, HighScoreTable& /*table*/) {}
};

// The current time; the day of a score is taken from it in UTC.
using HighScoreClock = std::function<std::chrono::system_clock::time_point()>;

// The day number of a moment: year × 372 + month × 31 + day of month of its UTC date.
[[nodiscard]] int32_t DayNumber(std::chrono::system_clock::time_point when);

// The five best scores of one game type with the players' names, best first, and the best score
// of the current UTC day. A new table holds zeros and empty names until it is read or reset.
class HighScoreTable {
public:
    static constexpr int PLACES = 5;
    static constexpr int NAME_BYTES = 30;                  // a name field on disk, NUL included
    static constexpr int MAX_NAME_LENGTH = NAME_BYTES - 1; // longer names are cut
    static constexpr int RECORD_BYTES = 208;               // one table in "HS.CFG"
    static constexpr int32_t NONE = -1;                    // no score of the day yet

    // `host` may be null (nothing is opened or played); an empty `clock` reads the system clock.
    explicit HighScoreTable(HighScoreHost* host = nullptr, HighScoreClock clock = {});

    // Asks for the name dialog when `score` enters the five or beats today's best; a score of 0
    // or less never does. Returns whether the dialog was asked for.
    bool SubmitScore(int32_t score);

    // Stores a named score: today's best when it beats it (or the day has changed), and a place
    // among the five when it beats one; an equal score goes after the one it ties. The name is cut
    // at a NUL or after 29 characters; an empty name stores nothing.
    void InsertScore(int32_t score, std::string_view name);

    // The five default players; no score of the day.
    void ResetToDefaults();

    // Places are 0..4, best first.
    [[nodiscard]] int32_t Score(int place) const { return scores[place]; }
    // The name as stored: at most 29 bytes, whatever they are.
    [[nodiscard]] const std::string& Name(int place) const { return names[place]; }
    // The name with every byte outside 32..126 shown as '?', safe for any font.
    [[nodiscard]] std::string DisplayName(int place) const;

    [[nodiscard]] int32_t TodaysBestScore() const { return todaysBestScore; }
    [[nodiscard]] const std::string& TodaysBestName() const { return todaysBestName; }
    [[nodiscard]] std::string TodaysBestDisplayName() const;
    [[nodiscard]] int32_t TodaysBestDay() const { return todaysBestDay; }
    // True when a score of today (UTC) is kept; the screen shows "None Yet!" otherwise.
    [[nodiscard]] bool HasTodaysBest() const;

    // The table's record as stored in "HS.CFG": integers little-endian, names NUL-padded.
    void WriteRecord(std::span<uint8_t, RECORD_BYTES> record) const;
    // Fills every field from a record; a name without a NUL ends after its 29th character.
    void ReadRecord(std::span<const uint8_t, RECORD_BYTES> record);

private:
    [[nodiscard]] int32_t Today() const;

    HighScoreHost* host;                   // opens the dialog and plays the sound; may be null
    HighScoreClock clock;                  // never empty
    std::array<int32_t, PLACES> scores{};  // best first
    std::array<std::string, PLACES> names; // index-parallel to scores, each ≤ 29 bytes
    int32_t todaysBestScore = 0;           // NONE = no score of the day
    std::string todaysBestName;            // ≤ 29 bytes
    int32_t todaysBestDay = 0;             // DayNumber of todaysBestScore; NONE = none
};

// "HS.CFG": the STRATEGY table's record followed by the ACTION table's.
constexpr const char* HIGH_SCORE_FILE_NAME = "HS.CFG";
constexpr size_t HIGH_SCORE_FILE_BYTES = 2 * HighScoreTable::RECORD_BYTES;

[[nodiscard]] std::array<uint8_t, HIGH_SCORE_FILE_BYTES>
EncodeHighScores(std::span<const HighScoreTable, 2> tables);
// Fills both tables from the bytes of a file; a short file fills them only as far as it reaches
// and every field beyond holds 0 or an empty name. Bytes past the two records are ignored.
void DecodeHighScores(std::span<const uint8_t> bytes, std::span<HighScoreTable, 2> tables);

// The high-score file of the user folder. It reads at start and writes at every shutdown; a file
// that was damaged when read is kept beside as "HS.CFG.damaged" before the first write replaces
// it. Problems are told in one line each on `log`; none of them throws.
class HighScoreFile {
public:
    explicit HighScoreFile(std::filesystem::path file, std::ostream& log);

    // Fills both tables: the defaults when the file is missing or cannot be read, else the file's
    // contents as far as they reach. Temporaries left by a writer that was killed are removed.
    void Read(std::span<HighScoreTable, 2> tables);

    // Replaces the file atomically with both tables. On failure the old file is left as it was and
    // the reason is also told on the log.
    Kivo::FileResult Write(std::span<const HighScoreTable, 2> tables);

    // Where a damaged file is kept.
    [[nodiscard]] std::filesystem::path DamagedPath() const;

private:
    // Moves a damaged file aside; `moved` tells whether there was one to move.
    [[nodiscard]] Kivo::FileResult KeepDamagedFile(bool& moved);

    std::filesystem::path file;
    std::ostream& log;
    bool keepBeforeWrite = false; // the file read was damaged; it moves aside at the next write
};
