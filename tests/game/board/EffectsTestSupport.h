#pragma once

#include "tests/game/app/GameTestSupport.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Image.h"
#include "game/app/ImagePool.h"
#include "game/app/MoltrixApp.h"
#include "game/board/Atom.h"
#include "game/board/Board.h"

#include <algorithm>
#include <vector>

namespace EffectTesting {

// The application without its window or loaded data: images are none unless a test gives them,
// sounds are recorded and the random source starts from a fixed seed.
class EffectsApp : public MoltrixApp {
public:
    EffectsApp() { random.Seed(1); }
    using MoltrixApp::PlaySound;
    void PlaySound(Sound sound) override { sounds.push_back(sound); }
    void PlaySoundPanned(Sound sound, int pan) override {
        sounds.push_back(sound);
        pans.push_back(pan);
    }
    [[nodiscard]] int CountSound(Sound sound) const {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
    }
    // A blank image of the size, owned by the pool.
    ImageRef* Blank(int width, int height) { return imagePool->CreateBlank(width, height); }

    std::vector<Sound> sounds;
    std::vector<int> pans; // of the sounds played with a pan, in order
};

// Records the image draws that reach it.
class RecordingImage : public Kivo::Image {
public:
    RecordingImage() : Image(640, 480) {}
    void FillRect(const Kivo::Rect&, const Kivo::Color&, int) override {}
    void FillScanLines(const Kivo::Span*, int, const Kivo::Color& color, int) override {
        fills.push_back(color);
    }
    void Blt(Kivo::Image& src, int x, int y, const Kivo::Rect& r, const Kivo::Color& tint, int) override {
        blts.push_back({&src, x, y, r, tint});
    }

    struct BltCall {
        Kivo::Image* src;
        int x, y;
        Kivo::Rect r;
        Kivo::Color tint;
    };
    std::vector<BltCall> blts;
    std::vector<Kivo::Color> fills;
};

// An atom that counts its deletions.
class CountedAtom : public Atom {
public:
    CountedAtom(PlayField& field, int kind, int& deleted) : Atom(field, kind, true), deleted(deleted) {}
    ~CountedAtom() override { ++deleted; }

private:
    int& deleted;
};

// Every effect test gets its own user folder and the application on it.
class EffectsTest : public GameTesting::GameFolders {
protected:
    EffectsApp app;
};

} // namespace EffectTesting
