/*
 * Checks that the atom image generator yields the same pictures whether it computes them or reads
 * them from its cache file, and that an unusable cache costs nothing but the time to generate. The
 * suite first runs the generator with no cache, keeps the bytes it wrote, then runs it again on
 * that file; the tests compare the two runs, the bytes and frames computed by hand. Offsets into
 * the file are worked out here independently, so a change of the cache layout has to be made in
 * these helpers too. The damage tests work on files of their own and leave the shared cache as it
 * was.
 */
#include "game/app/AtomImages.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DisplayDevice.h"
#include "framework/graphics/Graphics.h"
#include "game/app/ImagePool.h"

#include "AtomImagesLoading.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using CacheMode = AtomImageGenerator::CacheMode;

namespace {

// The sum is 12,600,000 bytes ahead of kind 0, 27 kinds of 24 blocks, 40 more blocks for each of
// the first 12 kinds, and 24 blocks at the end, with 10,000 bytes to a block.
constexpr uint64_t CACHE_LENGTH = 24'120'000;
constexpr uint64_t BLOCK = 50 * 50 * 4; // an atom, spin, blend or pre-atom frame

// The pixels of the ref's rectangle, row by row.
std::vector<uint32_t> PixelsOf(const ImageRef* ref) {
    // A missing image gives an empty list, which differs from the pixels of any non-empty picture.
    if (ref == nullptr) {
        return {};
    }
    const uint32_t* bits = ref->image->GetBits();
    std::vector<uint32_t> pixels;
    for (int y = ref->src.y; y < ref->src.y + ref->src.height; ++y) {
        // Rows are stepped by the width of the whole image, because a ref may be just a region of
        // a larger sheet.
        const uint32_t* row = bits + size_t(y) * size_t(ref->image->GetWidth());
        pixels.insert(pixels.end(), row + ref->src.x, row + ref->src.x + ref->src.width);
    }
    return pixels;
}

// Where a frame of an atom kind lies in the cache, with 50 x 50 mask and pre-atom pictures.
uint64_t KindOffset(int kind) {
    uint64_t offset = 12'600'000;
    for (int k = 0; k < kind; ++k) {
        offset += 24 * BLOCK + (k < 12 ? 40 * BLOCK : 0);
    }
    return offset;
}
// Entries count from 1 here: entry 0 has no block of its own in the file, so passing 0 would point
// before the kind's first block.
uint64_t ShrinkOffset(int kind, int entry) {
    return KindOffset(kind) + uint64_t(entry - 1) * BLOCK;
}
// Spin frames come after the 24 shrink blocks, numbered from 0.
uint64_t SpinOffset(int kind, int frame) {
    return KindOffset(kind) + uint64_t(24 + frame) * BLOCK;
}
// Blend frames come after 24 shrink and 20 spin blocks, hence 44.
uint64_t BlendOffset(int kind, int frame) {
    return KindOffset(kind) + uint64_t(44 + frame) * BLOCK;
}

// A file that cannot be opened gives an empty result, not an error, so callers notice it by the
// size or contents.
std::vector<uint8_t> FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The pixels of the 50 x 50 block at `offset` of the cache's bytes.
std::vector<uint32_t> BlockAt(const std::vector<uint8_t>& cache, uint64_t offset) {
    std::vector<uint32_t> pixels(BLOCK / 4);
    std::memcpy(pixels.data(), cache.data() + offset, BLOCK);
    return pixels;
}

// The pixels less the pattern's, channel by channel, as the patterned kinds show them.
std::vector<uint32_t> LessPattern(std::vector<uint32_t> pixels, const std::vector<uint32_t>& pattern) {
    for (size_t n = 0; n < pixels.size() && n < pattern.size(); ++n) {
        uint32_t result = pixels[n] & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            result |= uint32_t(std::max(0, int(pixels[n] >> shift & 0xFF) - int(pattern[n] >> shift & 0xFF)))
                      << shift;
        }
        pixels[n] = result;
    }
    return pixels;
}

// The generator driven the way the loader drives it, with a 32-bit display.
struct LoadingRun {
    Kivo::DisplayDevice device{Kivo::DisplayFormat::XRGB8888()};
    std::vector<std::string> errors;
    ImagePool pool{&device, [this](const std::string& e) { errors.push_back(e); }};
    AtomImages images;
    int steps = 0;
    CacheMode mode = CacheMode::Off;

    explicit LoadingRun(const fs::path& cacheFile, const std::function<void()>& afterOpen = nullptr) {
        // The generator lives only as long as the constructor, while the pool and the images stay
        // for the tests to inspect.
        AtomImageGenerator generator(
            pool, images, [this] { ++steps; }, cacheFile);
        generator.OpenCache();
        // Read straight after opening, so it records the decision made there even if the cache
        // fails later in the run.
        mode = generator.GetCacheMode();
        // The hook falls between the opening and the first frame, which lets a test damage a cache
        // that has already been accepted.
        if (afterOpen) {
            afterOpen();
        }
        MakeAtomImagesAfterOpen(pool, generator);
    }
};

// Every image of both runs, named, for comparing runs.
void ExpectSameImages(const AtomImages& a, const AtomImages& b) {
    // An ASSERT inside the lambda leaves only the lambda, so one missing image is reported and the
    // remaining comparisons still run. Contents are compared, not pointers or positions within a
    // sheet.
    auto same = [](const ImageRef* x, const ImageRef* y, const std::string& what) {
        ASSERT_EQ(x == nullptr, y == nullptr) << what;
        EXPECT_TRUE(PixelsOf(x) == PixelsOf(y)) << what;
    };
    for (int s = 0; s < EXPLOSION_SIZES; ++s) {
        for (int k = 0; k < EXPLOSION_FRAMES; ++k) {
            same(a.explosionFrames[s][k], b.explosionFrames[s][k], "explosion " + std::to_string(s));
        }
    }
    for (int k = 0; k < ATOM_KIND_SLOTS; ++k) {
        const std::string kind = "kind " + std::to_string(k);
        same(a.atomCelA[k], b.atomCelA[k], kind + " cel A");
        same(a.atomCelB[k], b.atomCelB[k], kind + " cel B");
        for (int i = 0; i < ATOM_SHRINK_FRAMES; ++i) {
            same(a.atomShrink[k][i], b.atomShrink[k][i], kind + " shrink " + std::to_string(i));
        }
    }
    for (int k = 0; k < SPINNING_KINDS; ++k) {
        for (int i = 0; i < ATOM_SPIN_FRAMES; ++i) {
            same(a.atomSpin[k][i], b.atomSpin[k][i], "spin " + std::to_string(k));
            same(a.atomSpinBlend[k][i], b.atomSpinBlend[k][i], "blend " + std::to_string(k));
        }
    }
    for (int i = 0; i < SHRINK_FRAMES; ++i) {
        same(a.chromiumShrink[i], b.chromiumShrink[i], "chromium");
        same(a.preatomShrink[i], b.preatomShrink[i], "pre-atom");
    }
    for (int n = 0; n < REFLECTION_CELS; ++n) {
        same(a.reflectionCels[n], b.reflectionCels[n], "reflection");
    }
}

// Full runs are costly, so the two main ones are made once for the suite and shared read-only. The
// device and pool further down are made anew for each test.
class AtomImagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("MOLTRIX_DATA", MOLTRIX_DATA_TREE, 1);
        // Each test may run in a process of its own, side by side with the others.
        std::string pattern = (fs::temp_directory_path() / "moltrix-atoms-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the string holds the real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        cacheFile = root / "first" / "images" / "cached" / "Atoms.WAD";
        // Nothing here creates the folders below root; the first run has to make them itself. Its
        // constructor closes the cache before returning, so the bytes are complete when read on
        // the next line, and only then may the second run start.
        generated = std::make_unique<LoadingRun>(cacheFile);
        cacheBytes = FileBytes(cacheFile);
        read = std::make_unique<LoadingRun>(cacheFile);
    }
    static void TearDownTestSuite() {
        read.reset();
        generated.reset();
        // With an error code, a failed clean-up does not throw.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The pixels computed afresh, on a display and pool of their own.
    Kivo::DisplayDevice device{Kivo::DisplayFormat::XRGB8888()};
    ImagePool pool{&device, nullptr};

    static inline fs::path root;
    static inline fs::path cacheFile;
    static inline std::unique_ptr<LoadingRun> generated; // the first run, which wrote the cache
    static inline std::unique_ptr<LoadingRun> read;      // the second run, which read it
    static inline std::vector<uint8_t> cacheBytes;
};

} // namespace

TEST_F(AtomImagesTest, FirstRunWritesTheWholeCacheAndTheSecondReadsTheSameImages) {
    EXPECT_EQ(generated->mode, CacheMode::Writing);
    EXPECT_EQ(read->mode, CacheMode::Reading);
    EXPECT_EQ(AtomImageGenerator::ExpectedCacheLength(), CACHE_LENGTH);
    EXPECT_EQ(cacheBytes.size(), CACHE_LENGTH);
    // The file is read again after the second run and compared with the copy taken before it.
    EXPECT_EQ(FileBytes(cacheFile), cacheBytes) << "reading the cache wrote it again";
    // Progress must count the same number of steps whether frames are read or generated.
    EXPECT_EQ(generated->steps, ATOM_GENERATOR_STEPS);
    EXPECT_EQ(read->steps, ATOM_GENERATOR_STEPS);
    EXPECT_TRUE(generated->errors.empty());
    ExpectSameImages(generated->images, read->images);
}

TEST_F(AtomImagesTest, BonusKindsGetOnlyShrinkFramesAndTheEmptySlotsNothing) {
    const AtomImages& images = read->images;
    for (int k = 0; k < ATOM_KIND_SLOTS; ++k) {
        // Kinds 0 to 26 exist; higher slots must stay null.
        const bool made = k < 27;
        EXPECT_EQ(images.atomCelA[k] != nullptr, made) << k;
        EXPECT_EQ(images.atomCelB[k] != nullptr, made) << k;
        for (ImageRef* shrink : images.atomShrink[k]) {
            EXPECT_EQ(shrink != nullptr, made) << k;
        }
    }
    // The cache holds exactly 24 blocks per bonus kind and none for the empty slots.
    EXPECT_EQ(ShrinkOffset(26, 24) + BLOCK + 24 * BLOCK, CACHE_LENGTH);
    EXPECT_EQ(images.atomShrink[13][24]->width, 50);
    // Cells lie 55 pixels apart and are trimmed by 2 on the left and 1 at the top. Cel B is in the
    // third column, so kind 1 has it at 110 + 2 = 112 and 55 + 1 = 56.
    EXPECT_EQ(images.atomCelA[0]->src, Kivo::Rect(2, 1, 50, 50)) << "cels are trimmed";
    EXPECT_EQ(images.atomCelB[1]->src, Kivo::Rect(112, 56, 50, 50));
    EXPECT_EQ(images.chromiumShrink[0]->width, images.chromiumAtom->width + 9);
}

TEST_F(AtomImagesTest, CachedFramesEqualFramesComputedAfresh) {
    const AtomImages& images = read->images;

    ImageRef* explosion = pool.LoadImage("images\\bigexplosion");
    ImageRef* frame = pool.CreateBlank(300, 300);
    Kivo::Graphics explosionGraphics(frame->image);
    // Frame 3 is made from cel 6, stretched to 300 x 300.
    pool.MakeCel(explosion, 110, 110, 6)->DrawStretched(explosionGraphics, Kivo::Rect(0, 0, 300, 300));
    EXPECT_TRUE(PixelsOf(frame) == PixelsOf(images.explosionFrames[1][3])) << "explosion 300, frame 3";

    ImageRef* sheet = pool.LoadImage("images\\atoms");
    ImageRef* shrink = pool.CreateBlank(50, 50);
    Kivo::Graphics shrinkGraphics(shrink->image);
    // Shrink frames come from the sheet's middle column, x = 55 + 2, and kind 2's row starts at 2
    // * 55 = 110. The picture stays 50 x 50 with the atom drawn 30 wide inside it.
    shrinkGraphics.DrawImage(sheet->image, Kivo::Rect(9, 9, 30, 30), Kivo::Rect(55 + 2, 110 + 1, 50, 50));
    EXPECT_TRUE(PixelsOf(shrink) == PixelsOf(images.atomShrink[2][10])) << "kind 2 shrunk to frame 10";

    ImageRef* mask = pool.LoadImage("Images\\AtomMask");
    Kivo::Graphics maskGraphics(mask->image);
    maskGraphics.DrawImage(sheet->image, 0, 0, Kivo::Rect(0 + 2, 165 + 1, 50, 50));
    // Must be taken before the turning below, as its alpha is needed unrotated.
    const std::vector<uint32_t> maskAlpha = PixelsOf(mask); // the atom over its backing, unturned
    ImageRef* spin = pool.CreateBlank(50, 50);
    Kivo::Graphics spinGraphics(spin->image);
    // Five steps of 18 degrees make 90, turned into radians in single precision and only then
    // widened. The comparison is exact, so even the rounding of the angle may count.
    spinGraphics.DrawImageRotated(mask->image, 0, 0, double(5 * 18 * 3.1415925f * 0.0055555557f));
    std::vector<uint32_t> spinPixels = PixelsOf(spin);
    for (size_t n = 0; n < spinPixels.size(); ++n) {
        // Colours come from the turned picture, alpha from the unturned one.
        spinPixels[n] = (spinPixels[n] & 0xFFFFFF) | (maskAlpha[n] & 0xFF000000u);
    }
    EXPECT_TRUE(spinPixels == PixelsOf(images.atomSpin[3][5])) << "kind 3 turned by 90 degrees";
    // Without this, frames that were all alike could pass the check above unnoticed.
    EXPECT_NE(spinPixels, PixelsOf(images.atomSpin[3][0])) << "the frames do turn";

    const std::vector<uint32_t> plain = PixelsOf(images.atomShrink[3][0]);
    std::vector<uint32_t> blend(plain.size());
    for (size_t n = 0; n < plain.size(); ++n) {
        for (int shift = 0; shift < 32; shift += 8) {
            // The weights add up to 256, so equal inputs come out unchanged and a channel cannot
            // exceed 255. For example 200 and 100 give (36200 + 7500) / 256 = 170. Alpha is mixed
            // in the same way.
            blend[n] |= ((plain[n] >> shift & 0xFF) * 181 + (spinPixels[n] >> shift & 0xFF) * 75) / 256
                        << shift;
        }
    }
    EXPECT_TRUE(blend == PixelsOf(images.atomSpinBlend[3][5])) << "kind 3's plain atom over spin frame 5";
}

TEST_F(AtomImagesTest, PatternedKindsShowTheirPatternsWhetherReadOrGenerated) {
    ImageRef* sheet = pool.LoadImage("images\\atoms");
    struct Case {
        int kind;
        const char* pattern;
    } cases[] = {{5, "images\\colorizeswirl"}, {7, "images\\colorizeteeth"}, {9, "images\\colorizecrescent"}};
    for (const Case& c : cases) {
        const std::vector<uint32_t> pattern = PixelsOf(pool.LoadImage(c.pattern));
        const std::vector<uint32_t> celA = PixelsOf(pool.MakeRegion(sheet, 2, 55 * c.kind + 1, 50, 50));
        // If the pattern left the atom unchanged, the comparisons below would prove nothing.
        ASSERT_NE(LessPattern(celA, pattern), celA) << c.kind << ": the pattern changes the atom";
        for (const LoadingRun* run : {generated.get(), read.get()}) {
            const AtomImages& images = run->images;
            const std::string what =
                "kind " + std::to_string(c.kind) + (run == read.get() ? " read" : " generated");
            EXPECT_EQ(PixelsOf(images.atomCelA[c.kind]), LessPattern(celA, pattern)) << what;
            // The expected pixels are the cached block with the pattern taken off. Both runs must
            // match, so the pattern has to be applied after writing in one and after reading in
            // the other.
            EXPECT_EQ(PixelsOf(images.atomShrink[c.kind][7]),
                      LessPattern(BlockAt(cacheBytes, ShrinkOffset(c.kind, 7)), pattern))
                << what << ": the cache holds the frames before the pattern";
            EXPECT_EQ(PixelsOf(images.atomSpin[c.kind][12]),
                      LessPattern(BlockAt(cacheBytes, SpinOffset(c.kind, 12)), pattern))
                << what;
            EXPECT_EQ(PixelsOf(images.atomSpinBlend[c.kind][0]),
                      LessPattern(BlockAt(cacheBytes, BlendOffset(c.kind, 0)), pattern))
                << what;
        }
    }
    EXPECT_EQ(PixelsOf(read->images.atomSpin[4][12]), BlockAt(cacheBytes, SpinOffset(4, 12)))
        << "an unpatterned kind is the cache's block as it stands";
}

TEST_F(AtomImagesTest, CachesOfAnyOtherLengthAreRebuiltByteForByte) {
    struct Case {
        const char* what;
        size_t length;
    } cases[] = {
        {"truncated by a byte", CACHE_LENGTH - 1}, {"padded by a byte", CACHE_LENGTH + 1}, {"empty", 0}};
    for (const Case& c : cases) {
        const fs::path file = root / "rebuilt" / "Atoms.WAD";
        fs::create_directories(file.parent_path());
        // Copies as much of the good cache as the case allows, then resize fills up with 0xAB: one
        // extra byte for the padded case, none for the others.
        std::vector<uint8_t> damaged(cacheBytes.begin(),
                                     cacheBytes.begin() + std::min(c.length, cacheBytes.size()));
        damaged.resize(c.length, 0xAB);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the run opens the file.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
        LoadingRun run(file);
        EXPECT_EQ(run.mode, CacheMode::Writing) << c.what;
        EXPECT_TRUE(FileBytes(file) == cacheBytes) << c.what << ": two runs write the same bytes";
        // One entry means just the cache itself, with no temporary left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
            << c.what;
    }
}

TEST_F(AtomImagesTest, ACacheThatBreaksOffWhileReadIsFinishedByGeneratingAndRebuiltNextRun) {
    const fs::path file = root / "breaks-off" / "Atoms.WAD";
    fs::create_directories(file.parent_path());
    fs::copy_file(cacheFile, file);
    // The cut is made after the length was accepted, at 14,560,000 bytes: kinds 0 to 2 and the
    // first four shrink entries of kind 3 are still there, the rest is gone.
    LoadingRun broken(file, [&] { fs::resize_file(file, ShrinkOffset(3, 5)); });
    EXPECT_EQ(broken.mode, CacheMode::Reading);
    EXPECT_EQ(broken.steps, ATOM_GENERATOR_STEPS);
    // The run has to switch from reading to generating in mid-kind without a visible seam.
    ExpectSameImages(broken.images, generated->images);
    EXPECT_FALSE(fs::exists(file)) << "the broken cache is left for the next run to rebuild";

    LoadingRun next(file);
    EXPECT_EQ(next.mode, CacheMode::Writing);
    EXPECT_TRUE(FileBytes(file) == cacheBytes);
}

TEST_F(AtomImagesTest, ACacheThatCannotBeWrittenOnlyMeansTheImagesAreGenerated) {
    // A plain file where the cache's parent folder should be, so that folder cannot be created.
    std::ofstream(root / "not-a-folder") << "x";
    struct Case {
        const char* what;
        fs::path file;
    } cases[] = {{"folder is a file", root / "not-a-folder" / "Atoms.WAD"},
                 {"cache is a folder", root / "folder-cache" / "Atoms.WAD"},
                 {"no cache file", fs::path()}};
    fs::create_directories(root / "folder-cache" / "Atoms.WAD");
    for (const Case& c : cases) {
        LoadingRun run(c.file);
        // Failing to write the cache is not reported through the pool's error callback.
        EXPECT_TRUE(run.errors.empty()) << c.what;
        EXPECT_EQ(run.steps, ATOM_GENERATOR_STEPS) << c.what;
        ExpectSameImages(run.images, generated->images);
    }
    // A folder at the cache's path must be neither removed nor replaced.
    EXPECT_TRUE(fs::is_directory(root / "folder-cache" / "Atoms.WAD"));
}

TEST_F(AtomImagesTest, ARunKilledHalfWayLeavesNoCacheAndTheNextRunBuildsIt) {
    const fs::path file = root / "killed" / "Atoms.WAD";
    fs::create_directories(file.parent_path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has to end in _exit. If it carried on, it would run the rest of the test and the
    // suite's teardown, deleting the folder the parent still uses.
    if (child == 0) {
        ImagePool childPool(&device, nullptr);
        AtomImages images;
        AtomImageGenerator generator(childPool, images, nullptr, file);
        generator.OpenCache();
        ImageRef* explosion = childPool.LoadImage("images\\bigexplosion");
        std::array<ImageRef*, 20> cels{};
        // Goes only as far as the explosion frames, so the cache is begun but never closed.
        for (int n = 0; n < 20; ++n) {
            cels[size_t(n)] = childPool.MakeCel(explosion, 110, 110, n);
        }
        generator.MakeExplosionFrames(cels);
        ::_exit(generator.GetCacheMode() == CacheMode::Writing ? 0 : 1); // no destructor runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Failed expectations in the child would not reach the parent's results, so its exit status
    // reports whether it really was writing.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Unfinished data must never appear under the final name; it lies in a temporary in the same
    // folder, which is the one entry counted next.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "the killed run's temporary";

    // This run must ignore the leftover, write a complete cache and clear the old temporary away,
    // so the folder again holds a single entry, now the cache.
    LoadingRun next(file);
    EXPECT_EQ(next.mode, CacheMode::Writing);
    EXPECT_EQ(fs::file_size(file), CACHE_LENGTH);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "the temporary is cleared away";
}
