#pragma once

#include "framework/graphics/DisplaySurface.h"
#include "framework/graphics/MemoryImage.h"

#include <memory>

namespace Kivo {

class DisplayDevice;
struct DisplayFormat;

// A memory image that can also hold its pixels in a surface of the display's format (the screen is
// one, wrapping the frame buffer). Opaque and colour-keyed images are drawn into through their
// surface by the display-format blitters; an image with transparent or translucent pixels of its own
// is drawn into through its 32-bit pixel array. After drawing into the surface the pixel array is
// dropped and read back from the surface when next needed.
class DDImage : public MemoryImage {
public:
    // Registers with the device (which may be none: then the image never gets a surface).
    explicit DDImage(DisplayDevice* device);
    ~DDImage() override;

    DDImage* AsDDImage() override { return this; }

    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    // The same pixels as one FillRect per span; normal fills into the surface take one lock for all.
    void FillScanLines(const Span* spans, int count, const Color& color, int drawMode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void Blt(Image& src, int x, int y, const Rect& srcRect, const Color& tint, int drawMode) override;
    // Always into the surface; only an untinted (white) draw draws anything.
    void BltRotated(Image& src, int x, int y, const Rect& visible, const Color& tint, int drawMode,
                    double angle, int centerX, int centerY) override;
    // Onto an opaque image, each stretched row is drawn straight into the surface by the rules of Blt
    // with the tint and mode; `fast` takes the nearest source pixels.
    void StretchBlt(Image& src, const Rect& destRect, const FRect& srcRect, const Color& tint, int drawMode,
                    bool fast) override;

    // Reads the surface back when there is no pixel array (not for the video-memory screen, which
    // then has no pixels: nothing is returned).
    uint32_t* GetBits() override;
    // Does nothing while the image has a surface.
    void CommitBits() override;
    // Also releases the surface (so Create, Clear and ClearRect do too: do not use them on the
    // screen image, whose surface is the frame buffer).
    void BitsChanged() override;

    // When the flag changes, reads the pixels back and gives up the surface, so the next one is made
    // in the requested memory.
    virtual void SetVideoMemory(bool flag);
    // The display-format blitters; each locks the surface and draws nothing when that fails.
    virtual void NormalFillRect(const Rect& rect, const Color& color);
    // Spans not wholly inside the image are skipped.
    virtual void NormalFillSpans(const Span* spans, int count, const Color& color);
    virtual void AdditiveFillRect(const Rect& rect, const Color& color);
    virtual void NormalBlt(Image& src, int x, int y, const Rect& srcRect, const Color& tint);
    virtual void AdditiveBlt(Image& src, int x, int y, const Rect& srcRect, const Color& tint);
    virtual void NormalDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    virtual void AdditiveDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    // Counted; the first lock makes the surface if needed. False (nothing changed) on failure.
    [[nodiscard]] virtual bool LockSurface();
    virtual void UnlockSurface();
    // Adopts an existing surface (shared), taking its size; clears the video-screen flag.
    virtual void SetSurface(std::shared_ptr<DisplaySurface> surface);

    // The surface, made from the pixels when there is none; nothing when that fails.
    DisplaySurface* GetSurface();
    bool HasSurface() const { return surface != nullptr; }
    // Makes the surface from the pixels, choosing a colour key no visible pixel has. False for an
    // image with translucent pixels (always drawn in software) or when no surface can be made.
    [[nodiscard]] bool GenerateSurface();
    // Reads the pixels back when there is no pixel array, then releases the surface.
    void PurgeSurface();

    DisplayDevice* GetDevice() const { return device; }
    const DisplayFormat* GetDisplayFormat() const;
    bool GetVideoMemory() const { return preferVideoMemory; }
    // Marks the screen image whose surface is in video memory: only device copies draw into it.
    void SetVideoScreen(bool flag) { isVideoScreen = flag; }
    bool IsVideoScreen() const { return isVideoScreen; }
    // While locked: the first pixel and the row pitch in bytes.
    uint8_t* GetLockedPixels() const { return lockedPixels; }
    int GetLockedPitch() const { return surface ? surface->GetPitch() : 0; }

protected:
    void PaletteCreated() override;

private:
    friend class DisplayDevice;

    // After drawing into the surface: the pixel array and the caches built from it are stale.
    void SurfaceChanged();
    void ReleaseSurface();
    // True when the software blitters may draw into the surface (locks it; caller unlocks).
    bool BeginSurfaceDraw();

    DisplayDevice* device;
    std::shared_ptr<DisplaySurface> surface;
    int lockCount = 0;
    uint8_t* lockedPixels = nullptr;
    bool preferVideoMemory = false;
    bool isVideoScreen = false;
};

} // namespace Kivo
