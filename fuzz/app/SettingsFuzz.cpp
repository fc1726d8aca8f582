// The settings file reader: any bytes parse without harm, and what is written reads back the same.
#include "framework/app/Settings.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Kivo::Settings settings;
    settings.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char* name : {"MusicVolume", "SfxVolume", "Muted", "ScreenMode", "InProgress"}) {
        (void)settings.GetInteger(name);
    }
    (void)settings.GetInteger("GameHints", true);
    const std::string text = settings.Format();
    Kivo::Settings again;
    again.Parse(text);
    if (again.Format() != text) {
        std::abort();
    }
    return 0;
}
