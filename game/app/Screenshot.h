#pragma once

#include "framework/core/FileSystem.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>

// Where a screenshot taken at `when` goes: "screenshots/moltrix-YYYYMMDD-HHMMSS.png" below `folder`,
// the time in UTC; a name already taken gets "-2", "-3", ... before ".png".
[[nodiscard]] std::filesystem::path ScreenshotPath(const std::filesystem::path& folder,
                                                   std::chrono::system_clock::time_point when);

// Writes the frame's width × height pixels to `file` as a PNG, making its folder first; atomic, so
// a failure leaves nothing half written.
[[nodiscard]] Kivo::FileResult SaveScreenshot(const std::filesystem::path& file,
                                              std::span<const uint32_t> pixels, int width, int height);
