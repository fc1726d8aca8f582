/*
 * Stores a picture as 32-bit pixels or as a colour table with one index byte per pixel, and
 * derives from it what drawing needs: transparency flags, display-format words and run tables.
 * Writers take the pixel array from GetBits, change it and then call BitsChanged, which marks the
 * flags stale and drops the derived copies. CommitBits works the flags out again on demand, and
 * the Get...Data methods rebuild their copy when it is missing. ReadRow and ReadPixels serve both
 * storage forms without converting the image. Constructors and the destructor keep a mutex-guarded
 * set of live images that ForEachLiveImage walks.
 */
#include "framework/graphics/MemoryImage.h"

#include "framework/graphics/ImageKernels.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kivo {

namespace {

// The loading thread creates images while the main thread creates and deletes others, so the set
// of live images is guarded.
std::mutex& LiveImagesMutex() {
    static std::mutex m;
    return m;
}

// Use only with LiveImagesMutex held. Being a function-local static, the set exists before the
// first image finishes registering, so it also outlives images with static storage.
std::unordered_set<MemoryImage*>& LiveImages() {
    static std::unordered_set<MemoryImage*> images;
    return images;
}

constexpr uint32_t Alpha(uint32_t p) {
    return p >> 24;
}

// Entry i is 255 - i: the last k run lengths of a run, k..1, start at entry 255 - k.
constexpr std::array<uint8_t, 255> COUNTDOWN = [] {
    std::array<uint8_t, 255> t{};
    for (int i = 0; i < 255; ++i) {
        t[i] = uint8_t(255 - i);
    }
    return t;
}();

// Where the run starting at `start` ends (a class change or the row end).
int RunEnd(const uint8_t* classes, int start, int width) {
    int x = start + 1;
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi8(char(classes[start]));
    for (; x + 16 <= width; x += 16) {
        // Equal bytes give 1 bits in the mask and the XOR turns them round, so the lowest set bit
        // is the first pixel of another class.
        const int differ = _mm_movemask_epi8(_mm_cmpeq_epi8(
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(classes + x)), c)) ^
                           0xFFFF;
        if (differ != 0) {
            return x + std::countr_zero(unsigned(differ));
        }
    }
#endif
    while (x < width && classes[x] == classes[start]) {
        ++x;
    }
    return x;
}

// Per pixel its class for the alpha run table: 0 transparent, 1 opaque, 2 translucent.
void AlphaClasses(const uint32_t* pixels, uint8_t* classes, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128(), full = _mm_set1_epi8(-1);
    for (; x + 16 <= count; x += 16) {
        __m128i a[4];
        for (int i = 0; i < 4; ++i) {
            // The shift leaves each alpha as 0 to 255 in its 32-bit lane, so the two packing steps
            // below narrow sixteen of them to bytes in pixel order without saturating.
            a[i] = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x + 4 * i)), 24);
        }
        const __m128i alpha = _mm_packus_epi16(_mm_packs_epi32(a[0], a[1]), _mm_packs_epi32(a[2], a[3]));
        const __m128i transparent = _mm_cmpeq_epi8(alpha, zero);
        // Holds 1 where alpha is neither 0 nor 255. Added to the 1 that every non-transparent
        // pixel gets, it makes 0, 1 or 2, the same classes as the scalar loop below.
        const __m128i translucent =
            _mm_andnot_si128(_mm_or_si128(transparent, _mm_cmpeq_epi8(alpha, full)), one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(classes + x),
                         _mm_add_epi8(_mm_andnot_si128(transparent, one), translucent));
    }
#endif
    for (; x < count; ++x) {
        const uint32_t a = Alpha(pixels[x]);
        classes[x] = uint8_t((a != 0) + (a != 0 && a != 255));
    }
}

} // namespace

// Each row is classified and split into runs on its own, so a run never continues into the next
// row and a reader may start at any pixel without passing the row end.
void BuildRunTable(std::vector<uint8_t>& table, int width, int height,
                   const std::function<void(int y, uint8_t* classes)>& classOf) {
    table.clear();
    table.reserve(size_t(width) * height);
    std::vector<uint8_t> classes(static_cast<size_t>(width)), runs(static_cast<size_t>(width));
    uint8_t* row = runs.data();
    for (int y = 0; y < height; ++y) {
        classOf(y, classes.data());
        for (int start = 0; start < width;) {
            const int end = RunEnd(classes.data(), start, width);
            // Only the last 255 pixels of a run count down; those before them hold the cap. A run
            // of 300 gets 45 entries of 255 and then 255, 254 ... 1, a run of 3 gets 3, 2, 1.
            const int tail = std::min(end - start, 255);
            std::fill(row + start, row + end - tail, uint8_t(255));
            std::copy_n(COUNTDOWN.data() + 255 - tail, tail, row + end - tail);
            start = end;
        }
        table.insert(table.end(), runs.begin(), runs.end());
    }
}

// The SSE2 paths have their channel positions built in, so a layout is chosen only when depth and
// all three masks match exactly. Anything else goes through the tables, which are filled in every
// case because the SSE2 paths leave a remainder.
NativeConverter::NativeConverter(int bitCount, uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
    : layout(bitCount == 16 && redMask == 0xF800 && greenMask == 0x07E0 && blueMask == 0x001F ? Layout::Rgb565
             : bitCount == 32 && redMask == 0xFF0000 && greenMask == 0x00FF00 && blueMask == 0x0000FF
                 ? Layout::Xrgb8888
                 : Layout::Other) {
    const uint32_t masks[3] = {redMask, greenMask, blueMask};
    for (int c = 0; c < 3; ++c) {
        for (uint32_t v = 0; v < 256; ++v) {
            // The product is taken in 64 bits because a mask in the top byte would overflow 32.
            // For red in 5-6-5, v = 254 gives 254 * 0xF800 >> 8 = 0xF610, and the mask cuts that
            // to 0xF000.
            scaled[c][v] = uint32_t((uint64_t(v) * masks[c] >> 8) & masks[c]);
        }
    }
}

#if defined(__SSE2__)
namespace {

// The two common layouts, whose tables are plain arithmetic: 8-8-8 takes (v * 255) >> 8 of a
// channel, 5-6-5 (v * 248) & 0xF800, ((v * 63) >> 3) & 0x07E0 and (v * 31) >> 8. Each returns how
// far it got.
int ConvertXrgb8888(const uint32_t* in, uint32_t* out, int count) {
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF), low = _mm_set1_epi32(0xFF), one = _mm_set1_epi16(1),
                  alpha = _mm_set1_epi32(int(0xFF000000u));
    int j = 0;
    // Four pixels are loaded before any is stored at the same place, which is what lets `in` be
    // `out`. The up to three pixels left over are the caller's.
    for (; j + 4 <= count; j += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j));
        // Alpha is copied into both 16-bit halves so that one multiplication scales red and blue
        // together; 255 * 255 = 65025 still fits an unsigned half. The saturating subtraction
        // keeps a channel of 0 at 0.
        const __m128i a = _mm_srli_epi32(x, 24), aa = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        // Red and blue in the two 16-bit halves, green alone: v = (c * a) >> 8, then (v * 255) >> 8,
        // which is v - 1 for v > 0.
        __m128i rb = _mm_subs_epu16(_mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(x, redBlue), aa), 8), one);
        const __m128i g = _mm_subs_epu16(
            _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(x, 8), low), aa), 8), one);
        // Red moves to bits 16-23 and blue to bits 0-7.
        rb = _mm_shufflehi_epi16(_mm_shufflelo_epi16(rb, 0xB1), 0xB1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                         _mm_or_si128(_mm_or_si128(rb, _mm_slli_epi32(g, 8)), _mm_and_si128(x, alpha)));
    }
    return j;
}

// Works on eight pixels at a time in 16-bit lanes and must give exactly the words the tables give,
// since Convert finishes the same row with them.
int ConvertRgb565(const uint32_t* in, uint32_t* out, int count) {
    const __m128i low = _mm_set1_epi16(0xFF), high = _mm_set1_epi16(short(0xFF00));
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j + 4));
        // The two 16-bit halves of eight pixels, green and red, alpha and blue; both fit the signed
        // packing as they are.
        const __m128i greenRed = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16),
                                                 _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
        const __m128i alphaBlue = _mm_packs_epi32(_mm_srai_epi32(lo, 16), _mm_srai_epi32(hi, 16));
        const __m128i a = _mm_srli_epi16(alphaBlue, 8);
        // Takes a channel as 0 to 255 per lane and yields (c * a) >> 8, at most 254. Even 254 *
        // 248 = 62992 then fits 16 bits, so the low half of each product below is the whole
        // product.
        auto premultiplied = [&](__m128i c) { return _mm_srli_epi16(_mm_mullo_epi16(c, a), 8); };
        const __m128i r =
            _mm_and_si128(_mm_mullo_epi16(premultiplied(_mm_and_si128(greenRed, low)), _mm_set1_epi16(248)),
                          _mm_set1_epi16(short(0xF800)));
        const __m128i g = _mm_and_si128(
            _mm_srli_epi16(_mm_mullo_epi16(premultiplied(_mm_srli_epi16(greenRed, 8)), _mm_set1_epi16(63)),
                           3),
            _mm_set1_epi16(0x07E0));
        const __m128i b = _mm_srli_epi16(
            _mm_mullo_epi16(premultiplied(_mm_and_si128(alphaBlue, low)), _mm_set1_epi16(31)), 8);
        const __m128i colour = _mm_or_si128(_mm_or_si128(r, g), b), top = _mm_and_si128(alphaBlue, high);
        // Interleaving puts the 5-6-5 colour in bits 0-15 of each word and the alpha in bits
        // 24-31; bits 16-23 stay zero.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_unpacklo_epi16(colour, top));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j + 4), _mm_unpackhi_epi16(colour, top));
    }
    return j;
}

} // namespace
#endif

void NativeConverter::Convert(const uint32_t* in, uint32_t* out, int count) const {
    int j = 0;
#if defined(__SSE2__)
    j = layout == Layout::Xrgb8888 ? ConvertXrgb8888(in, out, count)
        : layout == Layout::Rgb565 ? ConvertRgb565(in, out, count)
                                   : 0;
#endif
    // Does the pixels the SSE2 path left, or the whole row for other layouts. Source red is in
    // bits 0-7 whatever the display masks are, so table 0 always takes the low byte.
    for (; j < count; ++j) {
        const uint32_t p = in[j];
        const uint32_t a = Alpha(p);
        out[j] = scaled[0][(p & 0xFF) * a >> 8] | scaled[1][(p >> 8 & 0xFF) * a >> 8] |
                 scaled[2][(p >> 16 & 0xFF) * a >> 8] | a << 24;
    }
}

namespace {} // namespace

// The sum of two bytes is at most 510, so it can be used directly as an index and comes back
// limited to 255: 200 + 100 reads entry 300, which holds 255.
const std::array<uint8_t, 512>& ClampTable() {
    static const std::array<uint8_t, 512> table = [] {
        std::array<uint8_t, 512> t{};
        for (int i = 0; i < 512; ++i) {
            t[i] = uint8_t(std::min(i, 255));
        }
        return t;
    }();
    return table;
}

MemoryImage::MemoryImage() {
    std::lock_guard lock(LiveImagesMutex());
    LiveImages().insert(this);
}

// Delegates to the default constructor so that the image is registered exactly once. No pixels are
// allocated here; GetBits does that when they are first needed.
MemoryImage::MemoryImage(int w, int h) : MemoryImage() {
    width = w;
    height = h;
}

MemoryImage::~MemoryImage() {
    std::lock_guard lock(LiveImagesMutex());
    LiveImages().erase(this);
}

// The lock is held for the whole walk, so `visit` must not create or destroy a MemoryImage: that
// would lock the same non-recursive mutex again and change the set being iterated. The order of
// the images is unspecified.
void MemoryImage::ForEachLiveImage(const std::function<void(MemoryImage&)>& visit) {
    std::lock_guard lock(LiveImagesMutex());
    for (MemoryImage* image : LiveImages()) {
        visit(*image);
    }
}

void MemoryImage::FreeBits() {
    bits.clear();
    bits.shrink_to_fit();
}

void MemoryImage::FreeCaches() {
    nativeAlphaData = {};
    rlAlphaData = {};
    rlAdditiveData = {};
}

// Gives the writable pixel array, creating it on first use: from the colour table if there is one,
// otherwise transparent black. Expanding the table changes no pixel value, so the derived copies
// stay valid, but whoever writes through the pointer must call BitsChanged afterwards. The pointer
// lasts until the pixels are replaced, freed or converted to a palette.
uint32_t* MemoryImage::GetBits() {
    if (bits.empty()) {
        const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
        // One element more than the pixels, for the guard word behind the last one. Negative sizes
        // count as zero.
        bits.assign(count + 1, 0);
        if (HasPalette()) {
            // Writers need the full array: expand the colour table back into pixels.
            for (size_t i = 0; i < count; ++i) {
                bits[i] = palette[paletteIndices[i]];
            }
            palette = {};
            paletteIndices = {};
        }
        bits[count] = PIXEL_GUARD;
    }
    return bits.data();
}

// Copies w * h pixels, which must not come from this image's own array because that is freed
// first. The flags are worked out at once rather than at the next CommitBits call.
void MemoryImage::SetBits(const uint32_t* pixels, int w, int h) {
    FreeBits();
    palette = {};
    paletteIndices = {};
    width = w;
    height = h;
    const size_t count = size_t(w) * size_t(h);
    bits.resize(count + 1);
    std::copy(pixels, pixels + count, bits.begin());
    bits[count] = PIXEL_GUARD;
    BitsChanged();
    CommitBits();
}

// Sets a new size and drops the old contents without allocating anything; GetBits later supplies
// transparent black pixels.
void MemoryImage::Create(int w, int h) {
    FreeBits();
    palette = {};
    paletteIndices = {};
    width = w;
    height = h;
    BitsChanged();
}

void MemoryImage::Clear() {
    uint32_t* p = GetBits();
    if (p == nullptr) {
        return;
    }
    std::fill(p, p + size_t(width) * height, 0u);
    BitsChanged();
}

// The rectangle is not clipped here, so it must already lie inside the image; a row reaching past
// the right edge would run on into the next one. A negative width or height clears nothing.
void MemoryImage::ClearRect(const Rect& r) {
    uint32_t* p = GetBits();
    if (p == nullptr) {
        return;
    }
    for (int y = r.y; y < r.y + r.height; ++y) {
        std::fill_n(p + size_t(y) * width + r.x, std::max(r.width, 0), 0u);
    }
    BitsChanged();
}

// Has to follow every change of pixel values. Without it the flags, the native words and the run
// tables would go on describing the old picture.
void MemoryImage::BitsChanged() {
    bitsChanged = true;
    FreeCaches();
}

// Brings hasTransparency (some alpha is 0) and hasAlpha (some alpha lies between 1 and 254) up to
// date. It does nothing when no change is pending or when SetImageMode has fixed the flags, so it
// is cheap to call before each use.
void MemoryImage::CommitBits() {
    if (!bitsChanged || modeForced) {
        return;
    }
    hasAlpha = false;
    if (HasPixelSource()) {
        hasTransparency = false;
        auto examine = [this](uint32_t p) {
            const uint32_t a = Alpha(p);
            hasTransparency |= a == 0;
            hasAlpha |= a != 0 && a != 255;
        };
        if (HasPalette()) {
            // Looking at the colour table, at most 256 entries for byte indices, replaces a scan
            // of all pixels.
            std::for_each(palette.begin(), palette.end(), examine);
        } else {
            const size_t count = size_t(width) * height;
            // Stops as soon as both flags are set, since further pixels cannot change the result.
            // An opaque image is scanned to the end.
            for (size_t i = 0; i < count && !(hasTransparency && hasAlpha); ++i) {
                examine(bits[i]);
            }
        }
    } else {
        // With no pixels to examine, the image counts as transparent and without partial alpha.
        hasTransparency = true;
    }
    bitsChanged = false;
}

// Fixes both flags to the caller's values; from then on CommitBits returns early and does not
// derive them from the pixels.
void MemoryImage::SetImageMode(bool transparency, bool alpha) {
    modeForced = true;
    hasTransparency = transparency;
    hasAlpha = alpha;
}

void MemoryImage::SetDirectBlend(bool) {}

// Drops only what depends on the display format. The alpha run table is made from the pixels' own
// alpha and stays valid.
void MemoryImage::PurgeNativeData() {
    nativeAlphaData = {};
    rlAdditiveData = {};
}

// The coordinates are not checked. An image with neither pixels nor palette reads as 0, and
// nothing is allocated for it, unlike in ReadRow.
uint32_t MemoryImage::GetPixel(int x, int y) {
    const size_t i = size_t(y) * width + x;
    if (HasBits()) {
        return bits[i];
    }
    return HasPalette() ? palette[paletteIndices[i]] : 0;
}

// Without a palette this points straight into the pixel array and `scratch` is untouched. With
// one, the row is expanded into `scratch`, so the result lasts only until that buffer is used
// again, and the image keeps its compact form. Treat the result as read-only in both cases.
const uint32_t* MemoryImage::ReadRow(int x, int y, int count, std::vector<uint32_t>& scratch) {
    if (!HasPalette()) {
        return GetBits() + size_t(y) * width + x;
    }
    scratch.resize(std::max(count, 0));
    const uint8_t* idx = paletteIndices.data() + size_t(y) * width + x;
    for (int i = 0; i < count; ++i) {
        scratch[i] = palette[idx[i]];
    }
    return scratch.data();
}

const uint32_t* MemoryImage::ReadPixels(std::vector<uint32_t>& scratch) {
    if (!HasPalette()) {
        return GetBits();
    }
    scratch.resize(size_t(width) * height);
    for (size_t i = 0; i < scratch.size(); ++i) {
        scratch[i] = palette[paletteIndices[i]];
    }
    return scratch.data();
}

// Replaces the pixels with a colour table and indices if they have at most 256 different values,
// alpha included. Pixels A, B, A become the table {A, B} and the indices 0, 1, 0. Table and
// indices are built in locals, so a failure leaves the pixels as they were.
bool MemoryImage::ConvertToPalette() {
    CommitBits();
    if (HasPalette()) {
        return true;
    }
    const size_t count = size_t(width) * height;
    if (GetBits() == nullptr || count == 0) {
        return false;
    }
    std::vector<uint32_t> table;
    std::vector<uint8_t> indices(count);
    std::unordered_map<uint32_t, uint8_t> seen;
    for (size_t i = 0; i < count; ++i) {
        // For a 257th colour the index wraps to 0, but the size check below returns before it is
        // used.
        auto [it, inserted] = seen.try_emplace(bits[i], uint8_t(table.size()));
        if (inserted) {
            if (table.size() == 256) {
                return false;
            }
            table.push_back(bits[i]);
        }
        indices[i] = it->second;
    }
    palette = std::move(table);
    paletteIndices = std::move(indices);
    FreeBits();
    nativeAlphaData = {};
    PaletteCreated();
    return true;
}

// Returns the pixels as display words, cached for one format at a time. The result is null for
// depths other than 16 and 32 or when the pixels cannot be read. The pointer is good until the
// pixels change, the native data is purged or another format is asked for.
const uint32_t* MemoryImage::GetNativeAlphaData(int bitCount, uint32_t redMask, uint32_t greenMask,
                                                uint32_t blueMask) {
    const NativeFormat format{bitCount, redMask, greenMask, blueMask};
    if (!nativeAlphaData.empty() && nativeFormat == format) {
        return nativeAlphaData.data();
    }
    // Made for another format (one image drawn onto screens of two depths): both copies go.
    nativeAlphaData = {};
    rlAdditiveData = {};
    if (bitCount != 16 && bitCount != 32) {
        return nullptr;
    }
    CommitBits();
    if (!HasReadablePixels()) {
        return nullptr;
    }
    const NativeConverter converter(bitCount, redMask, greenMask, blueMask);
    // Row by row through a buffer, so the copy is written once rather than zeroed first.
    nativeAlphaData.reserve(size_t(width) * height);
    std::vector<uint32_t> scratch, row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        converter.Convert(ReadRow(0, y, width, scratch), row.data(), width);
        nativeAlphaData.insert(nativeAlphaData.end(), row.begin(), row.end());
    }
    nativeFormat = format;
    return nativeAlphaData.data();
}

const uint8_t* MemoryImage::GetRLAlphaData() {
    // Comes before the cache check so that the flags are current on return even when the table
    // already exists.
    CommitBits();
    if (!rlAlphaData.empty() || width <= 0 || height <= 0) {
        return rlAlphaData.data();
    }
    if (!HasReadablePixels()) {
        return nullptr;
    }
    std::vector<uint32_t> scratch;
    BuildRunTable(rlAlphaData, width, height, [&](int y, uint8_t* classes) {
        AlphaClasses(ReadRow(0, y, width, scratch), classes, width);
    });
    return rlAlphaData.data();
}

const uint8_t* MemoryImage::GetRLAdditiveData(int bitCount, uint32_t redMask, uint32_t greenMask,
                                              uint32_t blueMask) {
    if (width <= 0 || height <= 0) {
        return rlAdditiveData.data();
    }
    // First, so that a copy made for another format takes its run table with it.
    const uint32_t* native = GetNativeAlphaData(bitCount, redMask, greenMask, blueMask);
    if (native == nullptr) {
        return nullptr;
    }
    if (!rlAdditiveData.empty()) {
        return rlAdditiveData.data();
    }
    BuildRunTable(rlAdditiveData, width, height, [&](int y, uint8_t* classes) {
        const uint32_t* row = native + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            // Only the colour bits count, since a word without colour adds nothing to the
            // destination. This depends on the format: a premultiplied blue of 8 becomes 8 * 31 >>
            // 8 = 0 in 5-6-5 but 7 in 8-8-8, so the table belongs to one native copy.
            classes[x] = (row[x] & 0xFFFFFF) != 0;
        }
    });
    return rlAdditiveData.data();
}

// Lays the colour over the pixels according to its alpha. As in ClearRect, the rectangle must
// already lie inside the image. An opaque colour simply overwrites; any other is mixed with each
// pixel, whose own alpha counts as well.
void MemoryImage::FillRect(const Rect& r, const Color& color, int) {
    uint32_t* p = GetBits();
    if (p == nullptr) {
        return;
    }
    const uint32_t a = uint32_t(color.alpha) & 0xFF;
    if (a == 255) {
        const uint32_t packed = color.ToPixel();
        for (int y = r.y; y < r.y + r.height; ++y) {
            std::fill_n(p + size_t(y) * width + r.x, std::max(r.width, 0), packed);
        }
        BitsChanged();
        return;
    }
    const uint32_t cr = uint32_t(color.red) & 0xFF, cg = uint32_t(color.green) & 0xFF,
                   cb = uint32_t(color.blue) & 0xFF;
    for (int y = r.y; y < r.y + r.height; ++y) {
        uint32_t* row = p + size_t(y) * width;
        for (int x = r.x; x < r.x + r.width; ++x) {
            const uint32_t d = row[x];
            const uint32_t da = Alpha(d);
            // n is the combined alpha and k the new colour's share of it, with inv the rest of
            // 256. Alpha 128 over 128 gives n = 128 + 127 * 128 / 255 = 191, k = 128 * 255 / 191 =
            // 170 and inv = 86. Over a transparent pixel k is 255, so the new colour takes over
            // almost entirely. n is 0 only when both alphas are, and the test avoids dividing by
            // it.
            const uint32_t n = da + (255 - da) * a / 255;
            const uint32_t k = n == 0 ? 0 : a * 255 / n;
            const uint32_t inv = 256 - k;
            row[x] = Blend8Red(d & 0xFF, inv, cr, k) | Blend8(d >> 8 & 0xFF, inv, cg, k) << 8 |
                     Blend8(d >> 16 & 0xFF, inv, cb, k) << 16 | n << 24;
        }
    }
    BitsChanged();
}

} // namespace Kivo
