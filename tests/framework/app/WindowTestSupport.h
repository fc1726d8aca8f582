#pragma once

#include "framework/app/KivoApp.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Kivo::Testing {

inline bool HeadlessDriver() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver == nullptr || std::strcmp(driver, "dummy") == 0;
}

class WindowedApp : public KivoApp {
public:
    WindowedApp() {
        if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        }
    }
    void ExitProcess(int code) override { exitCodes.push_back(code); }
    // On a real display the error box would wait for a click that never comes: keep the text.
    void ShowFatalError(const std::string& text) override {
        std::fprintf(stderr, "FATAL ERROR: %s\n", text.c_str());
        fatalErrors.push_back(text);
    }
    std::vector<int> exitCodes;
    std::vector<std::string> fatalErrors;
};

// Four quadrants of known colours and a diagonal of single pixels.
class Scene : public Widget {
public:
    Scene() { SetBounds(0, 0, 640, 480); }
    void Draw(Graphics& g) override {
        const Color colors[] = {Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255), Color(200, 150, 100)};
        for (int i = 0; i < 4; ++i) {
            g.SetColor(colors[i]);
            g.FillRect(i % 2 * 320, i / 2 * 240, 320, 240);
        }
        g.SetColor(Color(255, 255, 255));
        for (int i = 0; i < 480; i += 7) {
            g.FillRect(i, i, 1, 1);
        }
    }
};

} // namespace Kivo::Testing
