/*
 * Runs the effects that outlast a single move: fusions that gather atoms into a bonus molecule,
 * and the fire, lightning and wind that such a molecule releases. StartFusion and Release add
 * entries to four lists, and Tick advances each entry and erases those whose step returns false.
 * Ice and ether keep no entry here and are passed straight to the board. The runs act on the field
 * as they go, and in real-time games atoms hit by the timed powers also cost progress. A fusion
 * owns its atoms from the start until it is erased.
 */
#include "game/board/BonusRuns.h"

#include "game/board/Board.h"
#include "game/board/BonusMolecule.h"
#include "game/board/PlayField.h"
#include "game/board/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float FUSION_TURN = 5;      // degrees per step
constexpr float FUSION_PULL = 0.99f;  // distance factor per step
constexpr float FUSION_GROWTH = 0.2f; // scale per step
constexpr float FUSION_SCALE_MAX = 24;
// Gathering takes 256 steps, from 255 to below 0, and the count back up to 254 takes 255 more. At
// three steps a tick the molecule appears in the 86th tick and the fusion ends in the 171st.
constexpr int FUSION_END = 254;
constexpr int FUSION_SPARK_MIN = 150; // each colour component of a gathering spark
constexpr int FIRE_METER_COST = 5;
constexpr int BOLT_METER_COST = 5;
constexpr int TORNADO_METER_COST = 10;
constexpr int TORNADO_SCATTER = 40; // pixels around the molecule a tornado starts at
constexpr float TORNADO_SPEED_CHANGE = 0.0005f;
constexpr float TORNADO_DISTANCE_CHANGE = 0.1f;

FPoint Centre(const Atom& atom) {
    return {static_cast<float>(atom.px), static_cast<float>(atom.py)};
}

// Drops the fraction, which is fine for placing effects; finding a cell needs the floor used in
// CellUnder.
FieldPoint Whole(FPoint p) {
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

GridCell CellUnder(FPoint p) {
    // A plain cast would turn -0.5 into 0 and take a point just outside the field for column or
    // row 0.
    return PixelToCell(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

// The fractional angle for the tornado's orbit, which must not move in whole-degree jumps.
FPoint Orbit(float degrees, float distance) {
    const float radians = degrees * std::numbers::pi_v<float> / 180;
    // Uses the convention of Directions.h, 0 up and clockwise: 90 degrees at distance 100 from the
    // centre (225, 200) gives (325, 200).
    return {FIELD_CENTRE.x + distance * std::sin(radians), FIELD_CENTRE.y - distance * std::cos(radians)};
}

} // namespace

// Each atom may appear in matched only once, since every entry becomes the sole owner of its atom.
void BonusRuns::StartFusion(PlayField& field, const std::vector<Atom*>& matched, int resultKind) {
    // Without atoms the average below would divide by zero.
    if (matched.empty()) {
        return;
    }
    Fusion fusion;
    fusion.resultKind = resultKind;
    float sumX = 0, sumY = 0;
    for (const Atom* atom : matched) {
        sumX += static_cast<float>(atom->px);
        sumY += static_cast<float>(atom->py);
    }
    const float count = static_cast<float>(matched.size());
    fusion.centre = {sumX / count, sumY / count};
    board.Host().PlaySound(Sound::Whoosh);
    for (Atom* atom : matched) {
        field.LaunchSparks(atom->x, atom->y, 2, 175, 1, true);
        atom->RemoveFromGrid();
        // The atom has to leave the field's list before the fusion takes it over below, or it
        // would have two owners.
        field.atoms.Remove(atom);
        if (atom->IsBiohazard() && atom->IsReal()) {
            field.LoseBiohazard();
        }
        field.ForgetAtom(atom);
        atom->moving = false;
        atom->Detach();
        // A matched preview grows to full size on its way in.
        atom->fusionScale = atom->IsReal() ? FUSION_SCALE_MAX : atom->arrivalSize;
        const FPoint at = Centre(*atom);
        Fusion::Gathered gathered;
        // The angle is in whole degrees, so an atom may shift slightly on its first step. One
        // exactly at the centre gets 270 with distance 0 and stays put.
        gathered.angle = static_cast<float>(AngleBetween(fusion.centre.x, fusion.centre.y, at.x, at.y));
        gathered.distance = std::hypot(at.x - fusion.centre.x, at.y - fusion.centre.y);
        gathered.atom.reset(atom);
        fusion.atoms.push_back(std::move(gathered));
    }
    fusions.push_back(std::move(fusion));
}

void BonusRuns::Release(const BonusMolecule& molecule) {
    const int n = molecule.powerLevel + 1;
    RandomSource& random = board.Host().Random();
    const FPoint at = Centre(molecule);
    switch (molecule.power) {
    case POWER_FIRE:
        // The radius grows by 1.125 * n for 80 ticks, ending at 90 * n pixels: 90, 180 or 270 for
        // the three levels.
        blasts.push_back(
            {CellToPixel(molecule.x, molecule.y), 0, FIRE_GROWTH * static_cast<float>(n), FIRE_TICKS});
        break;
    case POWER_ICE:
        board.StartFreeze(3 * n);
        break;
    case POWER_LIGHTNING:
        // All n bolts start from the same point; their separately drawn directions spread them.
        for (int k = 0; k < n; ++k) {
            LightningBolt bolt;
            bolt.at = at;
            PickDirection(bolt);
            bolts.push_back(bolt);
        }
        break;
    case POWER_WIND:
        for (int k = 0; k < n; ++k) {
            Tornado tornado;
            tornado.at.x = at.x + static_cast<float>(random.Range(TORNADO_SCATTER, true));
            tornado.at.y = at.y + static_cast<float>(random.Range(TORNADO_SCATTER, true));
            // Angle and distance have to describe the same point as at, because Roam later
            // recomputes at from them and the tornado would otherwise jump.
            tornado.angle =
                static_cast<float>(AngleBetween(FIELD_CENTRE.x, FIELD_CENTRE.y, tornado.at.x, tornado.at.y));
            tornado.distance = std::hypot(tornado.at.x - FIELD_CENTRE.x, tornado.at.y - FIELD_CENTRE.y);
            // Already at its target, the tornado does not drift before Roam draws a new one.
            tornado.targetDistance = tornado.distance;
            tornadoes.push_back(tornado);
        }
        break;
    default:
        board.StartEther(3 * n);
        break;
    }
}

void BonusRuns::PickDirection(LightningBolt& bolt) {
    RandomSource& random = board.Host().Random();
    // Draws again while both parts are 0, as such a bolt would hit the same spot at every jump.
    do {
        bolt.dx = random.Range(2, true);
        bolt.dy = random.Range(2, true);
    } while (bolt.dx == 0 && bolt.dy == 0);
}

void BonusRuns::Tick() {
    // The step functions both advance a run and report whether to keep it, so each must be called
    // exactly once per tick.
    std::erase_if(fusions, [this](Fusion& fusion) { return !StepFusion(fusion); });
    std::erase_if(blasts, [this](FireBlast& blast) { return !TickBlast(blast); });
    std::erase_if(bolts, [this](LightningBolt& bolt) { return !TickBolt(bolt); });
    std::erase_if(tornadoes, [this](Tornado& tornado) { return !TickTornado(tornado); });
}

void BonusRuns::EndTornadoes() {
    for (Tornado& tornado : tornadoes) {
        // The tornadoes are not removed here: with no life left they take no more atoms and fade
        // out over the following ticks.
        tornado.life = 0;
    }
}

void BonusRuns::Clear() {
    // Atoms still held by a fusion are destroyed with it, and no molecule comes of them.
    fusions.clear();
    blasts.clear();
    bolts.clear();
    tornadoes.clear();
}

bool BonusRuns::StepFusion(Fusion& fusion) {
    for (int step = 0; step < FUSION_STEPS_PER_TICK; ++step) {
        if (!fusion.gathering) {
            if (++fusion.timer >= FUSION_END) {
                return false;
            }
            continue;
        }
        --fusion.timer;
        for (std::size_t k = 0; k < fusion.atoms.size(); ++k) {
            Fusion::Gathered& gathered = fusion.atoms[k];
            Atom& atom = *gathered.atom;
            // The vector wraps the angle itself, so gathered.angle can grow past 360 unchecked.
            const FPoint unit = DirectionVector(gathered.angle);
            atom.px = static_cast<int>(fusion.centre.x + gathered.distance * unit.x);
            atom.py = static_cast<int>(fusion.centre.y + gathered.distance * unit.y);
            gathered.angle += FUSION_TURN;
            // After the 256 steps about 8 % of the starting distance is left.
            gathered.distance *= FUSION_PULL;
            atom.fusionScale = std::min(FUSION_SCALE_MAX, atom.fusionScale + FUSION_GROWTH);
            // Every second atom throws a spark; the minimum per colour component keeps dark atoms'
            // sparks visible.
            if (k % 2 == 0) {
                const AtomColor& c = atom.color;
                board.Effects().FusionSpark({atom.px, atom.py}, {std::max(c.red, FUSION_SPARK_MIN),
                                                                 std::max(c.green, FUSION_SPARK_MIN),
                                                                 std::max(c.blue, FUSION_SPARK_MIN), 255});
            }
        }
        if (fusion.timer < 0) {
            // The loop goes on afterwards, so the tick's remaining steps already count the timer
            // back up.
            FinishGathering(fusion);
        }
    }
    return true;
}

void BonusRuns::FinishGathering(Fusion& fusion) {
    fusion.gathering = false;
    PlayField& field = board.Field();
    board.Host().PlaySound(Sound::Whoosh);
    board.Effects().FusionBurst(Whole(fusion.centre));
    GridCell cell = CellUnder(fusion.centre);
    // Keeps the cell on the grid for the calls below: a centre at x = 450 falls in column 9 and
    // becomes column 8.
    cell = {std::clamp(cell.x, 0, GRID_COLUMNS - 1), std::clamp(cell.y, 0, GRID_ROWS - 1)};
    // The cell may hold an atom that lay under a "matches anything" cell or came during the
    // gathering; it has to go before the molecule is placed.
    if (Atom* there = field.AtomAt(cell.x, cell.y)) {
        field.SendToVortex(there);
    }
    BonusMolecule* molecule = field.CreateBonusMolecule(fusion.resultKind, BonusOrigin::Formed);
    molecule->PlaceAt(cell.x, cell.y, true);
    molecule->arrivalSize = 0;
    molecule->materializing = true;
    // Comes after PlaceAt, because the score is shown at the molecule's pixel position. It is
    // worth 100, 200 or 300 by level.
    board.AddScore({molecule->px, molecule->py}, 100 * (molecule->powerLevel + 1), {255, 255, 255, 255});
    field.LaunchSparks(cell.x, cell.y, 8, 175, 1, true);
}

bool BonusRuns::TickBlast(FireBlast& blast) {
    if (blast.ticks <= 0) {
        return false;
    }
    --blast.ticks;
    blast.radius += blast.growth;
    PlayField& field = board.Field();
    for (int index = 0; index < GRID_CELLS; ++index) {
        Atom* atom = field.cells[size_t(index)];
        if (atom == nullptr || !atom->IsReal()) {
            continue;
        }
        const FieldPoint centre = CellToPixel(atom->x, atom->y);
        // Measured between cell centres and cut to whole pixels. At level 0 a direct neighbour, 50
        // away, is reached in tick 45 (radius 50.625) and a diagonal one, cut to 70, in tick 63
        // (70.875).
        const auto distance = static_cast<int>(std::hypot(static_cast<double>(centre.x - blast.centre.x),
                                                          static_cast<double>(centre.y - blast.centre.y)));
        if (static_cast<float>(distance) < blast.radius) {
            field.BurnAtom(atom);
            if (board.RealTime()) {
                board.progress.Subtract(FIRE_METER_COST);
            }
        }
    }
    return true;
}

bool BonusRuns::TickBolt(LightningBolt& bolt) {
    board.Effects().LightningSpark(Whole(bolt.at));
    if (--bolt.countdown > 0) {
        return true;
    }
    // The bolt moves before it strikes, so its starting cell is not hit at the outset. A jump is
    // 50 pixels per unit of dx or dy, the size of one cell.
    bolt.countdown = BOLT_JUMP_TICKS;
    const FPoint from = bolt.at;
    bolt.at.x += static_cast<float>(BOLT_JUMP * bolt.dx);
    bolt.at.y += static_cast<float>(BOLT_JUMP * bolt.dy);
    board.Effects().LightningJump(Whole(from), Whole(bolt.at));
    const GridCell cell = CellUnder(bolt.at);
    if (!InsideGrid(cell.x, cell.y)) {
        // Leaving the grid is the only way a bolt ends by itself.
        return false;
    }
    PlayField& field = board.Field();
    // There is no IsReal test here, so unlike fire and wind a bolt also strikes previews.
    if (field.AtomAt(cell.x, cell.y) != nullptr) {
        (void)field.RemoveMolecule(cell.x, cell.y, cell.x, cell.y);
        if (board.RealTime()) {
            board.progress.Subtract(BOLT_METER_COST);
        }
    }
    if (board.Host().Random().Range(2) == 1) {
        PickDirection(bolt);
    }
    return true;
}

bool BonusRuns::TickTornado(Tornado& tornado) {
    ++tornado.age;
    if (!tornado.Alive()) {
        // The fade starts once life is used up; counting from 200, the tornado is erased on the
        // 200th such tick.
        return --tornado.fade > 0;
    }
    --tornado.life;
    if (tornado.age > TORNADO_STILL_TICKS) {
        Roam(tornado);
    }
    PlayField& field = board.Field();
    const GridCell cell = CellUnder(tornado.at);
    // A wide orbit can leave the field: 210 pixels straight up from the centre is y = -10, row -1,
    // where there is nothing to take.
    Atom* atom = InsideGrid(cell.x, cell.y) ? field.AtomAt(cell.x, cell.y) : nullptr;
    if (atom != nullptr && atom->IsReal()) {
        field.SendToVortex(atom);
        board.Host().PlaySound(Sound::Whoosh);
        if (board.RealTime()) {
            board.progress.Subtract(TORNADO_METER_COST);
        }
    }
    return true;
}

void BonusRuns::Roam(Tornado& tornado) {
    RandomSource& random = board.Host().Random();
    // The countdown starts at 0, so the first call picks targets at once.
    if (--tornado.roamCountdown <= 0) {
        tornado.roamCountdown = random.Range(500) + 100;
        // A draw of 4 gives 7 / 2 = 3.5 degrees per tick; the sign drawn next sets the direction
        // of the orbit.
        const float speed = static_cast<float>(random.Range(7) + 3) / 2;
        tornado.targetSpeed = random.Range(2) == 1 ? speed : -speed;
        tornado.targetDistance = static_cast<float>(random.Range(200) + 40);
    }
    auto approach = [](float value, float target, float step) {
        // The min and max stop at the target, so a value cannot overshoot and swing around it.
        return value < target ? std::min(target, value + step) : std::max(target, value - step);
    };
    // A tornado roams for at most 1800 ticks, so its speed stays within about 0.9 degrees per tick
    // and the target mainly decides which way it accelerates.
    tornado.speed = approach(tornado.speed, tornado.targetSpeed, TORNADO_SPEED_CHANGE);
    tornado.distance = approach(tornado.distance, tornado.targetDistance, TORNADO_DISTANCE_CHANGE);
    tornado.angle += tornado.speed;
    // One correction is enough, as a tick turns the tornado by far less than a full circle.
    if (tornado.angle >= 360) {
        tornado.angle -= 360;
    } else if (tornado.angle < 0) {
        tornado.angle += 360;
    }
    tornado.at = Orbit(tornado.angle, tornado.distance);
}
