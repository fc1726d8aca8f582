// The saved game's layout after the game type: the board's fields, the meter, the bonus window,
// the play field with its atoms, and the level shown. Every field is written and read in file
// order; reading checks each value before it is stored.

#include "game/board/Atom.h"
#include "game/board/Board.h"
#include "game/board/BonusMolecule.h"
#include "game/board/BonusPatternWindow.h"
#include "game/board/LevelProgress.h"
#include "game/board/PlayField.h"
#include "game/board/RandomSource.h"
#include "game/board/SaveFile.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Far beyond any game, yet small enough that no counter overflows while it plays on.
constexpr int32_t COUNT_MAX = 1'000'000'000;
// Upper limit for the level, the level shown and the colour count of the next level.
constexpr int32_t LEVEL_MAX = 1'000'000;
// Limits pixel positions and jitter in both directions, as these may be negative.
constexpr int32_t PIXEL_REACH = 100'000;

void SaveColor(SaveWriter& file, const AtomColor& color) {
    file.Int32(color.red);
    file.Int32(color.green);
    file.Int32(color.blue);
    file.Int32(color.alpha);
}

// Separate statements fix the order of the four reads; as arguments of one call they could run in
// another order. The four share one field name, so only the byte position in an error tells them
// apart.
AtomColor LoadColor(SaveReader& file, std::string_view field) {
    AtomColor color;
    color.red = file.Int32(field, 0, 255);
    color.green = file.Int32(field, 0, 255);
    color.blue = file.Int32(field, 0, 255);
    color.alpha = file.Int32(field, 0, 255);
    return color;
}

// Refuses negative values as well as huge ones, and gives 0 once the reader has failed.
int32_t Count(SaveReader& file, std::string_view field) {
    return file.Int32(field, 0, COUNT_MAX);
}

// The game's totals, with an unused field after the ticks.
void SaveTotals(SaveWriter& file, const GameStats& stats) {
    file.Int32(stats.ticks);
    // Holds the place of the reserved field that LoadTotals reads and drops; without it the later
    // totals would be read four bytes off.
    file.Int32(0);
    file.Int32(stats.atoms);
    file.Int32(stats.molecules);
    file.Int32(stats.biggestCombo);
    file.Int32(stats.bonusMade);
    file.Int32(stats.bonusUpgraded);
}

GameStats LoadTotals(SaveReader& file) {
    GameStats stats;
    stats.ticks = Count(file, "ticks played");
    (void)file.Int32("reserved field");
    stats.atoms = Count(file, "atom count");
    stats.molecules = Count(file, "molecule count");
    stats.biggestCombo = Count(file, "biggest combo");
    stats.bonusMade = Count(file, "bonus molecule count");
    stats.bonusUpgraded = Count(file, "bonus upgrade count");
    return stats;
}

// The host of a board that reads a saved game only to see that it can be read: its own random
// source, no sounds, no music.
class CheckingHost : public GameHost {
public:
    // The type must come from the same file that is checked, because ReadSavedGame compares it
    // with the host's.
    explicit CheckingHost(int type) : type(type) {}
    // A source of its own keeps draws made while checking from moving the real game's random
    // sequence on.
    RandomSource& Random() override { return random; }
    int GameType() const override { return type; }
    bool ExpertMode() const override { return false; }

private:
    RandomSource random{1};
    int type;
};

// A failed read gives GAMETYPE_STRATEGY, the lower limit, so a caller has to ask Failed before it
// trusts the result.
int32_t ReadGameType(SaveReader& file) {
    return file.Int32("game type", GAMETYPE_STRATEGY, GAMETYPE_ACTION);
}

// The atom entries, found by their prefixes, and the tail must fill the file after the head
// exactly; "" when they do.
std::string LengthError(std::span<const uint8_t> bytes) {
    // Has to come first: taking the subspan below needs at least SAVED_HEAD_SIZE - 4 bytes, and
    // the count itself needs the last four of the head.
    if (bytes.size() < SAVED_HEAD_SIZE) {
        return "it is only " + std::to_string(bytes.size()) + " bytes long, too short for any saved game";
    }
    // The atom count ends the head, so it starts at byte 303 - 4 = 299.
    SaveReader count(bytes.subspan(SAVED_HEAD_SIZE - 4));
    const int32_t atoms = count.Int32("atom count", 0, COUNT_MAX);
    if (count.Failed()) {
        return count.Error();
    }
    std::size_t need = SAVED_HEAD_SIZE;
    // Each step reads the prefix at the start of an entry and jumps over the whole entry. Testing
    // need against the size keeps the prefix read inside the data and ends the loop early when the
    // count is far too large for the file.
    for (int32_t i = 0; i < atoms && need < bytes.size(); ++i) {
        need += bytes[need] != 0 ? SAVED_BONUS_ENTRY_SIZE : SAVED_ATOM_ENTRY_SIZE;
    }
    need += SAVED_TAIL_SIZE;
    // One ordinary atom and one bonus molecule need 303 + 102 + 158 + 764 = 1327 bytes. If the
    // loop stopped at the file's end with atoms still to go, need had already reached the size,
    // and adding the tail makes the mismatch certain.
    if (need != bytes.size()) {
        return "its length of " + std::to_string(bytes.size()) + " bytes does not fit the " +
               std::to_string(atoms) + " atoms it counts";
    }
    return {};
}

} // namespace

std::vector<uint8_t> SavedGameBytes(const Board& board, int32_t gameType) {
    SaveWriter file;
    // The type comes first because a board must be set up for it before the rest can be loaded.
    file.Int32(gameType);
    board.Save(file);
    return file.Data();
}

std::string ReadSavedGame(Board& board, std::span<const uint8_t> bytes) {
    if (std::string error = LengthError(bytes); !error.empty()) {
        return error;
    }
    SaveReader file(bytes);
    // The type is read before Failed is asked, as the left side of && runs first. When that read
    // fails, its substitute type may differ from the host's; the second test then avoids the wrong
    // message, and the reader's own error is returned at the end.
    if (ReadGameType(file) != board.Host().GameType() && !file.Failed()) {
        return "it is a game of the other type";
    }
    // Runs through to its end even after a bad field, leaving substitute values in the board,
    // which is why a refused file may have changed it.
    board.Load(file);
    file.ExpectEnd();
    return file.Error();
}

std::optional<int32_t> CheckSavedGame(std::span<const uint8_t> bytes, std::string& error) {
    error = LengthError(bytes);
    if (!error.empty()) {
        return std::nullopt;
    }
    // This reader serves only to learn the type. ReadSavedGame starts again at byte 0 with its own
    // reader.
    SaveReader file(bytes);
    const int32_t type = ReadGameType(file);
    if (file.Failed()) {
        error = file.Error();
        return std::nullopt;
    }
    // Declared before the board, so that it outlives it: locals are destroyed in reverse order and
    // the board refers to its host.
    CheckingHost host(type);
    Board board(host);
    board.NewGame();
    error = ReadSavedGame(board, bytes);
    if (!error.empty()) {
        return std::nullopt;
    }
    return type;
}

// The board.

void Board::Save(SaveWriter& file) const {
    // The fields carry no tags, so this order and each width must match Load exactly. A field
    // added before the atom count also changes SAVED_HEAD_SIZE and SAVED_GAME_EMPTY_SIZE, and one
    // added after the atoms changes the tail size instead.
    file.F32(flow.levelStartCountdown);
    file.F32(bomb.glow);
    file.F32(bomb.display);
    file.F32(bomb.charge);
    file.F32(fades.pulse);
    file.F32(fades.pulseStep);
    file.Int32(flow.nextColorCount);
    file.Int32(fades.boardRise);
    file.Int32(flow.levelIntroTimer);
    file.Int32(fades.gameOver);
    file.Int32(fades.levelComplete);
    file.F32(geiger.glow);
    file.F32(geiger.glowStep);
    file.Int32(powers.iceGlow);
    file.Int32(powers.iceTurns);
    file.Int32(effects->IceCycleTimer());
    // Fills the reserved slot that Load reads and drops between the ice timer and the ether glow.
    file.Int32(0);
    file.Int32(powers.etherGlow);
    file.Int32(powers.etherTurns);
    SaveColor(file, tint.color);
    file.Bool(tint.on);
    file.F32(tint.red);
    file.F32(tint.green);
    file.F32(tint.blue);
    file.Int32(score);
    file.Int32(bomb.flash);
    SaveTotals(file, totals);
    progress.Save(file);
    bonusWindow->Save(file);
    field->Save(file);
    file.Int32(flow.levelShown);
}

void Board::Load(SaveReader& file) {
    // Stays on while the loads below replay state into the board. No path returns early, not even
    // after a failed field, so the matching call at the end is reached.
    effects->IgnoreMascotLines(true);
    // May be far below zero; only its start value limits it from above.
    flow.levelStartCountdown = file.F32("level start countdown", -3.4e38f, LEVEL_START_COUNTDOWN);
    bomb.glow = file.F32("bomb glow");
    bomb.display = file.F32("bomb cap", 0, BOMB_DISPLAY_OPEN);
    bomb.charge = file.F32("bomb charge", 0, BOMB_CHARGE_MAX);
    fades.pulse = file.F32("board pulse", 128, 255);
    fades.pulseStep = file.F32("board pulse step", -0.5f, 0.5f);
    flow.nextColorCount = file.Int32("colour count of the next level", 1, LEVEL_MAX);
    fades.boardRise = file.Int32("monitor rise", 0, 250);
    flow.levelIntroTimer = file.Int32("level banner time", 0, LEVEL_INTRO_NEXT_TICKS);
    fades.gameOver = file.Int32("game-over fade", 0, 255);
    fades.levelComplete = file.Int32("level-complete fade", 0, 255);
    geiger.glow = file.F32("geiger glow", 0, 255);
    geiger.glowStep = file.F32("geiger glow step", -1, 1);
    powers.iceGlow = file.Int32("frost", 0, ICE_GLOW_MAX);
    powers.iceTurns = Count(file, "turns of ice");
    effects->RestoreIceCycleTimer(file.Int32("vortex ice timer", 0, 10));
    (void)file.Int32("reserved field");
    powers.etherGlow = file.Int32("ether glow", 0, 255);
    powers.etherTurns = Count(file, "turns of ether");
    tint.color = LoadColor(file, "tint");
    tint.on = file.Bool("tint flag");
    tint.red = file.F32("tint", 0, 1);
    tint.green = file.F32("tint", 0, 1);
    tint.blue = file.F32("tint", 0, 1);
    // The tint drifts from these; while it is on they are its colour, which moves in whole steps.
    tint.workRed = tint.on ? float(tint.color.red) : 255;
    tint.workGreen = tint.on ? float(tint.color.green) : 255;
    tint.workBlue = tint.on ? float(tint.color.blue) : 255;
    score = Count(file, "score");
    bomb.flash = file.Int32("bomb flash", 0, 255);
    totals = LoadTotals(file);
    // Whether the meter runs in reverse is not in the file but follows from the board's mode. The
    // level read here is needed by the music choice and by RestoredBonusThreshold below.
    progress.Load(file, RealTime());
    // A radiation round's set-up started its own piece; a new game starts the type's.
    if (!RealTime() && LevelMusic(progress.level) == MusicPiece::Radiation) {
        host.PlayMusic(MusicPiece::Radiation);
    }
    bonusWindow->Load(file);
    field->Load(file);
    flow.levelShown = file.Int32("level shown", 1, LEVEL_MAX);
    // Not saved, but derived from the combo, so it must follow the field's load. A combo of 3
    // gives 36, and the highest accepted combo, 9, gives 108.
    geiger.level = float(field->combo * 12);
    // Also derived: it needs the level from progress and the radiation and magnet state from the
    // field, so both must be loaded by now.
    bonusWindow->SetThreshold(RestoredBonusThreshold());
    effects->IgnoreMascotLines(false);
}

// The threshold the level's set-up gave the bonus window, found from what the game restored.
int Board::RestoredBonusThreshold() const {
    // The order of the tests matters: real time wins over the level, and level 1 wins over
    // radiation and magnets. In a game that is not real time, level 5 with magnetDx = -1 gives
    // 3000, and level 5 with neither gives 3.
    if (RealTime()) {
        return 3;
    }
    if (progress.level == 1) {
        return 1000;
    }
    return field->radiationRound || field->magnetDx != 0 || field->magnetDy != 0 ? 3000 : 3;
}

// The bonus pattern window.

void BonusPatternWindow::Save(SaveWriter& file) const {
    file.Int32(slideX);
    file.Int32(moleculeEvents);
    file.Int32(patternId);
    file.Int32(reserved);
    for (int code : shown) {
        file.Int32(code);
    }
    // A pointer means nothing in a file, so only whether there is a pattern is written; Load finds
    // it again by patternId.
    file.Bool(current != nullptr);
}

void BonusPatternWindow::Load(SaveReader& file) {
    slideX = file.Int32("bonus window position", -BONUS_FRAME_WIDTH, 0);
    moleculeEvents = file.Int32("bonus window's molecule count", -COUNT_MAX, COUNT_MAX);
    patternId = file.Int32("bonus pattern");
    reserved = file.Int32("bonus window's reserved field");
    for (int& code : shown) {
        code = file.Int32("bonus pattern cell", 0, KIND_COUNT);
    }
    // Cleared first, so that a failed read or an unknown id leaves no pattern instead of the one
    // the window had before loading.
    current = nullptr;
    if (file.Bool("bonus pattern flag")) {
        // The window ends up pointing at an entry of this container, not at a copy of it.
        const auto& patterns = BonusPatterns();
        const auto found =
            std::find_if(patterns.begin(), patterns.end(),
                         [this](const BonusPattern& pattern) { return pattern.id == patternId; });
        // The id was read without limits, since it matters only when the flag is set; here it must
        // match an existing pattern.
        if (found == patterns.end()) {
            file.Fail("its bonus pattern " + std::to_string(patternId) + " does not exist");
        } else {
            current = &*found;
        }
    }
    settled = true;
}

// The meter.

void LevelProgress::Save(SaveWriter& file) const {
    file.Int32(level);
    file.F32(value);
    file.F32(capacity);
    file.Int32(blinkCounter);
    file.Int32(blinkCountdown);
    file.Bool(complete);
    file.Int32(completeTicks);
}

void LevelProgress::Load(SaveReader& file, bool reverseMode) {
    level = file.Int32("level", 1, LEVEL_MAX);
    value = file.F32("meter", 0);
    capacity = file.F32("meter capacity", 0);
    // Each value can be fine alone, so the pair is tested here. If the capacity could not be read
    // it is 0 and this test may fire too, but Fail keeps the earlier message.
    if (value > capacity) {
        file.Fail("its meter is above its capacity");
    }
    // The shown value is not saved; setting it to the real one makes the display start at the
    // restored level.
    shownValue = value;
    reverse = reverseMode;
    blinkCounter = file.Int32("meter blink", -COUNT_MAX, COUNT_MAX);
    blinkCountdown = file.Int32("meter blink countdown", 0, 20);
    complete = file.Bool("level-complete flag");
    completeTicks = Count(file, "level-complete time");
}

// The play field.

void PlayField::Save(SaveWriter& file) const {
    // These are whole numbers in the game but singles in the file. Load converts them back by
    // cutting off the fraction, so 1.9 becomes 1 and -1.5 becomes -1.
    file.F32(float(pulse));
    file.F32(float(pulseStep));
    file.Int32(selection.highlightAlpha);
    // A displaced atom is deleted in the next tick; saved, it would come back on top of the atom
    // that took its cell.
    std::vector<Atom*> kept;
    std::copy_if(atoms.begin(), atoms.end(), std::back_inserter(kept),
                 [](const Atom* atom) { return !atom->displaced; });
    // The count is taken from the filtered list, since it must equal the number of entries that
    // follow. It is also the last field of the head, where LengthError looks for it.
    file.Int32(int32_t(kept.size()));
    for (Atom* atom : kept) {
        // The prefix lies outside the record: it tells LoadAtom which class to create and
        // LengthError how long the entry is.
        file.Bool(atom->IsBonus());
        atom->Save(file);
    }
    SaveTail(file);
}

void PlayField::Load(SaveReader& file) {
    pulse = int(file.F32("field pulse", 0, 100));
    pulseStep = int(file.F32("field pulse step", -2, 2));
    selection.highlightAlpha = file.Int32("marker brightness", 0, 255);
    const int32_t count = file.Int32("atom count", 0, COUNT_MAX);
    // Walking atoms go only after the tail, so that the biohazard count read there still
    // includes them when their deletion takes them off it.
    std::vector<Atom*> walking;
    // Stopping at the first failure matters because later reads would only repeat substitute
    // values, creating one more atom for each remaining count. The atom that was being read when
    // it failed is still placed or put with the walking ones.
    for (int32_t i = 0; i < count && !file.Failed(); ++i) {
        Atom* atom = LoadAtom(file);
        atom->displaced = false;
        // The saved flag decides the atom's fate and is then cleared, so that PlaceAt meets an
        // atom not yet on the grid and does the placing itself.
        if (atom->onGrid) {
            atom->onGrid = false;
            (void)atom->PlaceAt(atom->x, atom->y, true);
        } else {
            walking.push_back(atom);
        }
    }
    LoadTail(file);
    // The list does not own its atoms, so each one is both taken off it and deleted; removing it
    // first keeps the list from holding a dead pointer.
    for (Atom* atom : walking) {
        atoms.Remove(atom);
        delete atom;
    }
    // The marker's place and colour are in the file, but not which atom was picked up, so the game
    // resumes with nothing selected.
    ClearSelection();
}

Atom* PlayField::LoadAtom(SaveReader& file) {
    // A restored bonus molecule is not a new one: no mascot line, no count, no meter change.
    Atom* atom = file.Bool("atom's bonus flag") ? CreateBonusMolecule(KIND_FIRST_BONUS, BonusOrigin::Restored)
                                                : CreateAtom(0, true);
    // Overwrites the kind given at creation, which was only a substitute: LoadRecord accepts bonus
    // kinds for a bonus entry and ordinary ones for the other.
    atom->Load(file);
    return atom;
}

void PlayField::SaveTail(SaveWriter& file) const {
    for (int value : light) {
        file.Int32(value);
    }
    file.Int32(selection.highlight.x);
    file.Int32(selection.highlight.y);
    SaveColor(file, selection.color);
    file.Int32(colorCount);
    file.Bool(materialized);
    file.Int32(combo);
    file.Bool(releaseNow);
    file.Bool(gameOver);
    file.Int32(gameOverTicks);
    file.Bool(allLit);
    file.Bool(gridLit);
    file.Bool(lastCheckEmpty);
    file.F32(geigerVolume1);
    file.F32(geigerVolume2);
    file.Int32(biohazardCount);
    // From here to bonusUpgraded the order is that of SaveTotals, with levelSeconds in the slot
    // that is reserved there.
    file.Int32(levelStats.ticks);
    file.Int32(levelSeconds);
    file.Int32(levelStats.atoms);
    file.Int32(levelStats.molecules);
    file.Int32(levelStats.biggestCombo);
    file.Int32(levelStats.bonusMade);
    file.Int32(levelStats.bonusUpgraded);
    file.F32(dropTimer);
    file.F32(dropInterval);
    file.Int32(turnTicks);
    file.F32(chromiumChance);
    file.F32(biohazardChance);
    file.Int32(atomsPerTurn);
    file.Bool(noMoveYet);
    file.F32(meterRate);
    file.Int32(movesThisLevel);
    file.Bytes(hintShown);
    file.Bool(bonusHints.molecule);
    file.Byte(uint8_t(bonusHints.power));
    file.Bool(radiationRound);
    file.Bool(unsolvable);
    file.Int32(unsolvableTicks);
    file.Int32(magnetDx);
    file.Int32(magnetDy);
    file.Int32(magnetCountdown);
    // The mask's first four bytes stand in the file twice, once alone and once within the whole
    // mask. LoadTail reads the copy only to step over it.
    file.Bytes(std::span(hotspot).first(4));
    file.Bytes(hotspot);
    file.Bool(hotspotRound);
    file.Int32(hotspotTimer);
    file.Bool(hotspotToggle);
}

void PlayField::LoadTail(SaveReader& file) {
    // After a failure the read gives INT32_MIN, which the clamp turns into dark as well.
    for (int& value : light) {
        // A cell not yet lit starts from dark and brightens as usual.
        value = std::max(0, file.Int32("cell light", INT32_MIN, LIGHT_FULL));
    }
    selection.highlight.x = file.Int32("marker position", -PIXEL_REACH, PIXEL_REACH);
    selection.highlight.y = file.Int32("marker position", -PIXEL_REACH, PIXEL_REACH);
    selection.color = LoadColor(file, "marker colour");
    // The lower limit of 1 also serves as the substitute after a failure, so the count does not
    // become 0.
    colorCount = file.Int32("colour count", 1, ORDINARY_KINDS_MAX);
    materialized = file.Bool("materialized flag");
    combo = file.Int32("combo", 0, 9);
    releaseNow = file.Bool("release flag");
    gameOver = file.Bool("game-over flag");
    gameOverTicks = Count(file, "game-over time");
    allLit = file.Bool("lit flag");
    gridLit = file.Bool("grid lit flag");
    lastCheckEmpty = file.Bool("molecule check flag");
    geigerVolume1 = file.F32("geiger volume", 0, 1);
    geigerVolume2 = file.F32("geiger volume", 0, 1);
    // The loops follow only changes of their volumes: a combo's steady ones start here.
    Host().SetLoopVolume(Sound::Geiger1, geigerVolume1);
    Host().SetLoopVolume(Sound::Geiger2, geigerVolume2);
    // Replaces whatever count loading the atoms left behind, rather than adding to it.
    biohazardCount = file.Int32("biohazard count", 0, GRID_CELLS);
    levelStats.ticks = Count(file, "level time");
    levelSeconds = Count(file, "level seconds");
    levelStats.atoms = Count(file, "atom count");
    levelStats.molecules = Count(file, "molecule count");
    levelStats.biggestCombo = Count(file, "biggest combo");
    levelStats.bonusMade = Count(file, "bonus molecule count");
    levelStats.bonusUpgraded = Count(file, "bonus upgrade count");
    dropTimer = file.F32("turn timer");
    dropInterval = file.F32("turn interval", 0);
    turnTicks = Count(file, "turn ticks");
    chromiumChance = file.F32("chromium chance", 0);
    biohazardChance = file.F32("biohazard chance", 0);
    atomsPerTurn = file.Int32("atoms per turn", 0, GRID_CELLS);
    noMoveYet = file.Bool("first move flag");
    meterRate = file.F32("meter rate", 0, 1000);
    movesThisLevel = Count(file, "move count");
    file.Bytes("hint flags", hintShown);
    bonusHints.molecule = file.Bool("bonus hint flag");
    // The limit is inclusive, so POWER_COUNT itself is accepted besides the smaller values.
    bonusHints.power = file.Byte("power hint request", POWER_COUNT);
    radiationRound = file.Bool("radiation round flag");
    unsolvable = file.Bool("unsolvable flag");
    unsolvableTicks = Count(file, "unsolvable time");
    magnetDx = file.Int32("magnet direction", -1, 1);
    magnetDy = file.Int32("magnet direction", -1, 1);
    magnetCountdown = file.Int32("magnet countdown", -COUNT_MAX, COUNT_MAX);
    // Discarded after reading; leaving it out would shift the mask and the fields after it by four
    // bytes.
    std::array<uint8_t, 4> maskCopy{};
    file.Bytes("hotspot mask copy", maskCopy);
    file.Bytes("hotspot mask", hotspot);
    hotspotRound = file.Bool("hotspot round flag");
    hotspotTimer = file.Int32("hotspot timer", -COUNT_MAX, COUNT_MAX);
    hotspotToggle = file.Bool("hotspot blink");
}

// The atoms.

void Atom::Save(SaveWriter& file) const {
    SaveRecord(file);
}

void Atom::Load(SaveReader& file) {
    LoadRecord(file, 0, KIND_CHROMIUM);
    // An ordinary atom's rings are not in the file, so they are made anew once the record has been
    // read. A bonus molecule reads its ring phases and speeds instead.
    MakeRings();
}

// The shared part of both kinds of entry: 101 bytes, which with the prefix make
// SAVED_ATOM_ENTRY_SIZE. A change of width here must be carried into both entry sizes.
void Atom::SaveRecord(SaveWriter& file) const {
    file.Bool(arriving);
    file.Bool(materializing);
    file.Bool(false); // displaced atoms are not saved
    file.Int32(x);
    file.Int32(y);
    file.Int32(px);
    file.Int32(py);
    file.Bool(onGrid);
    file.Bool(moving);
    SaveColor(file, color);
    file.Int32(pulse);
    file.Int32(pulseStep);
    file.Int32(kind);
    file.F32(arrivalSize);
    file.Int32(flashAlpha);
    file.Bool(releaseEarly);
    file.Bool(waitForLight);
    file.Int32(special);
    file.Int32(replicateCountdown);
    file.F32(spin);
    file.Int32(fadeIn);
    file.F32(heartbeat);
    file.F32(heartbeatStep);
    file.Bool(onPreviewPath);
    file.Int32(alpha);
    file.Bool(isBonus);
    file.Int32(dissolveTicks);
    file.Int32(jitterX);
    file.Int32(jitterY);
}

void Atom::LoadRecord(SaveReader& file, int firstKind, int lastKind) {
    arriving = file.Bool("atom's arrival flag");
    materializing = file.Bool("atom's materializing flag");
    (void)file.Bool("atom's displaced flag");
    // Column and row are held to the grid because PlayField::Load passes them straight to PlaceAt.
    x = file.Int32("atom's column", 0, GRID_COLUMNS - 1);
    y = file.Int32("atom's row", 0, GRID_ROWS - 1);
    px = file.Int32("atom's position", -PIXEL_REACH, PIXEL_REACH);
    py = file.Int32("atom's position", -PIXEL_REACH, PIXEL_REACH);
    onGrid = file.Bool("atom's grid flag");
    moving = file.Bool("atom's moving flag");
    color = LoadColor(file, "atom's colour");
    pulse = file.Int32("atom's pulse", 0, 128);
    pulseStep = file.Int32("atom's pulse step", -128, 128);
    // The caller's limits keep a bonus kind out of an ordinary entry and the other way round.
    kind = file.Int32("atom's kind", firstKind, lastKind);
    arrivalSize = file.F32("atom's size", 0, 1000);
    flashAlpha = file.Int32("atom's flash", 0, 255);
    releaseEarly = file.Bool("atom's release flag");
    waitForLight = file.Bool("atom's light flag");
    special = file.Int32("atom's special kind", SPECIAL_PLAIN, SPECIAL_BIOHAZARD);
    replicateCountdown = file.Int32("biohazard countdown", -COUNT_MAX, COUNT_MAX);
    spin = file.F32("atom's spin", 0, 360);
    fadeIn = file.Int32("atom's fade", 0, 255);
    heartbeat = file.F32("atom's heartbeat", 0, 255);
    heartbeatStep = file.F32("atom's heartbeat step", -255, 255);
    onPreviewPath = file.Bool("atom's route flag");
    alpha = file.Int32("atom's alpha", 0, 255);
    isBonus = file.Bool("atom's bonus flag");
    dissolveTicks = file.Int32("atom's dissolve time", -COUNT_MAX, COUNT_MAX);
    jitterX = file.Int32("atom's jitter", -PIXEL_REACH, PIXEL_REACH);
    jitterY = file.Int32("atom's jitter", -PIXEL_REACH, PIXEL_REACH);
    // The flag is in the entry twice, as its prefix and here, and the two must agree. After a
    // failed read the flag is false, which can trip this test for a bonus molecule, but the first
    // error stands.
    if (isBonus != IsBonus()) {
        file.Fail("an atom's bonus flag disagrees with its entry");
    }
}

void BonusMolecule::Save(SaveWriter& file) const {
    // The common record comes first, then the timer, the rings and three integers. These add 56
    // bytes, taking the entry from 102 to SAVED_BONUS_ENTRY_SIZE.
    SaveRecord(file);
    file.F32(powerTimer);
    for (float phase : ringPhases) {
        file.F32(phase);
    }
    for (float speed : ringSpeeds) {
        file.F32(speed);
    }
    file.Int32(power);
    file.Int32(powerLevel);
    file.Int32(reserved);
}

void BonusMolecule::Load(SaveReader& file) {
    LoadRecord(file, KIND_FIRST_BONUS, KIND_COUNT - 1);
    powerTimer = file.F32("bonus molecule's power timer", 0, 1000);
    for (float& phase : ringPhases) {
        phase = file.F32("bonus molecule's ring", 0, 32);
    }
    for (float& speed : ringSpeeds) {
        speed = file.F32("bonus molecule's ring speed", 0, 1);
    }
    power = file.Int32("bonus molecule's power", POWER_FIRE, POWER_ETHER);
    powerLevel = file.Int32("bonus molecule's level", 0, POWER_LEVELS - 1);
    reserved = file.Int32("bonus molecule's reserved field");
    // Kind, power and level may each be in range and still contradict one another, as the kind
    // follows from the other two. After a failure they hold substitute values, so comparing them
    // would say nothing about the file.
    if (BonusKind(power, powerLevel) != kind && !file.Failed()) {
        file.Fail("a bonus molecule's power and level do not match its kind " + std::to_string(kind));
    }
}
