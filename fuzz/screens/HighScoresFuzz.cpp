// Feeds arbitrary bytes to the high-score reader: names come out bounded and display-safe, what is
// written reads back the same, and submitting and inserting into whatever was read does no harm.
#include "game/screens/HighScoreTable.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void CheckName(const std::string& stored, const std::string& shown) {
    Check(stored.size() <= size_t(HighScoreTable::MAX_NAME_LENGTH));
    Check(stored.find('\0') == std::string::npos);
    Check(shown.size() == stored.size());
    for (char c : shown) {
        Check(c >= 32 && c <= 126);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fixed day, so a stored day can match it.
    const auto now = std::chrono::sys_days{std::chrono::year(2026) / 12 / 18} + std::chrono::hours(12);
    const HighScoreClock clock = [now] { return now; };
    std::array<HighScoreTable, 2> tables{HighScoreTable(nullptr, clock), HighScoreTable(nullptr, clock)};
    DecodeHighScores({data, size}, tables);
    for (const HighScoreTable& table : tables) {
        for (int place = 0; place < HighScoreTable::PLACES; ++place) {
            CheckName(table.Name(place), table.DisplayName(place));
        }
        CheckName(table.TodaysBestName(), table.TodaysBestDisplayName());
    }

    const auto written = EncodeHighScores(tables);
    std::array<HighScoreTable, 2> again{HighScoreTable(nullptr, clock), HighScoreTable(nullptr, clock)};
    DecodeHighScores(written, again);
    Check(EncodeHighScores(again) == written);

    // The bytes after the two records choose a score to try on the tables as read.
    int32_t score = 1;
    if (size >= HIGH_SCORE_FILE_BYTES + 4) {
        std::memcpy(&score, data + HIGH_SCORE_FILE_BYTES, 4);
    }
    for (HighScoreTable& table : again) {
        if (table.SubmitScore(score)) {
            table.InsertScore(score, "Fuzz");
            Check(table.TodaysBestScore() >= score || table.Score(0) >= score);
        }
    }
    return 0;
}
