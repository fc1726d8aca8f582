// The real executable on a display server (the check command runs it under Xvfb): once the title
// screen offers the play link, the window shows exactly the frame the game drew, which the game's
// own screenshot key (F12) writes out.
#include "framework/graphics/Color.h"
#include "framework/graphics/ImageFile.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, True, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int FRAME_WIDTH = 640;
constexpr int FRAME_HEIGHT = 480;

bool DisplayWanted() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::getenv("DISPLAY") != nullptr;
}

// The game as a child process with its standard error in a pipe.
class GameProcess {
public:
    GameProcess(const fs::path& home) {
        // The desktop's libraries keep some memory to the end, which a sanitizer build would call a
        // leak of the game's process; the headless runs judge the game's own memory.
        const std::vector<std::string> own = {"MOLTRIX_HOME=" + home.string(), "MOLTRIX_DEBUG=1",
                                              "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                              "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0"};
        std::vector<std::string> env = own;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            const bool replaced = std::any_of(
                own.begin(), own.end(), [&](const std::string& mine) { return mine.rfind(name, 0) == 0; });
            if (!replaced) {
                env.push_back(entry);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        int err[2];
        if (pipe(err) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::string program = MOLTRIX_EXECUTABLE;
        char* argv[] = {program.data(), nullptr};
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(err[1]);
        errorPipe = err[0];
    }
    ~GameProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (errorPipe >= 0) {
            close(errorPipe);
        }
    }

    bool Started() const { return pid > 0; }
    // Reads its standard error until `text` appears; false on time-out, when it ended, or when it
    // reported a fatal error (its error box would wait for a click).
    bool WaitForError(const std::string& text, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (errors.find(text) == std::string::npos) {
            if (errors.find("FATAL ERROR: ") != std::string::npos) {
                return false;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{errorPipe, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) {
                return false;
            }
            char buffer[1024];
            const ssize_t n = read(errorPipe, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            errors.append(buffer, size_t(n));
        }
        return true;
    }
    // Asks it to quit as the desktop would and returns its exit status.
    int Terminate() {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
    const std::string& Errors() const { return errors; }

private:
    pid_t pid = -1;
    int errorPipe = -1;
    std::string errors;
};

Window FindWindow(Display* display, Window parent, const std::string& prefix) {
    char* name = nullptr;
    if (XFetchName(display, parent, &name) != 0 && name != nullptr) {
        const bool match = std::string(name).rfind(prefix, 0) == 0;
        XFree(name);
        if (match) {
            return parent;
        }
    }
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) != 0) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            found = FindWindow(display, children[i], prefix);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}

// The window's contents as 0xBBGGRR values (the framework's channel order), row by row.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    bool operator==(const WindowPixels&) const = default;
};

std::optional<WindowPixels> Grab(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return std::nullopt;
    }
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return uint32_t((pixel >> shift) & mask) * 255 / uint32_t(mask);
    };
    WindowPixels pixels{attributes.width, attributes.height, {}};
    pixels.rgb.reserve(size_t(attributes.width) * size_t(attributes.height));
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels.rgb.push_back(channel(p, image->red_mask) | channel(p, image->green_mask) << 8 |
                                 channel(p, image->blue_mask) << 16);
        }
    }
    XDestroyImage(image);
    return pixels;
}

void SendKey(Display* display, Window window, KeySym key) {
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, key);
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display);
}

std::optional<fs::path> WaitForScreenshot(const fs::path& folder, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".png") {
                return entry.path();
            }
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

// Frame pixels that the window does not show as they are, sampling the middle of each scaled
// pixel of the centred, whole-number-scaled frame.
int CountMismatches(const Kivo::DecodedImage& frame, const WindowPixels& window) {
    const int scale = std::max(1, std::min(window.width / FRAME_WIDTH, window.height / FRAME_HEIGHT));
    const int left = (window.width - FRAME_WIDTH * scale) / 2;
    const int top = (window.height - FRAME_HEIGHT * scale) / 2;
    int mismatches = 0;
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            const uint32_t shown = window.rgb[size_t(top + y * scale + scale / 2) * size_t(window.width) +
                                              size_t(left + x * scale + scale / 2)];
            const uint32_t drawn = frame.bits[size_t(y) * FRAME_WIDTH + size_t(x)] & 0xFFFFFFu;
            mismatches += shown != drawn ? 1 : 0;
        }
    }
    return mismatches;
}

// The play link's yellow letters, in the rows above the status line (also yellow) that it replaces.
bool ShowsPlayLink(const Kivo::DecodedImage& frame) {
    int yellow = 0;
    for (int y = 433; y < 445; ++y) {
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            const Kivo::Color c = Kivo::Color::FromPixel(frame.bits[size_t(y) * FRAME_WIDTH + size_t(x)]);
            yellow += c.red > 200 && c.green > 200 && c.blue < 60 ? 1 : 0;
        }
    }
    return yellow > 50;
}

TEST(TitleOnDisplay, TheWindowShowsTheFrameTheGameDrew) {
    if (!DisplayWanted()) {
        GTEST_SKIP() << "needs a display server (run under Xvfb)";
    }
    const char* base = std::getenv("MOLTRIX_HOME");
    const fs::path home = (base != nullptr ? fs::path(base) : fs::temp_directory_path()) / "title-on-display";
    fs::remove_all(home);
    fs::create_directories(home);
    GameProcess game(home);
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForError("Resource Loading Time", 120s)) << game.Errors();

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window window = FindWindow(display, DefaultRootWindow(display), "Moltrix");
    ASSERT_NE(window, 0u);

    // The logo's colours move every fifth of a second: keep the screenshot only when the window
    // showed the same frame just before and just after it was taken, and the title offers its link.
    const fs::path screenshots = home / "screenshots";
    bool compared = false;
    for (int attempt = 0; attempt < 50 && !compared; ++attempt) {
        const std::optional<WindowPixels> before = Grab(display, window);
        ASSERT_TRUE(before.has_value());
        SendKey(display, window, XK_F12);
        const std::optional<fs::path> shot = WaitForScreenshot(screenshots, 5s);
        ASSERT_TRUE(shot.has_value()) << "F12 wrote no screenshot\n" << game.Errors();
        const std::optional<WindowPixels> after = Grab(display, window);
        ASSERT_TRUE(after.has_value());
        const auto frame = Kivo::ReadPNG(*shot);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->width, FRAME_WIDTH);
        ASSERT_EQ(frame->height, FRAME_HEIGHT);
        fs::remove(*shot);
        if (*before == *after && ShowsPlayLink(*frame)) {
            compared = true;
            EXPECT_EQ(CountMismatches(*frame, *before), 0);
        } else {
            std::this_thread::sleep_for(100ms);
        }
    }
    EXPECT_TRUE(compared) << "no screenshot of the offered link with the window holding still around it";
    XCloseDisplay(display);
    const int status = game.Terminate();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << game.Errors();
}

} // namespace
