/*
 * Computes where shrunk frames lie and how far spin frames turn, and edits pixels for outlines and
 * patterns. The functions share no state; the two that edit an image check sizes and pixel access
 * first, then report the change through BitsChanged.
 */
#include "game/app/AtomPixels.h"

#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Halves and results are truncated, not rounded. A 55 x 55 source on a 64 x 64 canvas at frame 10
// gives a = 27 * 0.6 = 16.2, so x = int(15.8) = 15 and the width is int(32.4) = 32.
Kivo::Rect ShrinkFrameRect(int sourceWidth, int sourceHeight, int canvasWidth, int canvasHeight, int frame) {
    const float shrink = 0.04f * float(frame);
    const float a = float(sourceWidth / 2) * (1.0f - shrink);
    // For a 50 x 50 source these products are whole numbers in exact arithmetic, so a tiny float
    // error can decide the truncated pixel; switching to double could shift frames.
    const float b = float(sourceHeight / 2) * (1.0f - shrink);
    return Kivo::Rect(int(float(canvasWidth / 2) - a), int(float(canvasHeight / 2) - b), int(2.0f * a),
                      int(2.0f * b));
}

// Frame 5 is 90 degrees, about 1.5708.
double SpinFrameAngle(int frame) {
    constexpr float PI = 3.1415925f;
    constexpr float ONE_180TH = 0.0055555557f;
    return double(float(frame * 18) * PI * ONE_180TH);
}

void CopyAlpha(Kivo::MemoryImage& frame, Kivo::MemoryImage& mask) {
    if (frame.GetWidth() != mask.GetWidth() || frame.GetHeight() != mask.GetHeight()) {
        return;
    }
    std::vector<uint32_t> scratch;
    const uint32_t* alphaSource = mask.ReadPixels(scratch);
    uint32_t* pixels = frame.GetBits();
    if (alphaSource == nullptr || pixels == nullptr) {
        return;
    }
    const size_t count = size_t(frame.GetWidth()) * size_t(frame.GetHeight());
    for (size_t i = 0; i < count; ++i) {
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (alphaSource[i] & 0xFF000000u);
    }
    frame.BitsChanged();
}

namespace {

// Darkening 0x80102030 by 0x00201010 gives 0x80001020: the channel that would go below zero stops
// there.
uint32_t Darken(uint32_t pixel, uint32_t by) {
    uint32_t result = pixel & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int own = int(pixel >> shift & 0xFF);
        const int taken = int(by >> shift & 0xFF);
        result |= uint32_t(std::max(0, own - taken)) << shift;
    }
    return result;
}

} // namespace

void SubtractPattern(Kivo::MemoryImage& image, const Kivo::Rect& rect, Kivo::MemoryImage& pattern) {
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
        rect.x + rect.width > image.GetWidth() || rect.y + rect.height > image.GetHeight()) {
        return;
    }
    std::vector<uint32_t> scratch;
    const uint32_t* patternPixels = pattern.ReadPixels(scratch);
    uint32_t* pixels = image.GetBits();
    if (patternPixels == nullptr || pixels == nullptr) {
        return;
    }
    const size_t patternCount = size_t(pattern.GetWidth()) * size_t(pattern.GetHeight());
    for (int r = 0; r < rect.height; ++r) {
        uint32_t* row = pixels + size_t(rect.y + r) * size_t(image.GetWidth()) + size_t(rect.x);
        for (int c = 0; c < rect.width; ++c) {
            const size_t n = size_t(r) * size_t(rect.width) + size_t(c);
            // The index only grows, so once the pattern runs out each later row stops at its first
            // pixel. A 50 x 10 pattern on a 50-wide rectangle ends at n = 500, the start of row
            // 10.
            if (n >= patternCount) {
                break;
            }
            row[c] = Darken(row[c], patternPixels[n]);
        }
    }
    image.BitsChanged();
}
