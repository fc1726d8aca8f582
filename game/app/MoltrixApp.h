#pragma once

#include "framework/app/KivoApp.h"
#include "framework/core/FileSystem.h"
#include "game/app/AtomImages.h"
#include "game/app/GameResources.h"
#include "game/app/ImagePool.h"
#include "game/app/ReplayPlayback.h"
#include "game/board/BoardHooks.h"
#include "game/board/RandomSource.h"
#include "game/replay/CrashReplay.h"
#include "game/replay/ReplayRecorder.h"
#include "game/screens/HighScoreTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Kivo {
class ImageFont;
class Widget;
struct ManagerInput;
} // namespace Kivo

class Board;
class BoardWidget;
class GameSound;
class ReplayOverlay;
class TitleScreen;

inline constexpr int GAME_HINT_COUNT = 255;

// The game's application: its identity and settings, the start-up resources, the full resource
// load on the loading thread, and the screen flow from the title screen through the menus and
// games. One exists for the life of the process; every screen reaches the shared state through it,
// and the rules of the running game reach it as their GameHost.
class MoltrixApp : public Kivo::KivoApp, public HighScoreHost, public GameHost {
public:
    MoltrixApp();
    ~MoltrixApp() override;

    // The framework's start-up, then the start-up resources and the title screen; shuts down at
    // once when one of them could not be loaded.
    void Init() override;
    // Writes the high scores every time, then the framework's shutdown (which runs only once).
    void Shutdown() override;
    void ReadSettings() override;
    void WriteSettings() override;
    // Every image, font and sound of the game, on the loading thread. A file that cannot be loaded
    // is reported, the rest of the load is skipped and the program shuts down in order.
    void LoadResources() override;
    // A replay being played gets its board ticks (none while it is paused or over), the rest as usual.
    void UpdateApp() override;
    // While a replay plays, only its own keys are the player's (see HandleProgramKey).
    [[nodiscard]] bool InputBlocked() const override { return playback != nullptr; }
    // F12 saves the current frame as a screenshot (see TakeScreenshot); while a replay plays, P
    // pauses it, F makes it faster (2x, 4x, back to 1x) and Q leaves it. Other keys go to the widgets.
    bool HandleProgramKey(int key) override;
    // Writes the frame last shown to "screenshots/moltrix-YYYYMMDD-HHMMSS.png" (UTC) in the user
    // folder and says where on stderr, or why it could not.
    void TakeScreenshot();

    // Screen flow. Each operation does nothing when the screen it would show cannot be made.

    // A board with a new game, unless one exists.
    virtual void StartNewGame();
    // A new board that then takes the saved game's state. A saved game that cannot be read or is
    // damaged is refused before any board is made: the player is told why, the file stays as it is
    // and false is returned.
    [[nodiscard]] virtual bool ContinueSavedGame();
    // "SAVEGAME.DAT" in the user folder holds the game type and the board's records. Loading reads
    // the file's bytes, already checked, into the new board; nothing without a board.
    void LoadSavedGame(std::span<const uint8_t> bytes);
    // Writes the game in progress as the saved game, atomically. Fails, saying why in words for the
    // player, when there is no game or it could not be written; the older saved game then stays.
    [[nodiscard]] virtual Kivo::FileResult SaveGame();
    // Tells the player why the game could not be saved, then goes on to the main menu.
    void ShowSaveFailed(const std::string& reason);
    // Tells the player on the menu why the saved game cannot be continued.
    void ShowLoadFailed(const std::string& reason);
    // Whether the main menu offers CONTINUE SAVED GAME: the saved game exists.
    [[nodiscard]] virtual bool HasSavedGame() const;
    [[nodiscard]] static std::filesystem::path SavedGamePath();
    // The main menu, or with `gameOver` the game-over screen, above everything.
    virtual void ShowMainMenu(bool gameOver);
    // The board's end-of-game sequence is over: the game-over screen, or the main menu after a
    // requested new game.
    void OnGameEnded() override;
    // The board's level-complete screen is due; without one the next level starts at once.
    void OnLevelComplete() override;
    // Opens the hint dialog for hint `hintId` over the board; nothing without a board.
    virtual void ShowHint(int hintId);
    // Ends the running game for a new one; nothing without a game in progress or when it is
    // already ending.
    void RequestEndGame();
    // The board's side buttons: the quit confirmation and the options dialog over the game.
    virtual void ShowConfirmQuit();
    void ShowConfirmNewGame();
    virtual void ShowOptions();
    // The high-score screen above everything; it leaves by itself.
    void ShowHighScores();
    // The maker's web site that the options offer: the setting "WebSite", or the default address.
    [[nodiscard]] std::string WebAddress() const;
    // The menu's doors have closed: the title screen and the board go (deleted after this frame).
    void RemoveTitleAndBoard();
    // The menu's doors have opened over the board: the menu goes (deleted after this frame).
    void RemoveMainMenu();
    void DialogOpened();
    // Never below 0.
    void DialogClosed();
    // The high scores from "HS.CFG" in the user folder; the defaults when there is none.
    void ReadHighScores();
    // Replaces "HS.CFG" with both tables; a failure is told on stderr. Writes nothing before the
    // scores were read, so a start that failed early leaves the file as it was.
    void WriteHighScores();
    void PlayNewHighScoreSound() override;
    // The name-entry dialog for a final score that `table` asks a name for, above everything.
    void OpenNewHighScoreDialog(int score, HighScoreTable& table) override;

    // What the rules of the running game ask of the application.
    [[nodiscard]] RandomSource& Random() override { return random; }
    [[nodiscard]] int GameType() const override { return gameType; }
    [[nodiscard]] bool ExpertMode() const override { return expertMode != 0; }
    [[nodiscard]] int PausingDialogCount() const override { return pausingDialogCount; }
    // A replay being played back gives the recording's window state and tip flag instead.
    [[nodiscard]] bool IsActive() const override;
    [[nodiscard]] bool HintSeen(int hint) const override;
    using KivoApp::PlaySound;
    // Plays a loaded sound of the game; nothing while sound is off or before it is loaded.
    void PlaySound(Sound sound) override;
    void PlaySoundPanned(Sound sound, int pan) override;
    void PlaySoundAt(Sound sound, int fieldX) override;
    // The geiger loops' lasting instances: a loop starts when its volume becomes non-zero, follows
    // every change, and stops at 0.
    void SetLoopVolume(Sound sound, float volume) override;
    // Starts a piece of music from its order position on its song; nothing without music.
    void PlayMusic(MusicPiece piece) override;
    // Stops the song a piece plays on.
    void StopMusic(MusicPiece piece);

    // Replays. Every game records what reaches its board from its start (or from where a saved game
    // was continued); the recording is kept when the game ends (see ReplayStore), beside a saved game
    // as "replays/saved.mrp", and in a crash report.
    [[nodiscard]] ReplayRecorder& Recorder() { return replayRecorder; }
    // The crash report's part, inside the fault handler: the recording of the game in progress, or
    // during a replay a copy of the replay being played, is written to "crash-replay.mrp" in the
    // user folder (nothing while neither is there), and the report's details name it after the
    // framework's lines.
    void PrepareForCrash() override;
    void WriteCrashDetails(Kivo::CrashText& out) override;
    [[nodiscard]] static std::filesystem::path SavedRecordingPath();
    // The board tick that what reaches the board now is recorded at.
    [[nodiscard]] uint32_t ReplayTick() const;
    // The board is about to tick: the window's state and the lasting tip flag the rules read are
    // recorded when they changed.
    virtual void BoardTickBegins();
    // Records an application step that changes the game; nothing while no game records.
    void RecordAction(ReplayAction action);
    // Plays a replay file back on a board of its own, over whatever is on screen (a game in progress
    // waits and goes on afterwards); false with `error` in words for the player when the file is
    // refused or nothing is loaded yet.
    [[nodiscard]] bool WatchReplay(const std::filesystem::path& file, std::string& error);
    // Plays a replay back; with `quitAtEnd` the program ends when the player leaves it.
    void StartReplay(Replay replay, bool quitAtEnd);
    // Leaves the replay: the game that waited comes back, or the program ends.
    void EndReplay();
    // The replay being played back; none while the player plays.
    [[nodiscard]] const ReplayPlayback* Playback() const { return playback.get(); }

    // The loader's status line: one of the fixed phase texts, or "" before and after loading.
    [[nodiscard]] const char* LoadingStatus() const { return loadingStatus.load(); }

    // Whole degrees d = 0..359 as (sin d, -cos d): the unit vector of direction d, 0 pointing up.
    std::array<float, 360> sinTable{};
    std::array<float, 360> cosTable{}; // negated cosines
    RandomSource random;               // the game's one random generator

    int32_t gameType = 0;   // 0 STRATEGY, 1 ACTION
    int32_t expertMode = 0; // the game was started with its type's expert button
    bool newGameRequested = false;
    bool menuDoorsOpen = false;
    int32_t pausingDialogCount = 0;                   // open dialogs that pause the board; never below 0
    std::array<int32_t, GAME_HINT_COUNT> gameHints{}; // 1 = hint already shown
    bool colorblindFix = false;                       // symbols on the atoms
    bool disableHints = false;
    // 0 STRATEGY, 1 ACTION; filled by ReadHighScores.
    std::array<HighScoreTable, 2> highScores{HighScoreTable(this), HighScoreTable(this)};

    std::unique_ptr<BoardWidget> board;       // none until a game starts
    std::unique_ptr<Kivo::Widget> menuScreen; // the main menu or game-over screen, if shown
    std::unique_ptr<TitleScreen> titleScreen; // until the menu's doors close over it
    // Open dialogs; each hands itself to DeleteWidgetLater when it has slid away.
    Kivo::Widget* confirmQuit = nullptr;
    Kivo::Widget* options = nullptr;
    Kivo::Widget* confirmNewGame = nullptr;
    Kivo::Widget* levelComplete = nullptr;

    std::unique_ptr<ImagePool> imagePool;
    ReplayRecorder replayRecorder; // the game in progress

    // Start-up resources.
    std::unique_ptr<Kivo::ImageFont> mainFont;
    std::unique_ptr<Kivo::ImageFont> monitorFont;
    std::unique_ptr<Kivo::ImageFont> monitorFontMedium;
    std::unique_ptr<Kivo::ImageFont> monitorFontSmall;
    std::array<ImageRef*, 4> cursorImages{}; // pointer, hand, dragging, text
    ImageRef* dialogMonitor = nullptr;       // the panel of every dialog
    std::unique_ptr<GameSound> capClick;     // every button press in menus and dialogs

    // What the loading thread loads and makes; complete once `loaded` is set.
    AtomImages atomImages;
    GameImages images;
    GameFonts fonts;
    GameSounds sounds;

protected:
    // Publishes the status line to the main thread; called only by the loading thread.
    virtual void SetLoadingStatus(const char* text);
    // One loading step done.
    void Step();
    // An image font from the data folder; a descriptor that cannot be read is reported and ends the
    // program in order.
    std::unique_ptr<Kivo::ImageFont> LoadFont(const std::string& name);
    // A sound of the game; one that cannot be loaded is reported and ends the program in order.
    std::unique_ptr<GameSound> LoadSound(const std::string& name);
    // The seed of a new game's random source (or of a continued one's), drawn from the source.
    [[nodiscard]] virtual uint32_t NewSeed();
    // True once anything could not be loaded.
    [[nodiscard]] bool LoadingFailed() const { return imagePool->loadFailed || shutdownRequested; }

private:
    // A game that waits while a replay plays on the screen.
    struct SuspendedGame {
        std::unique_ptr<BoardWidget> board;
        RandomSource random{0};
        int32_t gameType = 0;
        int32_t expertMode = 0;
        int32_t pausingDialogCount = 0;
        uint32_t replayTickBase = 0;
        Kivo::Widget* modal = nullptr;
        Kivo::Widget* focus = nullptr;
    };

    // A board for a game whose random source takes `seed`, with the saved game's bytes (already
    // checked) loaded when there are any; it takes input from AttachBoard on.
    void MakeBoard(uint32_t seed, int level, std::span<const uint8_t> savedGame);
    void AttachBoard();
    // The board goes, deleted after this frame.
    void RemoveBoard();
    // Recording.
    void OnManagerInput(const Kivo::ManagerInput& input);
    void Record(const ReplayEvent& event);
    [[nodiscard]] bool RecordsInput() const;
    // The board and its pieces are the topmost widgets that take the mouse, under no modal one.
    [[nodiscard]] bool BoardHasMouse() const;
    [[nodiscard]] bool BoardHasKeys() const;
    // The pause count, window state and tip flag as they are when a board begins to take input.
    void RecordBoardState();
    // The game in progress has ended (`ended`: by its own end sequence): its recording is kept.
    void KeepRecording(bool ended);
    [[nodiscard]] ReplayOutcome OutcomeNow(bool ended) const;
    // Writes the recording so far beside the saved game, ending in a snapshot that names it.
    void KeepSavedRecording(std::span<const uint8_t> savedGame);
    // The saved game's recording, when "replays/saved.mrp" ends with exactly these saved bytes.
    [[nodiscard]] static std::optional<Replay> SavedRecordingOf(std::span<const uint8_t> savedGame);
    // Playback.
    void PlayReplayTick();
    void PlayDueReplay();
    void ApplyReplayEvent(const ReplayEvent& event);
    void ApplyReplayAction(ReplayAction action);
    // Rebuilds the board from a continued game's snapshot; false when the snapshot is unusable.
    [[nodiscard]] bool ResumeFromSnapshot(const ReplaySnapshot& snapshot);
    void SuspendGame();
    void RestoreGame();
    void CloseReplayedDialogs();
    void RepaintReplay();

    void BuildTrigonometryTable();
    // The dialogs still on screen go with the application, without acting on a choice made in them.
    void CloseOpenDialogs();
    void LoadCursors();
    void SetIconFromImage();

    // The screens that later parts of the game provide; none until they exist.
    [[nodiscard]] Board* BoardRules() const;
    [[nodiscard]] std::unique_ptr<Kivo::Widget> CreateMainMenu(bool gameOver);
    [[nodiscard]] std::unique_ptr<Kivo::Widget> CreateConfirmQuitDialog();
    [[nodiscard]] std::unique_ptr<Kivo::Widget> CreateConfirmNewGameDialog();
    [[nodiscard]] std::unique_ptr<Kivo::Widget> CreateOptionsDialog();
    [[nodiscard]] std::unique_ptr<Kivo::Widget> CreateLevelCompleteDialog();
    // Adds an open dialog above everything; it deletes itself once closed.
    Kivo::Widget* OpenDialog(std::unique_ptr<Kivo::Widget> dialog);

    // A loading step each: an image of the pool, a font.
    ImageRef* LoadStep(std::string_view name, bool palettize = false);
    std::unique_ptr<Kivo::ImageFont> LoadFontStep(const std::string& name);
    // Cels 0, 1, ... (or the cels of `order`) of a sheet, with one step per cel when asked.
    void CutCels(ImageRef* sheet, std::span<ImageRef*> cels, int celWidth, int celHeight, bool stepPerCel);
    void CutCelsInOrder(ImageRef* sheet, std::span<ImageRef*> cels, int celWidth, int celHeight,
                        std::span<const int> order, bool stepPerCel);

    // Loading phases, in order.
    void LoadExplosionSheet();
    void MakeExplosionFrames();
    void LoadGridPieces();
    void MakeAtoms();
    void MakePreatoms();
    void LoadMachine();
    void LoadZandorMonitor();
    void LoadBonusAndScreens();
    void LoadLevelNumbers();
    void LoadSounds();

    std::unique_ptr<ReplayPlayback> playback;     // while a replay plays
    std::unique_ptr<ReplayOverlay> replayOverlay; // its state on the screen
    std::unique_ptr<SuspendedGame> suspendedGame; // the game that waits for it
    bool quitAfterReplay = false;
    uint32_t replayTickBase = 0; // the recording's tick at which the board was made
    bool recordedActive = true;  // what the recording says of the window
    bool recordedBonusHint = false;
    bool gameSaved = false;      // the game in progress was written as the saved game
    CrashReplayFile crashReplay; // where a crash writes the game in progress
    bool crashReplayWritten = false;

    std::atomic<const char*> loadingStatus = "";
    std::unique_ptr<HighScoreFile> highScoreFile;      // none until the scores are read
    std::unique_ptr<AtomImageGenerator> atomGenerator; // while loading
};
