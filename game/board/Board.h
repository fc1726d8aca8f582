#pragma once

#include "game/board/BoardHooks.h"
#include "game/board/LevelProgress.h"
#include "game/board/PlayField.h"

#include <memory>

// The name the tooltip shows for a combo ("No Combo!" ... "Max Combo!").
[[nodiscard]] const char* ComboName(int combo);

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
    // The player abandons the game: the end sequence runs from tick 125, without the voice.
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

    void SetEffects(BoardEffects* newEffects);
    void SetBonusWindow(BonusWindow* window);

    [[nodiscard]] PlayField& Field() const { return *field; }
    [[nodiscard]] GameHost& Host() const { return host; }
    [[nodiscard]] BoardEffects& Effects() const { return *effects; }
    [[nodiscard]] BonusWindow& Bonus() const { return *bonus; }
    [[nodiscard]] bool Paused() const;
    [[nodiscard]] bool RealTime() const { return host.GameType() == GAMETYPE_ACTION; }
    [[nodiscard]] bool BombReady() const { return bombButtonEnabled; }

    LevelProgress progress;
    float levelStartCountdown = 50;
    int nextColorCount = 3;
    int levelIntroTimer = 355;
    int levelShown = 1;
    bool levelScreenOpen = false;
    bool abandoned = false;

    int score = 0;
    int totalTicks = 0;
    int totalAtoms = 0;
    int totalMolecules = 0;
    int totalBiggestCombo = 0;
    int totalBonusMade = 0;
    int totalBonusUpgraded = 0;

    float geigerLevel = 0;
    float needle = 0;
    float needleSpeed = 0;
    int blinkCounter = 0;
    bool blinkState = false;
    float geigerGlow = 0;
    float geigerGlowStep = 1;

    float bombCharge = 0;
    float bombDisplay = 0;
    float bombGlow = 0;
    bool bombFiring = false;
    int bombDelay = 0;
    int bombPerStep = 0;
    float bombCost = 0;
    bool bombShaking = false;
    int bombFlash = 0;
    bool bombButtonEnabled = false;

    int iceTurns = 0;
    int iceGlow = 0;
    int etherTurns = 0;
    int etherGlow = 255;

    bool tintOn = false;
    AtomColor tint{255, 255, 255, 255};
    float tintRed = 1, tintGreen = 1, tintBlue = 1;
    float workRed = 255, workGreen = 255, workBlue = 255;

    int boardRise = 250;
    int levelCompleteFade = 0;
    int gameOverFade = 0;
    float pulse = 128;
    float pulseStep = 0.5f;

private:
    void UpdateIntroTimer();
    void UpdateGlowsAndFades();
    void UpdateGameOver();
    void UpdateBombReadiness();
    void UpdateLevelStart();
    void UpdateNeedle();
    void UpdateLevelCompletion();
    void UpdateBombAndTint();
    void UpdatePowers();
    [[nodiscard]] int OrdinaryAtoms() const { return field->CountAtoms(true); }

    GameHost& host;
    BoardEffects* effects;
    BonusWindow* bonus;
    std::unique_ptr<PlayField> field;
};
