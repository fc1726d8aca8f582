#include "game/board/Board.h"

#include "game/board/RandomSource.h"

#include <algorithm>

namespace {
BoardEffects noEffects;
BonusWindow noBonusWindow;
} // namespace

Board::Board(GameHost& host)
    : host(host), effects(&noEffects), bonus(&noBonusWindow), field(std::make_unique<PlayField>(*this)) {
    progress.ResetForNewGame();
}

Board::~Board() = default;

void Board::SetEffects(BoardEffects* newEffects) {
    effects = newEffects != nullptr ? newEffects : &noEffects;
}

void Board::SetBonusWindow(BonusWindow* window) {
    bonus = window != nullptr ? window : &noBonusWindow;
}

bool Board::Paused() const {
    return !host.IsActive() || host.PausingDialogCount() > 0;
}

void Board::NewGame(int startLevel) {
    progress.ResetForNewGame();
    progress.level = std::max(startLevel, 1);
    levelShown = progress.level;
    field = std::make_unique<PlayField>(*this);
    host.SetMusicOrder(RealTime() ? 44 : 12);
    progress.Reset();
    score = 0;
    bombCharge = 0;
    levelStartCountdown = 50;
    nextColorCount = 3;
    effects->Mascot(MASCOT_GET_READY);
}

void Board::NextLevel() {
    ++progress.level;
    ++levelShown;
    levelIntroTimer = 400;
    field->SetAllLights(LIGHT_LEVEL_PREPARED);
    levelScreenOpen = false;
}

void Board::RequestEndGame() {
    if (field->gameOver) {
        return;
    }
    field->gameOver = true;
    field->gameOverTicks = 125;
    abandoned = true;
    field->FlushLevelStats();
}

void Board::Tick() {
    Update();
    field->Update();
}

void Board::Update() {
    if (Paused()) {
        return;
    }
    UpdateIntroTimer();
    UpdateGlowsAndFades();
    UpdateGameOver();
    UpdateBombReadiness();
    UpdateLevelStart();
    UpdateNeedle();
    progress.Tick();
    UpdateLevelCompletion();
    UpdateBombAndTint();
    UpdatePowers();
}

void Board::UpdateIntroTimer() {
    if (levelStartCountdown <= 10 && field->gridLit) {
        levelIntroTimer = std::max(0, levelIntroTimer - 2);
    }
}

void Board::UpdateGlowsAndFades() {
    int combo = field->combo;
    if (combo < 2) {
        geigerGlowStep = -1;
        geigerGlow = std::max(0.0f, geigerGlow - 2);
    } else {
        geigerGlow += static_cast<float>(combo) * geigerGlowStep;
        if (geigerGlow >= 255) {
            geigerGlow = 255;
            geigerGlowStep = -1;
        } else if (geigerGlow <= 0) {
            geigerGlow = 0;
            geigerGlowStep = 1;
        }
    }
    boardRise = std::max(0, boardRise - 3);
    pulse += pulseStep;
    if (pulse >= 255) {
        pulse = 255;
        pulseStep = -0.5f;
    } else if (pulse <= 128) {
        pulse = 128;
        pulseStep = 0.5f;
    }
}

void Board::UpdateGameOver() {
    PlayField& grid = *field;
    if (!grid.gameOver) {
        return;
    }
    grid.ClearSelection();
    grid.hoverAtom = nullptr;
    grid.hoverX = -1;
    grid.hoverY = -1;
    grid.combo = 0;
    geigerLevel = 0;
    ++grid.gameOverTicks;
    if (grid.gameOverTicks == 300) {
        host.SetMusicOrder(66);
        grid.ClearGrid();
        if (!abandoned) {
            effects->Mascot(MASCOT_GAME_OVER);
        }
    }
    if (grid.gameOverTicks == 600) {
        host.OnGameEnded();
    }
    if (grid.gameOverTicks > 300) {
        gameOverFade = std::min(255, gameOverFade + 2);
    }
}

void Board::UpdateBombReadiness() {
    bool turnBasedRadiationRound = !RealTime() && field->radiationRound;
    bool ready = bombCharge >= 6 && !turnBasedRadiationRound;
    if (ready) {
        bombGlow = std::min(11.0f, bombGlow + 0.2f);
        bombButtonEnabled = !bombFiring;
        if (bombDisplay < 24) {
            bombDisplay = std::min(24.0f, bombDisplay + 0.25f);
            if (bombDisplay == 15) {
                host.PlaySound(Sound::CapClick);
                effects->Mascot(MASCOT_BOMB_READY);
            }
        }
    } else {
        bombGlow = 0;
        bombButtonEnabled = false;
        bombDisplay = std::max(0.0f, bombDisplay - 0.25f);
    }
}

void Board::UpdateLevelStart() {
    levelStartCountdown -= 0.5f;
    if (levelStartCountdown == 0) {
        field->StartLevel(nextColorCount);
    }
}

void Board::UpdateNeedle() {
    float combo = static_cast<float>(field->combo);
    float limit = std::max(combo, 0.1f);
    if (geigerLevel != 0) {
        needle += needleSpeed / 3;
        if (needle > geigerLevel) {
            needleSpeed = std::max(-limit, needleSpeed - 0.22f);
        } else if (needle < geigerLevel) {
            needleSpeed = std::min(limit, needleSpeed + 0.22f);
        }
    } else {
        needle -= 1;
    }
    needle = std::max(0.0f, needle);
    blinkCounter += std::max(field->combo, 1);
    while (blinkCounter > 100) {
        blinkState = !blinkState;
        blinkCounter -= 100;
    }
}

void Board::UpdateLevelCompletion() {
    if (!progress.complete) {
        levelCompleteFade = std::max(0, levelCompleteFade - 2);
        return;
    }
    int ticks = progress.completeTicks;
    field->ClearSelection();
    if (ticks > 10 && ticks < 200) {
        levelCompleteFade = std::min(255, levelCompleteFade + 3);
    } else {
        levelCompleteFade = std::max(0, levelCompleteFade - 2);
    }
    if (ticks == 10) {
        effects->Mascot(MASCOT_LEVEL_UP);
        ++nextColorCount;
    } else if (ticks == 200) {
        bool radiationBonus = !RealTime() && field->radiationRound;
        field->ClearGrid();
        if (radiationBonus) {
            AddScore({FIELD_WIDTH / 2, FIELD_HEIGHT / 2 - 100}, progress.level * 100, {255, 255, 255, 255});
        }
        iceTurns = 0;
        etherTurns = 0;
    } else if (ticks == 550) {
        levelScreenOpen = true;
        host.OnLevelComplete();
    } else if (ticks > 800 && !levelScreenOpen) {
        progress.Reset();
        field->StartLevel(nextColorCount);
    }
}

void Board::UpdateBombAndTint() {
    if (bombFiring) {
        BombStep();
        if (bombShaking) {
            bombFlash = std::min(255, bombFlash + 5);
        }
        workRed = std::min(255.0f, workRed + 2);
        workGreen = std::max(0.0f, workGreen - 4);
        workBlue = std::max(0.0f, workBlue - 4);
    } else {
        bombShaking = false;
        bombFlash = std::max(0, bombFlash - 2);
        workRed = std::min(255.0f, workRed + 1);
        workGreen = std::min(255.0f, workGreen + 1);
        workBlue = std::min(255.0f, workBlue + 1);
    }
}

void Board::UpdatePowers() {
    if (iceTurns < 1) {
        iceGlow = std::max(0, iceGlow - 1);
    }
    if (etherTurns >= 1) {
        workRed = std::max(128.0f, workRed - 4);
        workBlue = std::max(128.0f, workBlue - 4);
        workGreen = std::min(255.0f, workGreen + 2);
    } else if (etherGlow < 255) {
        ++etherGlow;
        workRed = std::min(255.0f, workRed + 1);
        workGreen = std::min(255.0f, workGreen + 1);
        workBlue = std::min(255.0f, workBlue + 1);
    }
    SetTint(static_cast<int>(workRed), static_cast<int>(workGreen), static_cast<int>(workBlue));
}

void Board::SetTint(int red, int green, int blue) {
    if (red == 255 && green == 255 && blue == 255) {
        tintOn = false;
        return;
    }
    tintOn = true;
    tint = {red, green, blue, 255};
    tintRed = static_cast<float>(red) / 255;
    tintGreen = static_cast<float>(green) / 255;
    tintBlue = static_cast<float>(blue) / 255;
}

void Board::AddScore(FieldPoint at, int points, AtomColor color) {
    if (host.ExpertMode()) {
        points *= 2;
    }
    score += points;
    effects->FloatingScore(at, points, color);
}

void Board::AddBombCharge(float amount) {
    bombCharge = std::min(48.0f, bombCharge + amount);
}

void Board::CountDownPowers() {
    iceTurns = std::max(0, iceTurns - 1);
    etherTurns = std::max(0, etherTurns - 1);
}

void Board::StartFreeze(int turns) {
    iceTurns = turns;
}

void Board::StartEther(int turns) {
    etherGlow = 255;
    etherTurns = turns;
}

void Board::FireBomb() {
    int ordinary = OrdinaryAtoms();
    if (!bombButtonEnabled || bombFiring || ordinary == 0 || levelCompleteFade > 0) {
        return;
    }
    effects->Mascot(MASCOT_ATOMIC_BOMB);
    bombFiring = true;
    bombButtonEnabled = false;
    bombDelay = 75;
    bombPerStep = 2;
    float atoms = static_cast<float>(ordinary);
    bombCost = atoms > bombCharge ? 0.75f : bombCharge * 1.5f / atoms * 0.75f;
}

void Board::BombStep() {
    if (--bombDelay >= 0) {
        return;
    }
    bombShaking = true;
    bombDelay = 10;
    for (int k = 0; k < bombPerStep; ++k) {
        if (OrdinaryAtoms() > 1) {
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
        bombCharge -= bombCost;
        if (bombCharge <= 0) {
            bombCharge = 0;
            bombFiring = false;
            if (OrdinaryAtoms() == 0) {
                field->AdvanceTurn(false);
            }
            return;
        }
    }
}
