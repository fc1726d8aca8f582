/*
 * Keeps a fixed-size frame in memory and shows it by uploading it to an SDL texture that is scaled
 * and centred in the window. InitDevice must succeed before Present shows anything; it tears down
 * the old device, picks the pixel format, then builds renderer, buffers and screen image. Drawing
 * goes through the screen image into one of two buffers, and GetFrameSurface decides which one
 * both Present and CopyFramePixels read. ComputeViewport supplies the geometry for presenting and
 * for mapping window points back, so the two agree.
 */
#include "framework/graphics/DDInterface.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DisplaySurface.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kivo {

DDInterface::DDInterface(int frameWidth, int frameHeight)
    : DisplayDevice(DisplayFormat::XRGB8888()), width(frameWidth), height(frameHeight) {}

DDInterface::~DDInterface() {
    ReleaseDevice();
}

const char* DDInterface::ResultName(int code) {
    switch (code) {
    case RESULT_OK:
        return "RESULT_OK";
    case RESULT_FAIL:
        return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL:
        return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL:
        return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL:
        return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL:
        return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH:
        return "RESULT_INVALID_COLORDEPTH";
    default:
        return "RESULT_UNKNOWN";
    }
}

int DDInterface::InitDevice(SDL_Window* newWindow, bool newWindowed) {
    // The old screen image goes with the old device; its pixels need no reading back.
    screenImage.reset();
    // Must come before SetDisplayFormat: the surfaces still hold pixels in the old layout, which
    // reading back has to decode.
    const std::vector<DDImage*> hadSurfaces = PurgeSurfaces();
    ReleaseDevice();
    window = newWindow;
    windowed = newWindowed;
    deviceLost = false;
    if (colorDepth != 16 && colorDepth != 32) {
        return RESULT_INVALID_COLORDEPTH;
    }
    SetDisplayFormat(colorDepth == 16 ? DisplayFormat::RGB565() : DisplayFormat::XRGB8888());
    if (window != nullptr) {
        const int result = CreateRenderer();
        if (result != RESULT_OK) {
            ReleaseDevice();
            return result;
        }
    }
    drawingSurface = CreateSurface(width, height, false);
    if (drawingSurface == nullptr) {
        ReleaseDevice();
        return RESULT_SURFACE_FAIL;
    }
    RegenerateSurfaces(hadSurfaces);
    // ReleaseDevice leaves the preference alone, so the screen returns to the kind of buffer it
    // had before.
    SetScreenInVideoMemory(screenInVideoMemory);
    initialised = true;
    return RESULT_OK;
}

// Leaves a created renderer in place when the texture fails; InitDevice then cleans up through
// ReleaseDevice.
int DDInterface::CreateRenderer() {
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        return RESULT_DD_CREATE_FAIL;
    }
    const DisplayFormat& f = GetDisplayFormat();
    // The texture gets the frame's own channel masks, so Present can upload rows without
    // converting them.
    const Uint32 pixelFormat = SDL_MasksToPixelFormatEnum(f.bitCount, f.redMask, f.greenMask, f.blueMask, 0);
    texture = SDL_CreateTexture(renderer, pixelFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr) {
        return RESULT_SURFACE_FAIL;
    }
    SDL_SetTextureScaleMode(texture, smoothScaling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return RESULT_OK;
}

// Can be called repeatedly, since each handle is cleared once destroyed. The texture goes before
// the renderer because SDL frees a renderer's textures with it, which would leave the texture
// pointer dangling.
void DDInterface::ReleaseDevice() {
    screenImage.reset();
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    drawingSurface.reset();
    backBuffer.reset();
    initialised = false;
}

DisplaySurface* DDInterface::GetFrameSurface() const {
    return screenInVideoMemory && backBuffer != nullptr ? backBuffer.get() : drawingSurface.get();
}

std::vector<uint32_t> DDInterface::CopyFramePixels() const {
    DisplaySurface* frame = GetFrameSurface();
    if (frame == nullptr || frame->IsLost() || frame->GetPixels() == nullptr) {
        return {};
    }
    const DisplayFormat& f = GetDisplayFormat();
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = frame->Row(y);
        for (int x = 0; x < width; ++x) {
            uint32_t value = 0;
            if (f.bitCount == 16) {
                uint16_t v16 = 0;
                // Copying bytes avoids an unaligned or wrongly typed read. A white RGB565 pixel
                // 0xFFFF reads back as 0xFFF8FCF8, as the low bits are not filled in.
                std::memcpy(&v16, row + x * 2, 2);
                value = v16;
            } else {
                std::memcpy(&value, row + x * 4, 4);
            }
            pixels.push_back(f.ReadBack(value));
        }
    }
    return pixels;
}

bool DDInterface::Present() {
    if (!initialised || deviceLost) {
        return false;
    }
    DisplaySurface* frame = GetFrameSurface();
    // A locked frame may be half drawn, so it is not shown.
    if (frame == nullptr || frame->IsLost() || frame->IsLocked()) {
        return false;
    }
    // Off-screen device: the frame counts as presented.
    if (renderer == nullptr) {
        return true;
    }
    if (SDL_UpdateTexture(texture, nullptr, frame->GetPixels(), frame->GetPitch()) != 0) {
        return false;
    }
    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0) {
        return false;
    }
    const Viewport v = ComputeViewport(outputWidth, outputHeight);
    const SDL_Rect dest{v.x, v.y, v.width, v.height};
    // The bars are cleared only when there are any: the frame covers the rest.
    const bool bars = v.x > 0 || v.y > 0 || v.width < outputWidth || v.height < outputHeight;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if ((bars && SDL_RenderClear(renderer) != 0) || SDL_RenderCopy(renderer, texture, nullptr, &dest) != 0) {
        return false;
    }
    SDL_RenderPresent(renderer);
    return true;
}

// Pointers from an earlier GetScreenImage dangle after this call, even when the flag is unchanged.
// If the back buffer cannot be made, the screen falls back to the drawing surface. An existing
// back buffer is kept and reused.
void DDInterface::SetScreenInVideoMemory(bool flag) {
    screenInVideoMemory = flag;
    if (flag && backBuffer == nullptr) {
        backBuffer = CreateSurface(width, height, true);
        screenInVideoMemory = backBuffer != nullptr;
    }
    screenImage = std::make_unique<DDImage>(this);
    // The memory preference first: changing it later would give up the adopted surface.
    screenImage->SetVideoMemory(screenInVideoMemory);
    screenImage->SetSurface(screenInVideoMemory ? backBuffer : drawingSurface);
    screenImage->SetVideoScreen(screenInVideoMemory);
}

DDInterface::Viewport DDInterface::ComputeViewport(int windowWidth, int windowHeight) const {
    Viewport v;
    // Integer division gives the whole-number scale: 640x480 in 1920x1200 gives min(3, 2) = 2, so
    // 1280x960 at (320, 120). Smooth scaling gives 2.5, so 1600x1200 at (160, 0). The frame size
    // must not be zero.
    const int scale = std::min(windowWidth / width, windowHeight / height);
    if (!smoothScaling && scale >= 1) {
        v.width = width * scale;
        v.height = height * scale;
    } else {
        // Smooth scaling, or a window smaller than the frame: the largest size that keeps the shape.
        const double fit = std::min(double(windowWidth) / width, double(windowHeight) / height);
        // At least one pixel, even for an empty window, so WindowToFrame never divides by zero.
        v.width = std::max(1, int(std::lround(width * fit)));
        v.height = std::max(1, int(std::lround(height * fit)));
    }
    v.x = (windowWidth - v.width) / 2;
    v.y = (windowHeight - v.height) / 2;
    return v;
}

void DDInterface::WindowToFrame(int windowWidth, int windowHeight, int wx, int wy, int& fx, int& fy) const {
    const Viewport v = ComputeViewport(windowWidth, windowHeight);
    // Rounding down keeps points in the left bar negative: one pixel left of a doubled frame is
    // -0.5, which becomes -1, where truncation would give column 0.
    fx = int(std::floor(double(wx - v.x) * width / v.width));
    fy = int(std::floor(double(wy - v.y) * height / v.height));
}

} // namespace Kivo
