/*
 * Starts and ends the program's game side and moves it between title, menu, board and dialogs.
 * Init loads what the title screen needs, while LoadResources supplies the rest on the loading
 * thread. A new or continued game draws a seed, builds the board from it, starts the recorder and
 * only then attaches the board to the widget manager, so that a replay can repeat the same course.
 * While playback is set, several handlers stand aside or answer from the recording. Failed loads
 * set shutdownRequested instead of ending the program on the spot.
 */
#include "game/app/MoltrixApp.h"

#include "framework/audio/MusicInterface.h"
#include "framework/audio/SoundManager.h"
#include "framework/core/HexDigits.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/ImageFile.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameSound.h"
#include "game/app/ReplayOverlay.h"
#include "game/app/Screenshot.h"
#include "game/board/Board.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/PlayFieldWidget.h"
#include "game/board/SaveFile.h"
#include "game/hints/HintDialog.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayStore.h"
#include "game/screens/ConfirmNewGameDialog.h"
#include "game/screens/ConfirmQuitDialog.h"
#include "game/screens/HighScoreScreen.h"
#include "game/screens/LevelCompleteDialog.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/MonitorDialog.h"
#include "game/screens/NewHighScoreDialog.h"
#include "game/screens/OptionsDialog.h"
#include "game/screens/SaveFailedDialog.h"
#include "game/screens/TitleScreen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <vector>

namespace {

// Milliseconds since the system started, like the desktop's tick count: a different seed every run.
uint32_t TickCount() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days, which does no harm
    // to a seed.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

constexpr int SCREENSHOT_KEY = Kivo::VirtualKey::F1 + 11; // F12
// A replay's own keys, which the game itself leaves alone.
constexpr int REPLAY_PAUSE_KEY = 'P';
constexpr int REPLAY_FASTER_KEY = 'F';
constexpr int REPLAY_QUIT_KEY = 'Q';
constexpr int REPLAY_SPEED_MAX = 4;

constexpr const char* SAVED_RECORDING_NAME = "saved.mrp";

// WebAddress falls back to the default while this setting is absent, and WriteSettings stores the
// result, so the default ends up in the settings where it can be edited.
constexpr const char* SETTING_WEB_SITE = "WebSite";
constexpr const char* DEFAULT_WEB_ADDRESS = "https://www.nuvaro.example/games";

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// The hint flags as their 1020 little-endian bytes, two hexadecimal digits each.
std::string EncodeHints(const std::array<int32_t, GAME_HINT_COUNT>& hints) {
    // The lowest byte comes first and each byte is written high digit first: a flag of 1 becomes
    // 01000000 and a value of 256 becomes 00010000. DecodeHints relies on this order.
    std::string text;
    for (int32_t hint : hints) {
        for (int byte = 0; byte < 4; ++byte) {
            const uint32_t b = uint32_t(hint) >> (8 * byte) & 0xFF;
            text += HEX_DIGITS[b >> 4];
            text += HEX_DIGITS[b & 0xF];
        }
    }
    return text;
}

// At most 1020 bytes; a shorter value fills only the first flags. Nothing for a value that is not
// whole hexadecimal bytes, so a damaged setting keeps every hint at its default.
std::optional<std::array<int32_t, GAME_HINT_COUNT>> DecodeHints(const std::string& text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::array<int32_t, GAME_HINT_COUNT> hints{};
    // Limits what is stored, not what is checked: the loop below runs over the whole text, so a
    // bad digit beyond the last flag still rejects the value.
    const size_t bytes = std::min(text.size() / 2, hints.size() * 4);
    for (size_t i = 0; i < text.size() / 2; ++i) {
        const int high = Kivo::HexDigitValue(text[2 * i]);
        const int low = Kivo::HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        if (i < bytes) {
            // Byte i belongs to flag i / 4 at bit 8 * (i % 4): byte 5 with the value 2 adds 512 to
            // flag 1. The work is done unsigned, so a byte of 80 or more in hexadecimal can reach
            // the sign bit without overflow.
            hints[i / 4] = int32_t(uint32_t(hints[i / 4]) | uint32_t(high << 4 | low) << (8 * (i % 4)));
        }
    }
    return hints;
}

} // namespace

MoltrixApp::MoltrixApp() : random(TickCount()) {
    productName = "Moltrix";
    productVersion = MOLTRIX_VERSION;
    registryKey = "Nuvaro\\" + productName;
    title = "Moltrix Deluxe " + productVersion;
    width = 640;
    height = 480;
    musicVolume = 0.5;
    sfxVolume = 0.85;
    shutdownRequested = false;
    BuildTrigonometryTable();
    // A missing image ends the program in order: nothing may use it.
    imagePool = std::make_unique<ImagePool>(nullptr, [this](const std::string& text) {
        // Only shows the message and raises the flag, because the pool may call this in the middle
        // of a load; LoadImage then still returns nullptr to its caller.
        ShowFatalError(text);
        shutdownRequested = true;
    });
}

MoltrixApp::~MoltrixApp() {
    // First, while the board and widgets still exist: this call keeps the recording and writes the
    // high scores.
    Shutdown();
    // The loading thread fills the pool until it ends.
    WaitForLoadingThread();
    // Dialogs go before the screens and the board, since the level complete dialog, for one, was
    // given a reference to the board.
    CloseOpenDialogs();
    for (Kivo::Widget* screen : {static_cast<Kivo::Widget*>(titleScreen.get()), menuScreen.get(),
                                 static_cast<Kivo::Widget*>(board.get())}) {
        if (screen != nullptr && widgetManager != nullptr) {
            // The manager holds plain pointers, so each screen must leave it before its owner
            // deletes it below.
            widgetManager->RemoveWidget(screen);
        }
    }
    titleScreen.reset();
    menuScreen.reset();
    board.reset();
    // These point into images owned by the pool, so they are cleared before the pool is destroyed
    // with the other members.
    customCursorImages = {};
}

void MoltrixApp::CloseOpenDialogs() {
    if (widgetManager == nullptr) {
        return;
    }
    // Collected first and removed afterwards, because removing a widget changes the list that the
    // loop walks through.
    std::vector<Kivo::Widget*> open;
    for (Kivo::Widget* w : widgetManager->widgets) {
        if (dynamic_cast<MonitorDialog*>(w) != nullptr || dynamic_cast<HighScoreScreen*>(w) != nullptr ||
            dynamic_cast<HintDialog*>(w) != nullptr) {
            open.push_back(w);
        }
    }
    for (Kivo::Widget* w : open) {
        widgetManager->RemoveWidget(w);
        // A tip hands itself to the deferred deletion as it leaves the manager.
        if (dynamic_cast<HintDialog*>(w) == nullptr) {
            DeleteWidgetLater(w);
        }
    }
    // Carries out the deletions queued above now, so that no dialog is left when the destructor
    // deletes the screens.
    DeleteDeferredWidgets();
}

// The cosine is stored negated. Read as x and y with y growing downwards, sine and cosine at 0
// degrees give (0, -1), straight up, and at 90 degrees about (1, 0), to the right, so angles run
// clockwise from the top.
void MoltrixApp::BuildTrigonometryTable() {
    const float pi = 3.1415925f;
    for (int d = 0; d < 360; ++d) {
        const float radians = float(d) * pi / 180.0f;
        sinTable[size_t(d)] = std::sin(radians);
        cosTable[size_t(d)] = -std::cos(radians);
    }
}

void MoltrixApp::Init() {
    KivoApp::Init();
    // The base class may already have shut the program down; the display and widget manager used
    // below cannot be relied on then.
    if (isShutDown) {
        return;
    }
    if (!crashReplay.SetPath(Kivo::UserFolder() / CRASH_REPLAY_FILE_NAME)) {
        std::fprintf(stderr, "A crash will leave no replay: the user folder's path is too long\n");
    }
    // The pool was made in the constructor without a device, before there was a display. This must
    // come before the first LoadImage, since an image takes the device at the moment it is made.
    imagePool->SetDevice(display.get());
    widgetManager->inputObserver = [this](const Kivo::ManagerInput& input) { OnManagerInput(input); };
    // The same file is loaded under two song numbers, so the numbers can be started and stopped
    // separately in PlayMusic and StopMusic.
    for (int song : {0, 1}) {
        if (music != nullptr && !music->LoadMusic(song, "music\\moltrix.it")) {
            // The game plays on without music.
            std::fprintf(stderr, "Could not load music: music\\moltrix.it\n");
        }
    }
    LoadCursors();
    SetIconFromImage();
    mainFont = LoadFont("data\\atomicfont.txt");
    monitorFont = LoadFont("data\\monitorfont.txt");
    monitorFontMedium = LoadFont("data\\monitorfont(medium).txt");
    monitorFontSmall = LoadFont("data\\monitorfont(small).txt");
    dialogMonitor = imagePool->LoadImage("images\\dialogmonitor");
    capClick = LoadSound("sounds\\capclick");
    titleScreen = std::make_unique<TitleScreen>(*this);
    titleScreen->SetBounds(0, 0, width, height);
    // The manager gets a plain pointer; titleScreen keeps ownership until RemoveTitleAndBoard or
    // the destructor.
    widgetManager->AddWidget(titleScreen.get());
    ReadHighScores();
    // The loads above report their failures and go on, so one check here, after the last of them,
    // covers them together.
    if (shutdownRequested) {
        Shutdown();
    }
}

void MoltrixApp::LoadCursors() {
    const char* names[] = {"images\\cursor1", "images\\pointer2", "images\\overhand", "images\\typer"};
    // The names are in the order of the cursor numbers, as the lookups by CURSOR_HAND and
    // CURSOR_DRAGGING below show, and there must be one for each entry of cursorImages.
    for (size_t i = 0; i < cursorImages.size(); ++i) {
        cursorImages[i] = imagePool->LoadImage(names[i]);
        customCursorImages[i] = cursorImages[i] != nullptr ? cursorImages[i]->image : nullptr;
    }
    SetProgramCursors(customCursorImages[size_t(Kivo::CURSOR_HAND)],
                      customCursorImages[size_t(Kivo::CURSOR_DRAGGING)]);
}

// The game's icon, as the desktop's application list shows it, marks the window too; without it the
// window keeps the desktop's default icon.
void MoltrixApp::SetIconFromImage() {
    const std::unique_ptr<Kivo::DecodedImage> decoded = Kivo::ReadImageFile("images\\moltrixicon");
    if (!decoded) {
        return;
    }
    Kivo::MemoryImage icon;
    icon.SetBits(decoded->bits.data(), decoded->width, decoded->height);
    SetWindowIcon(&icon);
}

std::unique_ptr<Kivo::ImageFont> MoltrixApp::LoadFont(const std::string& name) {
    // Set when the font reports an error of its own, so that the general message below is not
    // shown as a second one.
    bool reported = false;
    Kivo::FontEnvironment environment;
    environment.showFatalError = [this, &reported](const std::string& text) {
        reported = true;
        ShowFatalError(text);
    };
    environment.displayDevice = display.get();
    // When the file is not found, the plain path below the data folder is passed on all the same,
    // so a missing file takes the same failure route as a damaged one.
    const std::optional<std::filesystem::path> file = Kivo::FindResource(Kivo::DataFolder(), name);
    auto font = std::make_unique<Kivo::ImageFont>(
        environment, file.value_or(Kivo::DataFolder() / Kivo::ResourceNameToPath(name)));
    if (!font->GetFontData().loaded) {
        if (!reported) {
            ShowFatalError("Could not load font: " + name);
        }
        shutdownRequested = true;
    }
    // Returned even when loading failed, so callers get an object in every case and the failure
    // shows in shutdownRequested.
    return font;
}

std::unique_ptr<GameSound> MoltrixApp::LoadSound(const std::string& name) {
    // With sound off Failed() is false, so the game gets a silent sound and no error.
    auto sound = std::make_unique<GameSound>(*this, name);
    if (sound->Failed()) {
        ShowFatalError("Failed to load sound: " + name);
        shutdownRequested = true;
    }
    return sound;
}

bool MoltrixApp::HandleProgramKey(int key) {
    if (key == SCREENSHOT_KEY) {
        TakeScreenshot();
        return true;
    }
    // Outside a replay the key goes on to the game. During one, this method returns true for every
    // key, which keeps the player's typing out of the recorded game.
    if (playback == nullptr) {
        return false;
    }
    if (key == REPLAY_PAUSE_KEY) {
        playback->paused = !playback->paused;
    } else if (key == REPLAY_FASTER_KEY) {
        // Cycles through 1, 2 and 4 and then back to 1.
        playback->speed = playback->speed >= REPLAY_SPEED_MAX ? 1 : playback->speed * 2;
    } else if (key == REPLAY_QUIT_KEY) {
        EndReplay();
        // Leaves before the repaint below, because EndReplay has just ended the replay it would
        // draw.
        return true;
    }
    RepaintReplay();
    return true;
}

void MoltrixApp::TakeScreenshot() {
    const std::vector<uint32_t> pixels =
        display != nullptr ? display->CopyFramePixels() : std::vector<uint32_t>{};
    if (pixels.empty()) {
        std::fprintf(stderr, "No screenshot: there is no frame to save\n");
        return;
    }
    const std::filesystem::path file = ScreenshotPath(Kivo::UserFolder(), std::chrono::system_clock::now());
    const Kivo::FileResult saved = SaveScreenshot(file, pixels, display->GetWidth(), display->GetHeight());
    if (saved) {
        std::fprintf(stderr, "Screenshot saved as %s\n", file.c_str());
    } else {
        std::fprintf(stderr, "Could not save the screenshot %s: %s\n", file.c_str(), saved.error.c_str());
    }
}

void MoltrixApp::Shutdown() {
    // The recording and the scores are written before the base class shuts down what it owns.
    KeepRecording(false);
    WriteHighScores();
    KivoApp::Shutdown();
}

void MoltrixApp::ReadSettings() {
    KivoApp::ReadSettings();
    if (SettingsPath().empty()) {
        return;
    }
    if (const std::optional<std::string> text = settings.Get("GameHints")) {
        // A value that cannot be decoded leaves gameHints as it was instead of clearing it.
        if (auto hints = DecodeHints(*text)) {
            gameHints = *hints;
        }
    }
    if (auto v = settings.GetInteger("ShowSymbols")) {
        colorblindFix = *v == 1;
    }
    if (auto v = settings.GetInteger("ShowTips")) {
        // The setting holds disableHints itself: 1 sets it, despite the key's wording.
        // WriteSettings uses the same sense, so the two must change together.
        disableHints = *v == 1;
    }
}

void MoltrixApp::WriteSettings() {
    // The values are put in before the base class call that follows, so that they are there when
    // it writes the settings.
    if (!SettingsPath().empty()) {
        settings.Set("GameHints", EncodeHints(gameHints));
        settings.SetInteger("ShowSymbols", colorblindFix ? 1 : 0);
        settings.SetInteger("ShowTips", disableHints ? 1 : 0);
        settings.Set(SETTING_WEB_SITE, WebAddress());
    }
    KivoApp::WriteSettings();
}

void MoltrixApp::ReadHighScores() {
    highScoreFile = std::make_unique<HighScoreFile>(Kivo::UserFolder() / HIGH_SCORE_FILE_NAME, std::cerr);
    highScoreFile->Read(highScores);
}

void MoltrixApp::WriteHighScores() {
    // The file object exists only once ReadHighScores has run. A shutdown before that writes
    // nothing, so tables that were never read cannot replace the player's file.
    if (highScoreFile != nullptr) {
        highScoreFile->Write(highScores);
    }
}

void MoltrixApp::PlayNewHighScoreSound() {
    // The sound is missing until the loading thread has reached it.
    if (sounds.aNewHighScore != nullptr) {
        sounds.aNewHighScore->Play();
    }
}

void MoltrixApp::OpenNewHighScoreDialog(int score, HighScoreTable& table) {
    OpenDialog(std::make_unique<NewHighScoreDialog>(*this, score, table));
}

void MoltrixApp::SetLoadingStatus(const char* text) {
    loadingStatus = text;
}

void MoltrixApp::Step() {
    ++loadingStepsDone;
}

// Screen flow.

void MoltrixApp::StartNewGame() {
    // With a board already present this keeps the current game and only clears the request flag.
    if (board == nullptr) {
        const uint32_t seed = NewSeed();
        MakeBoard(seed, 1, {});
        // The recorder starts with the seed the board was built from, and before AttachBoard,
        // whose first mouse move belongs in the recording.
        replayRecorder.Begin({.gameType = gameType, .expert = expertMode != 0, .level = 1, .seed = seed},
                             productVersion);
        replayTickBase = 0;
        gameSaved = false;
        AttachBoard();
    }
    newGameRequested = false;
}

// Drawn from the application's own source, which the clock seeded at start: every game differs,
// and a test that seeds the source plays the same game every time.
uint32_t MoltrixApp::NewSeed() {
    // Drawn in a statement of its own, because the order of two calls within one expression is not
    // fixed and a seeded test needs the same result each time.
    const uint32_t high = random.Next();
    // The first draw loses its top 8 bits and moves up, and the second is mixed in: 0x12345678 and
    // 0x9 give 0x34567809.
    return high << 8 ^ random.Next();
}

void MoltrixApp::MakeBoard(uint32_t seed, int level, std::span<const uint8_t> savedGame) {
    // Everything the board and its screen draw from the random source follows from here.
    random.Seed(seed);
    board = std::make_unique<BoardWidget>(*this);
    board->SetBounds(0, 0, width, height);
    // A new game is set up in either case; a saved one is then read over it. The board member must
    // be set by now, as LoadSavedGame finds the rules through it.
    board->Rules().NewGame(level);
    if (!savedGame.empty()) {
        LoadSavedGame(savedGame);
    }
}

// Attached only once the game is set up: adding the board hands it the mouse at once (a move to
// where the pointer is), which the recording must see after the start, as playback gives it.
void MoltrixApp::AttachBoard() {
    widgetManager->AddWidget(board.get());
    widgetManager->SetFocus(&board->FieldWidget());
    RecordBoardState();
}

void MoltrixApp::RemoveBoard() {
    if (board == nullptr) {
        return;
    }
    // A combo's geiger loops would tick on over the menu.
    SetLoopVolume(Sound::Geiger1, 0.0f);
    SetLoopVolume(Sound::Geiger2, 0.0f);
    widgetManager->RemoveWidget(board.get());
    // Releasing clears board at once, so other code sees no game, while the widget itself lives
    // until the deferred deletion. A call that comes from the board's own handlers can therefore
    // return.
    DeleteWidgetLater(board.release());
}

std::filesystem::path MoltrixApp::SavedGamePath() {
    return Kivo::UserFolder() / SAVED_GAME_FILE_NAME;
}

bool MoltrixApp::ContinueSavedGame() {
    const std::optional<std::vector<uint8_t>> bytes = Kivo::ReadFileBytes(SavedGamePath());
    if (!bytes) {
        ShowLoadFailed("the file " + SavedGamePath().string() + " cannot be read.");
        return false;
    }
    std::string error;
    // Checked before the game type or the board is touched, so a refused file changes nothing in
    // the program.
    const std::optional<int32_t> type = CheckSavedGame(*bytes, error);
    if (!type) {
        std::fprintf(stderr, "Saved game %s refused: %s\n", SavedGamePath().c_str(), error.c_str());
        ShowLoadFailed(error + ". The file is left as it is.");
        return false;
    }
    // The new game starts with the saved game's type, so its music is the right one.
    gameType = *type;
    if (board == nullptr) {
        const uint32_t seed = NewSeed();
        MakeBoard(seed, 1, *bytes);
        const ResumeState resumed{
            .seed = seed, .gameType = gameType, .expert = expertMode != 0, .savedGame = *bytes};
        if (std::optional<Replay> earlier = SavedRecordingOf(*bytes)) {
            // The recording goes on from where the game was saved; its last snapshot becomes the one
            // this game really resumed from.
            ReplaySnapshot& from = earlier->snapshots.back();
            // The old snapshot's seed no longer applies: this board was built from a new one, and
            // playback needs the seed that was used.
            from.bytes = EncodeResumeState(resumed);
            // Read before the next line, because from refers into earlier and the move takes the
            // snapshots away.
            replayTickBase = from.tick;
            replayRecorder.Resume(std::move(*earlier));
        } else {
            // Without the recording that belongs to it, a recording of its own from here.
            const int32_t level = std::clamp(board->Rules().progress.level, 1, REPLAY_DESIGNED_LEVELS);
            // The level stored in the header is limited to 1 up to REPLAY_DESIGNED_LEVELS, so a
            // higher saved level is recorded as the last of these.
            replayRecorder.Begin(
                {.gameType = gameType, .expert = expertMode != 0, .level = level, .seed = seed},
                productVersion);
            // The seed alone cannot reproduce a game that was already under way, so the saved game
            // goes in as a snapshot at tick 0.
            replayRecorder.AddSnapshot({.tick = 0, .bytes = EncodeResumeState(resumed)});
            replayTickBase = 0;
        }
        gameSaved = false;
        AttachBoard();
    }
    newGameRequested = false;
    return true;
}

std::filesystem::path MoltrixApp::SavedRecordingPath() {
    // Kept in the same folder as the store's last recording, under a name of its own.
    return ReplayStore(Kivo::UserFolder()).LastPath().parent_path() / SAVED_RECORDING_NAME;
}

std::optional<Replay> MoltrixApp::SavedRecordingOf(std::span<const uint8_t> savedGame) {
    ReplayReadResult read = ReadReplayFile(SavedRecordingPath());
    if (!read.replay || read.replay->snapshots.empty()) {
        return std::nullopt;
    }
    const ReplaySnapshot& last = read.replay->snapshots.back();
    const std::optional<ResumeState> state = DecodeResumeState(last.bytes);
    // The recording belongs to the save only if its last snapshot decodes, lies at the recording's
    // final tick and holds exactly these bytes. The four-iterator form of std::equal also compares
    // the lengths, so a shorter save does not match by its beginning.
    if (!state || last.tick != read.replay->outcome.ticks ||
        !std::equal(state->savedGame.begin(), state->savedGame.end(), savedGame.begin(), savedGame.end())) {
        return std::nullopt;
    }
    // last refers into this replay, so nothing may use it after the move.
    return std::move(read.replay);
}

void MoltrixApp::LoadSavedGame(std::span<const uint8_t> bytes) {
    Board* rules = BoardRules();
    if (rules == nullptr) {
        return;
    }
    const std::string error = ReadSavedGame(*rules, bytes);
    if (!error.empty()) {
        // Checked before the board was made, so this is a fault of the reader itself.
        std::fprintf(stderr, "Saved game not loaded: %s\n", error.c_str());
    }
}

bool MoltrixApp::HasSavedGame() const {
    std::error_code ignored;
    // With the error code given, a path that cannot be examined counts as no saved game and throws
    // nothing.
    return std::filesystem::is_regular_file(SavedGamePath(), ignored);
}

Kivo::FileResult MoltrixApp::SaveGame() {
    Board* rules = BoardRules();
    if (rules == nullptr) {
        return {.ok = false, .error = "there is no game in progress."};
    }
    const std::vector<uint8_t> bytes = SavedGameBytes(*rules, gameType);
    const Kivo::FileResult written = Kivo::WriteFileAtomically(SavedGamePath(), bytes);
    // The recording is kept only once the game is on disk, and with the same bytes, since
    // SavedRecordingOf later compares them. If the write fails, the earlier recording is left as
    // it was.
    if (written) {
        KeepSavedRecording(bytes);
    }
    return written;
}

void MoltrixApp::ShowSaveFailed(const std::string& reason) {
    OpenDialog(std::make_unique<SaveFailedDialog>(*this, reason));
}

void MoltrixApp::ShowLoadFailed(const std::string& reason) {
    OpenDialog(std::make_unique<SaveFailedDialog>(*this, reason, SaveFailedDialog::Failure::Load));
}

void MoltrixApp::ShowMainMenu(bool gameOver) {
    // A menu still on screen goes first: it stops the menu music when deleted, which must not
    // happen after the new one has started it. Nothing of it is on the call stack here.
    if (menuScreen != nullptr) {
        widgetManager->RemoveWidget(menuScreen.get());
        menuScreen.reset();
    }
    menuScreen = CreateMainMenu(gameOver);
    if (menuScreen == nullptr) {
        return;
    }
    menuScreen->SetBounds(0, 0, width, height);
    widgetManager->AddWidget(menuScreen.get());
    widgetManager->BringToFront(menuScreen.get());
}

void MoltrixApp::OnGameEnded() {
    if (playback != nullptr) {
        return;
    }
    // Kept before the menu is made, while the ended game's board is still there.
    KeepRecording(true);
    // A game ended through RequestEndGame has set newGameRequested, so the menu then opens without
    // its game over form.
    ShowMainMenu(!newGameRequested);
}

void MoltrixApp::RequestEndGame() {
    Board* rules = BoardRules();
    // A game that is already over must not be ended a second time, which would also add a second
    // EndGame action to the recording.
    if (rules == nullptr || rules->Field().gameOver) {
        return;
    }
    rules->RequestEndGame();
    RecordAction(ReplayAction::EndGame);
    newGameRequested = true;
}

Kivo::Widget* MoltrixApp::OpenDialog(std::unique_ptr<Kivo::Widget> dialog) {
    if (dialog == nullptr) {
        return nullptr;
    }
    widgetManager->AddWidget(dialog.get());
    // Gives up ownership: the returned pointer is for reference only. Dialogs of the kinds listed
    // in CloseOpenDialogs that are still in the manager at exit are deleted there.
    return dialog.release();
}

void MoltrixApp::ShowConfirmQuit() {
    if (playback != nullptr) {
        return;
    }
    confirmQuit = OpenDialog(CreateConfirmQuitDialog());
}

void MoltrixApp::ShowConfirmNewGame() {
    confirmNewGame = OpenDialog(CreateConfirmNewGameDialog());
}

void MoltrixApp::ShowOptions() {
    if (playback != nullptr) {
        return;
    }
    options = OpenDialog(CreateOptionsDialog());
}

void MoltrixApp::ShowHighScores() {
    auto screen = std::make_unique<HighScoreScreen>(*this);
    screen->SetBounds(0, 0, width, height);
    widgetManager->AddWidget(screen.get());
    widgetManager->BringToFront(screen.get());
    screen.release(); // deletes itself once it has gone
}

std::string MoltrixApp::WebAddress() const {
    return settings.Get(SETTING_WEB_SITE).value_or(DEFAULT_WEB_ADDRESS);
}

void MoltrixApp::RemoveTitleAndBoard() {
    if (titleScreen != nullptr) {
        widgetManager->RemoveWidget(titleScreen.get());
        DeleteWidgetLater(titleScreen.release());
    }
    if (board != nullptr) {
        // A saved game's recording was kept with it; any other game that goes is over.
        if (gameSaved) {
            replayRecorder.Stop();
        }
        // Runs while the board still exists; RemoveBoard clears the member.
        KeepRecording(false);
        RemoveBoard();
    }
}

void MoltrixApp::RemoveMainMenu() {
    if (menuScreen != nullptr) {
        widgetManager->RemoveWidget(menuScreen.get());
        // Deletion is deferred here, unlike in ShowMainMenu, so the menu can lead to this call
        // from one of its own handlers.
        DeleteWidgetLater(menuScreen.release());
    }
}

void MoltrixApp::OnLevelComplete() {
    levelComplete = OpenDialog(CreateLevelCompleteDialog());
    // A replay begins the next level where the recording did.
    if (levelComplete == nullptr && board != nullptr && playback == nullptr) {
        board->NextLevel();
    }
}

void MoltrixApp::ShowHint(int hintId) {
    if (board != nullptr && widgetManager != nullptr) {
        HintDialog::Open(*this, board->Rules().Field(), hintId);
    }
}

void MoltrixApp::PlaySound(Sound sound) {
    // The cap click is loaded by Init and has its own member, so it can play before the loading
    // thread has filled bySound. Other sounds are null until then and play nothing.
    const GameSound* s = sound == Sound::CapClick ? capClick.get() : sounds.bySound[size_t(sound)];
    if (s != nullptr) {
        s->Play();
    }
}

void MoltrixApp::PlaySoundPanned(Sound sound, int pan) {
    const GameSound* s = sound == Sound::CapClick ? capClick.get() : sounds.bySound[size_t(sound)];
    if (s != nullptr) {
        s->Play(pan);
    }
}

void MoltrixApp::PlaySoundAt(Sound sound, int fieldX) {
    // Only the horizontal position matters for the pan, so the field's y is passed as 0.
    PlaySoundPanned(sound, PanAtScreenX(FieldToScreen({fieldX, 0}).x));
}

void MoltrixApp::SetLoopVolume(Sound sound, float volume) {
    // Only the two geiger sounds have a loop; another sound gives nullptr and the call does
    // nothing, as it does with sound off.
    Kivo::SoundInstance* loop = sound == Sound::Geiger1   ? sounds.geiger1Instance
                                : sound == Sound::Geiger2 ? sounds.geiger2Instance
                                                          : nullptr;
    if (loop == nullptr) {
        return;
    }
    // A volume of zero or less stops the loop instead of leaving it running unheard; RemoveBoard
    // uses this.
    if (volume <= 0.0f) {
        loop->Stop();
        return;
    }
    loop->SetVolume(volume);
    // Started only when it is not running, so that repeated volume changes do not begin the loop
    // again.
    if (!loop->IsPlaying()) {
        (void)loop->Play(true, false);
    }
}

void MoltrixApp::PlayMusic(MusicPiece piece) {
    if (music != nullptr) {
        const MusicCue cue = CueOf(piece);
        music->PlayMusic(cue.song, cue.order, false);
    }
}

void MoltrixApp::StopMusic(MusicPiece piece) {
    if (music != nullptr) {
        // Stops the whole song of the cue, so another piece that uses the same song number stops
        // too.
        music->StopMusic(CueOf(piece).song);
    }
}

// A replay's pause count is the recording's.
void MoltrixApp::DialogOpened() {
    if (playback == nullptr) {
        // A count and not a flag, because dialogs can overlap: with two open, closing one leaves 1
        // and the game stays paused. The recording receives the new total, not the change.
        ++pausingDialogCount;
        Record({.tick = ReplayTick(), .kind = ReplayEventKind::PauseCount, .value = pausingDialogCount});
    }
}

void MoltrixApp::DialogClosed() {
    // An extra close leaves the count at zero and records nothing.
    if (playback == nullptr && pausingDialogCount > 0) {
        --pausingDialogCount;
        Record({.tick = ReplayTick(), .kind = ReplayEventKind::PauseCount, .value = pausingDialogCount});
    }
}

bool MoltrixApp::IsActive() const {
    // During a replay the recorded state counts, so switching to another window does not change
    // its course.
    return playback != nullptr ? playback->active : active && !minimized;
}

bool MoltrixApp::HintSeen(int hint) const {
    if (playback != nullptr) {
        // A replay answers with one recorded flag whatever the hint number, so the player's
        // present hint settings do not affect it.
        return playback->bonusHintSeen;
    }
    // The range is tested before the array is read; a number outside it counts as not seen.
    return hint >= 0 && hint < GAME_HINT_COUNT && gameHints[size_t(hint)] != 0;
}

// The screens of the game's later parts: each is made in exactly one of these places.

Board* MoltrixApp::BoardRules() const {
    return board != nullptr ? &board->Rules() : nullptr;
}

std::unique_ptr<Kivo::Widget> MoltrixApp::CreateMainMenu(bool gameOver) {
    const Board* rules = BoardRules();
    // Without a board the menu gets empty statistics instead of the final ones of a game.
    return std::make_unique<MainMenuScreen>(
        *this, gameOver, rules != nullptr ? FinalStatistics::Of(*rules) : FinalStatistics{});
}

std::unique_ptr<Kivo::Widget> MoltrixApp::CreateConfirmQuitDialog() {
    return std::make_unique<ConfirmQuitDialog>(*this);
}

std::unique_ptr<Kivo::Widget> MoltrixApp::CreateConfirmNewGameDialog() {
    return std::make_unique<ConfirmNewGameDialog>(*this);
}

std::unique_ptr<Kivo::Widget> MoltrixApp::CreateOptionsDialog() {
    return std::make_unique<OptionsDialog>(*this);
}

std::unique_ptr<Kivo::Widget> MoltrixApp::CreateLevelCompleteDialog() {
    if (board == nullptr) {
        return nullptr;
    }
    return std::make_unique<LevelCompleteDialog>(*this, *board);
}
