/*
 * Turns board input into replay events, packs and unpacks the start of a continued game, and keeps
 * the position within a replay being played. EventsOf may give no event, one or two for an input.
 * While playing, SnapshotDue and EventsDue each move their own index forward through the
 * recording, so ticks have to be asked for in rising order. Finish or Refuse then sets the result
 * and the verdict that the player sees.
 */
#include "game/app/ReplayPlayback.h"

#include "framework/widgets/WidgetManager.h"
#include "game/board/SaveFile.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint8_t RESUME_STATE_VERSION = 1;
constexpr std::size_t RESUME_STATE_HEAD = 1 + 4 + 1 + 1; // version, seed, type, expert

constexpr int32_t LEFT_BUTTON = 1;
constexpr int32_t RIGHT_BUTTON = 3;
constexpr int32_t CLICKS_MAX = 3;

ReplayEvent At(uint32_t tick, ReplayEventKind kind, const Kivo::ManagerInput& input, int32_t value = 0) {
    // Clamping to the frame also keeps the position within what the 16-bit event fields can hold.
    return {.tick = tick,
            .kind = kind,
            .x = int16_t(std::clamp(input.x, 0, REPLAY_FRAME_WIDTH - 1)),
            .y = int16_t(std::clamp(input.y, 0, REPLAY_FRAME_HEIGHT - 1)),
            .value = value};
}

ReplayEvent Valued(uint32_t tick, ReplayEventKind kind, int32_t value) {
    return {.tick = tick, .kind = kind, .value = value};
}

ReplayEvent ActionAt(uint32_t tick, ReplayAction action) {
    return Valued(tick, ReplayEventKind::Action, int32_t(action));
}

bool InsideFrame(const Kivo::ManagerInput& input) {
    return input.x >= 0 && input.x < REPLAY_FRAME_WIDTH && input.y >= 0 && input.y < REPLAY_FRAME_HEIGHT;
}

} // namespace

std::vector<uint8_t> EncodeResumeState(const ResumeState& state) {
    SaveWriter file;
    file.Byte(RESUME_STATE_VERSION);
    file.Int32(int32_t(state.seed));
    file.Byte(uint8_t(state.gameType));
    file.Bool(state.expert);
    // The saved game goes last: the decoder takes every byte after the seven of the head as the
    // saved game.
    file.Bytes(state.savedGame);
    return file.Data();
}

std::optional<ResumeState> DecodeResumeState(std::span<const uint8_t> bytes) {
    if (bytes.size() < RESUME_STATE_HEAD) {
        return std::nullopt;
    }
    // The reader gets the head alone, so ExpectEnd below checks the head's length and does not
    // trip over the saved game that follows.
    SaveReader file(bytes.first(RESUME_STATE_HEAD));
    if (file.Byte("version") != RESUME_STATE_VERSION) {
        return std::nullopt;
    }
    ResumeState state;
    state.seed = uint32_t(file.Int32("seed"));
    state.gameType = file.Byte("game type", 1);
    state.expert = file.Byte("expert", 1) != 0;
    file.ExpectEnd();
    // Errors are looked at once, after all the reads, so nothing read from the head may be used
    // outside before this point.
    if (!file.Error().empty()) {
        return std::nullopt;
    }
    state.savedGame.assign(bytes.begin() + RESUME_STATE_HEAD, bytes.end());
    return state;
}

std::vector<ReplayEvent> EventsOf(const Kivo::ManagerInput& input, uint32_t tick) {
    using Kind = Kivo::ManagerInput::Kind;
    // The sign of the value carries the button: negative is the right one, zero or positive the
    // left.
    const int32_t button = input.value < 0 ? RIGHT_BUTTON : LEFT_BUTTON;
    switch (input.kind) {
    case Kind::MouseMove:
        // Off the frame the pointer is over nothing of the board.
        if (!InsideFrame(input)) {
            return {ActionAt(tick, ReplayAction::MouseExit)};
        }
        return {At(tick, ReplayEventKind::MouseMove, input)};
    case Kind::MouseDrag:
        // The Drag action must come before the move, since it marks the next move as a drag.
        // Unlike a plain move, a drag off the frame does not become MouseExit; its position is
        // held at the edge.
        return {ActionAt(tick, ReplayAction::Drag), At(tick, ReplayEventKind::MouseMove, input)};
    case Kind::MouseDown: {
        const int32_t clicks = std::clamp(input.value < 0 ? -input.value : input.value, 1, CLICKS_MAX);
        // Button and click count share one value: a right double click arrives as -2 and gives 3 +
        // 256 * 2 = 515. A count of 0 is stored as 1, one above 3 as 3.
        return {At(tick, ReplayEventKind::MouseDown, input, button + 256 * clicks)};
    }
    case Kind::MouseUp:
        return {At(tick, ReplayEventKind::MouseUp, input, button)};
    case Kind::MouseExit:
        return {ActionAt(tick, ReplayAction::MouseExit)};
    case Kind::KeyDown:
    case Kind::KeyUp:
        if (input.value < 0 || input.value > 255) {
            return {};
        }
        return {Valued(tick, input.kind == Kind::KeyDown ? ReplayEventKind::KeyDown : ReplayEventKind::KeyUp,
                       input.value)};
    case Kind::Char:
        // Character 0 is dropped, while key code 0 above is kept.
        if (input.value < 1 || input.value > 255) {
            return {};
        }
        return {Valued(tick, ReplayEventKind::Character, input.value)};
    case Kind::Released:
        return {ActionAt(tick, ReplayAction::Released)};
    }
    return {};
}

const ReplaySnapshot* ReplayPlayback::SnapshotDue(uint32_t tick) {
    const auto& snapshots = replay.snapshots;
    // Snapshots of ticks already passed are skipped unplayed; a later one stays until its tick
    // comes. This relies on the snapshots being sorted by tick.
    while (nextSnapshot < snapshots.size() && snapshots[nextSnapshot].tick < tick) {
        ++nextSnapshot;
    }
    if (nextSnapshot == snapshots.size() || snapshots[nextSnapshot].tick != tick || AtEnd(tick)) {
        return nullptr;
    }
    // The pointer leads into the replay held here, so it must not outlive this playback.
    return &snapshots[nextSnapshot++];
}

std::span<const ReplayEvent> ReplayPlayback::EventsDue(uint32_t tick) {
    const auto& events = replay.events;
    const std::size_t first = nextEvent;
    // Events of earlier ticks that were never asked for are handed out too, so none is lost when a
    // tick is skipped. With nothing due the span is empty.
    while (nextEvent < events.size() && events[nextEvent].tick <= tick) {
        ++nextEvent;
    }
    return std::span(events).subspan(first, nextEvent - first);
}

void ReplayPlayback::Finish(int32_t score, int32_t level) {
    const ReplayOutcome& recorded = replay.outcome;
    char text[200];
    // Score and level must both agree; one difference is enough for a mismatch.
    if (score == recorded.score && level == recorded.level) {
        result = Result::Matched;
        std::snprintf(text, sizeof text, "REPLAY OVER: SCORE %d, LEVEL %d, AS RECORDED", int(score),
                      int(level));
    } else {
        result = Result::Mismatched;
        std::snprintf(text, sizeof text,
                      "REPLAY DOES NOT MATCH: SCORE %d (RECORDED %d), LEVEL %d (RECORDED %d)", int(score),
                      int(recorded.score), int(level), int(recorded.level));
    }
    verdict = text;
    // Another version is worth naming only when the result differs, so a match leaves otherVersion
    // empty.
    if (result == Result::Mismatched && replay.programVersion != MOLTRIX_VERSION) {
        otherVersion = replay.programVersion;
    }
    std::fprintf(stderr, "moltrix: %s (recorded by version %s, played by version %s)\n", verdict.c_str(),
                 replay.programVersion.c_str(), MOLTRIX_VERSION);
}

void ReplayPlayback::Refuse(std::string why) {
    result = Result::Refused;
    verdict = std::move(why);
    std::fprintf(stderr, "moltrix: %s\n", verdict.c_str());
}
