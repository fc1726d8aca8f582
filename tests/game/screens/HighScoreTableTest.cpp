/*
 * Checks the high score tables and their file without running the game. A recording host stands in
 * for the application and a hand-moved clock for the time, so a test can see what a table asks for
 * and can cross midnight at will. Submitting a score only decides whether it qualifies and asks
 * the host for a sound and a dialog; inserting is the separate step that changes the table. The
 * file tests work in a temporary folder and compare against bytes laid out by hand, so that an
 * error shared by the encoder and the decoder cannot hide.
 */
#include "game/screens/HighScoreTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// Records what a table asks of the application, in order.
struct RecordingHost : HighScoreHost {
    std::vector<std::string> calls;
    // The table passed with the last dialog request, not owned; null until there has been one.
    HighScoreTable* dialogTable = nullptr;
    void PlayNewHighScoreSound() override { calls.push_back("sound"); }
    // Only notes the request. Nothing is inserted here, so a test that wants a score stored calls
    // InsertScore itself, in the dialog's place.
    void OpenNewHighScoreDialog(int score, HighScoreTable& table) override {
        calls.push_back("dialog " + std::to_string(score));
        dialogTable = &table;
    }
};

// A clock the test moves by hand; it starts a second before midnight UTC.
struct FakeClock {
    system_clock::time_point now = sys_days{2026y / 12 / 18} + 23h + 59min + 59s;
    // The returned function reads `now` through this object at every call, so moving the time
    // affects tables that were built earlier. The clock must therefore stay where it is for as
    // long as they are used.
    HighScoreClock Clock() {
        return [this] { return now; };
    }
};

std::vector<int32_t> Scores(const HighScoreTable& table) {
    std::vector<int32_t> scores;
    for (int place = 0; place < HighScoreTable::PLACES; ++place) {
        scores.push_back(table.Score(place));
    }
    return scores;
}

std::vector<std::string> Names(const HighScoreTable& table) {
    std::vector<std::string> names;
    for (int place = 0; place < HighScoreTable::PLACES; ++place) {
        names.push_back(table.Name(place));
    }
    return names;
}

const std::vector<int32_t> DEFAULT_SCORES{40000, 25000, 15000, 10000, 5000};
const std::vector<std::string> DEFAULT_NAMES{"Subatomic Sally", "Molecular Max", "Organic Oliver",
                                             "Radon Ralph", "Valence Vinnie"};

class HighScoreTableTest : public ::testing::Test {
protected:
    HighScoreTableTest() { table.ResetToDefaults(); }
    // The clock and the host come before the table, which is built from both and destroyed before
    // them.
    FakeClock clock;
    RecordingHost host;
    HighScoreTable table{&host, clock.Clock()};
};

} // namespace

TEST(DayNumber, CountsYearsBy372AndMonthsBy31InUtc) {
    // That is 753672 + 372 + 18 = 754062. Months count from 1 and take 31 numbers each, so the
    // numbers have gaps but no two dates share one: 31 December gives year * 372 + 403 and the
    // next day year * 372 + 404.
    EXPECT_EQ(DayNumber(sys_days{2026y / 12 / 18} + 23h + 59min + 59s), 2026 * 372 + 12 * 31 + 18);
    EXPECT_EQ(DayNumber(sys_days{2027y / 1 / 1}), 2027 * 372 + 31 + 1);
    // The local time zone plays no part: far east of Greenwich it is already the next day.
    const char* oldZone = std::getenv("TZ");
    // Copied before the change, because setenv may invalidate the text that getenv returned.
    const std::string saved = oldZone ? oldZone : "";
    ::setenv("TZ", "Pacific/Kiritimati", 1);
    ::tzset();
    // At 20:00 UTC it is already 10:00 on 1 April in that zone, 14 hours ahead, yet the number is
    // still that of 31 March.
    EXPECT_EQ(DayNumber(sys_days{2026y / 3 / 31} + 20h), 2026 * 372 + 3 * 31 + 31);
    // A variable that was not set before is removed again instead of being left empty. The tzset
    // after it makes the C library take up the restored zone.
    oldZone ? ::setenv("TZ", saved.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();
}

TEST_F(HighScoreTableTest, DefaultsAreTheFivePlayersAndNoScoreOfTheDay) {
    EXPECT_EQ(Scores(table), DEFAULT_SCORES);
    EXPECT_EQ(Names(table), DEFAULT_NAMES);
    // NONE marks a missing score and a missing day alike; in the file both appear as -1.
    EXPECT_EQ(table.TodaysBestScore(), HighScoreTable::NONE);
    EXPECT_EQ(table.TodaysBestDay(), HighScoreTable::NONE);
    EXPECT_EQ(table.TodaysBestName(), "");
    EXPECT_FALSE(table.HasTodaysBest());
}

TEST_F(HighScoreTableTest, AScoreQualifiesWhenItEntersTheFiveOrBeatsTodaysBest) {
    struct Case {
        const char* what;
        int32_t todaysBest; // stored earlier the same day, below the five; NONE = none
        int32_t score;
        bool opens;
    } cases[] = {
        {"a score of 0 never", HighScoreTable::NONE, 0, false},
        {"a negative score never", HighScoreTable::NONE, -10, false},
        {"any positive score while there is no best of the day", HighScoreTable::NONE, 1, true},
        {"equal to the fifth and to today's best", 5000, 5000, false},
        {"one more than the fifth enters", 5000, 5001, true},
        {"above all five", 5000, 40001, true},
        {"below the five but above today's best", 3000, 4000, true},
        {"below the five and equal to today's best", 3000, 3000, false},
        {"below the five and below today's best", 3000, 2999, false},
    };
    for (const Case& c : cases) {
        table.ResetToDefaults();
        // The earlier scores are 5000 and 3000, neither above the default fifth of 5000, so they
        // set today's best and leave the five places alone. With 3000 stored, 4000 misses the five
        // but beats the day's best and opens the dialog; a second 3000 does neither.
        if (c.todaysBest != HighScoreTable::NONE) {
            table.InsertScore(c.todaysBest, "Earlier");
        }
        // The host keeps its record from case to case, so it is emptied just before the call under
        // test.
        host.calls.clear();
        std::vector<std::string> expected;
        if (c.opens) {
            // The order counts as well: first the sound, then the dialog.
            expected = {"sound", "dialog " + std::to_string(c.score)};
        }
        EXPECT_EQ(table.SubmitScore(c.score), c.opens) << c.what;
        EXPECT_EQ(host.calls, expected) << c.what;
        EXPECT_EQ(Scores(table), DEFAULT_SCORES) << c.what << ": submitting stores nothing";
    }
}

TEST_F(HighScoreTableTest, TheDialogIsAskedToInsertIntoTheTableThatQualified) {
    ASSERT_TRUE(table.SubmitScore(12345));
    // The host gets the very table that was asked, not a copy, so the insertion below shows up in
    // `table`. 12345 falls between 15000 and 10000, which is index 3.
    ASSERT_EQ(host.dialogTable, &table);
    host.dialogTable->InsertScore(12345, "Ada");
    EXPECT_EQ(table.Name(3), "Ada");
}

TEST_F(HighScoreTableTest, InsertionTakesThePlaceBelowEqualScoresAndDropsTheLast) {
    struct Case {
        const char* what;
        int32_t score;
        std::vector<int32_t> scores;
        int namedPlace; // where "New" lands; -1 = nowhere
    } cases[] = {
        {"above all moves all five down", 40001, {40001, 40000, 25000, 15000, 10000}, 0},
        {"equal to the first goes second", 40000, {40000, 40000, 25000, 15000, 10000}, 1},
        {"between second and third", 20000, {40000, 25000, 20000, 15000, 10000}, 2},
        {"equal to the fourth goes fifth", 10000, {40000, 25000, 15000, 10000, 10000}, 4},
        {"just above the fifth replaces it", 5001, {40000, 25000, 15000, 10000, 5001}, 4},
        {"equal to the fifth stays out", 5000, DEFAULT_SCORES, -1},
        {"below all stays out", 1, DEFAULT_SCORES, -1},
    };
    for (const Case& c : cases) {
        // Every case starts from the defaults, which also clears today's best; that is why even a
        // score of 1 that misses the five becomes the best of the day.
        table.ResetToDefaults();
        table.InsertScore(c.score, "New");
        EXPECT_EQ(Scores(table), c.scores) << c.what;
        std::vector<std::string> names = DEFAULT_NAMES;
        if (c.namedPlace >= 0) {
            // The expected names move just as the scores do. For a second 40000 "New" goes in at
            // index 1, the names from "Molecular Max" on move down one, and "Valence Vinnie" drops
            // out.
            names.insert(names.begin() + c.namedPlace, "New");
            names.pop_back();
        }
        EXPECT_EQ(Names(table), names) << c.what;
        EXPECT_EQ(table.TodaysBestScore(), c.score) << c.what << ": every first score of a day is its best";
        EXPECT_EQ(table.TodaysBestName(), "New") << c.what;
    }
}

TEST_F(HighScoreTableTest, NamesAreCutAfter29CharactersOrAtANulAndAnEmptyNameStoresNothing) {
    table.InsertScore(50000, "");
    EXPECT_EQ(Scores(table), DEFAULT_SCORES);
    EXPECT_EQ(table.TodaysBestScore(), HighScoreTable::NONE);
    // The length is given because the text starts with a NUL. Cut there, the name is empty, so the
    // score is not stored at all.
    table.InsertScore(50000, std::string_view("\0hidden", 7));
    EXPECT_EQ(Scores(table), DEFAULT_SCORES);

    table.InsertScore(50000, std::string(40, 'x'));
    // 29 characters and the terminator fill the 30 bytes a name has in the file.
    EXPECT_EQ(table.Name(0), std::string(29, 'x'));
    EXPECT_EQ(table.TodaysBestName(), std::string(29, 'x'));
    table.InsertScore(60000, std::string_view("Bo\0b", 4));
    EXPECT_EQ(table.Name(0), "Bo");
}

TEST_F(HighScoreTableTest, TodaysBestIsReplacedOnlyByAHigherScoreUntilTheUtcDayChanges) {
    table.InsertScore(3000, "First");
    // An equal score does not take over today's best; whoever reached it first keeps it.
    table.InsertScore(3000, "Tie");
    table.InsertScore(2000, "Lower");
    EXPECT_EQ(table.TodaysBestName(), "First");
    table.InsertScore(3001, "Higher");
    EXPECT_EQ(table.TodaysBestName(), "Higher");
    EXPECT_TRUE(table.HasTodaysBest());
    // 3001 equals today's best and is below the fifth place, so it no longer qualifies.
    EXPECT_FALSE(table.SubmitScore(3001));

    // One second on from 23:59:59. The table itself is not touched, so the check below shows that
    // it compares its stored day with the clock when asked.
    clock.now += 1s; // midnight UTC
    EXPECT_FALSE(table.HasTodaysBest());
    EXPECT_TRUE(table.SubmitScore(1)) << "the first positive score of a new day always qualifies";
    // 10 is far below yesterday's 3001 but replaces it, because the stored best belongs to another
    // day.
    table.InsertScore(10, "Morning");
    EXPECT_EQ(table.TodaysBestScore(), 10);
    EXPECT_EQ(table.TodaysBestName(), "Morning");
    EXPECT_EQ(table.TodaysBestDay(), DayNumber(clock.now));
    EXPECT_EQ(Scores(table), DEFAULT_SCORES) << "a score below the five changes only today's best";
}

TEST_F(HighScoreTableTest, DisplayNamesShowBytesOutsideThePrintableRangeAsQuestionMarks) {
    // The raw name keeps its bytes and only the display form replaces them. '~' (126) and the
    // space (32) are the two ends of the printable range and stay as they are.
    table.InsertScore(50000, "A\x01\x7f\xff~ ");
    EXPECT_EQ(table.Name(0), "A\x01\x7f\xff~ ");
    EXPECT_EQ(table.DisplayName(0), "A???~ ");
    EXPECT_EQ(table.TodaysBestDisplayName(), "A???~ ");
}

namespace {

void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    // Shifted as unsigned, so a negative value gives its two's complement bytes: -1 becomes four
    // bytes of 0xFF. The low byte goes first.
    const auto v = uint32_t(value);
    bytes[at] = uint8_t(v & 0xFF);
    bytes[at + 1] = uint8_t((v >> 8) & 0xFF);
    bytes[at + 2] = uint8_t((v >> 16) & 0xFF);
    bytes[at + 3] = uint8_t(v >> 24);
}

void PutText(std::vector<uint8_t>& bytes, size_t at, std::string_view text) {
    // No terminator is written; the buffer starts out filled with zeros, so the byte after a
    // shorter text already ends it.
    std::copy(text.begin(), text.end(), bytes.begin() + long(at));
}

// Both tables as the file holds them, written out field by field at the offsets of the format.
std::vector<uint8_t> KnownFileBytes(int32_t actionDay) {
    // Two records of 208 bytes. In each, the scores start at 0, the names at 20, today's best
    // score is at 170, its name at 174 and its day at 204.
    std::vector<uint8_t> bytes(416, 0);
    const int32_t strategy[5] = {40000, 25000, 15000, 10000, 5000};
    const int32_t action[5] = {70000, 40000, 25000, 15000, 10000};
    const char* actionNames[5] = {"Zed", "Subatomic Sally", "Molecular Max", "Organic Oliver", "Radon Ralph"};
    for (size_t k = 0; k < 5; ++k) {
        Put32(bytes, 0 + 4 * k, strategy[k]);
        PutText(bytes, 20 + 30 * k, DEFAULT_NAMES[k]);
        Put32(bytes, 208 + 4 * k, action[k]);
        PutText(bytes, 208 + 20 + 30 * k, actionNames[k]);
    }
    // The STRATEGY table has no best of the day, so both its score and its day are -1 and its name
    // stays empty.
    Put32(bytes, 170, -1);
    Put32(bytes, 204, -1);
    Put32(bytes, 208 + 170, 70000);
    PutText(bytes, 208 + 174, "Zed");
    Put32(bytes, 208 + 204, actionDay);
    return bytes;
}

// Gives each test its own empty folder and two tables on the fake clock, and collects what the
// file code reports in `log`.
class HighScoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "moltrix-hs-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and `pattern` holds
        // the real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        for (HighScoreTable& t : tables) {
            // No host is needed, since the file tests insert scores but do not submit them.
            t = HighScoreTable(nullptr, clock.Clock());
        }
    }
    void TearDown() override {
        std::error_code ec;
        // One test takes away the right to write in the folder. It has to come back first, or the
        // files inside could not be removed. The error codes keep a failed cleanup from throwing.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder, ec);
    }
    fs::path File() const { return folder / "HS.CFG"; }
    void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static std::vector<uint8_t> Contents(const fs::path& file) { return Kivo::ReadFileBytes(file).value(); }

    FakeClock clock;
    fs::path folder;
    std::array<HighScoreTable, 2> tables;
    std::ostringstream log;
};

} // namespace

TEST_F(HighScoreFileTest, WritesBothTablesByteForByteAndReadsThemBack) {
    tables[0].ResetToDefaults();
    tables[1].ResetToDefaults();
    tables[1].InsertScore(70000, "Zed");
    const std::vector<uint8_t> expected = KnownFileBytes(DayNumber(clock.now));

    const auto encoded = EncodeHighScores(tables);
    EXPECT_EQ(std::vector<uint8_t>(encoded.begin(), encoded.end()), expected);

    HighScoreFile file(File(), log);
    ASSERT_TRUE(file.Write(tables));
    EXPECT_EQ(Contents(File()), expected);

    // The new tables use the same clock, so the stored day still counts as today and Zed's score
    // is recognised as the day's best.
    std::array<HighScoreTable, 2> again{HighScoreTable(nullptr, clock.Clock()),
                                        HighScoreTable(nullptr, clock.Clock())};
    HighScoreFile(File(), log).Read(again);
    EXPECT_EQ(Names(again[1]), Names(tables[1]));
    EXPECT_EQ(Scores(again[1]), Scores(tables[1]));
    EXPECT_EQ(again[1].TodaysBestName(), "Zed");
    EXPECT_TRUE(again[1].HasTodaysBest());
    EXPECT_FALSE(again[0].HasTodaysBest());
    EXPECT_EQ(log.str(), "");
}

TEST_F(HighScoreFileTest, AMissingFileGivesTheDefaultsQuietlyAndIsCreatedAtTheNextWrite) {
    WriteBytes(folder / ".HS.CFG.Ab12Cd", std::vector<uint8_t>(100, 1)); // left by a killed writer
    HighScoreFile file(File(), log);
    file.Read(tables);
    // Reading already clears away the leftover temporary file; it does not wait for the next
    // write.
    EXPECT_FALSE(fs::exists(folder / ".HS.CFG.Ab12Cd"));
    EXPECT_EQ(Scores(tables[0]), DEFAULT_SCORES);
    EXPECT_EQ(Names(tables[1]), DEFAULT_NAMES);
    EXPECT_EQ(log.str(), "");
    ASSERT_TRUE(file.Write(tables));
    EXPECT_EQ(Contents(File()).size(), 416u);
    // There was no earlier file, so there is nothing to keep beside the new one.
    EXPECT_FALSE(fs::exists(file.DamagedPath()));
}

TEST_F(HighScoreFileTest, ADamagedFileIsReadAsFarAsItReachesAndKeptBesideAtTheNextWrite) {
    const std::vector<uint8_t> whole = KnownFileBytes(1234);
    auto prefix = [&](size_t n) { return std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)); };
    std::vector<uint8_t> longer = whole;
    longer.push_back(7);
    std::vector<uint8_t> unterminated = whole;
    // Fills all five name fields and the name of today's best without leaving a single NUL, so the
    // reader has to stop at the field's own limit.
    std::fill(unterminated.begin() + 20, unterminated.begin() + 170, uint8_t('N'));
    std::fill(unterminated.begin() + 174, unterminated.begin() + 204, uint8_t('\xff'));

    // What lies beyond the end of a short file reads as zero. 40000 is 0x9C40, so one byte gives
    // 0x40. 27 bytes hold the 20 of the scores and the seven letters "Subatom". The last day
    // starts at 412, and 1234 (0x04D2) fits in its two low bytes, so a cut at 414 loses nothing of
    // it.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool damaged;
        int32_t firstScore;       // STRATEGY place 1
        std::string firstName;    // STRATEGY place 1
        int32_t actionFirstScore; // ACTION place 1
        int32_t actionDay;
    } cases[] = {
        {"empty", {}, true, 0, "", 0, 0},
        {"one byte: the low byte of the first score", prefix(1), true, 0x40, "", 0, 0},
        {"cut inside the first name", prefix(27), true, 40000, "Subatom", 0, 0},
        {"only the first record", prefix(208), true, 40000, "Subatomic Sally", 0, 0},
        {"cut before the last day's high bytes", prefix(414), true, 40000, "Subatomic Sally", 70000, 1234},
        {"one byte too long", longer, true, 40000, "Subatomic Sally", 70000, 1234},
        {"whole", whole, false, 40000, "Subatomic Sally", 70000, 1234},
        {"names without terminators", unterminated, false, 40000, std::string(29, 'N'), 70000, 1234},
    };
    for (const Case& c : cases) {
        // Removes the copy an earlier case left behind, so the check for it further down speaks of
        // this case alone.
        fs::remove(folder / "HS.CFG.damaged");
        WriteBytes(File(), c.bytes);
        log.str("");
        HighScoreFile file(File(), log);
        file.Read(tables);
        EXPECT_EQ(tables[0].Score(0), c.firstScore) << c.what;
        EXPECT_EQ(tables[0].Name(0), c.firstName) << c.what;
        EXPECT_EQ(tables[1].Score(0), c.actionFirstScore) << c.what;
        EXPECT_EQ(tables[1].TodaysBestDay(), c.actionDay) << c.what;
        EXPECT_LE(tables[0].TodaysBestName().size(), 29u) << c.what;
        const std::string told = log.str();
        if (c.damaged) {
            EXPECT_NE(told.find("HS.CFG\" is damaged ("), std::string::npos) << c.what << ": " << told;
            EXPECT_NE(told.find("HS.CFG.damaged"), std::string::npos) << c.what;
            // The damage is reported once, on one line.
            EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << c.what;
        } else {
            EXPECT_EQ(told, "") << c.what;
        }

        ASSERT_TRUE(file.Write(tables)) << c.what;
        // By now the file is whole again. This second write must not replace the damaged copy with
        // the good file, or the original bytes would be lost.
        ASSERT_TRUE(file.Write(tables)) << c.what << ": every shutdown writes";
        EXPECT_EQ(Contents(File()).size(), 416u) << c.what;
        EXPECT_EQ(fs::exists(file.DamagedPath()), c.damaged) << c.what;
        if (c.damaged) {
            EXPECT_EQ(Contents(file.DamagedPath()), c.bytes)
                << c.what << ": a second write keeps the damaged copy";
        }
    }
}

TEST_F(HighScoreFileTest, FlippedBytesReadWithoutHarmAndNamesStayDisplaySafe) {
    std::vector<uint8_t> bytes = KnownFileBytes(1234);
    // A fixed start value gives the same sequence on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps around by design.
    uint32_t state = 12345;
    for (uint8_t& b : bytes) {
        state = state * 1103515245u + 12345u;
        // Changes about one byte in three and leaves the length alone, so the file still has the
        // right size.
        if ((state >> 16) % 3 == 0) {
            b = uint8_t(state >> 24);
        }
    }
    WriteBytes(File(), bytes);
    HighScoreFile file(File(), log);
    file.Read(tables);
    EXPECT_EQ(log.str(), "") << "a file of the right size is taken as it is";
    for (const HighScoreTable& t : tables) {
        for (int place = 0; place < HighScoreTable::PLACES; ++place) {
            EXPECT_LE(t.Name(place).size(), 29u);
            for (char ch : t.DisplayName(place)) {
                // Where char is signed, bytes above 127 are negative and fail the lower bound, so
                // they are caught as well.
                EXPECT_TRUE(ch >= 32 && ch <= 126) << int(ch);
            }
        }
    }
    // Whatever the first read made of the bytes must come through a write and another read
    // unchanged.
    ASSERT_TRUE(file.Write(tables));
    std::array<HighScoreTable, 2> again{HighScoreTable(nullptr, clock.Clock()),
                                        HighScoreTable(nullptr, clock.Clock())};
    HighScoreFile(File(), log).Read(again);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(Scores(again[k]), Scores(tables[k]));
        EXPECT_EQ(Names(again[k]), Names(tables[k]));
        EXPECT_EQ(again[k].TodaysBestScore(), tables[k].TodaysBestScore());
    }
}

TEST_F(HighScoreFileTest, AHugeFileIsNotReadWholeAndIsKeptBeside) {
    {
        std::ofstream(File(), std::ios::binary)
            .write(reinterpret_cast<const char*>(KnownFileBytes(1).data()), 416);
    }
    // Widened before the shift, since 4 << 30 does not fit in an int. The size becomes 4294967296
    // bytes, the number the message must name.
    fs::resize_file(File(), uintmax_t(4) << 30); // sparse: takes no room on disk
    HighScoreFile file(File(), log);
    file.Read(tables);
    // The first 416 bytes are still the known tables, so they are read in spite of the wrong size.
    EXPECT_EQ(tables[1].Score(0), 70000);
    EXPECT_NE(log.str().find("(4294967296 bytes instead of 416)"), std::string::npos) << log.str();
    ASSERT_TRUE(file.Write(tables));
    // The file set aside has its full size, not just the part that was read.
    EXPECT_EQ(fs::file_size(file.DamagedPath()), uintmax_t(4) << 30);
    EXPECT_EQ(Contents(File()).size(), 416u);
}

TEST_F(HighScoreFileTest, AFolderInTheWayGivesTheDefaultsAndIsLeftAlone) {
    // With something inside, the folder cannot simply be replaced by a file of the same name.
    fs::create_directories(File() / "inside");
    HighScoreFile file(File(), log);
    file.Read(tables);
    EXPECT_EQ(Scores(tables[0]), DEFAULT_SCORES);
    EXPECT_NE(log.str().find("HS.CFG\" is not a file that can be read"), std::string::npos) << log.str();
    // Emptied so that the checks below see only what Write reports.
    log.str("");
    Kivo::FileResult result = file.Write(tables);
    EXPECT_FALSE(result);
    EXPECT_NE(log.str().find("high scores: not saved: "), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("HS.CFG"), std::string::npos) << log.str();
    EXPECT_TRUE(fs::is_directory(File() / "inside"));
    EXPECT_FALSE(fs::exists(file.DamagedPath()));
}

TEST_F(HighScoreFileTest, AReadOnlyFolderKeepsTheOldFileWhetherWholeOrDamaged) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"whole", KnownFileBytes(1)},
        {"damaged", std::vector<uint8_t>(100, 'x')},
    };
    for (const Case& c : cases) {
        // The case before left the folder read-only, so writing is allowed again while the next
        // file is put in place.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        WriteBytes(File(), c.bytes);
        // Everyone keeps the right to read and enter the folder, so the unprivileged child can
        // still reach the file and only creating or replacing one is refused.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        log.str("");
        HighScoreFile file(File(), log);
        file.Read(tables);
        tables[0].InsertScore(99999, "Lost");
        // Root ignores folder permissions, so the write is tried by an unprivileged child.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child works on copies of the log and the tables, so its exit code is all that comes
        // back: 0 when the write failed with a message, 1 when it did not, 2 when root's rights
        // could not be dropped. _exit leaves at once, without running the rest of the test or the
        // cleanup of the folder.
        if (child == 0) {
            if (::geteuid() == 0 && ::setuid(65534) != 0) {
                ::_exit(2);
            }
            log.str("");
            Kivo::FileResult result = file.Write(tables);
            const bool told = log.str().starts_with("high scores: not saved: ") && !result.error.empty();
            ::_exit(!result && told ? 0 : 1);
        }
        int status = 0;
        // Waits for the child to finish, so that the checks on the folder see the result of its
        // attempt.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what << ": the write did not fail with a message";
        // The failed write left the old bytes in place and moved nothing aside, even when the file
        // was damaged.
        EXPECT_EQ(Contents(File()), c.bytes) << c.what;
        EXPECT_FALSE(fs::exists(file.DamagedPath())) << c.what;
    }
}
