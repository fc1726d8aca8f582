/*
 * Checks the replay file format from both sides: what EncodeReplay and WriteReplayFile put out
 * must read back equal, and bytes that break a rule must be refused with a message that says
 * which. The refusal tests start from SmallReplay's encoding and change it at fixed offsets, so
 * the offsets below hold just as long as that replay and the format keep their shape. Changed
 * files get a fresh checksum where the rule behind it is to be reached. The recorder tests at the
 * end cover which calls add to a recording and what a new one keeps of the last.
 */
#include "game/replay/ReplayFile.h"
#include "ReplayTestSupport.h"
#include "game/replay/ReplayRecorder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using ReplayTesting::EdgeReplay;
using ReplayTesting::SmallReplay;

// Offsets in SmallReplay's file (its program version is four characters long).
constexpr size_t VERSION_AT = 8;
// The length byte of the program version; its characters follow from byte 11, which for "2.52"
// means bytes 11 to 14.
constexpr size_t PROGRAM_VERSION_AT = 10;
// The four bytes of the game type lie between the version text and this flag: 11 + 4 + 4 = 19.
constexpr size_t EXPERT_AT = 19;
// Five four-byte values follow the expert flag, from byte 20 to byte 39, before this flag.
constexpr size_t ENDED_AT = 40;
// The count takes bytes 41 to 44, so the first event starts at 45 with its four-byte tick, and its
// kind is at 49.
constexpr size_t EVENT_COUNT_AT = 41;
// Counted from the end, 19 bytes back, so that the events' size does not matter. It holds for a
// replay with one snapshot of three bytes.
constexpr size_t SNAPSHOT_COUNT_FROM_END = 4 + 4 + 4 + 3 + 4; // checksum, snapshot bytes and fields, count

// Writes the low `size` bytes of the value, lowest first: 0xffff with size 2 gives ff ff, and 1000
// with size 4 gives e8 03 00 00. The size may be at most 4, as a wider shift of a 32-bit value is
// undefined. A position past the end throws instead of growing the file.
void PutInt(Bytes& bytes, size_t at, uint32_t value, size_t size = 4) {
    for (size_t k = 0; k < size; ++k) {
        bytes.at(at + k) = static_cast<uint8_t>(value >> (8 * k));
    }
}

// Gives a changed file its correct checksum again, so only the change itself can refuse it.
void Reseal(Bytes& bytes) {
    // The checksum is the last four bytes and covers everything before them. The bytes must number
    // at least four, or the subtraction wraps round.
    PutInt(bytes, bytes.size() - 4, static_cast<uint32_t>(crc32_z(0, bytes.data(), bytes.size() - 4)));
}

// Uses EXPECT and not ASSERT, so that the error is still returned and the caller can print it with
// its own case.
std::string Refusal(const Bytes& bytes) {
    const ReplayReadResult read = DecodeReplay(bytes);
    EXPECT_FALSE(read.replay.has_value());
    return read.error;
}

// Each replay goes through memory first and then through a file. The file is the same one each
// time, so the second and third writes also replace an existing replay.
TEST(ReplayFileTest, ReplaysReadBackAsTheyWereAtTheEdgesOfEveryRange) {

    const ReplayTesting::TempFolder folder;
    const std::filesystem::path file = folder.path / "round-trip.mrp";
    for (const Replay& replay : {Replay{}, SmallReplay(), EdgeReplay()}) {
        const ReplayReadResult read = DecodeReplay(EncodeReplay(replay));
        ASSERT_TRUE(read.replay.has_value()) << read.error;
        EXPECT_EQ(*read.replay, replay);
        EXPECT_EQ(read.error, "");

        std::string error;
        ASSERT_TRUE(WriteReplayFile(file, replay, error)) << error;
        const ReplayReadResult fromFile = ReadReplayFile(file);
        ASSERT_TRUE(fromFile.replay.has_value()) << fromFile.error;
        EXPECT_EQ(*fromFile.replay, replay);
    }
}

TEST(ReplayFileTest, EveryCutAndEveryFlippedByteIsRefused) {
    const Bytes whole = EncodeReplay(SmallReplay());
    for (size_t length = 0; length < whole.size(); ++length) {
        // Below 14 bytes the message tells the size; from 14 on the file is long enough to be
        // checked, and its checksum no longer fits.
        const std::string error = Refusal(Bytes(whole.begin(), whole.begin() + long(length)));
        EXPECT_NE(error.find(length < 14 ? "cut short: it has only" : "damaged or cut short"),
                  std::string::npos)
            << length << ": " << error;
    }
    for (size_t at = 0; at < whole.size(); ++at) {
        // The lowest and the highest bit of each byte are tried. A flip in bytes 8 and 9 must also
        // be called damage, not an unknown format version, so the checksum has to be judged before
        // the version.
        for (uint8_t bit : {0x01, 0x80}) {
            Bytes flipped = whole;
            flipped[at] ^= bit;
            const std::string error = Refusal(flipped);
            EXPECT_NE(error.find(at < 8 ? "not a Moltrix replay" : "damaged"), std::string::npos)
                << at << ": " << error;
        }
    }
}

// A file with a correct checksum that still holds what no replay may: made from SmallReplay
// changed by `edit`, then by `patch` on its bytes.
struct HostileCase {
    // Shown when the case fails, to tell it from the others in the table.
    const char* name;
    // Runs on the replay before it is encoded; left empty when the bad value can only be made in
    // the bytes.
    std::function<void(Replay&)> edit;
    // Runs on the encoded bytes before they are sealed again, so it may also change their number.
    std::function<void(Bytes&)> patch;
    // A part of the expected message, not the whole of it.
    const char* refusal;
};

void SetEvent(Replay& replay, size_t index, ReplayEventKind kind, int16_t x, int16_t y, int32_t value) {
    ReplayEvent& event = replay.events.at(index);
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.value = value;
}

// Returns an edit for the table that overwrites one of SmallReplay's events but keeps its tick, so
// the order of ticks stays right and just the new value can be refused. The arguments are captured
// by copy because the edit runs long after this call.
std::function<void(Replay&)> Event(size_t index, ReplayEventKind kind, int16_t x, int16_t y, int32_t value) {
    return [=](Replay& replay) { SetEvent(replay, index, kind, x, y, value); };
}

std::function<void(Bytes&)> Byte(size_t at, uint8_t value) {
    return [=](Bytes& bytes) { bytes.at(at) = value; };
}

const std::vector<HostileCase>& HostileCases() {
    using K = ReplayEventKind;
    // For mouse presses the value is the button plus 256 times the clicks: 257 is one click of
    // button 1, 256 + 4 is button 4, and 1 + 4 * 256 is four clicks. The tick cases lean on
    // SmallReplay, whose event 3 is at tick 2 and whose recording ends at tick 6. The case cut to
    // 20 + 4 bytes keeps 20 bytes of content, and its last four are overwritten by the new
    // checksum.
    static const std::vector<HostileCase> cases = {
        {"not a replay", {}, [](Bytes& bytes) { bytes[0] = 0x89; }, "not a Moltrix replay"},
        {"format 0", {}, [](Bytes& bytes) { PutInt(bytes, VERSION_AT, 0, 2); }, "format version is 0"},
        {"format 2", {}, [](Bytes& bytes) { PutInt(bytes, VERSION_AT, 2, 2); }, "made by a newer version"},
        {"format 65535",
         {},
         [](Bytes& bytes) { PutInt(bytes, VERSION_AT, 0xffff, 2); },
         "made by a newer version"},
        {"program version 65 long",
         {},
         Byte(PROGRAM_VERSION_AT, 65),
         "program version's length at byte 10 is 65"},
        {"program version with a line break", {}, Byte(PROGRAM_VERSION_AT + 2, '\n'), "not printable"},
        {"program version with DEL", {}, Byte(PROGRAM_VERSION_AT + 1, 0x7f), "not printable"},
        {"game type -1", [](Replay& r) { r.start.gameType = -1; }, {}, "game type"},
        {"game type 2", [](Replay& r) { r.start.gameType = 2; }, {}, "game type"},
        {"expert flag 2", {}, Byte(EXPERT_AT, 2), "expert flag at byte 19 is 2"},
        {"starting level 0", [](Replay& r) { r.start.level = 0; }, {}, "starting level"},
        {"starting level 42", [](Replay& r) { r.start.level = 42; }, {}, "starting level"},
        {"score -1", [](Replay& r) { r.outcome.score = -1; }, {}, "score"},
        {"level reached -1", [](Replay& r) { r.outcome.level = -1; }, {}, "level reached"},
        {"ended flag 255", {}, Byte(ENDED_AT, 255), "ended flag at byte 40 is 255"},
        {"kind 0", {}, Byte(EVENT_COUNT_AT + 4 + 4, 0), "event kind at byte 49 is 0"},
        {"kind 9", {}, Byte(EVENT_COUNT_AT + 4 + 4, 9), "event kind at byte 49 is 9"},
        {"mouse x -1", Event(0, K::MouseMove, -1, 0, 0), {}, "mouse x"},
        {"mouse x 640", Event(0, K::MouseMove, 640, 0, 0), {}, "mouse x"},
        {"mouse y 480", Event(1, K::MouseDown, 0, 480, 257), {}, "mouse y"},
        {"mouse y -32768", Event(2, K::MouseUp, 0, -32768, 1), {}, "mouse y"},
        {"button 0 pressed", Event(1, K::MouseDown, 0, 0, 256), {}, "mouse button"},
        {"button 4 pressed", Event(1, K::MouseDown, 0, 0, 256 + 4), {}, "mouse button"},
        {"no click", Event(1, K::MouseDown, 0, 0, 1), {}, "mouse button"},
        {"four clicks", Event(1, K::MouseDown, 0, 0, 1 + 4 * 256), {}, "mouse button"},
        {"button 0 released", Event(2, K::MouseUp, 0, 0, 0), {}, "mouse button"},
        {"button 4 released", Event(2, K::MouseUp, 0, 0, 4), {}, "mouse button"},
        {"key -1", Event(3, K::KeyDown, 0, 0, -1), {}, "key code"},
        {"key 256", Event(4, K::KeyUp, 0, 0, 256), {}, "key code"},
        {"character 0", Event(5, K::Character, 0, 0, 0), {}, "character"},
        {"character 256", Event(5, K::Character, 0, 0, 256), {}, "character"},
        {"pause count -1", Event(6, K::PauseCount, 0, 0, -1), {}, "pause count"},
        {"pause count 1001", Event(6, K::PauseCount, 0, 0, 1001), {}, "pause count"},
        {"action 256", Event(7, K::Action, 0, 0, 256), {}, "action"},
        {"ticks going back",
         [](Replay& r) { r.events[4].tick = 1; },
         {},
         "event 4 goes back from tick 2 to tick 1"},
        {"event after the end",
         [](Replay& r) { r.events[7].tick = 7; },
         {},
         "comes after the recording's end"},
        {"snapshot going back",
         [](Replay& r) {
             // With the snapshot already there the ticks become 2, 3, 2, so it is the one at index
             // 2 that goes back.
             r.snapshots.push_back({3, {}});
             r.snapshots.push_back({2, {}});
         },
         {},
         "snapshot 2 goes back"},
        {"snapshot after the end",
         [](Replay& r) { r.snapshots[0].tick = 7; },
         {},
         "comes after the recording's end"},
        {"snapshot over 1 MiB",
         [](Replay& r) { r.snapshots[0].bytes.resize(REPLAY_SNAPSHOT_MAX_BYTES + 1); },
         {},
         "snapshot's length"},
        {"snapshot longer than the file",
         {},
         [](Bytes& bytes) { PutInt(bytes, bytes.size() - 4 - 3 - 4, 1000); },
         "longer than the 3 bytes left"},
        {"huge event count",
         {},
         [](Bytes& bytes) { PutInt(bytes, EVENT_COUNT_AT, 0xffffffff); },
         "counts 4294967295 events"},
        {"cut inside the start",
         {},
         [](Bytes& bytes) { bytes.resize(20 + 4); },
         "ends at byte 20, before its starting level"},
        {"huge snapshot count",
         {},
         [](Bytes& bytes) { PutInt(bytes, bytes.size() - SNAPSHOT_COUNT_FROM_END, 0x7fffffff); },
         "counts 2147483647 snapshots"},
        {"bytes after the end",
         {},
         [](Bytes& bytes) {
             // Put in before the checksum, so they count as content left over after the last
             // snapshot.
             bytes.insert(bytes.end() - 4, {0, 0});
         },
         "2 bytes after its last snapshot"},
    };
    return cases;
}

TEST(ReplayFileTest, HostileFilesWithACorrectChecksumAreRefusedWithWhy) {
    for (const HostileCase& hostile : HostileCases()) {
        Replay replay = SmallReplay();
        if (hostile.edit) {
            hostile.edit(replay);
        }
        Bytes bytes = EncodeReplay(replay);
        if (hostile.patch) {
            hostile.patch(bytes);
        }
        // Has to come after the patch; with the old checksum a patched file would be refused as
        // damaged and its own rule would not be reached.
        Reseal(bytes);
        const std::string error = Refusal(bytes);
        EXPECT_NE(error.find(hostile.refusal), std::string::npos) << hostile.name << ": " << error;
    }
}

TEST(ReplayFileTest, AReplayThatCannotBeReadBackIsNotWrittenAndTheOldFileStays) {
    const ReplayTesting::TempFolder temp;
    const std::filesystem::path& folder = temp.path;
    const std::filesystem::path file = folder / "kept.mrp";
    std::string error;
    ASSERT_TRUE(WriteReplayFile(file, SmallReplay(), error)) << error;

    Replay bad = SmallReplay();
    bad.events[0].x = 640;
    EXPECT_FALSE(WriteReplayFile(file, bad, error));
    EXPECT_NE(error.find("mouse x"), std::string::npos) << error;
    // The parent of this path is a file and not a folder, so nothing can be created there.
    EXPECT_FALSE(WriteReplayFile(folder / "kept.mrp" / "inside.mrp", SmallReplay(), error));
    EXPECT_NE(error.find("inside.mrp"), std::string::npos) << error;
    EXPECT_EQ(ReadReplayFile(file).replay, SmallReplay());

    EXPECT_NE(ReadReplayFile(folder / "missing.mrp").error.find("cannot be read"), std::string::npos);
}

// Follows one recorder through its states: Add is ignored before Begin, after Finish and after
// Stop, and Resume takes up a finished replay with its events kept and its ended flag cleared.
TEST(ReplayRecorderTest, RecordsOnlyBetweenBeginAndFinishAndGoesOnAfterResume) {
    ReplayRecorder recorder;
    const ReplayEvent move{3, ReplayEventKind::MouseMove, 1, 2, 0};
    recorder.Add(move);
    EXPECT_FALSE(recorder.Recording());
    EXPECT_TRUE(recorder.Current().events.empty());

    recorder.Begin({0, false, 5, 99}, std::string(70, 'x') + "\n");
    EXPECT_TRUE(recorder.Recording());
    EXPECT_EQ(recorder.Current().programVersion, std::string(64, 'x'));
    recorder.Add(move);
    recorder.AddSnapshot({3, {9}});
    recorder.Finish({4, 10, 5, true});
    recorder.Add(move);
    EXPECT_FALSE(recorder.Recording());
    EXPECT_EQ(recorder.Current().events.size(), 1u);
    EXPECT_EQ(recorder.Current().snapshots.size(), 1u);
    EXPECT_EQ(recorder.Current().outcome.score, 10);

    // A copy, since the next Begin empties what Current returns.
    const Replay finished = recorder.Current();
    recorder.Begin({1, true, 1, 7}, "v");
    EXPECT_TRUE(recorder.Current().events.empty());
    recorder.Resume(finished);
    EXPECT_TRUE(recorder.Recording());
    EXPECT_FALSE(recorder.Current().outcome.ended);
    recorder.Add(move);
    // One event came with the resumed replay and one was added since.
    EXPECT_EQ(recorder.Current().events.size(), 2u);
    recorder.Stop();
    recorder.Add(move);
    EXPECT_EQ(recorder.Current().events.size(), 2u);
}

// Every new game appends into the room the last one grew: growing it again costs each tick more.
TEST(ReplayRecorderTest, ANewRecordingStartsEmptyButKeepsTheRoomOfTheLast) {
    ReplayRecorder recorder;
    recorder.Begin({0, false, 5, 99}, "old");
    for (uint32_t tick = 0; tick < 1000; ++tick) {
        recorder.Add({tick, ReplayEventKind::MouseMove, 1, 2, 0});
    }
    recorder.AddSnapshot({3, {9}});
    recorder.Finish({1000, 10, 5, true});
    // Read before the next Begin, to compare with the room left after it.
    const size_t room = recorder.Current().events.capacity();

    recorder.Begin({1, true, 1, 7}, "new");
    Replay fresh;
    fresh.programVersion = "new";
    fresh.start = {1, true, 1, 7};
    // Comparing with a replay that has just the new version and start also shows that the
    // snapshots and the outcome were reset.
    EXPECT_EQ(recorder.Current(), fresh) << "nothing of the last game is left";
    EXPECT_EQ(recorder.Current().events.capacity(), room);
}

} // namespace
