/*
 * Runs the rules of a game around the play field: score, bomb charge, powers, tint, and the
 * passage from one level to the next or to the end. Tick advances the board first and the field
 * second, and the board's part is a fixed chain of small updates that share the bomb, power, flow
 * and tint state. Requests such as FireBomb or StartFreeze only set that state, and later ticks
 * act on it. Sound, music and screens go through the host, visuals through the effects object.
 * Much of the staging compares a counter with an exact tick, so those counters must not skip
 * values.
 */
#include "game/board/Board.h"

#include "game/board/RandomSource.h"

#include <algorithm>

namespace {
// Stands in whenever no effects are set, so the effects pointer is never null and the calls on it
// need no check.
BoardEffects noEffects;
} // namespace

Board::Board(GameHost& host)
    : host(host), effects(&noEffects), field(std::make_unique<PlayField>(*this)),
      bonusWindow(std::make_unique<BonusPatternWindow>(*this)) {
    progress.ResetForNewGame();
}

Board::~Board() = default;

void Board::SetEffects(BoardEffects* newEffects) {
    effects = newEffects != nullptr ? newEffects : &noEffects;
}

bool Board::Paused() const {
    return !host.IsActive() || host.PausingDialogCount() > 0;
}

std::optional<MusicPiece> Board::MusicNow() const {
    if (field->gameOver && field->gameOverTicks >= GAME_OVER_CLEAR_TICK) {
        return std::nullopt;
    }
    // Every fifth turn-based level is a radiation round with a piece of its own.
    if (!RealTime() && LevelMusic(progress.level) == MusicPiece::Radiation) {
        return MusicPiece::Radiation;
    }
    return GameMusic(RealTime());
}

// Only prepares the game: the first atoms come when UpdateLevelStart has run the start countdown
// down to 0. The old field and bonus window are destroyed here, so no pointer into them may be
// kept across this call. A start level below 1 becomes 1.
void Board::NewGame(int startLevel) {
    progress.ResetForNewGame();
    progress.level = std::max(startLevel, 1);
    flow.levelShown = progress.level;
    runs.Clear();
    field = std::make_unique<PlayField>(*this);
    bonusWindow = std::make_unique<BonusPatternWindow>(*this);
    host.PlayMusic(GameMusic(RealTime()));
    progress.Reset();
    score = 0;
    bomb.charge = 0;
    flow.levelStartCountdown = LEVEL_START_COUNTDOWN;
    flow.nextColorCount = 3;
    effects->Mascot(MASCOT_GET_READY);
}

// Closing the level screen here is what lets UpdateLevelCompletion start the next grid.
void Board::NextLevel() {
    ++progress.level;
    ++flow.levelShown;
    flow.levelIntroTimer = LEVEL_INTRO_NEXT_TICKS;
    field->SetAllLights(LIGHT_LEVEL_PREPARED);
    flow.levelScreenOpen = false;
}

void Board::RequestEndGame() {
    if (field->gameOver) {
        return;
    }
    // Keeps UpdateGameOver from calling up the game over mascot when the grid is cleared.
    flow.abandoned = true;
    field->EndGame(GAME_OVER_ABANDON_TICK);
}

void Board::Tick() {
    Update();
    field->Update();
}

// The order matters: the game over step zeroes the Geiger level before the needle reads it, and
// the ether step comes last because it publishes the working tint that the bomb step has changed.
void Board::Update() {
    if (Paused()) {
        return;
    }
    UpdateIntroTimer();
    UpdateGlowsAndFades();
    UpdateGameOver();
    UpdateBombReadiness();
    runs.Tick();
    effects->UpdateEffects();
    UpdateLevelStart();
    effects->UpdateVortex(powers.iceTurns >= 1);
    UpdateNeedle();
    progress.Tick();
    effects->UpdateMascot();
    UpdateLevelCompletion();
    UpdateBombAndTint();
    bonusWindow->Tick();
    UpdateIce();
    UpdateEther();
}

void Board::UpdateIntroTimer() {
    // The next level's banner is up from NextLevel on, while the finished level's grid still counts
    // as lit: it waits for the new grid to light.
    if (flow.levelStartCountdown <= LEVEL_INTRO_COUNTDOWN && field->gridLit && !progress.complete) {
        flow.levelIntroTimer = std::max(0, flow.levelIntroTimer - 2);
    }
}

void Board::UpdateGlowsAndFades() {
    int combo = field->combo;
    if (combo < 2) {
        geiger.glowStep = -1;
        geiger.glow = std::max(0.0f, geiger.glow - 2);
    } else {
        // A combo swings the glow between 0 and 255, faster the higher it is. With combo 3 a dark
        // glow first turns its step to 1, then gains 3 a tick and peaks after 85 ticks.
        geiger.glow += static_cast<float>(combo) * geiger.glowStep;
        if (geiger.glow >= 255) {
            geiger.glow = 255;
            geiger.glowStep = -1;
        } else if (geiger.glow <= 0) {
            geiger.glow = 0;
            geiger.glowStep = 1;
        }
    }
    fades.boardRise = std::max(0, fades.boardRise - 3);
    fades.pulse += fades.pulseStep;
    if (fades.pulse >= 255) {
        fades.pulse = 255;
        fades.pulseStep = -0.5f;
    } else if (fades.pulse <= 128) {
        fades.pulse = 128;
        fades.pulseStep = 0.5f;
    }
}

void Board::UpdateGameOver() {
    if (!field->gameOver) {
        return;
    }
    int ticks = field->GameOverTick();
    // A zero level makes UpdateNeedle let the needle sink instead of swinging it.
    geiger.level = 0;
    if (ticks == GAME_OVER_CLEAR_TICK) {
        host.PlayMusic(MusicPiece::GameOverSting);
        field->ClearGrid();
        if (!flow.abandoned) {
            effects->Mascot(MASCOT_GAME_OVER);
        }
    }
    if (ticks == GAME_OVER_END_TICK) {
        host.OnGameEnded();
    }
    if (ticks > GAME_OVER_CLEAR_TICK) {
        fades.gameOver = std::min(255, fades.gameOver + 2);
    }
}

void Board::UpdateBombReadiness() {
    // A turn-based radiation round keeps the bomb shut however high its charge.
    bool turnBasedRadiationRound = !RealTime() && field->radiationRound;
    bool ready = bomb.charge >= BOMB_CHARGE_READY && !turnBasedRadiationRound;
    if (ready) {
        bomb.glow = std::min(11.0f, bomb.glow + 0.2f);
        bomb.buttonEnabled = !bomb.firing;
        if (bomb.display < BOMB_DISPLAY_OPEN) {
            bomb.display = std::min(BOMB_DISPLAY_OPEN, bomb.display + 0.25f);
            // Quarter steps are exact in a float, so this equality can hit, provided the constant
            // is a multiple of 0.25. It hits once per opening, and again if the display has sunk
            // below it and reopens.
            if (bomb.display == BOMB_DISPLAY_VOICE) {
                host.PlaySound(Sound::CapClick);
                effects->Mascot(MASCOT_BOMB_READY);
            }
        }
    } else {
        bomb.glow = 0;
        bomb.buttonEnabled = false;
        bomb.display = std::max(0.0f, bomb.display - 0.25f);
    }
}

void Board::UpdateLevelStart() {
    // Half steps are exact too, so a countdown that starts on a multiple of 0.5 meets 0 once. It
    // then runs on below 0, which keeps the level from starting again.
    flow.levelStartCountdown -= 0.5f;
    if (flow.levelStartCountdown == 0) {
        field->StartLevel(flow.nextColorCount);
        field->RestartPulse();
    }
}

// The needle behaves like a spring: its speed, not its position, is pulled towards the level, so
// it overshoots and swings about it. The combo caps the pull: at combo 3 the speed builds up to 3
// in 14 ticks, moving the needle 1 a tick.
void Board::UpdateNeedle() {
    float combo = static_cast<float>(field->combo);
    float limit = std::max(combo, 0.1f);
    if (geiger.level != 0) {
        geiger.needle += geiger.needleSpeed / 3;
        if (geiger.needle > geiger.level) {
            geiger.needleSpeed = std::max(-limit, geiger.needleSpeed - 0.22f);
        } else if (geiger.needle < geiger.level) {
            geiger.needleSpeed = std::min(limit, geiger.needleSpeed + 0.22f);
        }
    } else {
        geiger.needle -= 1;
    }
    geiger.needle = std::max(0.0f, geiger.needle);
    geiger.blinkCounter += std::max(field->combo, 1);
    // Carrying the remainder over keeps the rate even: combo 5 toggles about every 20 ticks, no
    // combo every 100. The loop serves combos above 100, which can toggle twice in a tick.
    while (geiger.blinkCounter > 100) {
        geiger.blinkState = !geiger.blinkState;
        geiger.blinkCounter -= 100;
    }
}

void Board::UpdateLevelCompletion() {
    if (!progress.complete) {
        fades.levelComplete = std::max(0, fades.levelComplete - 2);
        return;
    }
    int ticks = progress.completeTicks;
    field->ClearSelection();
    runs.EndTornadoes();
    // FireBomb refuses as long as this fade is above 0.
    if (ticks > COMPLETE_VOICE_TICK && ticks < COMPLETE_CLEAR_TICK) {
        fades.levelComplete = std::min(255, fades.levelComplete + 3);
    } else {
        fades.levelComplete = std::max(0, fades.levelComplete - 2);
    }
    if (ticks == COMPLETE_VOICE_TICK) {
        effects->Mascot(MASCOT_LEVEL_UP);
        // A new game starts with 3, so the grid after the first completed level gets 4.
        ++flow.nextColorCount;
    } else if (ticks == COMPLETE_CLEAR_TICK) {
        // Read before the grid is cleared, so that it describes the round just finished.
        bool radiationBonus = !RealTime() && field->radiationRound;
        field->ClearGrid();
        if (radiationBonus) {
            // Level 5 pays 500, which AddScore doubles to 1000 in expert mode.
            AddScore({FIELD_WIDTH / 2, FIELD_HEIGHT / 2 - 100}, progress.level * 100, {255, 255, 255, 255});
        }
        powers.iceTurns = 0;
        powers.etherTurns = 0;
    } else if (ticks == COMPLETE_SCREEN_TICK) {
        // Set before the host is told, so a host that calls NextLevel from inside the call has the
        // flag stay cleared.
        flow.levelScreenOpen = true;
        host.OnLevelComplete();
    } else if (ticks > COMPLETE_RESTART_TICK && !flow.levelScreenOpen) {
        // The screen may stay open for any length of time, hence a test for later ticks rather
        // than an exact one.
        progress.Reset();
        field->StartLevel(flow.nextColorCount);
    }
}

void Board::UpdateBombAndTint() {
    if (bomb.firing) {
        BombStep();
        // Shaking begins with the first blast, so the flash waits out the bomb's first delay.
        if (bomb.shaking) {
            bomb.flash = std::min(255, bomb.flash + 5);
        }
        tint.workRed = std::min(255.0f, tint.workRed + 2);
        tint.workGreen = std::max(0.0f, tint.workGreen - 4);
        tint.workBlue = std::max(0.0f, tint.workBlue - 4);
    } else {
        bomb.shaking = false;
        bomb.flash = std::max(0, bomb.flash - 2);
        tint.workRed = std::min(255.0f, tint.workRed + 1);
        tint.workGreen = std::min(255.0f, tint.workGreen + 1);
        tint.workBlue = std::min(255.0f, tint.workBlue + 1);
    }
}

void Board::UpdateIce() {
    if (powers.iceTurns >= 1) {
        // The glow is raised only below its maximum, so the freeze sound plays once per climb and
        // not while the glow is held.
        if (powers.iceGlow < ICE_GLOW_MAX && ++powers.iceGlow == ICE_GLOW_FREEZE) {
            host.PlaySound(Sound::Freeze);
        }
        effects->UpdateIce();
    } else {
        powers.iceGlow = std::max(0, powers.iceGlow - 1);
        // Called on every tick without ice, so it has to bear being repeated.
        effects->EndIce();
    }
}

void Board::UpdateEther() {
    if (powers.etherTurns >= 1) {
        effects->UpdateEther();
        // UpdateBombAndTint has already moved the colours this tick: without a bomb red nets 3
        // down, with one 2. The floor of 128 also lifts a blue that the bomb had taken lower
        // straight back to 128.
        tint.workRed = std::max(128.0f, tint.workRed - 4);
        tint.workBlue = std::max(128.0f, tint.workBlue - 4);
        tint.workGreen = std::min(255.0f, tint.workGreen + 2);
    } else if (powers.etherGlow < 255) {
        ++powers.etherGlow;
        tint.workRed = std::min(255.0f, tint.workRed + 1);
        tint.workGreen = std::min(255.0f, tint.workGreen + 1);
        tint.workBlue = std::min(255.0f, tint.workBlue + 1);
    }
    SetTint(static_cast<int>(tint.workRed), static_cast<int>(tint.workGreen),
            static_cast<int>(tint.workBlue));
}

// Full white switches the tint off and leaves the old colour and factors standing, so they mean
// something only while the tint is on.
void Board::SetTint(int red, int green, int blue) {
    if (red == 255 && green == 255 && blue == 255) {
        tint.on = false;
        return;
    }
    tint.on = true;
    tint.color = {red, green, blue, 255};
    tint.red = static_cast<float>(red) / 255;
    tint.green = static_cast<float>(green) / 255;
    tint.blue = static_cast<float>(blue) / 255;
}

void Board::AddScore(FieldPoint at, int points, AtomColor color) {
    if (host.ExpertMode()) {
        // Doubled before both uses, so the floating number shows what was really added.
        points *= 2;
    }
    score += points;
    effects->FloatingScore(at, points, color);
}

void Board::AddBombCharge(float amount) {
    bomb.charge = std::min(BOMB_CHARGE_MAX, bomb.charge + amount);
}

void Board::CountDownPowers() {
    powers.iceTurns = std::max(0, powers.iceTurns - 1);
    powers.etherTurns = std::max(0, powers.etherTurns - 1);
}

void Board::StartFreeze(int turns) {
    // Replaces any turns left rather than adding to them.
    powers.iceTurns = turns;
}

void Board::StartEther(int turns) {
    powers.etherGlow = 255;
    powers.etherTurns = turns;
}

void Board::FireBomb() {
    int ordinary = OrdinaryAtoms();
    // Refusing an empty grid also keeps the cost below from dividing by zero.
    if (!bomb.buttonEnabled || bomb.firing || ordinary == 0 || fades.levelComplete > 0) {
        return;
    }
    effects->Mascot(MASCOT_ATOMIC_BOMB);
    bomb.firing = true;
    bomb.buttonEnabled = false;
    bomb.delay = BOMB_FIRST_DELAY;
    bomb.perStep = 2;
    float atoms = static_cast<float>(ordinary);
    // The cost per blast spreads the charge over the atoms. A charge of 100 with 30 atoms gives
    // 100 * 1.5 / 30 * 0.75 = 3.75, so it runs out on the 27th blast. With more atoms than charge
    // each blast costs a flat 0.75.
    bomb.cost = atoms > bomb.charge ? 0.75f : bomb.charge * 1.5f / atoms * 0.75f;
}

void Board::BombStep() {
    // A delay of n skips n calls and blasts on the next one; a delay of 0 blasts at once.
    if (--bomb.delay >= 0) {
        return;
    }
    bomb.shaking = true;
    bomb.delay = BOMB_STEP_DELAY;
    for (int k = 0; k < bomb.perStep; ++k) {
        // With one ordinary atom or none left nothing is destroyed, but the cost is still paid, so
        // the firing comes to an end.
        if (OrdinaryAtoms() > 1) {
            // Gathered afresh for each blast, since the one before may have changed the field's
            // atoms.
            std::vector<Atom*> candidates;
            for (Atom* atom : field->atoms) {
                // Atoms on their way count too; a displaced one is already gone.
                if (atom->IsReal() && !atom->IsBonus() && !atom->displaced) {
                    candidates.push_back(atom);
                }
            }
            if (!candidates.empty()) {
                field->DestroyAtom(candidates[static_cast<size_t>(
                    host.Random().Range(static_cast<int>(candidates.size())))]);
            }
        }
        bomb.charge -= bomb.cost;
        if (bomb.charge <= 0) {
            bomb.charge = 0;
            bomb.firing = false;
            // A completed level or an ended game takes no more turns, even on the grid its end has
            // cleared.
            if (OrdinaryAtoms() == 0 && !field->gameOver && !progress.complete) {
                field->AdvanceTurn(false);
            }
            // Drops the blasts left in this step, as there is no charge to pay for them.
            return;
        }
    }
}

void Board::RealTimeLevelUp() {
    progress.value = 0;
    ++progress.level;
    ++flow.levelShown;
    // Three single blasts at once, whatever the bomb is doing; its own state is put back after.
    float charge = bomb.charge;
    int delay = bomb.delay;
    int perStep = bomb.perStep;
    bomb.perStep = 1;
    for (int k = 0; k < 3; ++k) {
        bomb.delay = 0;
        BombStep();
    }
    // Undoes what the three blasts spent, but drops the fraction: 7.6 comes back as 7.
    bomb.charge = static_cast<float>(static_cast<int>(charge));
    bomb.delay = delay;
    bomb.perStep = perStep;
}
