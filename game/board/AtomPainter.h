#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Rect.h"

#include <map>
#include <memory>
#include <utility>

class Atom;
class ImageRef;
class MoltrixApp;
class PlayField;

namespace Kivo {
class Graphics;
class MemoryImage;
} // namespace Kivo

// Draws atoms from their state with the application's generated atom images: the preview growing
// in, the materializing atom, the real atom with its texture fading in, its glow and electrons,
// chromium's glints of its neighbours' colours, the biohazard's sign, heartbeat and countdown, and
// the colour-blind symbol when that setting is on. Draws nothing for a kind without images.
class AtomPainter {
public:
    explicit AtomPainter(MoltrixApp& app);
    ~AtomPainter();

    // A faint copy of the atom pulled towards the selected atom, by `strength` 0..1.
    void DrawLean(Kivo::Graphics& g, const Atom& atom, const PlayField& field, float strength) const;
    // The atom centred on `centre`; `field` gives chromium its neighbours.
    void Draw(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre, const PlayField& field) const;
    // The colour-blind symbol of the atom's kind centred on `centre` (nothing for bonus molecules).
    void DrawSymbol(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre) const;

    // Off, every glow is stretched again as it is drawn: the reference the kept glows must match.
    bool keepGlows = true;

private:
    void DrawPreview(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre, const PlayField& field) const;
    void DrawMaterializing(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre) const;
    void DrawReal(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre, const PlayField& field) const;
    void DrawGlow(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre) const;
    void DrawElectrons(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre) const;
    void DrawReflections(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre,
                         const PlayField& field) const;
    void DrawBiohazard(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre) const;
    // A bonus molecule's orbits, one per ring it shows (1, 3 or 5 by its level): the back halves
    // behind the body, the front halves over it.
    void DrawBonusOrbits(Kivo::Graphics& g, const Atom& atom, Kivo::Point centre, bool front) const;
    [[nodiscard]] ImageRef* Body(const Atom& atom, int shrinkFrame) const;
    // The glow cel filtered down to size x size on a transparent image, made on first use: blitting
    // it draws the pixels of the stretch, at a small part of the stretch's cost.
    [[nodiscard]] Kivo::MemoryImage& KeptGlow(const ImageRef& cel, int size) const;

    MoltrixApp& app;
    mutable std::map<std::pair<const ImageRef*, int>, std::unique_ptr<Kivo::MemoryImage>> glows;
};

// Draws the ref centred on `centre` with the Graphics' colour and mode; nothing for no ref.
void DrawCentred(Kivo::Graphics& g, const ImageRef* ref, Kivo::Point centre);
// Draws the ref with its top-left at `at`, colourized with `color` in the given mode, leaving the
// Graphics as it was; nothing for no ref or a colour without opacity.
void DrawTinted(Kivo::Graphics& g, const ImageRef* ref, Kivo::Point at, const Kivo::Color& color,
                int mode = Kivo::DRAWMODE_NORMAL);
// The same, centred on `centre`.
void DrawCentredTinted(Kivo::Graphics& g, const ImageRef* ref, Kivo::Point centre, const Kivo::Color& color,
                       int mode = Kivo::DRAWMODE_NORMAL);
