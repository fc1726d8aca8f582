/*
 * Gives tests an application that runs without a window, and a widget that records its input.
 * TestApp replaces the steps that touch the platform, such as presenting, switching modes, opening
 * addresses and exiting, with ones that record the call, and traces updates and draws before
 * passing them to KivoApp. An InputProbe added to the application's widget manager turns input
 * callbacks into log strings, which a test collects with Take. Both offer callbacks, so a test can
 * act in the middle of a tick, a repaint or a present.
 */
#pragma once

#include "framework/app/KivoApp.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kivo::Testing {

// An application without a window whose clock only moves when it sleeps (or when told to).
class TestApp : public KivoApp {
public:
    TestApp() {
        // Sleeping just adds to `now`, so waits end at once and results do not depend on the
        // machine's speed.
        SetClock([this] { return now.load(); }, [this](uint32_t ms) { now += ms; });
        widgetManager = std::make_unique<WidgetManager>(this);
        widgetManager->Resize(width, height);
        // Starts the loop with no backlog; a test makes one by moving updateTime into the past.
        updateTime = now;
    }
    // Shutdown runs here while the overrides above are still in force; from the base destructor,
    // virtual calls would no longer reach them.
    ~TestApp() override { Shutdown(); }

    void UpdateApp() override {
        trace += 'U';
        // Stands for the time a tick takes; at 0, ticks are free.
        now += updateCost;
        KivoApp::UpdateApp();
    }
    bool DrawFrame() override {
        trace += 'D';
        return KivoApp::DrawFrame();
    }
    void PresentScreen() override {
        presents.push_back(now.load());
        if (onPresent) {
            onPresent();
        }
    }
    void WriteSettings() override {
        ++settingsWrites;
        KivoApp::WriteSettings();
    }
    void SetWindowed(bool w) override { windowedRequests.push_back(w); }
    bool IsMouseInsideFrame() override { return mouseInside; }
    bool ShellOpen(const std::string& url) override {
        opened.push_back(url);
        return shellSucceeds;
    }
    // Gets past the recording override to the real check of the address.
    bool BaseShellOpen(const std::string& url) { return KivoApp::ShellOpen(url); }
    void ExitProcess(int code) override { exitCodes.push_back(code); }
    bool HandleProgramKey(int key) override {
        if (key != programKey) {
            return false;
        }
        programKeys.push_back(key);
        return true;
    }

    // Starts well above 0, so tests can subtract a backlog such as 5000 without wrapping round.
    std::atomic<uint32_t> now = 100000;
    uint32_t updateCost = 0;
    std::string trace;
    std::vector<uint32_t> presents;
    std::function<void()> onPresent;
    int settingsWrites = 0;
    std::vector<bool> windowedRequests;
    bool mouseInside = true;
    std::vector<std::string> opened;
    bool shellSucceeds = true;
    std::vector<int> exitCodes;
    int programKey = -1; // the key the program keeps for itself
    std::vector<int> programKeys;
};

// Logs input as "What(args)"; can run a callback on each update tick and each repaint.
class InputProbe : public Widget {
public:
    explicit InputProbe(Rect bounds) { SetBoundsRect(bounds); }

    void Update() override {
        Widget::Update();
        if (onUpdate) {
            onUpdate();
        }
    }
    void Draw(Graphics& g) override {
        Widget::Draw(g);
        if (onDraw) {
            onDraw();
        }
    }
    void OnMouseEnter() override {
        Widget::OnMouseEnter();
        log.push_back("Enter");
    }
    void OnMouseLeave() override {
        Widget::OnMouseLeave();
        log.push_back("Leave");
    }
    void OnMouseMove(int mx, int my) override { log.push_back("Move(" + Args(mx, my) + ")"); }
    void OnMouseDrag(int mx, int my) override { log.push_back("Drag(" + Args(mx, my) + ")"); }
    void OnMouseDown(int mx, int my, int clicks) override {
        log.push_back("Down(" + Args(mx, my) + "," + std::to_string(clicks) + ")");
    }
    using Widget::OnMouseUp;
    void OnMouseUp(int mx, int my, int clicks) override {
        log.push_back("Up(" + Args(mx, my) + "," + std::to_string(clicks) + ")");
    }
    void OnKeyDown(int key) override { log.push_back("KeyDown(" + std::to_string(key) + ")"); }
    void OnKeyUp(int key) override { log.push_back("KeyUp(" + std::to_string(key) + ")"); }
    void OnChar(char c) override { log.push_back("Char(" + std::to_string(int(c)) + ")"); }

    // The swap empties the log, so each call returns only what was added since the last one.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::vector<std::string> log;
    std::function<void()> onUpdate;
    std::function<void()> onDraw;

private:
    static std::string Args(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
};

} // namespace Kivo::Testing
