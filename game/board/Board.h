#pragma once

#include "game/board/BoardHooks.h"
#include "game/board/BonusPatternWindow.h"
#include "game/board/BonusRuns.h"
#include "game/board/GameStats.h"
#include "game/board/LevelProgress.h"
#include "game/board/PlayField.h"

#include <memory>
#include <optional>

class SaveReader;
class SaveWriter;

// The name the tooltip shows for a combo ("No Combo!" ... "Max Combo!").
[[nodiscard]] const char* ComboName(int combo);

// The level-complete sequence, in ticks since the meter filled (LevelProgress::completeTicks).
constexpr int COMPLETE_VOICE_TICK = 10;    // the level-up voice; the next level gets one colour more
constexpr int COMPLETE_CLEAR_TICK = 200;   // the grid is cleared; the banner fades in until here
constexpr int COMPLETE_SCREEN_TICK = 550;  // the level-complete screen is due
constexpr int COMPLETE_RESTART_TICK = 800; // after this, with no screen open, the next level starts

// The end of a game, in ticks since the grid filled (PlayField::gameOverTicks).
constexpr int GAME_OVER_ABANDON_TICK = 125; // an abandoned game starts its end sequence here
constexpr int GAME_OVER_CLEAR_TICK = 300;   // game-over music, the grid cleared, the voice
constexpr int GAME_OVER_END_TICK = 600;     // the game-over screen is due

// The start of a level.
constexpr float LEVEL_START_COUNTDOWN = 50;  // falls by 0.5 per tick; the level starts at exactly 0
constexpr float LEVEL_INTRO_COUNTDOWN = 10;  // the banner starts fading once the countdown is this low
constexpr int LEVEL_INTRO_FIRST_TICKS = 355; // the banner of a new game's first level
constexpr int LEVEL_INTRO_NEXT_TICKS = 400;  // the banner of every later level

// The atomic bomb.
constexpr float BOMB_CHARGE_READY = 6;   // charge needed to fire
constexpr float BOMB_CHARGE_MAX = 48;    // the bars are full
constexpr float BOMB_DISPLAY_VOICE = 15; // the cap passes this while opening: click and voice
constexpr float BOMB_DISPLAY_OPEN = 24;  // the cap is fully open
constexpr int BOMB_FIRST_DELAY = 75;     // ticks from the click to the first blast
constexpr int BOMB_STEP_DELAY = 10;      // ticks between blasts

// The frost over the grid while ice is on: it brightens by 1 per tick to its full strength and
// the freeze sounds as it passes the middle.
constexpr int ICE_GLOW_MAX = 155;
constexpr int ICE_GLOW_FREEZE = 128;

// The game screen's state and per-tick bookkeeping: the play field, the meter and level flow,
// score, geiger counter, atomic bomb and the powers' turn counters. Drawing, sounds, the mascot and
// the bonus window are reached through the hook interfaces, which ignore requests until set.
class Board {
public:
    explicit Board(GameHost& host);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Starts a new game: a fresh play field, score and bomb charge 0, the level countdown running.
    // startLevel above 1 begins a turn-based game at that level (used by tests and the simulator).
    void NewGame(int startLevel = 1);
    // The level-complete screen closed with its continue choice.
    void NextLevel();
    // The player abandons the game: the end sequence runs from GAME_OVER_ABANDON_TICK, without the voice.
    void RequestEndGame();

    // One tick of the board followed by one tick of the play field.
    void Tick();
    // The board's own tick (does nothing while paused).
    void Update();

    // Adds points (doubled in expert mode) and shows them floating up from `at`.
    void AddScore(FieldPoint at, int points, AtomColor color);
    void AddBombCharge(float amount);
    // The bomb button's click; ignored unless the bomb is ready and there are atoms to destroy.
    void FireBomb();
    // One tick of a firing bomb.
    void BombStep();
    // A turn passes for the powers: ice and ether count down, not below 0.
    void CountDownPowers();
    void StartFreeze(int turns);
    void StartEther(int turns);
    void SetTint(int red, int green, int blue);
    // Where the geiger needle heads (12 per combo step; 0 lets it fall back).
    void SetGeigerLevel(float level) { geiger.level = level; }
    // Adds a finished level's counts to the game's totals.
    void AddLevelStats(const GameStats& level) { totals.Add(level); }
    // The real-time meter overflowed: the next level begins at once, the meter empties and the bomb
    // destroys three atoms for free (its charge only loses its fraction).
    void RealTimeLevelUp();

    // The game after its type, in the saved game's layout.
    void Save(SaveWriter& file) const;
    // Reads what Save wrote into a board that has just run NewGame; the bonus window's threshold
    // follows from the restored level. Past the first field that is missing or out of range (the
    // reader says which) only in-range stand-ins are stored, and the board is to be thrown away.
    void Load(SaveReader& file);

    void SetEffects(BoardEffects* newEffects);

    [[nodiscard]] PlayField& Field() const { return *field; }
    [[nodiscard]] GameHost& Host() const { return host; }
    [[nodiscard]] BoardEffects& Effects() const { return *effects; }
    [[nodiscard]] BonusPatternWindow& Bonus() const { return *bonusWindow; }
    [[nodiscard]] bool Paused() const;
    [[nodiscard]] bool RealTime() const { return host.GameType() == GAMETYPE_ACTION; }
    [[nodiscard]] bool BombReady() const { return bomb.buttonEnabled; }
    // The piece the game's music is on now, for a game whose music must start again; none once the
    // game-over sting has played.
    [[nodiscard]] std::optional<MusicPiece> MusicNow() const;

    // The level flow around the meter. Written by the board only (NewGame, NextLevel, its tick and the
    // real-time level-up). Drawing reads levelIntroTimer and levelShown (banner, level dial).
    struct LevelFlow {
        float levelStartCountdown = LEVEL_START_COUNTDOWN; // see LEVEL_START_COUNTDOWN; below 0 when done
        int nextColorCount = 3;                            // colours of the next level to start
        int levelIntroTimer = LEVEL_INTRO_FIRST_TICKS;     // banner ticks left, falling by 2; 0 when gone
        int levelShown = 1;                                // the level number of the banner and dials
        bool levelScreenOpen = false;                      // the next level waits for NextLevel
        bool abandoned = false;                            // the player ended the game: no game-over voice
    };

    // The geiger counter. Written by the board only (the molecule check sets the level through
    // SetGeigerLevel). Drawing reads needle, blinkState and glow.
    struct Geiger {
        float level = 0;       // where the needle heads: 12 per combo step; 0 lets it fall back
        float needle = 0;      // the needle's position, 0 and up, drawn at needle - 52 degrees
        float needleSpeed = 0; // per tick, within +-max(combo, 0.1)
        int blinkCounter = 0;  // rises by the combo (at least 1) per tick; a blink every 100
        bool blinkState = false;
        float glow = 0;     // 0..255, pulsing while the combo is 2 or more
        float glowStep = 1; // +1 or -1
    };

    // The atomic bomb. Written by the board only (AddBombCharge, FireBomb, BombStep, its tick).
    // Drawing reads charge, display, glow, shaking and flash; the bomb button reads buttonEnabled.
    struct Bomb {
        float charge = 0;           // 0..BOMB_CHARGE_MAX
        float display = 0;          // the cap's opening, 0..BOMB_DISPLAY_OPEN, by 0.25 per tick
        float glow = 0;             // the ready glow, 0..11
        bool firing = false;        // blasts are running
        int delay = 0;              // ticks to the next blast
        int perStep = 0;            // atoms destroyed per blast
        float cost = 0;             // charge spent per atom destroyed
        bool shaking = false;       // the field shakes while blasts are running
        int flash = 0;              // the white flash and "ATOMIC BOMB", 0..255
        bool buttonEnabled = false; // the bomb button takes clicks
    };

    // The powers' turn counters. Written by the board only (StartFreeze, StartEther, CountDownPowers,
    // its tick). Drawing reads iceGlow and etherGlow.
    struct Powers {
        int iceTurns = 0;    // turns of ice left; arrivals and replication stop while 1 or more
        int iceGlow = 0;     // the ice overlay, 0..ICE_GLOW_MAX
        int etherTurns = 0;  // turns of ether left
        int etherGlow = 255; // rises back to 255 after ether
    };

    // The screen tint. Written by the board only (SetTint, its tick). Drawing reads on and color (and
    // the fractions for tinted images).
    struct Tint {
        bool on = false;                                      // off when the colour is white
        AtomColor color{255, 255, 255, 255};                  // the tint
        float red = 1, green = 1, blue = 1;                   // color / 255
        float workRed = 255, workGreen = 255, workBlue = 255; // 0..255, drifting; the tint is made from them
    };

    // Fades of the screen. Written by the board's tick only; drawing reads all of them.
    struct Fades {
        int boardRise = 250;    // the mascot's monitor slides up by this many pixels, falling by 3 to 0
        int levelComplete = 0;  // the level-complete image, 0..255
        int gameOver = 0;       // the game-over image, 0..255
        float pulse = 128;      // 128..255
        float pulseStep = 0.5f; // +-0.5
    };

    // The state groups; each is written only by this class, in the operations its comment names.
    LevelProgress progress; // the level number and the meter, through its own operations
    LevelFlow flow;
    int score = 0;    // points of the game so far
    GameStats totals; // the game's totals, added level by level by AddLevelStats
    Geiger geiger;
    Bomb bomb;
    Powers powers;
    Tint tint;
    Fades fades;
    BonusRuns runs{*this}; // fusions and released powers, through their own operations

private:
    [[nodiscard]] int RestoredBonusThreshold() const;
    void UpdateIntroTimer();
    void UpdateGlowsAndFades();
    void UpdateGameOver();
    void UpdateBombReadiness();
    void UpdateLevelStart();
    void UpdateNeedle();
    void UpdateLevelCompletion();
    void UpdateBombAndTint();
    void UpdateIce();
    void UpdateEther();
    [[nodiscard]] int OrdinaryAtoms() const { return field->CountAtoms(true); }

    GameHost& host;
    BoardEffects* effects;
    std::unique_ptr<PlayField> field;
    std::unique_ptr<BonusPatternWindow> bonusWindow;
};
