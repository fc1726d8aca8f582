// The application's side of replays: what reaches the board is recorded where the widget manager
// is given it, and played back by giving the widget manager the same again, tick by tick.
#include "framework/core/FileSystem.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/MoltrixApp.h"
#include "game/app/ReplayOverlay.h"
#include "game/board/BoardWidget.h"
#include "game/board/Hints.h"
#include "game/board/PlayFieldWidget.h"
#include "game/board/SaveFile.h"
#include "game/hints/HintDialog.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayStore.h"
#include "game/screens/TitleScreen.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int MIDDLE_BUTTON = 2;
constexpr int RIGHT_BUTTON = 3;

template <class W> W* TopWidget(const Kivo::WidgetManager& wm) {
    for (auto it = wm.widgets.rbegin(); it != wm.widgets.rend(); ++it) {
        if (auto* w = dynamic_cast<W*>(*it)) {
            return w;
        }
    }
    return nullptr;
}

} // namespace

// The screens a replay shows over its board (tips, the level-complete screen) go with the board.
void MoltrixApp::CloseReplayedDialogs() {
    while (auto* tip = TopWidget<HintDialog>(*widgetManager)) {
        tip->CloseNow();
    }
    if (levelComplete != nullptr) {
        widgetManager->RemoveWidget(levelComplete);
        DeleteWidgetLater(levelComplete);
        levelComplete = nullptr;
    }
}

// Recording.

uint32_t MoltrixApp::ReplayTick() const {
    return replayTickBase + (board != nullptr ? board->ticks : 0);
}

bool MoltrixApp::RecordsInput() const {
    return playback == nullptr && board != nullptr && replayRecorder.Recording();
}

void MoltrixApp::Record(const ReplayEvent& event) {
    if (RecordsInput()) {
        replayRecorder.Add(event);
    }
}

void MoltrixApp::RecordAction(ReplayAction action) {
    Record({.tick = ReplayTick(), .kind = ReplayEventKind::Action, .value = int32_t(action)});
}

bool MoltrixApp::BoardHasMouse() const {
    const Kivo::WidgetManager& wm = *widgetManager;
    if (wm.modalWidget != nullptr) {
        return false;
    }
    for (auto it = wm.widgets.rbegin(); it != wm.widgets.rend(); ++it) {
        const Kivo::Widget* w = *it;
        if (w == board.get()) {
            return true;
        }
        if (w->isVisible && w->acceptsMouse && !board->Owns(w)) {
            return false;
        }
    }
    return false;
}

bool MoltrixApp::BoardHasKeys() const {
    return widgetManager->focusWidget == &board->FieldWidget();
}

void MoltrixApp::OnManagerInput(const Kivo::ManagerInput& input) {
    if (!RecordsInput()) {
        return;
    }
    using Kind = Kivo::ManagerInput::Kind;
    const bool keyboard =
        input.kind == Kind::KeyDown || input.kind == Kind::KeyUp || input.kind == Kind::Char;
    const bool reaches = input.kind == Kind::Released || (keyboard ? BoardHasKeys() : BoardHasMouse());
    if (!reaches) {
        return;
    }
    for (const ReplayEvent& event : EventsOf(input, ReplayTick())) {
        replayRecorder.Add(event);
    }
}

void MoltrixApp::RecordBoardState() {
    if (!RecordsInput()) {
        return;
    }
    // The move the new board was given where the pointer is, from within the press that started the
    // game, which the recording does not see.
    const Kivo::WidgetManager& wm = *widgetManager;
    if (wm.mouseIn && BoardHasMouse()) {
        for (const ReplayEvent& event :
             EventsOf({Kivo::ManagerInput::Kind::MouseMove, wm.lastMouseX, wm.lastMouseY}, ReplayTick())) {
            Record(event);
        }
    }
    recordedActive = IsActive();
    recordedBonusHint = HintSeen(HINT_BONUS_MOLECULE);
    Record({.tick = ReplayTick(), .kind = ReplayEventKind::PauseCount, .value = pausingDialogCount});
    RecordAction(recordedActive ? ReplayAction::Active : ReplayAction::Inactive);
    RecordAction(recordedBonusHint ? ReplayAction::BonusHintSeen : ReplayAction::BonusHintUnseen);
}

void MoltrixApp::BoardTickBegins() {
    if (!RecordsInput()) {
        return;
    }
    if (const bool now = IsActive(); now != recordedActive) {
        recordedActive = now;
        RecordAction(now ? ReplayAction::Active : ReplayAction::Inactive);
    }
    if (const bool now = HintSeen(HINT_BONUS_MOLECULE); now != recordedBonusHint) {
        recordedBonusHint = now;
        RecordAction(now ? ReplayAction::BonusHintSeen : ReplayAction::BonusHintUnseen);
    }
}

ReplayOutcome MoltrixApp::OutcomeNow(bool ended) const {
    const BoardWidget* game = suspendedGame != nullptr ? suspendedGame->board.get() : board.get();
    const uint32_t base = suspendedGame != nullptr ? suspendedGame->replayTickBase : replayTickBase;
    if (game == nullptr) {
        return {.ticks = base, .ended = ended};
    }
    return {.ticks = base + game->ticks,
            .score = game->Rules().score,
            .level = game->Rules().progress.level,
            .ended = ended};
}

void MoltrixApp::KeepRecording(bool ended) {
    if (!replayRecorder.Recording()) {
        return;
    }
    replayRecorder.Finish(OutcomeNow(ended));
    std::string error;
    if (!ReplayStore(Kivo::UserFolder()).Keep(replayRecorder.Current(), error)) {
        std::fprintf(stderr, "The replay of the game could not be kept: %s\n", error.c_str());
    }
}

void MoltrixApp::KeepSavedRecording(std::span<const uint8_t> savedGame) {
    if (!RecordsInput()) {
        return;
    }
    Replay saved = replayRecorder.Current();
    saved.outcome = OutcomeNow(false);
    // Names the saved game it belongs to; the continued game puts its own start in its place.
    const ResumeState state{
        .gameType = gameType, .expert = expertMode != 0, .savedGame = {savedGame.begin(), savedGame.end()}};
    saved.snapshots.push_back({.tick = saved.outcome.ticks, .bytes = EncodeResumeState(state)});
    std::string error;
    std::error_code madeFolder;
    std::filesystem::create_directories(SavedRecordingPath().parent_path(), madeFolder);
    if (!WriteReplayFile(SavedRecordingPath(), saved, error)) {
        // The saved game itself is written; continuing it records from there.
        std::fprintf(stderr, "The saved game's replay could not be written: %s\n", error.c_str());
    }
    gameSaved = true;
}

// Playback.

bool MoltrixApp::WatchReplay(const std::filesystem::path& file, std::string& error) {
    if (!loaded) {
        error = "the game has not finished loading.";
        return false;
    }
    ReplayReadResult read = ReadReplayFile(file);
    if (!read.replay) {
        error = read.error;
        return false;
    }
    StartReplay(std::move(*read.replay), false);
    return true;
}

void MoltrixApp::StartReplay(Replay replay, bool quitAtEnd) {
    if (playback != nullptr) {
        return;
    }
    if (board != nullptr) {
        SuspendGame();
    }
    if (titleScreen != nullptr) {
        widgetManager->RemoveWidget(titleScreen.get());
        DeleteWidgetLater(titleScreen.release());
    }
    quitAfterReplay = quitAtEnd;
    playback = std::make_unique<ReplayPlayback>(std::move(replay));
    replayOverlay = std::make_unique<ReplayOverlay>(*this);
    widgetManager->AddWidget(replayOverlay.get());
    // The recording's pointer starts outside the board, as it was under the menu.
    widgetManager->MouseExit();
    const ReplayStart& start = playback->Recording().start;
    gameType = std::clamp(start.gameType, 0, 1);
    expertMode = start.expert ? 1 : 0;
    pausingDialogCount = 0;
    replayTickBase = 0;
    // A continued game's replay begins with the saved game's board (unless it ends before it).
    const Replay& recording = playback->Recording();
    if (recording.snapshots.empty() || recording.snapshots[0].tick != 0 || recording.outcome.ticks == 0) {
        MakeBoard(start.seed, start.level, {});
        AttachBoard();
    }
    widgetManager->BringToFront(replayOverlay.get());
    PlayDueReplay();
}

bool MoltrixApp::ResumeFromSnapshot(const ReplaySnapshot& snapshot) {
    const std::optional<ResumeState> state = DecodeResumeState(snapshot.bytes);
    std::string error = "its saved game is not one this version writes";
    std::optional<int32_t> type = state ? CheckSavedGame(state->savedGame, error) : std::nullopt;
    if (type && *type != state->gameType) {
        error = "its saved game is not of the game type it names";
        type.reset();
    }
    CloseReplayedDialogs();
    RemoveBoard();
    if (!type) {
        playback->Refuse("REPLAY REFUSED: " + error);
        return false;
    }
    widgetManager->MouseExit();
    gameType = state->gameType;
    expertMode = state->expert ? 1 : 0;
    pausingDialogCount = 0;
    replayTickBase = snapshot.tick;
    MakeBoard(state->seed, 1, state->savedGame);
    AttachBoard();
    if (replayOverlay != nullptr) {
        widgetManager->BringToFront(replayOverlay.get());
    }
    return true;
}

void MoltrixApp::UpdateApp() {
    if (playback == nullptr) {
        KivoApp::UpdateApp();
        return;
    }
    if (playback->paused || playback->Outcome() != ReplayPlayback::Result::Playing) {
        return;
    }
    for (int i = 0;
         i < playback->speed && playback != nullptr && playback->Outcome() == ReplayPlayback::Result::Playing;
         ++i) {
        PlayReplayTick();
    }
}

// One board tick of the replay, then what the recording has after it.
void MoltrixApp::PlayReplayTick() {
    KivoApp::UpdateApp();
    PlayDueReplay();
}

// What came between the board's last tick and its next one: a snapshot due now rebuilds the board,
// the events due now reach it (at once, before the frames drawn until the next tick, as a player's
// input reaches them), and the replay is over where the recording ends.
void MoltrixApp::PlayDueReplay() {
    const uint32_t tick = ReplayTick();
    if (const ReplaySnapshot* snapshot = playback->SnapshotDue(tick)) {
        if (!ResumeFromSnapshot(*snapshot)) {
            return;
        }
    }
    for (const ReplayEvent& event : playback->EventsDue(tick)) {
        ApplyReplayEvent(event);
    }
    if (playback->AtEnd(tick)) {
        const Board& rules = board->Rules();
        playback->Finish(rules.score, rules.progress.level);
        RepaintReplay();
    }
}

void MoltrixApp::ApplyReplayEvent(const ReplayEvent& event) {
    Kivo::WidgetManager& wm = *widgetManager;
    const int button = event.value % 256;
    const int clicks = std::max(1, event.value / 256);
    switch (event.kind) {
    case ReplayEventKind::MouseMove:
        if (std::exchange(playback->dragNext, false)) {
            wm.MouseDrag(event.x, event.y);
        } else {
            wm.MouseMove(event.x, event.y);
        }
        break;
    // The game has no use for the middle button: none is ever recorded, and none is given.
    case ReplayEventKind::MouseDown:
        if (button != MIDDLE_BUTTON) {
            wm.MouseDown(event.x, event.y, button == RIGHT_BUTTON ? -clicks : clicks);
        }
        break;
    case ReplayEventKind::MouseUp:
        if (button != MIDDLE_BUTTON) {
            wm.MouseUp(event.x, event.y, button == RIGHT_BUTTON ? -1 : 1);
        }
        break;
    case ReplayEventKind::KeyDown:
    case ReplayEventKind::KeyUp:
    case ReplayEventKind::Character:
        // The keyboard came back to the board when the dialog that took it closed.
        if (wm.focusWidget != &board->FieldWidget()) {
            wm.SetFocus(&board->FieldWidget());
        }
        if (event.kind == ReplayEventKind::KeyDown) {
            wm.KeyDown(event.value);
        } else if (event.kind == ReplayEventKind::KeyUp) {
            wm.KeyUp(event.value);
        } else {
            wm.KeyChar(char(event.value));
        }
        break;
    case ReplayEventKind::PauseCount:
        // A tip shown in the replay closes when the recording's did, as the count falls.
        if (event.value < pausingDialogCount) {
            if (auto* tip = TopWidget<HintDialog>(wm)) {
                tip->CloseNow();
            }
        }
        pausingDialogCount = event.value;
        break;
    case ReplayEventKind::Action:
        ApplyReplayAction(ReplayAction(event.value));
        break;
    }
}

void MoltrixApp::ApplyReplayAction(ReplayAction action) {
    Kivo::WidgetManager& wm = *widgetManager;
    switch (action) {
    case ReplayAction::NextLevel:
        // The level-complete screen goes as the recording's went, at once.
        if (levelComplete != nullptr) {
            wm.RemoveWidget(levelComplete);
            DeleteWidgetLater(levelComplete);
            levelComplete = nullptr;
        }
        board->NextLevel();
        break;
    case ReplayAction::EndGame:
        if (!board->Rules().Field().gameOver) {
            board->Rules().RequestEndGame();
        }
        break;
    case ReplayAction::MouseExit:
        wm.MouseExit();
        break;
    case ReplayAction::Released: {
        // What a dialog over the board did to it: the overlay on top stands in for the dialog.
        Kivo::Widget* modal = wm.modalWidget;
        wm.SetModalWidget(replayOverlay.get());
        wm.SetModalWidget(modal);
        break;
    }
    case ReplayAction::Inactive:
    case ReplayAction::Active:
        playback->active = action == ReplayAction::Active;
        break;
    case ReplayAction::BonusHintUnseen:
    case ReplayAction::BonusHintSeen:
        playback->bonusHintSeen = action == ReplayAction::BonusHintSeen;
        break;
    case ReplayAction::Drag:
        playback->dragNext = true;
        break;
    }
}

// The board stands still while the replay is paused or over: it is drawn again under the new line.
void MoltrixApp::RepaintReplay() {
    if (board != nullptr) {
        board->MarkDirty();
    }
    if (replayOverlay != nullptr) {
        replayOverlay->MarkDirty();
    }
}

void MoltrixApp::EndReplay() {
    if (playback == nullptr) {
        return;
    }
    CloseReplayedDialogs();
    RemoveBoard();
    widgetManager->RemoveWidget(replayOverlay.get());
    DeleteWidgetLater(replayOverlay.release());
    // Deleted while the pause count is still the replay's: a tip or a paused field that goes gives
    // its pause back to it, not to the game that waited.
    DeleteDeferredWidgets();
    playback.reset();
    pausingDialogCount = 0;
    if (suspendedGame != nullptr) {
        RestoreGame();
    }
    if (quitAfterReplay) {
        Shutdown();
    }
}

void MoltrixApp::SuspendGame() {
    auto waiting = std::make_unique<SuspendedGame>();
    waiting->random = random;
    waiting->gameType = gameType;
    waiting->expertMode = expertMode;
    waiting->pausingDialogCount = pausingDialogCount;
    waiting->replayTickBase = replayTickBase;
    waiting->modal = widgetManager->modalWidget;
    waiting->focus = widgetManager->focusWidget;
    SetLoopVolume(Sound::Geiger1, 0.0f);
    SetLoopVolume(Sound::Geiger2, 0.0f);
    widgetManager->RemoveWidget(board.get());
    waiting->board = std::move(board);
    suspendedGame = std::move(waiting);
}

// The game goes back below the screens that were over it, as it was.
void MoltrixApp::RestoreGame() {
    std::unique_ptr<SuspendedGame> waiting = std::move(suspendedGame);
    random = waiting->random;
    gameType = waiting->gameType;
    expertMode = waiting->expertMode;
    pausingDialogCount = waiting->pausingDialogCount;
    replayTickBase = waiting->replayTickBase;
    board = std::move(waiting->board);
    Kivo::WidgetManager& wm = *widgetManager;
    wm.AddWidget(board.get());
    const std::vector<Kivo::Widget*> pieces = board->Pieces();
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        wm.SendToBack(*it);
    }
    wm.SendToBack(board.get());
    // Set as it was, without releasing anything again: the board had nothing of the pointer.
    wm.modalWidget = wm.HasWidget(waiting->modal) ? waiting->modal : nullptr;
    wm.SetFocus(wm.HasWidget(waiting->focus) ? waiting->focus : nullptr);
    wm.MarkAllDirty();
    // The replay's board played its own music and stopped the geiger loops: the game's come back.
    const Board& rules = board->Rules();
    if (const std::optional<MusicPiece> piece = rules.MusicNow()) {
        PlayMusic(*piece);
    } else {
        StopMusic(MusicPiece::GameOverSting);
    }
    SetLoopVolume(Sound::Geiger1, rules.Field().geigerVolume1);
    SetLoopVolume(Sound::Geiger2, rules.Field().geigerVolume2);
}

void MoltrixApp::PrepareForCrash() {
    KivoApp::PrepareForCrash();
    crashReplayWritten = false;
    // The replay being played is what reproduces a crash during it, not the game that waits.
    if (playback != nullptr) {
        const Replay& played = playback->Recording();
        crashReplayWritten = crashReplay.Write(played, played.outcome);
        return;
    }
    if (!replayRecorder.Recording()) {
        return;
    }
    const Replay& recording = replayRecorder.Current();
    ReplayOutcome outcome = OutcomeNow(false);
    // The file must read back even if the board's count lags what was recorded.
    if (!recording.events.empty()) {
        outcome.ticks = std::max(outcome.ticks, recording.events.back().tick);
    }
    if (!recording.snapshots.empty()) {
        outcome.ticks = std::max(outcome.ticks, recording.snapshots.back().tick);
    }
    crashReplayWritten = crashReplay.Write(recording, outcome);
}

void MoltrixApp::WriteCrashDetails(Kivo::CrashText& out) {
    KivoApp::WriteCrashDetails(out);
    if (crashReplayWritten) {
        out.Add("Replay: ");
        out.Add(crashReplay.Path());
        out.EndLine();
    }
}
