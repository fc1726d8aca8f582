#pragma once

#include "game/board/AtomKinds.h"
#include "game/board/Coordinates.h"
#include "game/board/Music.h"
#include "game/board/Sounds.h"

class Atom;
class PlayField;
class RandomSource;

constexpr int GAMETYPE_STRATEGY = 0;
constexpr int GAMETYPE_ACTION = 1;

// Lines of the mascot's voice queue, numbered as the queue numbers them.
enum MascotLine {
    MASCOT_BOMB_READY = 0,
    MASCOT_BIOHAZARD = 1, // 1 or 2, the mascot picks one
    MASCOT_BONUS_MOLECULE = 3,
    MASCOT_BONUS_READY = 4,
    MASCOT_BONUS_UPGRADED = 5,
    MASCOT_GET_READY = 6,
    MASCOT_GO = 8,
    MASCOT_ATOMIC_BOMB = 9,
    MASCOT_FIRE = 10, // the five powers' voices run from MASCOT_FIRE to MASCOT_ETHER
    MASCOT_ICE = 11,
    MASCOT_LIGHTNING = 12,
    MASCOT_WIND = 13,
    MASCOT_ETHER = 14,
    MASCOT_GAME_OVER = 15,
    MASCOT_LEVEL_UP = 16,
};

// What the rules need from the application: the shared random source, the game type and the pausing
// state, and the sounds, music and screen steps they trigger. Requests are fire-and-forget.
class GameHost {
public:
    virtual ~GameHost() = default;
    [[nodiscard]] virtual RandomSource& Random() = 0;
    [[nodiscard]] virtual int GameType() const = 0;
    [[nodiscard]] virtual bool ExpertMode() const = 0;
    // Open dialogs that pause the board; the board does not advance while any is open.
    [[nodiscard]] virtual int PausingDialogCount() const { return 0; }
    // False while the window is inactive or minimized; the board does not advance then.
    [[nodiscard]] virtual bool IsActive() const { return true; }
    // Plays a sound once (the application loads each from the file SoundFile names).
    virtual void PlaySound(Sound /*sound*/) {}
    // Plays a sound once at a pan from -10000 (left) to 10000 (right).
    virtual void PlaySoundPanned(Sound sound, int /*pan*/) { PlaySound(sound); }
    // Plays a sound once, made at play-field x `fieldX`: it leans to that side of the screen.
    virtual void PlaySoundAt(Sound sound, int /*fieldX*/) { PlaySound(sound); }
    // A looping sound (Sound::Geiger1, Sound::Geiger2) at a volume 0..1; 0 stops the loop.
    virtual void SetLoopVolume(Sound /*sound*/, float /*volume*/) {}
    virtual void PlayMusic(MusicPiece /*piece*/) {}
    // The level-complete screen is due; the board waits for NextLevel.
    virtual void OnLevelComplete() {}
    // The end-of-game sequence is over.
    virtual void OnGameEnded() {}
    // The player has already seen the hint in an earlier game (the lasting hint flags).
    [[nodiscard]] virtual bool HintSeen(int /*hint*/) const { return false; }
};

// The visible side of the rules: particles, effects, the vortex and the mascot. The board widget
// and its effects fill these in; until then every request is ignored and atoms handed to the
// vortex are deleted at once. An atom passed by reference is valid only during the call; copy
// what an effect needs. Every position is in play-field pixels (an atom's px, py too); the widget
// turns them into screen positions with BoardLayout.h.
class BoardEffects {
public:
    virtual ~BoardEffects() = default;
    // A moving atom leaves a trail image at its position.
    virtual void Trail(const Atom& /*atom*/) {}
    // A move ended in the cell whose centre is `centre`.
    virtual void Starburst(FieldPoint /*centre*/) {}
    // A biohazard breathes out one spore.
    virtual void Spore(const Atom& /*atom*/) {}
    // The magnet moved the atom by one cell in direction (dx, dy).
    virtual void MagnetTrail(const Atom& /*atom*/, int /*dx*/, int /*dy*/) {}
    // A dissolved biohazard is destroyed: flash and shattered image at its position.
    virtual void BiohazardBurst(const Atom& /*atom*/) {}
    // The bomb destroyed the atom: explosion and debris at its position.
    virtual void BombBlast(const Atom& /*atom*/) {}
    // A floating score text of `points` starting at `at`.
    virtual void FloatingScore(FieldPoint /*at*/, int /*points*/, AtomColor /*color*/) {}
    // A biohazard spread from one atom to a new one.
    virtual void Spreading(const Atom& /*from*/, const Atom& /*to*/) {}
    // The play field's tick reached its sparkle step: the chance of electric links between equal
    // neighbours.
    virtual void SparkleLinks(const PlayField& /*field*/) {}
    // A gathering fusion leaves a spark of the colour at `at`.
    virtual void FusionSpark(FieldPoint /*at*/, AtomColor /*color*/) {}
    // The fusion's atoms have met at `centre`: a ring of sparks flies out.
    virtual void FusionBurst(FieldPoint /*centre*/) {}
    // Fire destroyed the atom: a small explosion at its position.
    virtual void FireBurn(const Atom& /*atom*/) {}
    // A bonus molecule released its power: the power's flash at the molecule.
    virtual void PowerFlash(const Atom& /*molecule*/) {}
    // A lightning bolt jumped from `from` to `to`: an electric arc between them.
    virtual void LightningJump(FieldPoint /*from*/, FieldPoint /*to*/) {}
    // A lightning bolt's spark of the tick at `at`.
    virtual void LightningSpark(FieldPoint /*at*/) {}
    virtual void Mascot(MascotLine /*line*/) {}
    // The mascot's reaction to the combo of a molecule check (before the combo is capped).
    virtual void MascotCombo(int /*combo*/) {}
    // Takes ownership of an atom leaving the game; it is already off the grid and out of the
    // atom list, its position still in play-field pixels.
    virtual void TakeIntoVortex(Atom* atom);
    // A press on the play field at `at` that selected nothing (the board's information panels).
    virtual void BoardPress(FieldPoint /*at*/) {}
    // Runs at the end of every play-field tick (the tutorial hints hang here).
    virtual void FieldTicked(PlayField& /*field*/) {}

    // The board's tick reaches the visible side at these points of its order (not while paused).
    // Every effect moves on; ended ones go.
    virtual void UpdateEffects() {}
    // The vortex turns; new empty swirls stop while iceActive.
    virtual void UpdateVortex(bool /*iceActive*/) {}
    // The mascot's voice queue and animation.
    virtual void UpdateMascot() {}
    // Ice is on: its overlay and the vortex cursor run.
    virtual void UpdateIce() {}
    // Ice is over: the vortex cursor is dropped.
    virtual void EndIce() {}
    // Ether is on: its particles drift.
    virtual void UpdateEther() {}

    // While a saved game loads, the mascot takes no new lines; those queued before stay.
    virtual void IgnoreMascotLines(bool /*ignore*/) {}
    // The vortex's ice colour: ticks until it moves to the next swirl (0..10), kept in saved games.
    [[nodiscard]] virtual int IceCycleTimer() const { return 0; }
    virtual void RestoreIceCycleTimer(int /*ticks*/) {}
};
