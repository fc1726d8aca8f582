#pragma once

#include "framework/graphics/Rect.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Kivo {

// A block of display pixels (16 or 32 bits each, rows `pitch` bytes apart): an image's off-screen
// surface or the frame buffer the screen is drawn into. A surface that was marked lost refuses to
// lock until it is restored, which is how a reset of the display device shows itself.
class DisplaySurface {
public:
    // A surface owning zeroed memory; a pitch below the row size means rows without padding.
    DisplaySurface(int width, int height, int bitCount, int pitch = 0, bool videoMemory = false);
    // A surface over memory owned by someone else, which must outlive it.
    DisplaySurface(void* pixels, int width, int height, int pitch, int bitCount);
    DisplaySurface(const DisplaySurface&) = delete;
    DisplaySurface& operator=(const DisplaySurface&) = delete;

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetPitch() const { return pitch; }
    int GetBitCount() const { return bitCount; }
    bool IsVideoMemory() const { return videoMemory; }

    // The first pixel for direct access, or nothing when the surface is lost. Locks nest.
    [[nodiscard]] uint8_t* Lock();
    void Unlock();
    bool IsLocked() const { return lockCount > 0; }
    void SetLost(bool lost) { isLost = lost; }
    bool IsLost() const { return isLost; }

    // The pixels without locking, for presenting a finished frame.
    uint8_t* GetPixels() const { return pixels; }
    uint8_t* Row(int y) const { return pixels + size_t(y) * size_t(pitch); }

    // Pixels equal to the key (colour bits only) are skipped by keyed copies.
    void SetColorKey(uint32_t key) { colorKey = key; }
    void ClearColorKey() { colorKey.reset(); }
    std::optional<uint32_t> GetColorKey() const { return colorKey; }

private:
    int width;
    int height;
    int bitCount;
    int pitch;
    bool videoMemory = false;
    bool isLost = false;
    int lockCount = 0;
    std::vector<uint8_t> storage;
    uint8_t* pixels;
    std::optional<uint32_t> colorKey;
};

// The device copy: srcRect of `src` to the same-sized rectangle at (x, y) of `dst`, skipping source
// pixels whose colour bits (`colorMask`) equal the source's key when `useKey` is set. False when a
// surface is lost, the bit counts differ or a rectangle reaches outside its surface.
[[nodiscard]] bool CopySurfaceRect(DisplaySurface& dst, int x, int y, const DisplaySurface& src,
                                   const Rect& srcRect, bool useKey, uint32_t colorMask);

} // namespace Kivo
