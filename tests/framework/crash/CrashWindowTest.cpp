// The report window, in this process: headless with the dummy driver, and on a real display when
// the check runs the "xvfb" label under Xvfb.
#include "CrashTestSupport.h"

#include "framework/app/AppMessage.h"
#include "framework/crash/CrashWindow.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DisplaySurface.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using namespace Kivo;
using namespace Kivo::Testing;

namespace {

const std::string REPORT =
    "Exception: Access Violation (code 0xc0000005) at address 0000000000401000 in thread 1A\r\n"
    "Module: moltrix\r\n"
    "Logical Address: 0002:00001000\r\n";

class TestReportApp : public CrashReportApp {
public:
    explicit TestReportApp(const std::string& report) : CrashReportApp(report, "help@example.org") {
        if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        }
    }
    void OnButtonClicked(int id) override {
        clicked.push_back(id);
        CrashReportApp::OnButtonClicked(id);
    }
    std::vector<int> clicked;
};

std::string LongReport() {
    std::string report = REPORT;
    for (int i = 0; i < 200; ++i) {
        report += "Params: " + std::to_string(i) + "\r\n";
    }
    return report + std::string(150, 'x') + "\r\n";
}

// Frame pixels of the area that are far darker than the window's face or the box's white.
int DarkPixels(KivoApp& app, const Rect& area) {
    const DisplayFormat& format = app.display->GetDisplayFormat();
    DisplaySurface* frame = app.display->GetFrameSurface();
    int dark = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const uint8_t* p = frame->Row(y) + x * format.BytesPerPixel();
            const uint32_t rgb = format.ReadBack(*reinterpret_cast<const uint32_t*>(p));
            dark += (rgb & 0xFF) + (rgb >> 8 & 0xFF) + (rgb >> 16 & 0xFF) < 200 ? 1 : 0;
        }
    }
    return dark;
}

// The window position that the frame position maps back from.
void PushClick(KivoApp& app, int fx, int fy) {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(app.mainWindow, &windowWidth, &windowHeight);
    int wx = 0;
    int wy = 0;
    for (int x = 0, mapped = -1, unused = 0; x < windowWidth && mapped < fx; ++x) {
        app.WindowToFrame(x, 0, mapped, unused);
        wx = x;
    }
    for (int y = 0, mapped = -1, unused = 0; y < windowHeight && mapped < fy; ++y) {
        app.WindowToFrame(0, y, unused, mapped);
        wy = y;
    }
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = wx;
    event.motion.y = wy;
    SDL_PushEvent(&event);
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        event = SDL_Event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.clicks = 1;
        event.button.x = wx;
        event.button.y = wy;
        SDL_PushEvent(&event);
    }
}

bool HeadlessDriver() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver == nullptr || std::strcmp(driver, "dummy") == 0;
}

bool DesktopShowsWindow(const std::string& title) {
    FILE* list = ::popen("xwininfo -root -tree 2>/dev/null", "r");
    if (list == nullptr) {
        return false;
    }
    std::string text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, list)) > 0;) {
        text.append(chunk, n);
    }
    ::pclose(list);
    return text.find("\"" + title + "\"") != std::string::npos;
}

// Ends a Run that the click failed to end, so that a fault cannot hang the suite.
Uint32 QuitLater(Uint32, void*) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

TEST(CrashWindow, ShowsTheExplanationAndTheReportAndPutsTheReportOnTheClipboard) {
    TestReportApp app(REPORT);
    app.Init();
    ASSERT_FALSE(app.WindowFailed());
    EXPECT_STREQ(SDL_GetWindowTitle(app.mainWindow), "Fatal Error!");
    EXPECT_EQ(app.width, 400);
    EXPECT_EQ(app.height, 300);
    EXPECT_EQ(
        CrashExplanation("help@example.org"),
        "An unexpected error has occured!  The information below will help us at Nuvaro locate and fix the "
        "problem. Please help us out by copying the text below and emailing it to us at help@example.org.  "
        "Thank you.");
    // The first line is too wide for the box and breaks after a blank.
    const std::vector<std::string>& lines = app.reportView->GetLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0] + lines[1], REPORT.substr(0, REPORT.find('\r')));
    EXPECT_EQ(lines[0].back(), ' ');
    EXPECT_EQ(lines[2], "Module: moltrix");
    EXPECT_EQ(lines[3], "Logical Address: 0002:00001000");
    EXPECT_EQ(app.exitButton->label, "Exit");
    EXPECT_EQ(app.GetClipboard(), REPORT);

    ASSERT_TRUE(app.widgetManager->DrawScreen());
    EXPECT_GT(DarkPixels(app, CrashReportApp::MESSAGE_RECT), 300);
    EXPECT_GT(DarkPixels(app, Rect(12, 82, 300, 40)), 150);
    EXPECT_EQ(DarkPixels(app, Rect(12, 150, 300, 100)), 0);
}

TEST(CrashWindow, TheReportScrollsByKeysArrowsTrackAndThumb) {
    TestReportApp app(LongReport());
    app.Init();
    ASSERT_FALSE(app.WindowFailed());
    CrashReportView& view = *app.reportView;
    const int last = view.GetLastTopLine();
    // The long line is wrapped, none is lost.
    const std::vector<std::string>& lines = view.GetLines();
    const auto params = std::find(lines.begin(), lines.end(), "Params: 199");
    ASSERT_NE(params, lines.end());
    std::string joined;
    for (auto piece = params + 1; piece != lines.end(); ++piece) {
        EXPECT_LT(piece->size(), 150u);
        joined += *piece;
    }
    EXPECT_EQ(joined, std::string(150, 'x'));
    EXPECT_EQ(last, int(lines.size()) - view.GetVisibleLineCount());

    view.OnKeyDown(VirtualKey::END);
    EXPECT_EQ(view.GetTopLine(), last);
    view.OnKeyDown(VirtualKey::DOWN);
    EXPECT_EQ(view.GetTopLine(), last);
    view.OnKeyDown(VirtualKey::HOME);
    view.OnKeyDown(VirtualKey::NEXT);
    EXPECT_EQ(view.GetTopLine(), view.GetVisibleLineCount() - 1);
    view.OnKeyDown(VirtualKey::UP);
    EXPECT_EQ(view.GetTopLine(), view.GetVisibleLineCount() - 2);

    const int bar = view.width - 9;
    view.ScrollTo(0);
    view.OnMouseDown(bar, view.height - 5, 1);
    EXPECT_EQ(view.GetTopLine(), 1);
    view.OnMouseDown(bar, 5, 1);
    EXPECT_EQ(view.GetTopLine(), 0);
    view.OnMouseDown(bar, view.height - 30, 1);
    EXPECT_EQ(view.GetTopLine(), view.GetVisibleLineCount() - 1);
    // The thumb sits at the top of the track; dragged past the end it stops at the last line.
    view.ScrollTo(0);
    view.OnMouseDown(bar, 20, 1);
    view.OnMouseDrag(bar, view.height * 3);
    EXPECT_EQ(view.GetTopLine(), last);
    view.OnMouseDrag(bar, -view.height);
    EXPECT_EQ(view.GetTopLine(), 0);
    view.OnMouseUp(bar, 0);
    view.OnMouseDrag(bar, view.height * 3);
    EXPECT_EQ(view.GetTopLine(), 0);
}

TEST(CrashWindow, ExitAndTheEnterKeyCloseTheWindow) {
    {
        TestReportApp app(REPORT);
        app.Init();
        ASSERT_FALSE(app.WindowFailed());
        const SDL_TimerID safety = SDL_AddTimer(10000, QuitLater, nullptr);
        PushClick(app, 200, 280);
        app.Run();
        SDL_RemoveTimer(safety);
        EXPECT_EQ(app.clicked, std::vector<int>{CrashReportApp::EXIT_BUTTON_ID});
        EXPECT_TRUE(app.isShutDown);
    }
    TestReportApp app(REPORT);
    app.Init();
    app.widgetManager->KeyDown(VirtualKey::RETURN);
    EXPECT_TRUE(app.isShutDown);
}

TEST(CrashWindow, WithoutADisplayOrAReadableReportNoWindowOpens) {
    const std::filesystem::path folder = FreshFolder("window");
    WriteText(folder / "crash.txt", REPORT);
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = driver != nullptr ? driver : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // With a window the call would wait for a click; it returns at once.
    EXPECT_EQ(RunCrashReportWindow((folder / "crash.txt").string()), 3);
    EXPECT_EQ(RunCrashReportWindow((folder / "missing.txt").string()), 3);
    if (saved.empty()) {
        unsetenv("SDL_VIDEODRIVER");
    } else {
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    }
}

TEST(CrashWindow, AFaultOnADisplayShowsTheReportWindowUntilItIsClosed) {
    if (HeadlessDriver()) {
        GTEST_SKIP() << "needs a display server (run under Xvfb)";
    }
    // The window shows the report also when crash.txt cannot be written (a folder in the way of
    // its temporary file); the older report then stays.
    for (const bool saveFails : {false, true}) {
        SCOPED_TRACE(saveFails);
        const std::filesystem::path folder = FreshFolder("window-on-display");
        WriteText(folder / "crash.txt", "an older report");
        if (saveFails) {
            std::filesystem::create_directory(folder / ".crash.txt.tmp");
        }
        // The desktop's libraries keep some memory to the end, which a sanitizer build would call a
        // leak of the window's process.
        const pid_t pid = StartProgram({CRASH_PROBE, "null-write"},
                                       {{"MOLTRIX_HOME", folder.string()},
                                        {"SDL_AUDIODRIVER", "dummy"},
                                        {"ASAN_OPTIONS", "halt_on_error=1:detect_leaks=0"}},
                                       folder.parent_path() / "crash-window-on-display.out");
        bool shown = false;
        for (int attempt = 0; attempt < 200 && !shown; ++attempt) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "ended without showing the window";
            shown = DesktopShowsWindow("Fatal Error!");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(
            ReadText(folder / "crash.txt").rfind(saveFails ? "an older" : "Exception: Access Violation", 0),
            0u);
        // The desktop asking the program to end closes the window as its close button would.
        ::kill(pid, SIGTERM);
        const ChildRun run = WaitForProgram(pid, std::chrono::seconds(10));
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 3);
    }
}

} // namespace
