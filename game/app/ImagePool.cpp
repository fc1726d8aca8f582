/*
 * Hands out pointers to rectangles of display images and keeps both alive. LoadImage, CreateBlank
 * and Adopt go through MakeOwner, which gives the ref the image itself; MakeCel and MakeRegion add
 * a ref that points at the source's image with its own rectangle, so cutting copies no pixels. Add
 * stores each ref on the heap, so growth of the list does not move it and a pointer stays valid
 * until Release or the pool's end.
 */
#include "game/app/ImagePool.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFile.h"

#include <algorithm>

ImageRef::~ImageRef() = default;

void ImageRef::Draw(Kivo::Graphics& g, int x, int y) const {
    g.DrawImage(image, x, y, src);
}

void ImageRef::DrawStretched(Kivo::Graphics& g, const Kivo::Rect& dest) const {
    g.DrawImage(image, dest, src);
}

namespace {

// The shown part of one axis of length `size`: its offset within the rectangle and its length.
struct RevealedSpan {
    int offset;
    int length;
};

// Works out the shown span of one axis. With size 50 and fraction 0.25 the length is 12, cut down
// from 12.5; direction 1 gives {0, 12} and direction -1 gives {38, 12}, which ends at the far
// edge.
RevealedSpan Reveal(int size, double fraction, int direction) {
    if (direction == 0) {
        return {0, size};
    }
    const int shown = static_cast<int>(size * std::clamp(fraction, 0.0, 1.0));
    return {direction < 0 ? size - shown : 0, shown};
}

} // namespace

void ImageRef::DrawPartial(Kivo::Graphics& g, int x, int y, double fraction, int horizontal,
                           int vertical) const {
    const RevealedSpan across = Reveal(src.width, fraction, horizontal);
    const RevealedSpan down = Reveal(src.height, fraction, vertical);
    if (across.length <= 0 || down.length <= 0) {
        return;
    }
    // The drawing point and the source rectangle move by the same offset, so the revealed pixels
    // appear where the full image would have them.
    g.DrawImage(image, x + across.offset, y + down.offset,
                Kivo::Rect(src.x + across.offset, src.y + down.offset, across.length, down.length));
}

ImagePool::ImagePool(Kivo::DisplayDevice* displayDevice, std::function<void(const std::string&)> errorSink)
    : device(displayDevice), fatalError(std::move(errorSink)) {}

ImagePool::~ImagePool() = default;

ImageRef* ImagePool::Add(std::unique_ptr<ImageRef> ref) {
    refs.push_back(std::move(ref));
    return refs.back().get();
}

ImageRef* ImagePool::MakeOwner(std::unique_ptr<Kivo::DDImage> image) {
    auto ref = std::unique_ptr<ImageRef>(new ImageRef);
    ref->image = image.get();
    ref->ownsImage = true;
    ref->width = image->GetWidth();
    ref->height = image->GetHeight();
    ref->src = Kivo::Rect(0, 0, ref->width, ref->height);
    ref->owned = std::move(image);
    return Add(std::move(ref));
}

ImageRef* ImagePool::LoadImage(std::string_view name, bool palettize) {
    const std::unique_ptr<Kivo::DecodedImage> decoded = Kivo::ReadImageFile(name);
    if (!decoded) {
        loadFailed = true;
        if (fatalError) {
            fatalError("Could not load image: " + std::string(name));
        }
        return nullptr;
    }
    auto image = std::make_unique<Kivo::DDImage>(device);
    image->SetBits(decoded->bits.data(), decoded->width, decoded->height);
    if (palettize) {
        // An image with more than 256 colours keeps its full pixels.
        static_cast<void>(image->ConvertToPalette());
    }
    return MakeOwner(std::move(image));
}

ImageRef* ImagePool::MakeCel(ImageRef* source, int celWidth, int celHeight, int n) {
    if (source == nullptr || celWidth <= 0 || celHeight <= 0 || n < 0) {
        return nullptr;
    }
    // A sheet narrower than one cel still has one column.
    const int columns = std::max(1, source->width / celWidth);
    // Cels count left to right, then down: with 4 columns of 50 by 40 cels, cel 6 is in column 2,
    // row 1, at x 100, y 40.
    return MakeRegion(source, celWidth * (n % columns), celHeight * (n / columns), celWidth, celHeight);
}

ImageRef* ImagePool::MakeRegion(ImageRef* source, int x, int y, int width, int height) {
    if (source == nullptr) {
        return nullptr;
    }
    auto ref = std::unique_ptr<ImageRef>(new ImageRef);
    ref->image = source->image;
    ref->width = width;
    ref->height = height;
    // The offset adds to the source's own, so a region of a region still refers to the whole
    // image: x 5 within a source at 20 gives 25. Nothing here clips the rectangle to the source.
    ref->src = Kivo::Rect(source->src.x + x, source->src.y + y, width, height);
    return Add(std::move(ref));
}

ImageRef* ImagePool::CreateBlank(int width, int height) {
    auto image = std::make_unique<Kivo::DDImage>(device);
    image->Create(width, height);
    static_cast<void>(image->GetBits()); // transparent black pixels from the start
    image->BitsChanged();
    return MakeOwner(std::move(image));
}

ImageRef* ImagePool::Adopt(std::unique_ptr<Kivo::DDImage> image) {
    if (!image) {
        return nullptr;
    }
    return MakeOwner(std::move(image));
}

void ImagePool::Release(ImageRef* ref) {
    // Compares addresses only, so a pointer from another pool is not read through, just not found.
    const auto found =
        std::find_if(refs.begin(), refs.end(), [ref](const auto& r) { return r.get() == ref; });
    if (ref != nullptr && found != refs.end()) {
        refs.erase(found);
    }
}
