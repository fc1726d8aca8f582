#pragma once

#include "game/app/AtomImages.h"
#include "game/app/ImagePool.h"

#include <array>
#include <cstddef>

// The generator's calls after OpenCache, in the loader's order and with the images the loader
// hands it; the tests and the benchmark drive the generator through it.
inline void MakeAtomImagesAfterOpen(ImagePool& pool, AtomImageGenerator& generator) {
    ImageRef* explosion = pool.LoadImage("images\\bigexplosion");
    std::array<ImageRef*, 20> cels{};
    for (int n = 0; n < 20; ++n) {
        cels[std::size_t(n)] = pool.MakeCel(explosion, 110, 110, n);
    }
    generator.MakeExplosionFrames(cels);
    generator.MakeChromiumFrames();
    generator.MakeReflectionCels();
    generator.MakeAtomImages(pool.LoadImage("images\\atoms"));
    generator.MakePreatomFrames();
    generator.CloseCache();
}
