#pragma once

#include "framework/graphics/DisplayDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace Kivo {

class DDImage;
class DisplaySurface;

// The display: a frame buffer in memory that the screen image draws into, shown by uploading it to
// a streaming texture of the window's renderer and drawing that letterboxed into the window.
// Without a window it is an off-screen device: everything works and Present shows nothing.
class DDInterface : public DisplayDevice {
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
    ~DDInterface() override;

    // Bits per pixel from the next InitDevice on: 32 (XRGB8888) or 16 (RGB565); others fail with 6.
    void SetColorDepth(int bits) { colorDepth = bits; }
    int GetColorDepth() const { return colorDepth; }
    // Sharp whole-number scaling (false) or smooth scaling to the largest size that fits (true).
    void SetSmoothScaling(bool smooth) { smoothScaling = smooth; }

    // Opens the display for the window (none: off-screen). Every registered image's surface is read
    // back and released first and made again on the new device. Returns a Result code; on failure
    // the device is left uninitialised.
    [[nodiscard]] int InitDevice(SDL_Window* window, bool windowed);
    // Deletes the screen image and releases the renderer, texture and frame buffers.
    void ReleaseDevice();
    // Shows the frame; false when not initialised or the device was lost.
    [[nodiscard]] bool Present();
    // The renderer lost its textures (a device reset): the next Present fails, so the application
    // initialises the device again.
    void OnDeviceLost() { deviceLost = true; }
    // Puts the screen image on a second frame buffer flagged as video memory (drawn into only by
    // device copies) or back on the drawing surface, replacing the screen image.
    void SetScreenInVideoMemory(bool flag);
    DDImage* GetScreenImage() const { return screenImage.get(); }
    [[nodiscard]] bool IsInitialised() const { return initialised; }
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

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    SDL_Renderer* GetRenderer() const { return renderer; }
    // The buffer Present uploads (the back buffer while the screen is in video memory).
    DisplaySurface* GetFrameSurface() const;
    // That buffer's pixels as framework pixels with alpha 255, row by row (screenshots, tests);
    // empty when there is no buffer or it is lost.
    [[nodiscard]] std::vector<uint32_t> CopyFramePixels() const;

private:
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
    std::shared_ptr<DisplaySurface> backBuffer;
    std::unique_ptr<DDImage> screenImage;
    bool initialised = false;
    bool screenInVideoMemory = false;
    bool deviceLost = false;
};

} // namespace Kivo
