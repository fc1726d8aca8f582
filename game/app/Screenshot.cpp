/*
 * Picks a free file name for a screenshot and writes the picture there. ScreenshotPath reserves
 * nothing on disk, so two calls within one second give the same name unless the first file is
 * written in between.
 */
#include "game/app/Screenshot.h"

#include "framework/graphics/ImageFile.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

std::filesystem::path ScreenshotPath(const std::filesystem::path& folder,
                                     std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    // tm counts years from 1900 and months from 0, hence the two additions.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    const std::filesystem::path shots = folder / "screenshots";
    const std::string base = std::string("moltrix-") + stamp;
    std::filesystem::path file = shots / (base + ".png");
    std::error_code ignored;
    // With the error code, a failed lookup reads as "does not exist" instead of throwing, and so
    // ends the search.
    for (int n = 2; std::filesystem::exists(file, ignored); ++n) {
        file = shots / (base + "-" + std::to_string(n) + ".png");
    }
    return file;
}

Kivo::FileResult SaveScreenshot(const std::filesystem::path& file, std::span<const uint32_t> pixels,
                                int width, int height) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // A folder that is already there is no error, so this returns early only when it could not be
    // made.
    if (error) {
        return {false, file.parent_path().string() + ": " + error.message()};
    }
    return Kivo::WritePNG(file, pixels, width, height);
}
