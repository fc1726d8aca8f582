/*
 * Keeps the set of live images behind one mutex and makes surfaces in the current format. A device
 * change calls PurgeSurfaces, sets the new format, then hands the returned list to
 * RegenerateSurfaces.
 */
#include "framework/graphics/DisplayDevice.h"

#include "framework/graphics/DDImage.h"

namespace Kivo {

DisplayDevice::DisplayDevice(const DisplayFormat& f) : format(f) {}

DisplayDevice::~DisplayDevice() {
    std::lock_guard lock(imagesMutex);
    for (DDImage* image : images) {
        image->PurgeSurface();
        image->device = nullptr;
    }
}

std::shared_ptr<DisplaySurface> DisplayDevice::CreateSurface(int width, int height, bool videoMemory) {
    if (width < 0 || height < 0) {
        return nullptr;
    }
    return std::make_shared<DisplaySurface>(width, height, format.bitCount, 0, videoMemory);
}

void DisplayDevice::AddImage(DDImage* image) {
    std::lock_guard lock(imagesMutex);
    images.insert(image);
}

void DisplayDevice::RemoveImage(DDImage* image) {
    std::lock_guard lock(imagesMutex);
    images.erase(image);
}

bool DisplayDevice::HasImage(DDImage* image) const {
    std::lock_guard lock(imagesMutex);
    return images.contains(image);
}

std::vector<DDImage*> DisplayDevice::PurgeSurfaces() {
    std::lock_guard lock(imagesMutex);
    std::vector<DDImage*> purged;
    // The lock is held during these calls and is not recursive, so PurgeSurface must not call back
    // into the registry.
    for (DDImage* image : images) {
        if (image->HasSurface()) {
            image->PurgeSurface();
            purged.push_back(image);
        }
    }
    return purged;
}

void DisplayDevice::RegenerateSurfaces(const std::vector<DDImage*>& list) {
    for (DDImage* image : list) {
        // Looks up the address without touching the image, so one unregistered since the purge is
        // skipped.
        if (HasImage(image)) {
            (void)image->GenerateSurface();
        }
    }
}

} // namespace Kivo
