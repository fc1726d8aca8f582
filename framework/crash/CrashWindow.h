#pragma once

#include "framework/app/KivoApp.h"
#include "framework/widgets/Widget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {

class ButtonWidget;
class Font;

// The setting that holds the maker's support address, and its value when the setting is absent.
inline constexpr const char* SETTING_SUPPORT_EMAIL = "SupportEmail";
inline constexpr const char* DEFAULT_SUPPORT_EMAIL = "support@nuvaro.example";

// The explanation above the report, with the support address in it.
[[nodiscard]] std::string CrashExplanation(const std::string& supportEmail);

// A read-only box of monospaced text with a border and a vertical scroll bar. Lines too wide for
// the box are wrapped; the arrows, the track, the thumb and the keys Up, Down, Page Up, Page Down,
// Home and End scroll it; Enter and Escape call `onEnter`.
class CrashReportView : public Widget {
public:
    CrashReportView();
    ~CrashReportView() override;

    void SetText(const std::string& text);
    void SetFont(std::unique_ptr<Font> newFont);
    void SetBounds(int newX, int newY, int newWidth, int newHeight) override;
    bool WantsFocus() override { return true; }
    void Draw(Graphics& g) override;
    void OnKeyDown(int key) override;
    void OnMouseDown(int mx, int my, int clickCount) override;
    using Widget::OnMouseUp;
    void OnMouseUp(int mx, int my) override;
    void OnMouseDrag(int mx, int my) override;

    // Moves the first shown line, kept within the text.
    void ScrollTo(int line);
    int GetTopLine() const { return topLine; }
    int GetVisibleLineCount() const;
    int GetLastTopLine() const;
    // The text as shown: one entry per line of the box.
    const std::vector<std::string>& GetLines() const { return lines; }

    std::function<void()> onEnter;

private:
    void Layout();
    int LineHeight() const;
    Rect TextArea() const;
    Rect TrackArea() const;
    Rect ThumbArea() const;

    std::string text;
    std::unique_ptr<Font> font;
    std::vector<std::string> lines;
    int topLine = 0;
    bool draggingThumb = false;
    int dragOffset = 0;
};

// The window that shows a crash report: title "Fatal Error!", the explanation, the report in a
// CrashReportView and an Exit button that closes it; the report is put on the clipboard.
class CrashReportApp : public KivoApp {
public:
    CrashReportApp(std::string report, std::string supportEmail);
    ~CrashReportApp() override;

    void Init() override;
    using KivoApp::OnButtonClicked;
    void OnButtonClicked(int id) override;
    // Only on stderr: a box would wait on a display that may be the trouble.
    void ShowFatalError(const std::string& text) override;

    const std::string& GetReport() const { return report; }
    [[nodiscard]] bool WindowFailed() const { return windowFailed; }

    static constexpr int EXIT_BUTTON_ID = 1;
    // Positions inside the 400 x 300 window.
    static constexpr Rect MESSAGE_RECT{8, 8, 384, 70};
    static constexpr Rect REPORT_RECT{8, 78, 384, 182};
    static constexpr Rect EXIT_RECT{8, 268, 384, 24};

    std::unique_ptr<Widget> background;
    std::unique_ptr<Widget> message;
    std::unique_ptr<CrashReportView> reportView;
    std::unique_ptr<ButtonWidget> exitButton;

protected:
    void ExitProcess(int code) override;

private:
    std::string report;
    std::string supportEmail;
    bool windowFailed = false;
};

// Shows the report in the file (the program's crash-report argument) until the user closes the
// window; without a display nothing is shown, the report having gone to stderr already. Returns
// 3, the exit code of a crashed run, since this process takes the crashed one's place.
int RunCrashReportWindow(const std::string& reportPath);

} // namespace Kivo
