#pragma once

#include "game/board/BoardHooks.h"

#include <cstdint>
#include <memory>
#include <string>

// One simulated game: its type, seed and where it starts.
struct GameSetup {
    int type = GAMETYPE_STRATEGY;
    bool expert = false;
    uint32_t seed = 1;
    int startLevel = 1;
    int maxTicks = 200000;
};

struct GameResult {
    int levelReached = 0;
    int score = 0;
    int molecules = 0;
    int bonusMade = 0;  // bonus molecules formed, upgrades included
    int powersUsed = 0; // bonus molecules the bot released
    int ticks = 0;
    const char* ending = "ticks"; // "gameover", "stuck" (no move left) or "ticks"
    std::string broken;           // the first broken invariant, empty when all held
};

// Plays one game with the bot until game over or maxTicks, checking invariants after every tick.
[[nodiscard]] GameResult PlayGame(const GameSetup& setup);

class Board;
class PlayField;

// How the bot reaches the board: the play field's mouse in play-field pixels, dropping what it has
// picked up, and the bomb. By default straight on the field; a drawn game can hand its input on
// through the screen instead.
class BotHands {
public:
    virtual ~BotHands() = default;
    virtual void MouseMove(PlayField& field, FieldPoint at);
    // A press with its click count (negative: the right button).
    virtual void MouseDown(PlayField& field, FieldPoint at, int clickCount);
    virtual void MouseUp(PlayField& field, FieldPoint at);
    virtual void ClearSelection(PlayField& field);
    virtual void FireBomb(Board& board);
};

// The simulator's bot for a board that someone else ticks (the drawn game): it plays only through
// the play field's mouse operations, as in PlayGame.
class SimulatedPlayer {
public:
    explicit SimulatedPlayer(uint32_t seed);
    ~SimulatedPlayer();
    SimulatedPlayer(SimulatedPlayer&&) noexcept;
    SimulatedPlayer& operator=(SimulatedPlayer&&) noexcept;
    // One look at the board before its tick: maybe a bomb, a power or a move.
    void Act(Board& board);
    void Act(Board& board, BotHands& hands);

private:
    struct Player;
    std::unique_ptr<Player> player;
};

// The first invariant of the board that does not hold, or an empty string.
[[nodiscard]] std::string CheckInvariants(const Board& board);
