/*
 * Runs the application's life from settings and window through the main loop to shutdown, with
 * resources loaded on a second thread. Init reads the settings before the window, sound and music
 * are created, since those steps use the values read. Run then starts the loader and repeats
 * passes that pump events, advance the widgets by fixed time steps and draw when no step is due.
 * The two threads meet through loadingDone, which the loader sets last and UpdateApp picks up on
 * the main thread. Shutdown only stops music, saves settings and hides the window; the objects
 * live until the destructor frees them in dependency order.
 */
#include "framework/app/KivoApp.h"

#include "framework/audio/OpenMptMusicInterface.h"
#include "framework/audio/SdlSoundManager.h"
#include "framework/core/FileSystem.h"
#include "framework/crash/CrashHandler.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Kivo {

namespace {

// Set by Init, not by the constructor, so KivoApp::Get returns null until an application has been
// initialised.
KivoApp* theApp = nullptr;

// Milliseconds since the first call. The 32-bit value wraps after about 49.7 days, which is why
// callers subtract two readings first and then judge the difference, rather than comparing
// readings directly.
uint32_t RealClock() {
    using namespace std::chrono;
    static const steady_clock::time_point origin = steady_clock::now();
    return uint32_t(duration_cast<milliseconds>(steady_clock::now() - origin).count());
}

void RealSleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// An empty name leaves the line out altogether, so a driver that was not recorded gives no bare
// label.
void AddNamedLine(CrashText& out, const char* label, const std::array<char, 32>& name) {
    if (name[0] != 0) {
        out.Add(label);
        out.Add(name.data());
        out.EndLine();
    }
}

std::string Format(const char* format, ...) {
    // Longer results are cut to 255 characters, because vsnprintf respects the size and still
    // writes the terminator.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

} // namespace

void DebugOutput(const std::string& text) {
    // The presence of the variable is what counts: any value, even an empty one, turns the output
    // on.
    if (std::getenv("MOLTRIX_DEBUG") != nullptr) {
        std::fputs(text.c_str(), stderr);
    }
}

KivoApp::KivoApp() : clock(RealClock), sleeper(RealSleep) {
    productVersion = GetProductVersion("");
    primaryThreadId = uint32_t(SDL_ThreadID());
    timeLoaded = Now();
    lastDrawTime = Now();
    nextDrawAllowed = Now();
}

// Shutdown comes first because it still uses the music object and the window. The music goes
// before the sound manager, whose mixer it may have been given in Init. The window goes before the
// SDL subsystems are closed.
KivoApp::~KivoApp() {
    Shutdown();
    widgetManager.reset();
    display.reset();
    delete music;
    music = nullptr;
    WaitForLoadingThread();
    // Only now: the loading thread may still be loading sounds.
    delete soundManager;
    soundManager = nullptr;
    for (SDL_Cursor* cursor : {arrowCursor, handCursor, dragCursor, textCursor}) {
        if (cursor != nullptr) {
            SDL_FreeCursor(cursor);
        }
    }
    if (mainWindow != nullptr) {
        SDL_DestroyWindow(mainWindow);
    }
    for (const int32_t id : controllerIds) {
        SDL_GameControllerClose(SDL_GameControllerFromInstanceID(id));
    }
    if (sdlControllers) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    if (sdlVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Another KivoApp may have been initialised since, so the pointer is cleared only if it still
    // refers to this one.
    if (theApp == this) {
        theApp = nullptr;
    }
    if (GetCrashApplication() == this) {
        SetCrashApplication(nullptr);
    }
}

KivoApp* KivoApp::Get() {
    return theApp;
}

void KivoApp::SetClock(std::function<uint32_t()> now, std::function<void(uint32_t)> sleep) {
    clock = std::move(now);
    sleeper = std::move(sleep);
    // These times were read from the previous clock and cannot be compared with the new one, so
    // they are taken again.
    timeLoaded = Now();
    lastDrawTime = Now();
    nextDrawAllowed = Now();
}

void KivoApp::Init() {
    theApp = this;
    SetCrashApplication(this);
    // Seeding from Now means that a replaced clock with a fixed reading also gives a repeatable
    // rand sequence.
    std::srand(Now());
    ReadSettings();
    widgetManager = std::make_unique<WidgetManager>(this);
    widgetManager->Resize(width, height);
    CreateMainWindow();
    // The application can already be shut down at this point; then no sound is created and
    // initialised stays false.
    if (isShutDown) {
        return;
    }
    CreateSoundManager();
    SetSfxVolume(sfxVolume);
    // A music object that already exists is kept. Otherwise the sound manager must have been
    // created by now, because its mixer is passed on; without a manager the cast yields null and
    // so does the mixer.
    if (music == nullptr) {
        auto* sdlSound = dynamic_cast<SdlSoundManager*>(soundManager);
        music = new OpenMptMusicInterface(sdlSound ? sdlSound->GetMixer() : nullptr, DataFolder());
    }
    SetMusicVolume(musicVolume);
    initialised = true;
}

// Without an audio device sound is disabled altogether (no manager), so that sounds failing to load
// do not stop the game: it runs silent.
void KivoApp::CreateSoundManager() {
    if (soundManager != nullptr) {
        return;
    }
    auto manager = std::make_unique<SdlSoundManager>();
    if (manager->Initialized()) {
        // Ownership passes to the raw pointer, which the destructor deletes. A manager that failed
        // to initialise is destroyed here instead, and soundManager stays null.
        soundManager = manager.release();
        KeepDriverName(audioDriverName, SDL_GetCurrentAudioDriver());
    }
}

void KivoApp::Run() {
    if (!BeginRun()) {
        return;
    }
    while (RunPass()) {
    }
    EndRun();
}

bool KivoApp::BeginRun() {
    if (isShutDown) {
        return false;
    }
    StartLoadingThread();
    if (mainWindow != nullptr) {
        SDL_ShowWindow(mainWindow);
        SDL_RaiseWindow(mainWindow);
    }
    passCount = 0;
    runStart = Now();
    running = true;
    // Updates are counted from here, so time spent before the run does not turn into a backlog of
    // steps.
    updateTime = runStart;
    return true;
}

bool KivoApp::RunPass() {
    if (isShutDown) {
        return false;
    }
    PumpEvents();
    ProcessMessages();
    // Handling events may have shut the application down, and then no further frame must be
    // processed.
    if (isShutDown) {
        return false;
    }
    ++passCount;
    ProcessFrame();
    return !isShutDown;
}

void KivoApp::EndRun() {
    DeleteDeferredWidgets();
    running = false;
    // The loader must be finished before Run returns, even when the user quits halfway through
    // loading.
    WaitForLoadingThread();
    WriteStatistics(runStart, passCount);
}

void KivoApp::WriteStatistics(uint32_t start, int passCount) {
    DebugOutput(Format("Seconds       = %g\r\n", double(uint32_t(Now() - start)) * 0.001));
    DebugOutput(Format("Count         = %d\r\n", passCount));
    DebugOutput(Format("Sleep Count   = %d\r\n", sleepCount));
    DebugOutput(Format("Update Count  = %d\r\n", updateCount));
    DebugOutput(Format("Draw Count    = %d\r\n", drawCount));
    DebugOutput(Format("Draw Time     = %d\r\n", drawTime));
    DebugOutput(Format("Screen Blt    = %d\r\n", lastBltTime));
    // Guards the division when nothing has taken measurable time yet.
    if (drawTime + lastBltTime > 0) {
        DebugOutput(Format("Avg FPS       = %d\r\n", drawCount * 1000 / (drawTime + lastBltTime)));
    }
}

// One pass does either one update step or one draw. updateTime is the moment up to which the
// application has been advanced: if it lags behind now by at least updateInterval, a step is due,
// otherwise the pass draws and sleeps until the next step.
void KivoApp::ProcessFrame() {
    if (shutdownRequested) {
        // The rest of the pass still runs after this; PresentScreen then returns early, and
        // RunPass reports the end of the loop.
        Shutdown();
    }
    const uint32_t now = Now();
    uint32_t slept = 0;
    bool draw = int32_t(now - updateTime) < updateInterval;
    if (!draw) {
        ++updatesSinceDraw;
        // When updates cannot keep up, nine of them run in a row and the tenth pass draws instead,
        // so the screen still changes. While loading this does not apply.
        if (updatesSinceDraw >= 10 && loaded) {
            draw = true;
        } else {
            UpdateApp();
            updateTime += uint32_t(updateInterval);
            // Limits the backlog to one second. With an interval of 10, now at 5000 and updateTime
            // at 1000, the step gives 1010, which is 3990 behind, so updateTime jumps to 4000 and
            // the older steps are dropped.
            if (int32_t(now - updateTime) > 1000) {
                updateTime = now - 1000;
            }
        }
    }
    if (draw) {
        updatesSinceDraw = 0;
        DrawFrame();
        // Measured after drawing, so the time the draw took shortens the sleep. If the draw used
        // up the interval there is no sleep at all.
        const int32_t t = int32_t(Now() - updateTime);
        if (t < updateInterval) {
            ++sleepCount;
            slept = uint32_t(updateInterval - t);
            Sleep(slept);
        }
    }
    if (!loaded) {
        // Gives the loading thread processor time: the pass rests for twice the time it was busy,
        // less what it already slept. Busy for 30 ms with 4 ms slept gives 56 ms more; busy for
        // 200 ms would give about 400, which is cut to 250.
        const int32_t extra = int32_t(Now() - slept - now) * 2 - int32_t(slept);
        if (extra > 250) {
            Sleep(250);
        } else if (extra >= 0) {
            Sleep(uint32_t(extra));
        }
    }
    DeleteDeferredWidgets();
}

void KivoApp::UpdateApp() {
    // The loader only sets loadingDone; the switch to loaded happens here, once, so
    // OnLoadingCompleted runs on the updating thread and not on the loader.
    if (loadingDone && !loaded) {
        SetThreadPriorityAboveNormal(false);
        loaded = true;
        // The loading presents' pacing ends with the loading: the first loaded frame is shown at once.
        nextDrawAllowed = Now();
        OnLoadingCompleted();
    }
    if (music != nullptr) {
        music->UpdateMusic();
    }
    // In fullscreen the widgets stand still while the application is inactive, but the music above
    // is still serviced.
    if (windowed || active) {
        ++updateCount;
        widgetManager->UpdateFrame();
        RepeatHeldDirection();
    }
}

bool KivoApp::DrawFrame() {
    const uint32_t start = Now();
    // The pacing while loading holds the repaint back too: a frame repainted but not presented
    // would leave the window behind the screen image until the next change, which right after
    // loading can be a long while.
    if (int32_t(start - nextDrawAllowed) < 0) {
        return false;
    }
    const bool drew = widgetManager->DrawScreen();
    const uint32_t drawn = Now();
    // With nothing repainted the present is skipped, except that the screen is presented again
    // once a second has passed since the last time.
    if (!drew && uint32_t(start - lastDrawTime) < 1000) {
        return false;
    }
    ++drawCount;
    drawTime += int32_t(drawn - start);
    PresentScreen();
    const uint32_t presented = Now();
    lastBltTime = int32_t(presented - drawn);
    lastDrawTime = presented;
    if (loadingStarted && !loadingDone) {
        // Spaces the frames while loading. A draw and present of 20 ms moves the next permitted
        // time on by 55 ms; a faster one counts as 15, so the step is at least 50.
        const int32_t d = std::max(int32_t(presented - start), 15);
        nextDrawAllowed += uint32_t(d + 35);
        if (int32_t(presented - nextDrawAllowed) < 0) {
            return true;
        }
    }
    // Reached when not loading, or when the pacing time has already fallen behind. Restarting from
    // the present moment keeps missed slots from being made up with a burst of frames.
    nextDrawAllowed = presented;
    return true;
}

void KivoApp::PresentScreen() {
    if (isShutDown || display == nullptr) {
        return;
    }
    if (display->Present()) {
        return;
    }
    // A failed present is left alone while inactive or minimised; the device is set up again by a
    // later present.
    if (!active || minimized) {
        return;
    }
    // The widgets must not hold on to the old screen image while the device is set up again; they
    // get the new one below.
    widgetManager->SetScreenImage(nullptr);
    const int result = display->InitDevice(mainWindow, windowed);
    // A desktop colour depth that the display code rejects for a window makes the application
    // switch to fullscreen.
    if (windowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        SetWindowed(false);
        forceFullscreen = true;
        return;
    }
    if (result != DDInterface::RESULT_OK) {
        Sleep(1000);
        return;
    }
    PurgeImageCaches();
    widgetManager->SetScreenImage(display->GetScreenImage());
    widgetManager->MarkAllDirty();
    // The time spent on the device is not caught up with a run of updates.
    updateTime = Now();
}

void KivoApp::PurgeImageCaches() {
    MemoryImage::ForEachLiveImage([](MemoryImage& image) { image.PurgeNativeData(); });
}

void KivoApp::StartLoadingThread() {
    if (loadingStarted) {
        return;
    }
    // Applies to the calling thread, not to the loader started below. UpdateApp sets it back to
    // normal when loading has ended.
    SetThreadPriorityAboveNormal(true);
    loadingStarted = true;
    loadingThread = std::thread([this] {
        PrepareThreadForCrashes();
        LoadResources();
        DebugOutput(Format("Resource Loading Time: %d\r\n", int((Now() - timeLoaded) / 1000)));
        // Must stay the last statement: once this is set, the main thread treats the resources as
        // complete.
        loadingDone = true;
    });
}

void KivoApp::WaitForLoadingThread() {
    // Also covers a loader that was not started or has already been joined, so the call can be
    // repeated.
    if (!loadingThread.joinable()) {
        return;
    }
    while (!loadingDone) {
        Sleep(20);
    }
    loadingThread.join();
}

void KivoApp::SetThreadPriorityAboveNormal(bool above) {
    SDL_SetThreadPriority(above ? SDL_THREAD_PRIORITY_HIGH : SDL_THREAD_PRIORITY_NORMAL);
}

// Takes ownership of the widget, which is deleted at the end of the pass or in EndRun. Queue a
// widget only once, since duplicates are not filtered out.
void KivoApp::DeleteWidgetLater(Widget* widget) {
    deferredDeletes.push_back(widget);
}

void KivoApp::DeleteDeferredWidgets() {
    while (!deferredDeletes.empty()) {
        std::vector<Widget*> batch;
        // A widget's destructor may queue further widgets. Swapping the list out first keeps the
        // loop below from iterating over a vector that grows, and the outer loop then picks up the
        // additions.
        batch.swap(deferredDeletes);
        for (Widget* widget : batch) {
            delete widget;
        }
    }
}

void KivoApp::Shutdown() {
    if (isShutDown) {
        return;
    }
    // Set before the work, so a second call, such as the one from the destructor, does nothing.
    isShutDown = true;
    if (minimized) {
        // Takes back one mute level before WriteSettings stores whether muteCount is above zero; a
        // count of 1 held while minimised is therefore saved as not muted.
        Unmute();
        minimized = false;
    }
    if (music != nullptr) {
        music->StopAllMusic();
    }
    WriteSettings();
    if (mainWindow != nullptr) {
        SDL_HideWindow(mainWindow);
    }
}

void KivoApp::PlaySound(int id, int pan) {
    SoundInstance* instance = soundManager != nullptr ? soundManager->GetSoundInstance(id) : nullptr;
    if (instance != nullptr) {
        instance->SetPan(pan);
        (void)instance->Play(false, true);
    }
}

void KivoApp::PlaySound(int id) {
    SoundInstance* instance = soundManager != nullptr ? soundManager->GetSoundInstance(id) : nullptr;
    if (instance != nullptr) {
        (void)instance->Play(false, true);
    }
}

double KivoApp::GetMasterVolume() {
    // Without a sound manager the stored value is returned, so a volume that was set can still be
    // read back.
    return soundManager != nullptr ? soundManager->GetMasterVolume() : sfxVolume;
}

void KivoApp::SetMasterVolume(double volume) {
    sfxVolume = volume;
    if (soundManager != nullptr) {
        soundManager->SetMasterVolume(volume);
    }
}

void KivoApp::SetMusicVolume(double volume) {
    musicVolume = volume;
    // The wanted volume and the applied one are kept apart: muting sends 0 to the music but leaves
    // musicVolume intact for Unmute and for the settings file.
    appliedMusicVolume = IsMuted() ? 0.0 : volume;
    if (music != nullptr) {
        music->SetVolume(appliedMusicVolume);
    }
}

void KivoApp::SetSfxVolume(double volume) {
    sfxVolume = volume;
    appliedSfxVolume = IsMuted() ? 0.0 : volume;
    if (soundManager != nullptr) {
        soundManager->SetVolume(appliedSfxVolume);
    }
}

void KivoApp::ApplyVolumes() {
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
}

void KivoApp::Mute() {
    // Mutes nest. Two calls need two calls of Unmute before sound returns, and surplus calls of
    // Unmute stop at zero.
    ++muteCount;
    ApplyVolumes();
}

void KivoApp::Unmute() {
    if (muteCount > 0) {
        --muteCount;
    }
    ApplyVolumes();
}

// Reports 1.0 outright only once UpdateApp has set loaded. Until then it is the share of steps
// done: 30 of 40 gives 0.75, and 45 of 40 is capped at 1.0. An unknown total counts as no
// progress.
double KivoApp::GetLoadingProgress() {
    if (loaded) {
        return 1.0;
    }
    if (!loadingStarted) {
        return 0.0;
    }
    const int32_t total = loadingStepsTotal;
    if (total == 0) {
        return 0.0;
    }
    return std::min(double(loadingStepsDone) / double(total), 1.0);
}

void KivoApp::SetDrawToVideoMemory(bool flag) {
    if (flag == drawToVideoMemory) {
        return;
    }
    drawToVideoMemory = flag;
    if (display != nullptr) {
        display->SetScreenInVideoMemory(flag);
        // The display may hand out a different image after the switch, so it is fetched again and
        // the widgets repaint it in full.
        widgetManager->SetScreenImage(display->GetScreenImage());
    }
    widgetManager->MarkAllDirty();
}

std::filesystem::path KivoApp::SettingsPath() const {
    // An empty path tells ReadSettings and WriteSettings to leave the disk alone. The key only
    // decides this; it is not part of the path.
    if (registryKey.empty()) {
        return {};
    }
    return UserFolder() / "settings.cfg";
}

void KivoApp::ApplyScreenModeForRun() {
    // Remembers the saved mode before a setting for this run replaces it, so this must be called
    // after ScreenMode has been read.
    storedWindowed = windowed;
    if (windowedForRun) {
        windowed = *windowedForRun;
    }
}

// A key missing from the file leaves its member at the value it had. Volumes are stored as
// percentages and capped, so 150 reads as 1.0.
void KivoApp::ReadSettings() {
    const std::filesystem::path path = SettingsPath();
    if (path.empty()) {
        ApplyScreenModeForRun();
        return;
    }
    settings.Load(path);
    auto volume = [](uint32_t percent) { return double(std::min<uint32_t>(percent, 100)) * 0.01; };
    if (auto v = settings.GetInteger("MusicVolume")) {
        musicVolume = volume(*v);
    }
    if (auto v = settings.GetInteger("SfxVolume")) {
        sfxVolume = volume(*v);
    }
    if (auto v = settings.GetInteger("Muted")) {
        // The file holds only on or off, so a nested count comes back as a single level.
        muteCount = *v != 0 ? 1 : 0;
    }
    if (auto v = settings.GetInteger("ScreenMode")) {
        windowed = *v == 0;
    }
    ApplyScreenModeForRun();
    if (auto v = settings.GetInteger("CustomCursors")) {
        customCursors = *v != 0;
    }
    if (auto v = settings.GetInteger("ColorDepth")) {
        colorDepth = *v == 16 ? 16 : 32;
    }
    if (auto v = settings.GetInteger("SmoothScaling")) {
        smoothScaling = *v != 0;
    }
    // Stays 1 until an orderly WriteSettings, so the next run can tell that this one crashed.
    settings.SetInteger("InProgress", 1);
    (void)settings.Save(path);
}

void KivoApp::WriteSettings() {
    const std::filesystem::path path = SettingsPath();
    if (path.empty()) {
        return;
    }
    // Rounded, not truncated: a stored 29 reads back as 0.29, which truncates to 28.
    settings.SetInteger("MusicVolume", uint32_t(std::lround(std::clamp(musicVolume, 0.0, 1.0) * 100)));
    settings.SetInteger("SfxVolume", uint32_t(std::lround(std::clamp(sfxVolume, 0.0, 1.0) * 100)));
    settings.SetInteger("Muted", muteCount > 0 ? 1 : 0);
    // A mode forced for this run is not saved unless the user changed it. With windowed stored and
    // fullscreen forced, an unchanged mode writes 0, for windowed, as before.
    const bool keepStored = windowedForRun && windowed == *windowedForRun;
    settings.SetInteger("ScreenMode", (keepStored ? storedWindowed : windowed) ? 0 : 1);
    settings.SetInteger("CustomCursors", customCursors ? 1 : 0);
    settings.SetInteger("ColorDepth", uint32_t(colorDepth));
    settings.SetInteger("SmoothScaling", smoothScaling ? 1 : 0);
    settings.SetInteger("InProgress", 0);
    (void)settings.Save(path);
}

std::string KivoApp::GetProductVersion(const std::string&) {
    return MOLTRIX_VERSION;
}

std::string KivoApp::GetProductInfo() {
    const uint32_t seconds = (Now() - timeLoaded) / 1000;
    std::string info;
    info += "Product: " + productName + "\r\n";
    info += "Version: " + productVersion + "\r\n";
    // For 3725 seconds this gives 01:02:05. The hours are not wrapped at 24.
    info += "Time Loaded: " +
            Format("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60)) + "\r\n";
    info += std::string("Fullscreen: ") + (windowed ? "No" : "Yes") + "\r\n";
    info += "Primary ThreadId: " + Format("%X", primaryThreadId) + "\r\n";
    return info;
}

void KivoApp::KeepDriverName(std::array<char, 32>& target, const char* name) {
    // Filling with zeros and copying at most 31 characters leaves a terminator in place, even for
    // a longer name.
    target.fill(0);
    if (name != nullptr) {
        std::strncpy(target.data(), name, target.size() - 1);
    }
}

void KivoApp::WriteCrashSystemLines(CrashText& out) {
    AddNamedLine(out, "Video Driver: ", videoDriverName);
    AddNamedLine(out, "Audio Driver: ", audioDriverName);
}

// Reports the same fields as GetProductInfo, but writes them piece by piece to the crash text
// instead of joining strings. A change to one needs the same change in the other to keep them
// alike.
void KivoApp::WriteCrashDetails(CrashText& out) {
    const uint32_t seconds = (Now() - timeLoaded) / 1000;
    out.Add("Product: ");
    out.Add(productName);
    out.EndLine();
    out.Add("Version: ");
    out.Add(productVersion);
    out.EndLine();
    out.Add("Time Loaded: ");
    out.AddDecimal(seconds / 3600, 2);
    out.Add(':');
    out.AddDecimal(seconds / 60 % 60, 2);
    out.Add(':');
    out.AddDecimal(seconds % 60, 2);
    out.EndLine();
    out.Add("Fullscreen: ");
    out.Add(windowed ? "No" : "Yes");
    out.EndLine();
    out.Add("Primary ThreadId: ");
    out.AddHex(primaryThreadId);
    out.EndLine();
}

// Blends rectA of the first image into the second, and the result has rectA's size. It returns
// null if either image is null or not a MemoryImage, or if an area lies outside its image, so
// callers must check.
std::unique_ptr<MemoryImage> KivoApp::CreateCrossfadeImage(Image* imageA, const Rect& rectA, Image* imageB,
                                                           const Rect& rectB, double fraction) {
    auto* a = dynamic_cast<MemoryImage*>(imageA);
    auto* b = dynamic_cast<MemoryImage*>(imageB);
    auto inside = [](const MemoryImage* image, const Rect& r) {
        return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x + r.width <= image->GetWidth() &&
               r.y + r.height <= image->GetHeight();
    };
    // B is read over rectA's size from rectB's origin, so that area must lie inside B as well.
    const Rect readB(rectB.x, rectB.y, rectA.width, rectA.height);
    if (a == nullptr || b == nullptr || !inside(a, rectA) || !inside(b, rectB) || !inside(b, readB)) {
        return nullptr;
    }
    // The weight of B in 256ths. 0 gives exactly A and 256 exactly B, and fractions outside 0 to 1
    // are clamped to these ends.
    const uint32_t m = uint32_t(std::clamp(int(fraction * 256), 0, 256));
    auto result = std::make_unique<MemoryImage>(rectA.width, rectA.height);
    uint32_t* out = result->GetBits();
    for (int y = 0; y < rectA.height; ++y) {
        for (int x = 0; x < rectA.width; ++x) {
            const uint32_t pa = a->GetPixel(rectA.x + x, rectA.y + y);
            const uint32_t pb = b->GetPixel(rectB.x + x, rectB.y + y);
            uint32_t mixed = 0;
            // Mixes the four bytes of the pixel separately, the top one included. With m at 128,
            // values of 200 and 100 give (25600 + 12800) / 256 = 150.
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t ca = pa >> shift & 0xFF;
                const uint32_t cb = pb >> shift & 0xFF;
                mixed |= ((ca * (256 - m) + cb * m) / 256) << shift;
            }
            *out++ = mixed;
        }
    }
    // The pixels were written directly through GetBits, so the image has to be told about the
    // change.
    result->BitsChanged();
    return result;
}

} // namespace Kivo
