#pragma once

#include "framework/graphics/DisplayFormat.h"
#include "framework/graphics/DisplaySurface.h"

#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace Kivo {

class DDImage;

// What every display image needs of the display: its pixel format, a way to make off-screen
// surfaces, and the registry of all display images, so that their surfaces can be read back before
// the device changes and made again afterwards. DDInterface derives from it (sets the format in
// InitDevice and presents the frame); tests use it as it is, over plain memory.
class DisplayDevice {
public:
    // Without a format (bit count 0) no surface can be made until SetDisplayFormat.
    DisplayDevice() = default;
    explicit DisplayDevice(const DisplayFormat& format);
    DisplayDevice(const DisplayDevice&) = delete;
    DisplayDevice& operator=(const DisplayDevice&) = delete;
    // Images that outlive the device are left without one (they keep their pixels).
    virtual ~DisplayDevice();

    const DisplayFormat& GetDisplayFormat() const { return format; }
    // For a new device; callers purge the surfaces first (PurgeSurfaces).
    void SetDisplayFormat(const DisplayFormat& f) { format = f; }
    // A framework pixel in display bits, per channel (c * mask / 255) & mask.
    uint32_t ConvertColor(uint32_t pixel) const { return format.ConvertColor(pixel); }

    // An off-screen surface in this device's format; nothing when it cannot be made.
    [[nodiscard]] virtual std::shared_ptr<DisplaySurface> CreateSurface(int width, int height,
                                                                        bool videoMemory);

    void AddImage(DDImage* image);
    void RemoveImage(DDImage* image);
    bool HasImage(DDImage* image) const;
    // Reads back and releases the surface of every registered image; gives the images that had one.
    std::vector<DDImage*> PurgeSurfaces();
    // Makes surfaces again for those of `images` that are still registered.
    void RegenerateSurfaces(const std::vector<DDImage*>& images);

private:
    DisplayFormat format;
    // The loading thread creates display images while the main thread draws.
    mutable std::mutex imagesMutex;
    std::unordered_set<DDImage*> images;
};

} // namespace Kivo
