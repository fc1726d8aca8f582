#pragma once

#include "framework/core/FileSystem.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

class ImagePool;
class ImageRef;

constexpr int ATOM_KIND_SLOTS = 30;    // kinds 0-26 get images; slots 27-29 stay empty
constexpr int ATOM_KINDS_MADE = 27;    // the ordinary atoms and the bonus molecules
constexpr int SPINNING_KINDS = 12;     // the ordinary atoms, which also get spin frames
constexpr int ATOM_SHRINK_FRAMES = 25; // entry 0 is the atom itself, 1-24 ever smaller
constexpr int ATOM_SPIN_FRAMES = 20;   // 18 degrees apart
constexpr int EXPLOSION_SIZES = 3;     // 150, 300 and 450 pixels square
constexpr int EXPLOSION_FRAMES = 10;
constexpr int SHRINK_FRAMES = 24; // frames of the chromium atom and of the arriving-atom picture
constexpr int REFLECTION_CELS = 4;
constexpr int ATOM_CEL_SIZE = 50; // an atom cel once trimmed out of its 55 x 55 sheet cel

// The loading steps the generator counts: one per image made, cut or loaded, except the sheet of
// reflection cels, for which only its cels count.
constexpr int ATOM_GENERATOR_STEPS = EXPLOSION_SIZES * EXPLOSION_FRAMES + (1 + SHRINK_FRAMES) +
                                     REFLECTION_CELS + 3 + ATOM_KINDS_MADE * (3 + SHRINK_FRAMES) +
                                     SPINNING_KINDS * (1 + 2 * ATOM_SPIN_FRAMES) + (1 + SHRINK_FRAMES);

// The generated atom and explosion images and the source pictures they were made from. Every ref
// belongs to the image pool; nullptr where nothing was made.
struct AtomImages {
    ImageRef* explosionFrames[EXPLOSION_SIZES][EXPLOSION_FRAMES] = {}; // every second cel, stretched
    ImageRef* atomCelA[ATOM_KIND_SLOTS] = {};                          // cel 3k of the atom sheet
    ImageRef* atomCelB[ATOM_KIND_SLOTS] = {};                          // cel 3k + 2
    ImageRef* atomShrink[ATOM_KIND_SLOTS][ATOM_SHRINK_FRAMES] = {};    // 0: cel 3k + 1; then shrunk
    ImageRef* atomSpin[SPINNING_KINDS][ATOM_SPIN_FRAMES] = {};         // cel A on the atom mask, turned
    ImageRef* atomSpinBlend[SPINNING_KINDS][ATOM_SPIN_FRAMES] = {};    // the plain atom over a spin frame
    ImageRef* chromiumShrink[SHRINK_FRAMES] = {};                      // on canvases 9 pixels larger
    ImageRef* preatomShrink[SHRINK_FRAMES] = {};
    ImageRef* reflectionCels[REFLECTION_CELS] = {}; // glints from a neighbour above, right, below, left
    ImageRef* chromiumAtom = nullptr;               // "images\chromiumatom"
    ImageRef* preatom = nullptr;                    // "images\preatom"
    ImageRef* adjacentReflections = nullptr;        // the sheet of the reflection cels
};

// Makes the generated atom and explosion images, reading them from the cache file when it is valid
// and writing it otherwise, and counts loading steps through `step` as ATOM_GENERATOR_STEPS says.
// The cache is the raw pixels of the expensive images in the order they are made, before the kinds'
// patterns are subtracted; it is valid when its length is the one the current image files give. A new cache
// appears only once every image was written to it, so a run killed half way leaves none; a cache that cannot
// be written or read only means the images are generated. Images that cannot be loaded are reported by the
// pool.
class AtomImageGenerator {
public:
    // How the cache is used in this run.
    enum class CacheMode {
        Off,     // not opened yet, closed, or unusable: images are generated only
        Reading, // valid: the cached images are read from it
        Writing, // missing or invalid: the cached images are generated and written to a new one
    };

    AtomImageGenerator(ImagePool& pool, AtomImages& out, std::function<void()> step,
                       std::filesystem::path cacheFile);

    void OpenCache();                                                         // before the explosion
    void MakeExplosionFrames(const std::array<ImageRef*, 20>& explosionCels); // from the 110 x 110 cels
    void MakeChromiumFrames(); // loads "images\chromiumatom" and shrinks it
    void MakeReflectionCels(); // loads "images\adjacentreflections" and cuts its 4 cels
    // Every kind's cels, shrink and spin frames, kinds 5, 7 and 9 darkened by their patterns (which
    // changes the atom sheet within their cels).
    void MakeAtomImages(ImageRef* atomSheet);
    void MakePreatomFrames(); // loads "images\preatom" and shrinks it
    // Puts a completely written cache in place (failures are ignored) and closes the file.
    void CloseCache();

    CacheMode GetCacheMode() const { return mode; }

    // The cache's length in bytes for the current "Images\AtomMask" and "images\preatom"; 0 when
    // either cannot be read.
    [[nodiscard]] static uint64_t ExpectedCacheLength();
    // "images\cached\Atoms.WAD" in the cache folder, its folders made; empty when they cannot be.
    [[nodiscard]] static std::filesystem::path DefaultCacheFile();

private:
    // One cached image of the given size: read from the cache, or made by `generate` (and written).
    ImageRef* MakeCached(int width, int height, const std::function<ImageRef*()>& generate);
    ImageRef* ReadBlock(int width, int height);
    void WriteBlock(ImageRef& ref);
    // The cache cannot follow the images any more: stop reading or writing it.
    void GiveUpCache();
    // Frame `frame` (1-24) of `source` shrunk onto a new canvas.
    ImageRef* Shrunk(ImageRef& source, int canvasWidth, int canvasHeight, int frame);
    ImageRef* TrimmedAtomCel(ImageRef* atomSheet, int cel);
    void MakeSpinFrames(int kind);
    ImageRef* SpinFrame(ImageRef& mask, int frame);
    ImageRef* SpinBlend(ImageRef& plain, ImageRef& spin);
    void SubtractPatternFromKind(int kind, ImageRef& pattern);
    void Step();

    ImagePool& pool;
    AtomImages& out;
    std::function<void()> step;
    std::filesystem::path cacheFile;
    CacheMode mode = CacheMode::Off;
    std::ifstream reader;
    Kivo::AtomicFileWriter writer;
    uint64_t expectedLength = 0; // bytes a whole cache holds for the current image files
    uint64_t bytesWritten = 0;
};
