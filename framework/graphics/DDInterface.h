#pragma once

#include "framework/graphics/DisplayFormat.h"

#include <cstdint>
#include <memory>
#include <set>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace Kivo {

class DDImage;
class DisplaySurface;

// The display: a frame buffer in memory that the screen image draws into, shown by uploading it to
// a streaming texture of the window's renderer. Keeps the registry of every DDImage so that their
// surfaces can be read back and rebuilt when the device is re-created (mode switch, device reset).
// Without a window it is an off-screen device: everything works and Present shows nothing.
class DDInterface {
public:
    enum Result {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
    };

    DDInterface(int frameWidth, int frameHeight);
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;
    ~DDInterface();

    // Bits per pixel of the next InitDevice: 32 (XRGB8888) or 16 (RGB565); others fail with 6.
    void SetColorDepth(int bits) { colorDepth = bits; }
    int GetColorDepth() const { return colorDepth; }
    // Sharp integer scaling (false) or smooth scaling to the largest size that fits (true).
    void SetSmoothScaling(bool smooth) { smoothScaling = smooth; }

    // Opens the display for the window (none: off-screen). Reads back and releases every registered
    // image's surface first and rebuilds them on the new device. Returns a Result code.
    [[nodiscard]] int InitDevice(SDL_Window* window, bool windowed);
    void ReleaseDevice();
    // Shows the frame; false when not initialised or the device was lost.
    [[nodiscard]] bool Present();
    // The renderer lost its textures (a device reset): the next Present fails, so the application
    // re-initialises the device.
    void OnDeviceLost();
    void SetScreenInVideoMemory(bool flag);
    DDImage* GetScreenImage() const { return screenImage.get(); }
    [[nodiscard]] bool IsInitialised() const { return initialised; }
    const DisplayFormat& GetDisplayFormat() const { return format; }
    uint32_t ConvertColor(uint32_t pixel) const { return format.ConvertColor(pixel); }
    static const char* ResultName(int code);

    // Where the frame lands in a window of the given size: centred, letterboxed.
    struct Viewport {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    Viewport ComputeViewport(int windowWidth, int windowHeight) const;
    // A window point as a frame point; points in the bars fall outside the frame.
    void WindowToFrame(int windowWidth, int windowHeight, int wx, int wy, int& fx, int& fy) const;

    // Every DDImage registers on construction and leaves on destruction.
    void AddImage(DDImage* image) { images.insert(image); }
    void RemoveImage(DDImage* image) { images.erase(image); }
    bool HasImage(DDImage* image) const { return images.count(image) != 0; }

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    SDL_Renderer* GetRenderer() const { return renderer; }

private:
    void DestroyRenderer();
    [[nodiscard]] int CreateRenderer();

    int width;
    int height;
    int colorDepth = 32;
    bool smoothScaling = false;
    SDL_Window* window = nullptr;
    bool windowed = true;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::shared_ptr<DisplaySurface> drawingSurface;
    DisplayFormat format;
    std::unique_ptr<DDImage> screenImage;
    std::set<DDImage*> images;
    bool initialised = false;
    bool screenInVideoMemory = false;
    bool deviceLost = false;
};

} // namespace Kivo
