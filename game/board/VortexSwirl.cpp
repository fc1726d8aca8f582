/*
 * Moves and draws a funnel made of shrinking rings, and carries atoms down it. Vortex::Update
 * steps the swirls, removes those that reached their end distance and appends new ones at the
 * back, so the empty rings run from innermost to outermost. TakeAtom puts departing atoms on a
 * carrying copy of the newest swirl, which falls among the rings but forms no band itself. When a
 * carrier ends, its atoms colour the shared core, which then fades and tints core and bands. Draw
 * relies on the list order to join each empty ring to the one before it.
 */
#include "game/board/VortexSwirl.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/ImagePool.h"
#include "game/app/MoltrixApp.h"
#include "game/board/BoardLayout.h"
#include "game/board/SpriteEffects.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Without this floor the repeated slowdown would bring a swirl almost to rest before its end
// distance, and the prewarm loop waits for one to end.
constexpr float MIN_SPEED = 0.15f;
// Practically 1 / 1.003, so an empty swirl slows about as fast as a carrying one, whose speed is
// divided by a decay near 1.003. After 100 updates about 74 percent of the speed is left.
constexpr float EMPTY_SLOWDOWN = 0.997009f;
constexpr int JITTER_PAIRS = 380;
constexpr float FAR_BAND = 250; // below this a swirl falls faster and drifts faster
constexpr float NEAR_BAND = 150;
constexpr int MANY_ATOMS = 6; // a swirl carrying more ends with a whoosh
constexpr float SHRINK_DISTANCE = 375;

} // namespace

// Called once for each patterned swirl, so neighbouring swirls get slightly different targets: 4
// degrees on, 90 swirls to a full turn. The radius swings between about 100 and 200 and the end
// distance between about 30 and 60. Setting the step's sign through fabs, instead of flipping it,
// keeps a value still outside its range on the way back in.
void SwirlPattern::Advance() {
    targetAngle = (targetAngle + 4) % 360;
    targetRadius += targetRadiusStep;
    if (targetRadius > 200) {
        targetRadiusStep = -std::fabs(targetRadiusStep);
    } else if (targetRadius < 100) {
        targetRadiusStep = std::fabs(targetRadiusStep);
    }
    endDistance += endDistanceStep;
    if (endDistance > 60) {
        endDistanceStep = -std::fabs(endDistanceStep);
    } else if (endDistance < 30) {
        endDistanceStep = std::fabs(endDistanceStep);
    }
}

VortexSwirl::VortexSwirl(MoltrixApp& app, SwirlPattern& pattern) : app(app) {
    RandomSource& random = app.random;
    // Braces evaluate their parts from left to right, so the two draws always reach x and y in
    // that order.
    offset = {static_cast<float>(random.Range(20, true)), static_cast<float>(random.Range(20, true))};
    decay = 1.003f - static_cast<float>(random.Range(40)) * 0.00001f;
    // A whole set of jitter pairs is drawn so that the game's random sequence stays the same; the
    // band's shading uses the first of them.
    for (int pair = 0; pair < JITTER_PAIRS; ++pair) {
        const int first = random.Range(7, true);
        (void)random.Range(7, true);
        if (pair < RING_POINTS) {
            shade[static_cast<size_t>(pair)] = static_cast<int8_t>(first);
        }
    }
    const FPoint towards = UnitVector(app, pattern.targetAngle);
    target = {320 + pattern.targetRadius * towards.x, 240 + pattern.targetRadius * towards.y};
    endDistance = pattern.endDistance;
    // Advanced after its values are read, so this swirl uses the current step and the next one the
    // following step.
    pattern.Advance();
}

// Takes over the newest ring's geometry but not its atoms, and leaves the pattern where it is.
// Being fresh, it accepts further atoms until its first Update.
std::unique_ptr<VortexSwirl> VortexSwirl::CarryingCopy(const VortexSwirl& newest) {
    std::unique_ptr<VortexSwirl> copy(new VortexSwirl(newest.app));
    copy->centre = newest.centre;
    copy->offset = newest.offset;
    copy->target = newest.target;
    copy->distance = newest.distance;
    copy->speed = newest.speed;
    copy->endDistance = newest.endDistance;
    copy->decay = newest.decay;
    copy->shade = newest.shade;
    copy->carrying = true;
    copy->fresh = true;
    return copy;
}

bool VortexSwirl::Update(bool frozen) {
    fresh = false;
    // Ice holds empty swirls in place, while one with atoms keeps falling and still delivers them.
    if (frozen && atoms.empty()) {
        return true;
    }
    distance -= speed;
    speed = carrying ? speed / decay : speed * EMPTY_SLOWDOWN;
    speed = std::max(speed, MIN_SPEED);
    // The two bands add up: below 150 a swirl loses a sixth and a quarter of its speed on top, so
    // at speed 0.6 it falls about 0.85 per update.
    if (distance < FAR_BAND) {
        distance -= speed / 6;
    }
    if (distance < NEAR_BAND) {
        distance -= speed / 4;
    }
    if (distance <= endDistance) {
        return false;
    }
    DriftCentre();
    SpinAtoms();
    return true;
}

void VortexSwirl::DriftCentre() {
    // An empty ring starts drifting 350 above its end distance, for example below 390 when it ends
    // at 40; a carrier drifts from much farther out.
    const float reach = carrying ? 1000 : endDistance + 350;
    if (distance >= reach) {
        return;
    }
    float step = 0.1f;
    if (distance < NEAR_BAND) {
        step = 0.3f;
    } else if (distance < FAR_BAND) {
        step = 0.2f;
    }
    const FPoint d = UnitVector(app, AngleBetween(centre.x, centre.y, target.x, target.y));
    centre.x += step * d.x;
    centre.y += step * d.y;
}

void VortexSwirl::SpinAtoms() {
    for (const std::unique_ptr<Atom>& atom : atoms) {
        // The radius is a fraction of the swirl's distance, so an atom eases outwards relative to
        // the ring while the ring itself shrinks. One that starts beyond its target fraction keeps
        // it.
        if (atom->flightRadius < atom->flightTargetRadius) {
            atom->flightRadius = std::min(atom->flightRadius + 0.0015f, atom->flightTargetRadius);
        }
        atom->flightAngle -= atom->flightSpeed / 3;
        atom->flightSpeed = std::min(atom->flightSpeed + 1.0f / 300, atom->spinLimit);
    }
}

// Expects px and py already in screen pixels, as TakeAtom leaves them. The angle points from the
// atom to the centre, which is why DrawAtoms subtracts the vector. The radius is stored relative
// to the distance: 200 pixels out at distance 400 gives 0.5, and the atom closes in as the
// distance falls.
void VortexSwirl::Carry(std::unique_ptr<Atom> atom) {
    RandomSource& random = app.random;
    const float px = static_cast<float>(atom->px);
    const float py = static_cast<float>(atom->py);
    atom->flightAngle = static_cast<float>(AngleBetween(px, py, centre.x, centre.y));
    atom->flightRadius = std::hypot(px - centre.x, py - centre.y) / distance;
    atom->flightSpeed = static_cast<float>(random.Range(20)) * 0.01f;
    atom->spinLimit = 1.5f + static_cast<float>(random.Range(50)) * 0.01f;
    atom->flightTargetRadius = 0.7f + static_cast<float>(random.Range(20)) * 0.01f;
    atoms.push_back(std::move(atom));
}

FPoint VortexSwirl::RingPoint(int k, float rotation) const {
    // Points lie 18 degrees apart, so twenty of them make one full turn.
    const FPoint d = UnitVector(app, rotation + static_cast<float>(18 * k));
    return {centre.x + offset.x + distance * d.x, centre.y + offset.y + distance * d.y};
}

void VortexSwirl::DrawAtoms(Kivo::Graphics& g) const {
    // Atoms keep full size down to distance 375 and then step through the shrink frames: at 300
    // the value is 4.8, so frame 4. The clamp covers distances beyond 375, which come out
    // negative, and the last frame.
    const int step =
        std::clamp(static_cast<int>((1 - distance / SHRINK_DISTANCE) * 24), 0, ATOM_SHRINK_FRAMES - 1);
    for (const std::unique_ptr<Atom>& atom : atoms) {
        const FPoint d = UnitVector(app, atom->flightAngle);
        const float reach = atom->flightRadius * distance;
        const float x = centre.x + offset.x - reach * d.x;
        const float y = centre.y + offset.y - reach * d.y;
        if (atom->kind >= 0 && atom->kind < ATOM_KIND_SLOTS) {
            DrawTinted(g, app.atomImages.atomShrink[atom->kind][step], x, y, {255, 255, 255, 255});
        }
        if (atom->IsChromium()) {
            // The overlay's shrink frames begin with the first reduced size, so they sit one index
            // below the atom's; step 0 has its own full-size image.
            const ImageRef* overlay =
                step == 0 ? app.atomImages.chromiumAtom : app.atomImages.chromiumShrink[step - 1];
            DrawTinted(g, overlay, x, y, {255, 255, 255, 100});
        }
    }
}

void Vortex::Update(bool iceActive) {
    // While prewarm is set, one call runs Step until a first swirl ends, which fills the funnel
    // before it is shown. The turning and the fading below happen once per call, however many
    // steps ran.
    do {
        Step(iceActive);
    } while (prewarm);
    rotation += 0.1f;
    if (rotation >= 360) {
        rotation -= 360;
    }
    core.red = std::max(0, core.red - 5);
    core.green = std::max(0, core.green - 5);
    core.blue = std::max(0, core.blue - 5);
}

void Vortex::Step(bool iceActive) {
    Steer();
    // Ice must not act during prewarm: frozen empty swirls never end, so the loop in Update would
    // not finish.
    const bool frozen = iceActive && !prewarm;
    for (size_t k = 0; k < swirls.size();) {
        VortexSwirl& swirl = *swirls[k];
        const int steps = swirl.carrying ? CARRY_STEPS : 1;
        bool ended = false;
        for (int step = 0; step < steps && !ended; ++step) {
            ended = !swirl.Update(frozen);
        }
        if (!ended) {
            ++k;
            continue;
        }
        // Ownership is taken out before the erase, which would otherwise destroy the swirl before
        // EndSwirl can read its atoms. k stays put because the next swirl moves into its place.
        std::unique_ptr<VortexSwirl> gone = std::move(swirls[k]);
        swirls.erase(swirls.begin() + static_cast<std::ptrdiff_t>(k));
        EndSwirl(std::move(gone));
        prewarm = false;
    }
    // Under ice the countdown stands still, so no new rings appear above the halted ones.
    if (!iceActive || prewarm) {
        --swirlCountdown;
    }
    if (swirlCountdown < 1) {
        swirls.push_back(std::make_unique<VortexSwirl>(app, pattern));
        swirlCountdown = SPAWN_TICKS;
    }
}

// Aims each carrier at the centre of the first listed swirl that is farther out, so it follows the
// bending funnel and not its copied target. With none farther out the previous target stays.
void Vortex::Steer() {
    for (const std::unique_ptr<VortexSwirl>& swirl : swirls) {
        if (!swirl->carrying) {
            continue;
        }
        for (const std::unique_ptr<VortexSwirl>& outer : swirls) {
            if (outer->distance > swirl->distance) {
                swirl->target = outer->centre;
                break;
            }
        }
    }
}

void Vortex::EndSwirl(std::unique_ptr<VortexSwirl> swirl) {
    // The swirl is destroyed when this method returns, so a cursor left on it would dangle.
    if (iceCursor == swirl.get()) {
        iceCursor = nullptr;
    }
    if (swirl->atoms.size() > MANY_ATOMS) {
        app.PlaySound(Sound::Whoosh);
    }
    for (const std::unique_ptr<Atom>& atom : swirl->atoms) {
        // Each atom overwrites the colour, so the last in the list sets the flash.
        core = {atom->color.red, atom->color.green, atom->color.blue, 255};
        app.PlaySound(Sound::LowWhoosh);
    }
}

void Vortex::TakeAtom(Atom* leaving) {
    // Ownership passes here at once; the caller must have let go of the atom.
    std::unique_ptr<Atom> atom(leaving);
    const Kivo::Point screen = FieldToScreen({atom->px, atom->py});
    atom->px = screen.x;
    atom->py = screen.y;
    if (swirls.empty()) {
        swirls.push_back(std::make_unique<VortexSwirl>(app, pattern));
    }
    // Atoms leaving in the same tick ride down together.
    if (!swirls.back()->fresh) {
        swirls.push_back(VortexSwirl::CarryingCopy(*swirls.back()));
    }
    swirls.back()->Carry(std::move(atom));
}

void Vortex::Draw(Kivo::Graphics& g) const {
    const VortexSwirl* inner = nullptr;
    for (const std::unique_ptr<VortexSwirl>& swirl : swirls) {
        if (swirl->carrying) {
            swirl->DrawAtoms(g);
            continue;
        }
        // Carriers were skipped above, so inner is the previous empty ring; the first one has none
        // and becomes the core.
        if (inner != nullptr) {
            DrawBand(g, *swirl, *inner);
        } else {
            DrawCore(g, *swirl);
        }
        inner = swirl.get();
    }
}

void Vortex::DrawCore(Kivo::Graphics& g, const VortexSwirl& innermost) const {
    // The glowing bottom of the funnel, flashing in the colour of the last atom swallowed.
    FPoint ring[VortexSwirl::RING_POINTS];
    for (int k = 0; k < VortexSwirl::RING_POINTS; ++k) {
        ring[k] = innermost.RingPoint(k, rotation);
    }
    // With the core faded to 0 the glow rests at (170, 90, 255); a full red of 255 lifts the first
    // channel to 255.
    const Kivo::Color glow{std::min(255, 170 + core.red / 3), std::min(255, 90 + core.green / 3),
                           std::min(255, 255 + core.blue / 3)};
    FillConvex(g, ring, VortexSwirl::RING_POINTS, glow);
}

void Vortex::DrawBand(Kivo::Graphics& g, const VortexSwirl& outer, const VortexSwirl& inner) const {
    // Dark at the rim and brighter towards the centre, where the last atom swallowed lights it most.
    const float depth = std::clamp((650 - outer.distance) / 600, 0.0f, 1.0f);
    const float glow = depth * depth;
    Kivo::Color base{static_cast<int>(25 + 135 * glow), static_cast<int>(8 + 72 * glow),
                     static_cast<int>(55 + 195 * glow)};
    if (&outer == iceCursor) {
        base = {150, 220, 255};
    }
    for (int k = 0; k < VortexSwirl::RING_POINTS; ++k) {
        const int next = (k + 1) % VortexSwirl::RING_POINTS;
        // Alternate segments darker, so the funnel's turning shows.
        const float stripe = k % 2 == 0 ? 1.0f : 0.82f;
        const int jitter = 2 * outer.shade[static_cast<size_t>(k)];
        auto channel = [&](int value, int coreValue) {
            const float mixed =
                static_cast<float>(value) * stripe + static_cast<float>(coreValue) * depth * 0.6f;
            return std::clamp(static_cast<int>(mixed) + jitter, 0, 255);
        };
        // The corners go round the outline, out along one ring and back along the other; another
        // order would cross the sides and break the convex shape FillConvex needs. Sharing one
        // rotation keeps the points of both rings aligned.
        const FPoint segment[4] = {outer.RingPoint(k, rotation), outer.RingPoint(next, rotation),
                                   inner.RingPoint(next, rotation), inner.RingPoint(k, rotation)};
        FillConvex(
            g, segment, 4,
            {channel(base.red, core.red), channel(base.green, core.green), channel(base.blue, core.blue)});
    }
}

// Fills one span per row, which is right for convex shapes alone. Points are shifted by the
// translation, while the clip is compared as it stands. At least one point is needed.
void Vortex::FillConvex(Kivo::Graphics& g, const FPoint* points, int count, const Kivo::Color& color) const {
    count = std::min(count, VortexSwirl::RING_POINTS);
    const Kivo::Rect& clip = g.GetClipRect();
    const auto tx = static_cast<float>(g.GetTranslateX());
    const auto ty = static_cast<float>(g.GetTranslateY());
    float top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    // A row counts when its centre is inside: a top of 10.2 starts at row 10, centre 10.5, but
    // 10.6 starts at row 11.
    const int first = std::max(clip.y, static_cast<int>(std::ceil(top + ty - 0.5f)));
    const int last = std::min(clip.y + clip.height - 1, static_cast<int>(std::floor(bottom + ty - 0.5f)));
    // Each edge as its top, bottom and slope, so that a row costs a multiply per edge it crosses.
    struct Edge {
        float top, bottom, x, slope;
    };
    Edge edges[VortexSwirl::RING_POINTS];
    int edgeCount = 0;
    for (int i = 0; i < count; ++i) {
        const FPoint& a = points[i];
        const FPoint& b = points[(i + 1) % count];
        // A level edge would divide by zero in the slope, and its neighbours already mark both its
        // ends.
        if (a.y == b.y) {
            continue;
        }
        const FPoint& upper = a.y < b.y ? a : b;
        const FPoint& lower = a.y < b.y ? b : a;
        edges[edgeCount++] = {upper.y + ty, lower.y + ty, upper.x + tx,
                              (lower.x - upper.x) / (lower.y - upper.y)};
    }
    spans.clear();
    for (int y = first; y <= last; ++y) {
        // The row's pixel centres between the leftmost and the rightmost edge crossing them.
        const float centre = static_cast<float>(y) + 0.5f;
        float left = std::numeric_limits<float>::max();
        float right = std::numeric_limits<float>::lowest();
        for (int e = 0; e < edgeCount; ++e) {
            const Edge& edge = edges[e];
            // The lower end is excluded, so a corner joining two edges on one side is not counted
            // twice.
            if (centre >= edge.top && centre < edge.bottom) {
                const float x = edge.x + (centre - edge.top) * edge.slope;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        const int x0 = std::max(clip.x, static_cast<int>(std::ceil(left - 0.5f)));
        const int x1 = std::min(clip.x + clip.width - 1, static_cast<int>(std::floor(right - 0.5f)));
        // A sliver that covers no pixel centre gives x1 below x0 and adds no span; edges at 3.2
        // and 7.4 give pixels 3 to 6.
        if (x1 >= x0) {
            spans.push_back({y, x0, x1 - x0 + 1});
        }
    }
    if (!spans.empty()) {
        g.GetImage()->FillScanLines(spans.data(), static_cast<int>(spans.size()), color,
                                    Kivo::DRAWMODE_NORMAL);
    }
}
