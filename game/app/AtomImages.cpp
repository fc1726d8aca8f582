/*
 * Builds the shrink, spin, blend and explosion frames from loaded pictures, taking the costly ones
 * from a cache of raw pixels when one of the right length exists. OpenCache chooses reading,
 * writing or neither, MakeCached then gets each cached frame from the next block of the file or
 * from its generator, and CloseCache commits a fully written file. Blocks are told apart by
 * position alone, so explosion, atom and pre-atom frames must be made in that order between those
 * two calls. Chromium and reflection images bypass the cache. When the cache fails, the remaining
 * frames are generated.
 */
#include "game/app/AtomImages.h"

#include "framework/app/KivoApp.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFile.h"
#include "game/app/AtomPixels.h"
#include "game/app/ImagePool.h"

#include <bit>
#include <span>

namespace fs = std::filesystem;

namespace {

// The cache holds each pixel as it lies in memory: red, green, blue, alpha.
static_assert(std::endian::native == std::endian::little);

constexpr int EXPLOSION_PIXELS[EXPLOSION_SIZES] = {150, 300, 450};
constexpr int ATOM_SHEET_CEL = 55;
constexpr int CHROMIUM_MARGIN = 9;
// The cached blend frames contain the result of this value, but the cache's length does not depend
// on it, so after a change an existing cache would still be accepted with the old blend.
constexpr double SPIN_BLEND_FRACTION = 0.295;

// The kinds that show a pattern, and the pattern each shows.
struct PatternedKind {
    int kind;
    const char* pattern;
};
// Each kind here must be below SPINNING_KINDS, because MakeAtomImages leaves the loop body for
// higher kinds before it looks at the patterns.
constexpr PatternedKind PATTERNED_KINDS[] = {
    {5, "images\\colorizeswirl"}, {7, "images\\colorizeteeth"}, {9, "images\\colorizecrescent"}};

// Widened before multiplying so that the product is not computed in int; a 50 x 50 cel takes 10000
// bytes.
uint64_t BlockBytes(int width, int height) {
    return uint64_t(width) * uint64_t(height) * 4;
}

// The size of an image file's picture; nothing when it cannot be read.
std::optional<std::pair<int, int>> ImageSize(std::string_view name) {
    const auto decoded = Kivo::ReadImageFile(name);
    if (!decoded) {
        return std::nullopt;
    }
    return std::pair{decoded->width, decoded->height};
}

} // namespace

// Keeps references to the pool and the images, so both must outlive the generator; no file is
// touched until OpenCache.
AtomImageGenerator::AtomImageGenerator(ImagePool& imagePool, AtomImages& images, std::function<void()> onStep,
                                       fs::path cache)
    : pool(imagePool), out(images), step(std::move(onStep)), cacheFile(std::move(cache)) {}

// Has to add up exactly the blocks requested through MakeCached. If a cached image is added,
// dropped or resized without a change here, CloseCache finds a different byte count and commits
// nothing.
uint64_t AtomImageGenerator::ExpectedCacheLength() {
    const auto mask = ImageSize("Images\\AtomMask");
    const auto preatom = ImageSize("images\\preatom");
    if (!mask || !preatom) {
        return 0;
    }
    uint64_t length = 0;
    // The three sizes take 90000, 360000 and 810000 bytes a frame, so ten frames of each make
    // 12600000 bytes.
    for (int size : EXPLOSION_PIXELS) {
        length += EXPLOSION_FRAMES * BlockBytes(size, size);
    }
    // One frame less than ATOM_SHRINK_FRAMES, since entry 0 is a cel of the atom sheet and is not
    // cached.
    length += ATOM_KINDS_MADE * (ATOM_SHRINK_FRAMES - 1) * BlockBytes(ATOM_CEL_SIZE, ATOM_CEL_SIZE);
    length += SPINNING_KINDS * ATOM_SPIN_FRAMES *
              (BlockBytes(mask->first, mask->second) + BlockBytes(ATOM_CEL_SIZE, ATOM_CEL_SIZE));
    length += SHRINK_FRAMES * BlockBytes(preatom->first, preatom->second);
    return length;
}

// An empty path makes OpenCache leave the cache off.
fs::path AtomImageGenerator::DefaultCacheFile() {
    return Kivo::PrepareWritePath(Kivo::CacheFolder(), "images\\cached\\Atoms.WAD").value_or(fs::path());
}

void AtomImageGenerator::OpenCache() {
    mode = CacheMode::Off;
    bytesWritten = 0;
    expectedLength = ExpectedCacheLength();
    if (cacheFile.empty() || expectedLength == 0) {
        return;
    }
    std::error_code ec;
    // Only the length is compared, not the content, so a change that alters pixels but no sizes
    // does not invalidate an existing file.
    if (fs::is_regular_file(cacheFile, ec) && fs::file_size(cacheFile, ec) == expectedLength && !ec) {
        reader.open(cacheFile, std::ios::binary);
        if (reader) {
            mode = CacheMode::Reading;
            return;
        }
    }
    // An error here is not checked: if the folder is still missing, opening the writer fails and
    // the mode stays Off.
    fs::create_directories(cacheFile.parent_path(), ec);
    Kivo::RemoveAbandonedTemporaries(cacheFile);
    if (writer.Open(cacheFile)) {
        mode = CacheMode::Writing;
    }
}

void AtomImageGenerator::CloseCache() {
    // The byte count falls short when some images were skipped, and such a file must not replace
    // the cache because its later blocks would lie at the wrong offsets.
    if (mode == CacheMode::Writing && bytesWritten == expectedLength) {
        static_cast<void>(writer.Commit()); // the next run simply generates the images again
    }
    GiveUpCache();
}

// Works from either mode; with the mode Off, MakeCached goes straight to the generator for the
// rest of the run.
void AtomImageGenerator::GiveUpCache() {
    writer.Abandon();
    reader.close();
    mode = CacheMode::Off;
}

// The callback may be empty, and calling an empty std::function would throw.
void AtomImageGenerator::Step() {
    if (step) {
        step();
    }
}

// The given size only matters for reading; writing goes by the size of the generated image, so
// both must agree. The callback runs before this returns, which lets callers capture loop
// variables by reference.
ImageRef* AtomImageGenerator::MakeCached(int width, int height, const std::function<ImageRef*()>& generate) {
    ImageRef* ref = mode == CacheMode::Reading ? ReadBlock(width, height) : nullptr;
    if (ref == nullptr) {
        ref = generate();
        // The mode is looked at again because a failed ReadBlock has set it to Off, in which case
        // the generated image is not written.
        if (mode == CacheMode::Writing) {
            WriteBlock(*ref);
        }
    }
    Step();
    return ref;
}

// Takes the next block in the file, with no header to confirm that it belongs to the requested
// image.
ImageRef* AtomImageGenerator::ReadBlock(int width, int height) {
    ImageRef* ref = pool.CreateBlank(width, height);
    reader.read(reinterpret_cast<char*>(ref->image->GetBits()), std::streamsize(BlockBytes(width, height)));
    if (!reader) {
        // Rebuilt by the next run; this one generates the rest.
        pool.Release(ref);
        // Closes the reader before the file is removed, as Windows does not delete a file that is
        // held open this way.
        GiveUpCache();
        std::error_code ec;
        fs::remove(cacheFile, ec);
        return nullptr;
    }
    ref->image->BitsChanged();
    return ref;
}

// Adds to bytesWritten only after a whole block went out; a failure ends caching for this run but
// leaves the image usable.
void AtomImageGenerator::WriteBlock(ImageRef& ref) {
    const uint32_t* pixels = ref.image->GetBits();
    const uint64_t bytes = BlockBytes(ref.image->GetWidth(), ref.image->GetHeight());
    if (pixels == nullptr ||
        !writer.Write(std::span(reinterpret_cast<const uint8_t*>(pixels), size_t(bytes)))) {
        GiveUpCache();
        return;
    }
    bytesWritten += bytes;
}

ImageRef* AtomImageGenerator::Shrunk(ImageRef& source, int canvasWidth, int canvasHeight, int frame) {
    ImageRef* canvas = pool.CreateBlank(canvasWidth, canvasHeight);
    Kivo::Graphics g(canvas->image);
    source.DrawStretched(g, ShrinkFrameRect(source.width, source.height, canvasWidth, canvasHeight, frame));
    return canvas;
}

// Frame k uses cel 2k, so the ten frames show cels 0, 2, up to 18. A missing cel gives a blank
// frame of the same size, which keeps the following blocks in place.
void AtomImageGenerator::MakeExplosionFrames(const std::array<ImageRef*, 20>& explosionCels) {
    for (int s = 0; s < EXPLOSION_SIZES; ++s) {
        const int size = EXPLOSION_PIXELS[s];
        for (int k = 0; k < EXPLOSION_FRAMES; ++k) {
            out.explosionFrames[s][k] = MakeCached(size, size, [&] {
                ImageRef* frame = pool.CreateBlank(size, size);
                if (ImageRef* cel = explosionCels[size_t(2 * k)]) {
                    Kivo::Graphics g(frame->image);
                    cel->DrawStretched(g, Kivo::Rect(0, 0, size, size));
                }
                return frame;
            });
        }
    }
}

void AtomImageGenerator::MakeChromiumFrames() {
    out.chromiumAtom = pool.LoadImage("images\\chromiumatom");
    if (out.chromiumAtom == nullptr) {
        return;
    }
    Step();
    ImageRef& source = *out.chromiumAtom;
    // Frame numbers start at 1 because frame 0 would be the unshrunk picture; frame i is stored at
    // index i - 1. These frames are not part of ExpectedCacheLength and so must not go through
    // MakeCached.
    for (int i = 1; i <= SHRINK_FRAMES; ++i) {
        out.chromiumShrink[i - 1] =
            Shrunk(source, source.width + CHROMIUM_MARGIN, source.height + CHROMIUM_MARGIN, i);
        Step();
    }
}

void AtomImageGenerator::MakeReflectionCels() {
    out.adjacentReflections = pool.LoadImage("images\\adjacentreflections", true);
    if (out.adjacentReflections == nullptr) {
        return;
    }
    for (int n = 0; n < REFLECTION_CELS; ++n) {
        out.reflectionCels[n] = pool.MakeCel(out.adjacentReflections, ATOM_SHEET_CEL, ATOM_SHEET_CEL, n);
        Step();
    }
}

ImageRef* AtomImageGenerator::TrimmedAtomCel(ImageRef* atomSheet, int cel) {
    ImageRef* ref = pool.MakeCel(atomSheet, ATOM_SHEET_CEL, ATOM_SHEET_CEL, cel);
    if (ref != nullptr) {
        // The picture sits 2 pixels right and 1 down within the sheet's cel.
        ref->src = Kivo::Rect(ref->src.x + 2, ref->src.y + 1, ATOM_CEL_SIZE, ATOM_CEL_SIZE);
        // The size must follow the trimmed source rectangle: the shrink canvases and their cache
        // blocks are sized from it, and ExpectedCacheLength counts them as 50 x 50.
        ref->width = ref->height = ATOM_CEL_SIZE;
    }
    Step();
    return ref;
}

// For each kind, cuts three neighbouring cels (kind 5 has cels 15, 16 and 17), derives the shrink
// frames from the middle one, and adds spin frames for the first twelve kinds. The patterns are
// loaded beforehand and released at the end.
void AtomImageGenerator::MakeAtomImages(ImageRef* atomSheet) {
    if (atomSheet == nullptr) {
        GiveUpCache(); // the pre-atom frames would be read from the atoms' place
    }
    ImageRef* patterns[std::size(PATTERNED_KINDS)] = {};
    for (size_t p = 0; p < std::size(PATTERNED_KINDS); ++p) {
        patterns[p] = pool.LoadImage(PATTERNED_KINDS[p].pattern);
        Step();
    }
    for (int k = 0; k < ATOM_KINDS_MADE && atomSheet != nullptr; ++k) {
        out.atomCelA[k] = TrimmedAtomCel(atomSheet, 3 * k);
        out.atomCelB[k] = TrimmedAtomCel(atomSheet, 3 * k + 2);
        ImageRef& plain = *TrimmedAtomCel(atomSheet, 3 * k + 1);
        out.atomShrink[k][0] = &plain;
        for (int i = 1; i < ATOM_SHRINK_FRAMES; ++i) {
            out.atomShrink[k][i] = MakeCached(plain.width, plain.height,
                                              [&] { return Shrunk(plain, plain.width, plain.height, i); });
        }
        if (k >= SPINNING_KINDS) {
            continue;
        }
        // Subtraction has to wait until all frames of the kind exist. The cache holds undarkened
        // pixels, and the cels are darkened in the sheet itself, so frames derived afterwards
        // would lose the pattern's value twice.
        MakeSpinFrames(k);
        for (size_t p = 0; p < std::size(PATTERNED_KINDS); ++p) {
            if (PATTERNED_KINDS[p].kind == k && patterns[p] != nullptr) {
                SubtractPatternFromKind(k, *patterns[p]);
            }
        }
    }
    for (ImageRef* pattern : patterns) {
        pool.Release(pattern);
    }
}

// The mask is loaded for each kind because cel A is drawn right into its pixels. It is needed even
// when reading, since its size gives the size of the blocks.
void AtomImageGenerator::MakeSpinFrames(int kind) {
    ImageRef* mask = pool.LoadImage("Images\\AtomMask");
    if (mask == nullptr) {
        // Without the mask the frames' sizes are unknown, so the cache cannot be followed.
        GiveUpCache();
        return;
    }
    Step();
    Kivo::Graphics g(mask->image);
    out.atomCelA[kind]->Draw(g, 0, 0);
    // All spin frames come before all blends, and the two loops must stay apart: interleaving them
    // would keep the cache's length but change its order, so an existing file would be accepted
    // and misread.
    for (int i = 0; i < ATOM_SPIN_FRAMES; ++i) {
        out.atomSpin[kind][i] = MakeCached(mask->width, mask->height, [&] { return SpinFrame(*mask, i); });
    }
    pool.Release(mask);
    ImageRef& plain = *out.atomShrink[kind][0];
    for (int i = 0; i < ATOM_SPIN_FRAMES; ++i) {
        out.atomSpinBlend[kind][i] =
            MakeCached(plain.width, plain.height, [&] { return SpinBlend(plain, *out.atomSpin[kind][i]); });
    }
}

ImageRef* AtomImageGenerator::SpinFrame(ImageRef& mask, int frame) {
    ImageRef* spin = pool.CreateBlank(mask.width, mask.height);
    Kivo::Graphics g(spin->image);
    g.DrawImageRotated(mask.image, 0, 0, SpinFrameAngle(frame));
    // The outline stays round while the inside turns.
    CopyAlpha(*spin->image, *mask.image);
    return spin;
}

ImageRef* AtomImageGenerator::SpinBlend(ImageRef& plain, ImageRef& spin) {
    // The crossfade reads the pixel arrays, which a drawn display image may have given up.
    static_cast<void>(plain.image->GetBits());
    static_cast<void>(spin.image->GetBits());
    const auto mixed = Kivo::KivoApp::CreateCrossfadeImage(plain.image, plain.src, spin.image, spin.src,
                                                           SPIN_BLEND_FRACTION);
    // A blank of the expected size stands in for a failed crossfade, so the block written for it
    // still has the right length.
    if (!mixed) {
        return pool.CreateBlank(plain.width, plain.height);
    }
    auto image = std::make_unique<Kivo::DDImage>(pool.GetDevice());
    image->SetBits(mixed->GetBits(), mixed->GetWidth(), mixed->GetHeight());
    return pool.Adopt(std::move(image));
}

// Darkens the pixels in place, so it must run once per kind and load. Null entries occur when the
// mask was missing and no spin frames were made.
void AtomImageGenerator::SubtractPatternFromKind(int kind, ImageRef& pattern) {
    auto subtract = [&](ImageRef* ref) {
        if (ref != nullptr) {
            SubtractPattern(*ref->image, ref->src, *pattern.image);
        }
    };
    for (int i = 0; i < ATOM_SPIN_FRAMES; ++i) {
        subtract(out.atomSpinBlend[kind][i]);
        subtract(out.atomSpin[kind][i]);
    }
    // Includes entry 0, which like cels A and B is a region of the atom sheet rather than an image
    // of its own.
    for (ImageRef* shrink : out.atomShrink[kind]) {
        subtract(shrink);
    }
    subtract(out.atomCelB[kind]);
    subtract(out.atomCelA[kind]);
}

// Its blocks are the last in the cache, so it has to run after MakeAtomImages and before
// CloseCache. The picture is loaded even when reading, because the block size comes from it.
void AtomImageGenerator::MakePreatomFrames() {
    out.preatom = pool.LoadImage("images\\preatom");
    if (out.preatom == nullptr) {
        GiveUpCache();
        return;
    }
    Step();
    ImageRef& source = *out.preatom;
    for (int i = 1; i <= SHRINK_FRAMES; ++i) {
        out.preatomShrink[i - 1] = MakeCached(source.width, source.height,
                                              [&] { return Shrunk(source, source.width, source.height, i); });
    }
}
