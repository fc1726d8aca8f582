/*
 * Keeps one game type's five best scores and today's best, and stores two such tables in one
 * fixed-size file. `SubmitScore` decides whether a score earns a place and has the host ask for a
 * name; `InsertScore` puts the named score in. `HighScoreFile` reads and writes both tables
 * through the record functions, and `keepBeforeWrite` carries from `Read` to `Write` that the file
 * on disk was damaged or unreadable and has to be moved aside first.
 */
#include "game/screens/HighScoreTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>

namespace fs = std::filesystem;

namespace {

// Where each field lies in a table's record.
constexpr size_t SCORES_AT = 0;
// Five 4-byte scores end at 20, five 30-byte names at 170; today's best adds 4 + 30 + 4 bytes,
// which makes 208 for a record and 416 for the file's two.
constexpr size_t NAMES_AT = 20;
constexpr size_t TODAYS_BEST_SCORE_AT = 170;
constexpr size_t TODAYS_BEST_NAME_AT = 174;
constexpr size_t TODAYS_BEST_DAY_AT = 204;

struct DefaultEntry {
    int32_t score;
    const char* name;
};
constexpr DefaultEntry DEFAULT_ENTRIES[HighScoreTable::PLACES] = {
    {40000, "Subatomic Sally"}, {25000, "Molecular Max"}, {15000, "Organic Oliver"},
    {10000, "Radon Ralph"},     {5000, "Valence Vinnie"},
};

// Lowest byte first whatever the machine's order: 40000 is stored as 40 9C 00 00 in hex. The
// unsigned copy makes the shifts bring in zeros for negative values too.
void PutInt32(std::span<uint8_t> at, int32_t value) {
    const auto bits = uint32_t(value);
    for (size_t i = 0; i < 4; ++i) {
        at[i] = uint8_t(bits >> (8 * i));
    }
}

int32_t GetInt32(std::span<const uint8_t> at) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) {
        bits |= uint32_t(at[i]) << (8 * i);
    }
    return int32_t(bits);
}

// The whole field is zeroed first, so no bytes of a longer name stay behind. The name must fit the
// field; `StoredName` and `GetName` keep it to 29 characters, which leaves a NUL at the end.
void PutName(std::span<uint8_t> field, const std::string& name) {
    std::fill_n(field.begin(), HighScoreTable::NAME_BYTES, uint8_t(0));
    std::copy(name.begin(), name.end(), field.begin());
}

// A field without a NUL ends after its 29th character.
std::string GetName(std::span<const uint8_t> field) {
    const auto text = field.first(HighScoreTable::MAX_NAME_LENGTH);
    const auto end = std::find(text.begin(), text.end(), uint8_t(0));
    return std::string(text.begin(), end);
}

// What a name becomes when stored: up to its first NUL, at most 29 characters.
std::string StoredName(std::string_view name) {
    name = name.substr(0, std::min(name.find('\0'), size_t(HighScoreTable::MAX_NAME_LENGTH)));
    return std::string(name);
}

std::string DisplaySafe(const std::string& name) {
    std::string safe = name;
    for (char& c : safe) {
        // Where char is signed, bytes from 128 up are negative and caught by the first test; where
        // it is unsigned, by the second.
        if (c < 32 || c > 126) {
            c = '?';
        }
    }
    return safe;
}

std::chrono::system_clock::time_point SystemNow() {
    return std::chrono::system_clock::now();
}

} // namespace

// Numbers grow with the date and differ for different days, but they do not count days: month 1
// day 31 adds 62 to the year's part, month 2 day 1 adds 63, and after shorter months there are
// gaps. The day is the UTC one, as the clock's time is not converted.
int32_t DayNumber(std::chrono::system_clock::time_point when) {
    const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(when)};
    return int32_t(int(date.year()) * 372 + int(unsigned(date.month())) * 31 + int(unsigned(date.day())));
}

HighScoreTable::HighScoreTable(HighScoreHost* host, HighScoreClock clock)
    : host(host), clock(clock ? std::move(clock) : HighScoreClock(SystemNow)) {}

int32_t HighScoreTable::Today() const {
    return DayNumber(clock());
}

// Tells whether the score earns a place among the five or becomes today's best; the scores are not
// changed here. With the default scores 10000 passes four places and reaches the fifth, while 5000
// passes all five and can count only as today's best.
bool HighScoreTable::SubmitScore(int32_t score) {
    if (score <= 0) {
        return false;
    }
    int reaching = 0;
    while (reaching < PLACES && scores[reaching] >= score) {
        ++reaching;
    }
    // A best left from another day does not hold, so a new day's first positive score qualifies.
    const bool todaysBestHolds =
        Today() == todaysBestDay && todaysBestScore != NONE && todaysBestScore >= score;
    if (todaysBestHolds && reaching == PLACES) {
        return false;
    }
    if (host) {
        host->PlayNewHighScoreSound();
        host->OpenNewHighScoreDialog(score, *this);
    }
    return true;
}

void HighScoreTable::InsertScore(int32_t score, std::string_view name) {
    const std::string stored = StoredName(name);
    if (stored.empty()) {
        return;
    }
    const int32_t today = Today();
    // Done before the places are searched, because a score too low for the five can still be
    // today's best.
    if (today != todaysBestDay || todaysBestScore == NONE || todaysBestScore < score) {
        todaysBestName = stored;
        todaysBestScore = score;
        todaysBestDay = today;
    }
    int place = 0;
    // An equal score keeps its place above the new one.
    while (place < PLACES && scores[place] >= score) {
        ++place;
    }
    if (place == PLACES) {
        return;
    }
    // From the bottom up, so that no entry is overwritten before it has moved. A 20000 among the
    // default scores takes index 2, 15000 and 10000 move down and 5000 drops out.
    for (int k = PLACES - 1; k > place; --k) {
        scores[k] = scores[k - 1];
        names[k] = std::move(names[k - 1]);
    }
    scores[place] = score;
    names[place] = stored;
}

void HighScoreTable::ResetToDefaults() {
    for (int place = 0; place < PLACES; ++place) {
        scores[place] = DEFAULT_ENTRIES[place].score;
        names[place] = DEFAULT_ENTRIES[place].name;
    }
    todaysBestScore = NONE;
    todaysBestName.clear();
    todaysBestDay = NONE;
}

std::string HighScoreTable::DisplayName(int place) const {
    return DisplaySafe(names[place]);
}

std::string HighScoreTable::TodaysBestDisplayName() const {
    return DisplaySafe(todaysBestName);
}

bool HighScoreTable::HasTodaysBest() const {
    // A best from an earlier day stays stored but no longer counts.
    return todaysBestScore != NONE && todaysBestDay == Today();
}

void HighScoreTable::WriteRecord(std::span<uint8_t, RECORD_BYTES> record) const {
    for (int place = 0; place < PLACES; ++place) {
        PutInt32(record.subspan(SCORES_AT + 4 * place), scores[place]);
        PutName(record.subspan(NAMES_AT + NAME_BYTES * place), names[place]);
    }
    PutInt32(record.subspan(TODAYS_BEST_SCORE_AT), todaysBestScore);
    PutName(record.subspan(TODAYS_BEST_NAME_AT), todaysBestName);
    PutInt32(record.subspan(TODAYS_BEST_DAY_AT), todaysBestDay);
}

void HighScoreTable::ReadRecord(std::span<const uint8_t, RECORD_BYTES> record) {
    for (int place = 0; place < PLACES; ++place) {
        scores[place] = GetInt32(record.subspan(SCORES_AT + 4 * place));
        names[place] = GetName(record.subspan(NAMES_AT + NAME_BYTES * place));
    }
    todaysBestScore = GetInt32(record.subspan(TODAYS_BEST_SCORE_AT));
    todaysBestName = GetName(record.subspan(TODAYS_BEST_NAME_AT));
    todaysBestDay = GetInt32(record.subspan(TODAYS_BEST_DAY_AT));
}

std::array<uint8_t, HIGH_SCORE_FILE_BYTES> EncodeHighScores(std::span<const HighScoreTable, 2> tables) {
    std::array<uint8_t, HIGH_SCORE_FILE_BYTES> bytes{};
    std::span<uint8_t, HIGH_SCORE_FILE_BYTES> all(bytes);
    tables[0].WriteRecord(all.first<HighScoreTable::RECORD_BYTES>());
    tables[1].WriteRecord(all.last<HighScoreTable::RECORD_BYTES>());
    return bytes;
}

void DecodeHighScores(std::span<const uint8_t> bytes, std::span<HighScoreTable, 2> tables) {
    // What the file does not reach reads as zeros.
    std::array<uint8_t, HIGH_SCORE_FILE_BYTES> padded{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), padded.size()), padded.begin());
    std::span<const uint8_t, HIGH_SCORE_FILE_BYTES> all(padded);
    tables[0].ReadRecord(all.first<HighScoreTable::RECORD_BYTES>());
    tables[1].ReadRecord(all.last<HighScoreTable::RECORD_BYTES>());
}

HighScoreFile::HighScoreFile(fs::path file, std::ostream& log) : file(std::move(file)), log(log) {}

fs::path HighScoreFile::DamagedPath() const {
    fs::path damaged = file;
    damaged += ".damaged";
    return damaged;
}

void HighScoreFile::Read(std::span<HighScoreTable, 2> tables) {
    keepBeforeWrite = false;
    Kivo::RemoveAbandonedTemporaries(file);
    auto useDefaults = [&] {
        tables[0].ResetToDefaults();
        tables[1].ResetToDefaults();
    };
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) {
        useDefaults();
        return;
    }
    if (!fs::is_regular_file(status)) {
        useDefaults();
        log << "high scores: \"" << file.string() << "\" is not a file that can be read"
            << (ec ? " (" + ec.message() + ")" : std::string()) << "; the default scores are used\n";
        return;
    }
    std::ifstream in(file, std::ios::binary);
    // One byte more than a whole file, to notice a longer one without reading it all.
    std::array<char, HIGH_SCORE_FILE_BYTES + 1> buffer{};
    const int openError = in ? 0 : errno;
    if (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
    }
    // A file that is merely short sets the end and fail bits but not `bad`, so it goes on to be
    // decoded.
    if (!in.is_open() || in.bad()) {
        useDefaults();
        keepBeforeWrite = true;
        log << "high scores: cannot read \"" << file.string() << "\" ("
            << std::strerror(openError ? openError : EIO)
            << "); the default scores are used and the file is kept as \"" << DamagedPath().string()
            << "\" when the scores are next saved\n";
        return;
    }
    const auto got = size_t(in.gcount());
    const auto* data = reinterpret_cast<const uint8_t*>(buffer.data());
    DecodeHighScores(std::span<const uint8_t>(data, std::min(got, HIGH_SCORE_FILE_BYTES)), tables);
    if (got != HIGH_SCORE_FILE_BYTES) {
        keepBeforeWrite = true;
        // With 417 bytes read the file is too long, so its true size is asked for; a shorter one
        // was read whole.
        const uintmax_t size = got > HIGH_SCORE_FILE_BYTES ? fs::file_size(file, ec) : got;
        log << "high scores: \"" << file.string() << "\" is damaged ("
            << (ec ? "more than 416" : std::to_string(size))
            << " bytes instead of 416); it was read as far as it reaches and is kept as \""
            << DamagedPath().string() << "\" when the scores are next saved\n";
    }
}

Kivo::FileResult HighScoreFile::KeepDamagedFile(bool& moved) {
    moved = std::rename(file.c_str(), DamagedPath().c_str()) == 0;
    // A file that is gone by now needs no keeping, so ENOENT counts as success with `moved` left
    // false.
    if (moved || errno == ENOENT) {
        return {true, {}};
    }
    return {false,
            "cannot keep the damaged file as \"" + DamagedPath().string() + "\": " + std::strerror(errno)};
}

Kivo::FileResult HighScoreFile::Write(std::span<const HighScoreTable, 2> tables) {
    const auto bytes = EncodeHighScores(tables);
    Kivo::FileResult result{true, {}};
    bool moved = false;
    if (keepBeforeWrite) {
        result = KeepDamagedFile(moved);
    }
    // The new file is written only once the damaged one is out of the way; otherwise the write
    // would replace it.
    if (result) {
        result = Kivo::WriteFileAtomically(file, bytes);
    }
    if (!result) {
        if (moved) {
            // The damaged file goes back, so that nothing is lost and the next save tries again.
            std::rename(DamagedPath().c_str(), file.c_str());
        }
        log << "high scores: not saved: " << result.error << "\n";
        return result;
    }
    keepBeforeWrite = false;
    return result;
}
