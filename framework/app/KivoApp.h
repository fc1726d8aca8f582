#pragma once

#include "framework/app/AppMessage.h"
#include "framework/app/Settings.h"
#include "framework/crash/CrashReport.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/WidgetHost.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

union SDL_Event;
struct SDL_Window;
struct SDL_Cursor;

namespace Kivo {

class DDInterface;
class Image;
class MemoryImage;
class MusicInterface;
class SoundManager;
class Widget;
class WidgetManager;

// Writes to stderr when the environment variable MOLTRIX_DEBUG is set.
void DebugOutput(const std::string& text);

// The application: one per process. Owns the main window, the display, the widget manager and the
// sound and music managers; runs the main loop (fixed 10 ms update ticks, paced drawing, resource
// loading on a second thread), turns window events into queued messages and those into widget
// manager calls, keeps the settings file and shuts down in a fixed order. Once initialised it is the
// application that a crash report asks for its part.
class KivoApp : public ButtonListener, public WidgetHost, public CrashApplication {
public:
    KivoApp();
    KivoApp(const KivoApp&) = delete;
    KivoApp& operator=(const KivoApp&) = delete;

    // One step of the main loop: an update tick or a draw, then the sleeps of the pacing.
    virtual void ProcessFrame();
    virtual void UpdateApp();
    // Repaints the dirty widgets and presents them when due; while loading, a frame the pacing
    // holds back is not repainted either, so the window always shows the screen image. True when
    // presented.
    virtual bool DrawFrame();
    // Creates (or switches the mode of) the main window and initialises the display for it; a
    // display that cannot be made ends the process with exit code 1 after a fatal error.
    virtual void CreateMainWindow();
    virtual void ApplyCursor();
    // Presents the screen; re-initialises a lost display while active.
    virtual void PresentScreen();
    virtual void PurgeImageCaches();
    // Body of the loading thread.
    virtual void LoadResources() {}
    virtual void OnLoadingCompleted() {}
    ~KivoApp() override;
    // Reports an error the program cannot go on from: on stderr, and in a message box captioned
    // "FATAL ERROR" when a display exists. Never blocks a headless run.
    virtual void ShowFatalError(const std::string& text);
    // Whether this run reported a fatal error, so the program can end with a failure status.
    [[nodiscard]] bool FatalErrorShown() const { return fatalErrorShown; }
    // Deletes the widget after the current frame step (it must be removed from the manager first
    // or be removed by its owner before then).
    virtual void DeleteWidgetLater(Widget* widget);
    virtual void CancelUrlOpen(const std::string& url);
    virtual void OnUrlOpened(const std::string& url);
    // Opens the page in the desktop's browser; false when that could not be started.
    virtual bool OpenWebPage(const std::string& url, bool shutdownAfterOpen);
    virtual std::string GetProductVersion(const std::string& path);
    // Overrides set their own values through settings, then call the base, which saves the file.
    virtual void WriteSettings();
    // Overrides call the base first (it loads the file), then read their own values.
    virtual void ReadSettings();
    virtual void HideWindow();
    virtual std::string GetProductInfo();
    // Ends the run: once only; writes the settings.
    virtual void Shutdown();
    virtual void Run();
    virtual void Init();
    virtual void PlaySound(int id, int pan);
    virtual void PlaySound(int id);
    virtual double GetMasterVolume();
    virtual double GetMusicVolume() { return musicVolume; }
    virtual double GetSfxVolume() { return sfxVolume; }
    virtual bool IsMuted() { return muteCount > 0; }
    virtual void SetMasterVolume(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void Mute();
    virtual void Unmute();
    // 0.0 before loading starts, the share of steps done while loading, 1.0 once loaded.
    virtual double GetLoadingProgress();
    virtual void SetWindowed(bool newWindowed);
    virtual void SetDrawToVideoMemory(bool flag);
    virtual void OnGotFocus() {}
    virtual void OnLostFocus() {}
    // A key pressed while the program runs, before any widget sees it; true when the program
    // handled it itself (the widgets then get no KeyDown for it).
    virtual bool HandleProgramKey(int key) {
        (void)key;
        return false;
    }
    // While true the player's keys and mouse reach no widget (key presses still reach
    // HandleProgramKey): a game plays its own input back.
    [[nodiscard]] virtual bool InputBlocked() const { return false; }
    // The crash report's parts, run inside the fault handler: overrides may only do what is safe
    // there. Nothing needs preparing by default: the report window opens in a fresh process, and the
    // crashed one's window, full screen or not, goes with it.
    void PrepareForCrash() override {}
    // "Video Driver: " and "Audio Driver: " lines with the drivers in use (none without a device).
    void WriteCrashSystemLines(CrashText& out) override;
    // The product information, as GetProductInfo words it; overrides add their own after it.
    void WriteCrashDetails(CrashText& out) override;

    // Run in three stages, for a caller that steps the loop itself (the headless test driver).
    // BeginRun starts the loading thread and shows the window; false when already shut down.
    bool BeginRun();
    // Handles the waiting window events, then one frame step; false once shut down.
    bool RunPass();
    // Deletes the deferred widgets, waits for the loading thread and writes the statistics.
    void EndRun();
    void SetCursorMode(int mode) override;
    // Makes the hand and dragging system cursors from the program's own images (hot spot at the
    // image centre); a missing or unusable image keeps the desktop's cursor for that mode.
    void SetProgramCursors(Image* hand, Image* drag);
    // Gives the main window the program's icon; nothing happens without a window or image.
    void SetWindowIcon(Image* icon);
    void StartLoadingThread();
    void WaitForLoadingThread();
    void DeleteDeferredWidgets();
    // Handles the queued messages in arrival order, then empties the queue.
    void ProcessMessages();
    void UpdateFocus();
    void CopyToClipboard(const std::string& text) override;
    [[nodiscard]] std::string GetClipboard() override;
    // A new memory image of rectA's size mixing imageA's rectA with imageB's rectB by fraction
    // (0 = all A); none when a source is not a memory image or a rectangle leaves its image. Needs no
    // application, so the image generation can call it from the loading thread.
    [[nodiscard]] static std::unique_ptr<MemoryImage>
    CreateCrossfadeImage(Image* imageA, const Rect& rectA, Image* imageB, const Rect& rectB, double fraction);
    // The window procedure: turns one window event into queued messages (or, for activation,
    // exposure and the mode switch keys, acts at once).
    void HandleEvent(const SDL_Event& event);
    // Takes every waiting window event through HandleEvent and posts the 10 ms timer message.
    void PumpEvents();
    // The process's application, or none.
    static KivoApp* Get();

    // A controller direction held down is pressed again after this many update ticks, then every
    // CONTROLLER_REPEAT_INTERVAL ticks, as a keyboard repeats a held key.
    static constexpr int CONTROLLER_REPEAT_DELAY = 40;
    static constexpr int CONTROLLER_REPEAT_INTERVAL = 10;
    // Replaces the millisecond clock and the sleep, for tests; both default to the real ones.
    void SetClock(std::function<uint32_t()> now, std::function<void(uint32_t)> sleep);
    uint32_t Now() const { return clock(); }
    void Sleep(uint32_t ms) { sleeper(ms); }
    // The effective volumes last handed to the sound and music managers (0 while muted).
    double GetAppliedSfxVolume() const { return appliedSfxVolume; }
    double GetAppliedMusicVolume() const { return appliedMusicVolume; }
    static const char* ResultName(int code);
    // Maps a window position to frame pixels (positions in the letterbox bars fall outside).
    void WindowToFrame(int wx, int wy, int& fx, int& fy) const;

    std::unique_ptr<WidgetManager> widgetManager;
    uint32_t primaryThreadId = 0;
    bool windowHidden = false;
    // Read by the loading thread too, when it reports a fatal error after the player closed the window.
    std::atomic<bool> isShutDown = false;
    std::atomic<bool> fatalErrorShown = false; // the loading thread reports errors too
    int32_t width = 640;
    int32_t height = 480;
    bool windowed = true;
    // Set before Init: the screen mode of this run only. The stored setting keeps its value unless
    // the player switches the mode during the run.
    std::optional<bool> windowedForRun;
    bool forceFullscreen = false;
    bool forceWindowed = false;
    bool initialised = false;
    uint32_t timeLoaded = 0;
    SDL_Window* mainWindow = nullptr;
    std::deque<AppMessage> messageQueue;
    std::unique_ptr<DDInterface> display;
    bool drawToVideoMemory = false;
    MusicInterface* music = nullptr;
    std::string productName = "Product";
    std::string productVersion;
    std::string title = "KivoApp";
    // Settings are read and written only when this is set (the game sets "Nuvaro\Moltrix").
    std::string registryKey;
    std::array<Image*, 4> customCursorImages{};
    bool urlOpenPending = false;
    bool shutdownAfterUrlOpen = false;
    std::string pendingUrl;
    uint32_t urlOpenTick = 0;
    uint32_t lastTimerTick = 0;
    uint32_t timerResumeTick = 0;
    double musicVolume = 0.85;
    double sfxVolume = 0.85;
    int32_t muteCount = 0;
    int32_t updatesSinceDraw = 0;
    int32_t updateInterval = 10;
    uint32_t updateTime = 0;
    int32_t sleepCount = 0;
    int32_t drawCount = 0;
    int32_t updateCount = 0;
    uint32_t lastDrawTime = 0;
    uint32_t nextDrawAllowed = 0;
    int32_t cursorMode = CURSOR_POINTER;
    SoundManager* soundManager = nullptr;
    SDL_Cursor* handCursor = nullptr;
    SDL_Cursor* dragCursor = nullptr;
    std::vector<Widget*> deferredDeletes;
    bool mouseInWindow = false;
    bool running = false;
    bool active = true;
    bool minimized = false;
    bool hasFocus = true;
    int32_t drawTime = 0;
    int32_t lastBltTime = 0;
    std::atomic<bool> loadingStarted = false;
    std::atomic<bool> loadingDone = false;
    std::atomic<bool> loaded = false;
    std::atomic<bool> shutdownRequested = false;
    bool systemCursorShown = true;
    bool customCursors = false;
    std::atomic<int32_t> loadingStepsTotal = 0;
    std::atomic<int32_t> loadingStepsDone = 0;
    // The settings file's values; game overrides of Read/WriteSettings use it for their own.
    Settings settings;
    // Bits per pixel of the display (setting "ColorDepth": 16, else 32).
    int colorDepth = 32;
    // Smooth instead of sharp integer scaling of the frame (setting "SmoothScaling").
    bool smoothScaling = false;
    // The SDL drivers in use, kept where a crash report can read them; empty until opened.
    std::array<char, 32> videoDriverName{};
    std::array<char, 32> audioDriverName{};

protected:
    // Where settings.cfg lives; empty when settings are off.
    std::filesystem::path SettingsPath() const;
    // The platform services below are virtual so that tests can stand in for them.
    // Ends the process (after a fatal error).
    virtual void ExitProcess(int code);
    // Whether the system cursor lies over the frame inside the main window.
    virtual bool IsMouseInsideFrame();
    // Hands a web address to the desktop's browser; false when that failed.
    virtual bool ShellOpen(const std::string& url);

private:
    bool storedWindowed = true; // the screen mode setting as read, for windowedForRun
    void ApplyScreenModeForRun();
    void ApplyVolumes();
    void CreateSoundManager();
    void SetThreadPriorityAboveNormal(bool above);
    void HandleMouseButton(const SDL_Event& event, bool down);
    void NotePointer(int fx, int fy);
    void HandleKey(const SDL_Event& event, bool down);
    void HandleWindowEvent(const SDL_Event& event);
    // Game controllers: opened as they are plugged in, their buttons and left stick posted as the
    // keys they stand for; a held direction repeats like a held key.
    void OpenController(int deviceIndex);
    void CloseController(int32_t instanceId);
    void HandleControllerButton(int button, bool down);
    void HandleControllerAxis(int axis, int value);
    void PostControllerKey(int vk, bool down);
    void RepeatHeldDirection();
    void Post(MessageType type, int32_t wParam = 0, int32_t x = 0, int32_t y = 0);
    void HandleTimer();
    void ToggleScreenModeKey();
    void ProcessMessage(const AppMessage& m);
    void WriteStatistics(uint32_t start, int passCount);
    // Copies a driver's name where the crash report can read it without a library call.
    static void KeepDriverName(std::array<char, 32>& target, const char* name);

    std::function<uint32_t()> clock;
    std::function<void(uint32_t)> sleeper;
    std::thread loadingThread;
    uint32_t runStart = 0;
    int passCount = 0;
    double appliedSfxVolume = 0;
    double appliedMusicVolume = 0;
    bool timerRunning = false;
    uint32_t lastTimerPost = 0;
    int windowWidth = 640;
    int windowHeight = 480;
    bool sdlVideo = false;
    bool sdlControllers = false;
    std::vector<int32_t> controllerIds;  // SDL instance ids of the open controllers
    std::array<int, 2> stickDirection{}; // the left stick's x and y: -1, 0 or 1
    int heldDirection = -1;              // the arrow key a controller holds down, or -1
    int repeatTicks = 0;                 // update ticks until the held direction is pressed again
    // A video driver without a pointer of its own (dummy, offscreen): the pointer is wherever the
    // last mouse event put it.
    bool headlessVideo = false;
    bool pointerSeen = false;
    int pointerX = 0;
    int pointerY = 0;
    SDL_Cursor* arrowCursor = nullptr;
    SDL_Cursor* textCursor = nullptr;
    std::string fallbackClipboard;
};

} // namespace Kivo
