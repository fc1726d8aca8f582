#include "game/board/AtomPainter.h"

#include "framework/fonts/ImageFont.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "game/app/MoltrixApp.h"
#include "game/board/Atom.h"
#include "game/board/BonusMolecule.h"
#include "game/board/PlayField.h"

#include <algorithm>
#include <cmath>

namespace {

// The tilt of each electron ring style's ellipse, in whole degrees.
constexpr int RING_TILT[RING_STYLES] = {0, 60, 120, 90, 30};
constexpr int RING_RADIUS_LONG = 21;
constexpr int RING_RADIUS_SHORT = 7;
// The resting glow of every kind and each size of one selected atom's swelling (a few megabytes at
// most); past it they all go and are made again as they are drawn.
constexpr size_t KEPT_GLOWS_MAX = 128;

Kivo::Color Tint(const AtomColor& c, int alpha) {
    return {c.red, c.green, c.blue, std::clamp(alpha, 0, 255)};
}

// Onto an opaque display image a stretch is drawn by the rules of the blits, so the blit of a kept
// glow gives the pixels of its stretch there, when the glow is not clipped: a clipped stretch
// samples its source afresh. A memory image composites stretches in its own way.
bool BlitsLikeStretch(const Kivo::Graphics& g, const Kivo::Rect& dest) {
    const Kivo::Rect onTarget{dest.x + g.GetTranslateX(), dest.y + g.GetTranslateY(), dest.width,
                              dest.height};
    Kivo::MemoryImage* image = g.GetImage()->AsMemoryImage();
    Kivo::DDImage* display = image != nullptr ? image->AsDDImage() : nullptr;
    if (display == nullptr || g.GetClipRect().Intersection(onTarget) != onTarget) {
        return false;
    }
    display->CommitBits();
    return !display->HasAlpha() && !display->HasTransparency();
}

} // namespace

void DrawCentred(Kivo::Graphics& g, const ImageRef* ref, Kivo::Point centre) {
    if (ref != nullptr) {
        ref->Draw(g, centre.x - ref->width / 2, centre.y - ref->height / 2);
    }
}

void DrawTinted(Kivo::Graphics& g, const ImageRef* ref, Kivo::Point at, const Kivo::Color& color, int mode) {
    if (ref == nullptr || color.alpha <= 0) {
        return;
    }
    Kivo::Graphics tinted(g);
    tinted.SetColorizeImages(true);
    tinted.SetColor(color);
    tinted.SetDrawMode(mode);
    ref->Draw(tinted, at.x, at.y);
}

void DrawCentredTinted(Kivo::Graphics& g, const ImageRef* ref, Kivo::Point centre, const Kivo::Color& color,
                       int mode) {
    if (ref != nullptr) {
        DrawTinted(g, ref, {centre.x - ref->width / 2, centre.y - ref->height / 2}, color, mode);
    }
}

AtomPainter::AtomPainter(MoltrixApp& app) : app(app) {}

AtomPainter::~AtomPainter() = default;

ImageRef* AtomPainter::Body(const Atom& atom, int shrinkFrame) const {
    if (atom.kind < 0 || atom.kind >= ATOM_KIND_SLOTS) {
        return nullptr;
    }
    const int frame = std::clamp(shrinkFrame, 0, ATOM_SHRINK_FRAMES - 1);
    if (atom.IsChromium()) {
        return frame == 0 ? app.atomImages.chromiumAtom : app.atomImages.chromiumShrink[frame - 1];
    }
    return app.atomImages.atomShrink[atom.kind][frame];
}

void AtomPainter::Draw(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre,
                       const PlayField& field) const {
    if (atom.arriving && !atom.materializing) {
        DrawPreview(g, atom, centre, field);
    } else if (atom.arriving) {
        DrawMaterializing(g, atom, centre);
    } else {
        DrawReal(g, atom, centre, field);
    }
}

// A ghost of the preatom in the kind's colour, growing to full size as arrivalSize falls to 0. In
// real-time play every waiting preview grows with the turn timer instead, so it shows how soon the
// atoms drop.
void AtomPainter::DrawPreview(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre,
                              const PlayField& field) const {
    constexpr float TIMER_FRAMES = 19;
    float size = atom.arrivalSize;
    if (field.RealTime()) {
        const float left = field.dropInterval > 0 ? field.dropTimer / field.dropInterval : 0;
        size = std::clamp(left * TIMER_FRAMES, 0.0f, TIMER_FRAMES);
    }
    const int frame = std::clamp(static_cast<int>(size), 0, SHRINK_FRAMES - 1);
    DrawCentredTinted(g, app.atomImages.preatomShrink[frame], centre,
                      Tint(atom.color, 200 * atom.alpha / 255));
}

// The atom grows from nothing while the preview fades out under it.
void AtomPainter::DrawMaterializing(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre) const {
    const int grown = std::clamp(static_cast<int>(atom.arrivalSize), 0, SHRINK_FRAMES);
    DrawCentredTinted(g, app.atomImages.preatomShrink[0], centre,
                      Tint(atom.color, (SHRINK_FRAMES - grown) * 200 / SHRINK_FRAMES * atom.alpha / 255));
    DrawCentredTinted(g, Body(atom, SHRINK_FRAMES - grown), centre, {255, 255, 255, atom.alpha});
}

void AtomPainter::DrawReal(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre,
                           const PlayField& field) const {
    DrawGlow(g, atom, centre);
    DrawBonusOrbits(g, atom, centre, false);
    DrawCentredTinted(g, Body(atom, 0), centre, {255, 255, 255, atom.alpha});
    if (!atom.IsChromium() && atom.kind >= 0 && atom.kind < ATOM_KIND_SLOTS) {
        // The texture fades in once the atom is real and shimmers with its pulse.
        const int shimmer = atom.fadeIn * (128 + atom.pulse) / 256;
        DrawCentredTinted(g, app.atomImages.atomCelA[atom.kind], centre,
                          {255, 255, 255, shimmer * atom.alpha / 255});
    }
    if (atom.IsChromium()) {
        DrawReflections(g, atom, centre, field);
    }
    DrawElectrons(g, atom, centre);
    DrawBonusOrbits(g, atom, centre, true);
    if (atom.IsBiohazard()) {
        DrawBiohazard(g, atom, centre);
    }
}

// Every atom glows a little; the selected one swells to half again its size.
void AtomPainter::DrawGlow(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre) const {
    if (atom.kind < 0 || atom.kind >= ATOM_KIND_SLOTS || app.atomImages.atomCelB[atom.kind] == nullptr) {
        return;
    }
    const int size = static_cast<int>(ATOM_CEL_SIZE * std::max(atom.glow, 0.25f) * 1.3f);
    const int alpha = static_cast<int>(std::min(1.0f, atom.glow / 1.5f) * 255) * atom.fadeIn / 255;
    Kivo::Graphics glow(g);
    glow.SetColorizeImages(true);
    glow.SetColor(Tint(atom.color, alpha * atom.alpha / 255));
    glow.SetDrawMode(Kivo::DRAWMODE_ADDITIVE);
    const ImageRef& cel = *app.atomImages.atomCelB[atom.kind];
    const Kivo::Rect dest{centre.x - size / 2, centre.y - size / 2, size, size};
    if (keepGlows && BlitsLikeStretch(glow, dest)) {
        glow.DrawImage(&KeptGlow(cel, size), dest.x, dest.y);
    } else {
        cel.DrawStretched(glow, dest);
    }
}

Kivo::MemoryImage& AtomPainter::KeptGlow(const ImageRef& cel, int size) const {
    if (glows.size() >= KEPT_GLOWS_MAX) {
        glows.clear();
    }
    std::unique_ptr<Kivo::MemoryImage>& kept = glows[{&cel, size}];
    if (kept == nullptr) {
        kept = std::make_unique<Kivo::MemoryImage>();
        kept->Create(size, size);
        Kivo::Graphics onto(kept.get());
        cel.DrawStretched(onto, {0, 0, size, size});
    }
    return *kept;
}

// Each ring is an ellipse tilted by its style; its electron runs round it with the ring's phase.
void AtomPainter::DrawElectrons(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre) const {
    const int alpha = atom.fadeIn * atom.alpha / 255;
    for (const AtomRing& ring : atom.rings) {
        const int turn = static_cast<int>(ring.phase * 360 / 32) % 360;
        const float along = app.sinTable[size_t(turn)] * RING_RADIUS_LONG;
        const float across = -app.cosTable[size_t(turn)] * RING_RADIUS_SHORT;
        const int tilt = RING_TILT[std::clamp(ring.style, 0, RING_STYLES - 1)];
        const float s = app.sinTable[size_t(tilt)], c = -app.cosTable[size_t(tilt)];
        const Kivo::Point at{centre.x + static_cast<int>(along * c - across * s),
                             centre.y + static_cast<int>(along * s + across * c)};
        DrawCentredTinted(g, app.images.electron, at, {255, 255, 255, alpha}, Kivo::DRAWMODE_ADDITIVE);
    }
}

void AtomPainter::DrawBonusOrbits(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre, bool front) const {
    if (!atom.IsBonus()) {
        return;
    }
    constexpr int PHASES = 32; // cels per power in the orbit sheets
    const auto& molecule = static_cast<const BonusMolecule&>(atom);
    const auto& cels = front ? app.images.bonusLevelsNucleusCels : app.images.bonusLevelsCels;
    const int power = std::clamp(molecule.power, 0, POWER_COUNT - 1);
    const int rings = std::min(1 + 2 * std::clamp(molecule.powerLevel, 0, POWER_LEVELS - 1),
                               static_cast<int>(molecule.ringPhases.size()));
    for (int k = 0; k < rings; ++k) {
        const int phase = std::clamp(static_cast<int>(molecule.ringPhases[size_t(k)]), 0, PHASES - 1);
        DrawCentredTinted(g, cels[size_t(power * PHASES + phase)], centre,
                          {255, 255, 255, atom.fadeIn * atom.alpha / 255});
    }
}

// Chromium mirrors the colour of each real neighbour on the side facing it.
void AtomPainter::DrawReflections(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre,
                                  const PlayField& field) const {
    constexpr GridCell SIDES[REFLECTION_CELS] = {
        {0, -1}, {1, 0}, {0, 1}, {-1, 0}}; // above, right, below, left
    if (!atom.onGrid) {
        return;
    }
    for (int side = 0; side < REFLECTION_CELS; ++side) {
        const int nx = atom.x + SIDES[side].x, ny = atom.y + SIDES[side].y;
        const Atom* neighbour = InsideGrid(nx, ny) ? field.AtomAt(nx, ny) : nullptr;
        if (neighbour != nullptr && neighbour->IsReal()) {
            DrawCentredTinted(g, app.atomImages.reflectionCels[side], centre,
                              Tint(neighbour->color, 200 * atom.alpha / 255));
        }
    }
}

// The sign turns and beats with the heart; each beat flashes it white; the digit counts the turns to
// the next replication.
void AtomPainter::DrawBiohazard(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre) const {
    const auto& cels = app.images.biohazardCels;
    const int cel = (static_cast<int>(atom.spin) % 120) * static_cast<int>(cels.size()) / 120;
    DrawCentredTinted(g, cels[size_t(cel)], centre,
                      {255, 255, 255, static_cast<int>(atom.heartbeat) * atom.alpha / 255});
    DrawCentredTinted(g, cels[size_t(cel)], centre, {255, 255, 255, 255 - atom.flashAlpha},
                      Kivo::DRAWMODE_ADDITIVE);
    const int digit =
        std::clamp(atom.replicateCountdown, 0, static_cast<int>(app.images.bioCountdownCels.size()) - 1);
    DrawCentredTinted(g, app.images.bioCountdownCels[size_t(digit)], {centre.x, centre.y + 14},
                      {255, 255, 255, atom.alpha});
}

void AtomPainter::DrawLean(Kivo::Graphics& g, const Atom& atom, const PlayField& field,
                           float strength) const {
    const Atom* selected = field.selection.atom;
    if (selected == nullptr || selected == &atom || !atom.IsReal() || strength <= 0) {
        return;
    }
    const float dx = static_cast<float>(selected->px - atom.px),
                dy = static_cast<float>(selected->py - atom.py);
    const float distance = std::sqrt(dx * dx + dy * dy);
    constexpr float REACH = 200; // atoms farther away do not lean
    if (distance >= REACH || distance <= 0) {
        return;
    }
    const float shift = 8 * strength * (1 - distance / REACH);
    const Kivo::Point at{atom.px + static_cast<int>(dx / distance * shift),
                         atom.py + static_cast<int>(dy / distance * shift)};
    DrawCentredTinted(g, Body(atom, 0), at, Tint(atom.color, static_cast<int>(90 * strength)));
}

void AtomPainter::DrawSymbol(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre) const {
    Kivo::ImageFont* font = app.fonts.stencilFont.get();
    const std::string symbol = KindSymbol(atom.kind);
    if (font == nullptr || symbol.empty() || atom.IsBonus()) {
        return;
    }
    Kivo::Graphics text(g);
    text.SetFont(font);
    const int w = text.StringWidth(symbol);
    text.SetColor({0, 0, 0, 255});
    text.DrawString(symbol, centre.x - w / 2 + 2, centre.y + 7);
    text.SetColor({255, 255, 255, 255});
    text.DrawString(symbol, centre.x - w / 2, centre.y + 5);
}
