#pragma once

#include "framework/graphics/Rect.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Kivo {
class DDImage;
class DisplayDevice;
class Graphics;
} // namespace Kivo

class ImagePool;

// A rectangle of a shared display image: every game image is one. Made only by the pool, which
// deletes it; a ref that owns its image deletes the image with it, so the cels and regions cut from
// it must be released first or not be drawn afterwards.
class ImageRef {
public:
    ImageRef(const ImageRef&) = delete;
    ImageRef& operator=(const ImageRef&) = delete;
    ~ImageRef();

    Kivo::DDImage* image = nullptr; // shared between refs; owned by this ref when ownsImage
    bool ownsImage = false;         // true for LoadImage, CreateBlank and Adopt refs
    int width = 0, height = 0;      // size of the referenced rectangle (displayed size)
    Kivo::Rect src;                 // the rectangle within image

    void Draw(Kivo::Graphics& g, int x, int y) const;
    // Scales the rectangle onto `dest`.
    void DrawStretched(Kivo::Graphics& g, const Kivo::Rect& dest) const;
    // Partial reveal: horizontal +1 shows the left `fraction` of the width, -1 the right part (the
    // drawing point moves right by the hidden part), 0 the whole width; vertical likewise (+1 top).
    // The fraction is kept within 0..1 and the shown size truncated to whole pixels.
    void DrawPartial(Kivo::Graphics& g, int x, int y, double fraction, int horizontal, int vertical) const;

private:
    friend class ImagePool;
    ImageRef() = default;

    std::unique_ptr<Kivo::DDImage> owned; // the image itself when this ref owns it
};

// Owns every ImageRef of the game. Failures to load report through the error sink and set
// loadFailed. Used by one thread at a time (the loading thread while it runs).
class ImagePool {
public:
    // `device` may be none (the images then never get display surfaces); `fatalError` receives the
    // message of every image that could not be loaded.
    ImagePool(Kivo::DisplayDevice* device, std::function<void(const std::string&)> fatalError);
    ImagePool(const ImagePool&) = delete;
    ImagePool& operator=(const ImagePool&) = delete;
    ~ImagePool();

    // Reads the image file `name` (given without extension) into a new display image, converted to
    // its 256-colour form when `palettize` is set and it has that few colours. On failure reports
    // "Could not load image: " + name, sets loadFailed and returns nullptr.
    [[nodiscard]] ImageRef* LoadImage(std::string_view name, bool palettize = false);
    // Cel n of a sheet cut into celWidth × celHeight cels, row by row; a cel beyond the sheet's rows
    // lies below the image and draws nothing. Nothing for a missing source or an empty cel size.
    ImageRef* MakeCel(ImageRef* source, int celWidth, int celHeight, int n);
    // The rectangle (x, y, width, height) of the source's rectangle; nothing for a missing source.
    ImageRef* MakeRegion(ImageRef* source, int x, int y, int width, int height);
    // A transparent display image of the size; owning ref.
    ImageRef* CreateBlank(int width, int height);
    // An owning ref covering the whole image; nothing for a missing image.
    ImageRef* Adopt(std::unique_ptr<Kivo::DDImage> image);
    // Deletes the ref (and the image it owns); ignores nullptr and refs of another pool.
    void Release(ImageRef* ref);

    Kivo::DisplayDevice* GetDevice() const { return device; }
    // The device of the images made from now on (the display exists only after start-up).
    void SetDevice(Kivo::DisplayDevice* newDevice) { device = newDevice; }

    bool loadFailed = false; // set by the first image that could not be loaded

private:
    ImageRef* Add(std::unique_ptr<ImageRef> ref);
    ImageRef* MakeOwner(std::unique_ptr<Kivo::DDImage> image);

    Kivo::DisplayDevice* device;
    std::function<void(const std::string&)> fatalError;
    std::vector<std::unique_ptr<ImageRef>> refs;
};
