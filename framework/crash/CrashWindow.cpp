/*
 * Shows a saved crash report in a small window of its own. RunCrashReportWindow reads the file,
 * checks for a display and runs a CrashReportApp, whose Init builds the widgets and hands the
 * report to the view. In the view, a change of text, font or bounds goes through Layout, which
 * rebuilds the wrapped lines that drawing, scroll limits and thumb size are computed from. Keys
 * and mouse input both move the text through ScrollTo, which keeps `topLine` in range.
 */
#include "framework/crash/CrashWindow.h"

#include "framework/app/AppMessage.h"
#include "framework/app/Settings.h"
#include "framework/core/FileSystem.h"
#include "framework/crash/CrashHandler.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Kivo {

namespace {

constexpr int SCROLL_BAR_WIDTH = 16;
const Color BUTTON_FACE(212, 212, 212);
const Color SHADOW(132, 132, 132);

// The window's face colour behind everything else.
class CrashBackground : public Widget {
public:
    CrashBackground() { acceptsMouse = false; }
    void Draw(Graphics& g) override {
        g.SetColor(BUTTON_FACE);
        g.FillRect(0, 0, width, height);
    }
};

// The explanation: read-only text, wrapped to its width.
class CrashMessage : public Widget {
public:
    explicit CrashMessage(std::string text) : text(std::move(text)), font("Arial", 9, 0, true) {
        acceptsMouse = false;
    }
    void Draw(Graphics& g) override {
        g.SetFont(&font);
        g.SetColor(Color(0, 0, 0));
        DrawWordWrapped(g, Rect(0, 0, width, height), text, -1, -1);
    }

private:
    std::string text;
    SysFont font;
};

// A small filled triangle pointing up or down, centred in the box.
void DrawArrow(Graphics& g, const Rect& box, bool up) {
    const int cx = box.x + box.width / 2;
    const int cy = box.y + box.height / 2;
    for (int row = 0; row < 4; ++row) {
        const int y = up ? cy - 2 + row : cy + 1 - row;
        g.FillRect(cx - row, y, row * 2 + 1, 1);
    }
}

// The light edges stop one pixel short and the dark ones run the full length, so the bottom-left
// and top-right corners are dark.
void DrawBevel(Graphics& g, const Rect& box) {
    g.SetColor(BUTTON_FACE);
    g.FillRect(box);
    g.SetColor(Color(255, 255, 255));
    g.FillRect(box.x, box.y, box.width - 1, 1);
    g.FillRect(box.x, box.y, 1, box.height - 1);
    g.SetColor(SHADOW);
    g.FillRect(box.x, box.y + box.height - 1, box.width, 1);
    g.FillRect(box.x + box.width - 1, box.y, 1, box.height);
}

} // namespace

std::string CrashExplanation(const std::string& supportEmail) {
    return "An unexpected error has occured!  The information below will help us at Nuvaro locate and fix "
           "the "
           "problem. Please help us out by copying the text below and emailing it to us at " +
           supportEmail + ".  Thank you.";
}

CrashReportView::CrashReportView() = default;

CrashReportView::~CrashReportView() = default;

void CrashReportView::SetText(const std::string& newText) {
    text = newText;
    Layout();
}

// Text, font and bounds may be set in whatever order, because Layout copes with a null font and
// runs again after each change.
void CrashReportView::SetFont(std::unique_ptr<Font> newFont) {
    font = std::move(newFont);
    Layout();
}

void CrashReportView::SetBounds(int newX, int newY, int newWidth, int newHeight) {
    Widget::SetBounds(newX, newY, newWidth, newHeight);
    Layout();
}

// The result is always positive, since GetVisibleLineCount divides by it; 12 stands in when there
// is no font or it reports no spacing.
int CrashReportView::LineHeight() const {
    const int spacing = font != nullptr ? font->GetLineSpacing() : 0;
    return spacing > 0 ? spacing : 12;
}

// Leaves room for the border and the scroll bar. In a box 384 wide the text spans x 3 to 365 and
// the bar begins at 367.
Rect CrashReportView::TextArea() const {
    return Rect(3, 2, std::max(0, width - SCROLL_BAR_WIDTH - 5), std::max(0, height - 4));
}

// The part of the scroll bar between the two arrow buttons. A box 182 high gives a track of 182 -
// 2 - 32 = 148 pixels, starting at y 17.
Rect CrashReportView::TrackArea() const {
    return Rect(width - 1 - SCROLL_BAR_WIDTH, 1 + SCROLL_BAR_WIDTH, SCROLL_BAR_WIDTH,
                std::max(0, height - 2 - 2 * SCROLL_BAR_WIDTH));
}

// The thumb's height is to the track as the visible lines are to all lines, but at least 8 pixels
// unless the track is shorter. With a track of 148 at y 17, 50 lines, 14 visible and topLine 18,
// the height is 148 * 14 / 50 = 41 and y is 17 + 107 * 18 / 36 = 70. Counting at least one line
// avoids a division by zero before the first layout.
Rect CrashReportView::ThumbArea() const {
    const Rect track = TrackArea();
    const int count = std::max<int>(int(lines.size()), 1);
    const int visible = std::min(GetVisibleLineCount(), count);
    const int thumbHeight = std::min(track.height, std::max(8, track.height * visible / count));
    const int last = GetLastTopLine();
    const int y = last > 0 ? track.y + (track.height - thumbHeight) * topLine / last : track.y;
    return Rect(track.x, y, track.width, thumbHeight);
}

int CrashReportView::GetVisibleLineCount() const {
    return std::max(1, TextArea().height / LineHeight());
}

int CrashReportView::GetLastTopLine() const {
    return std::max(0, int(lines.size()) - GetVisibleLineCount());
}

// Splits the text into lines (either line end), wrapped to the box's width in whole characters.
void CrashReportView::Layout() {
    lines.clear();
    const int charWidth = font != nullptr ? font->CharWidth('M') : 0;
    // One character's width stands for all, so the wrapping is exact only for a monospaced font.
    // Without a usable width, lines break at 1000 characters.
    const size_t columns = charWidth > 0 ? size_t(std::max(1, TextArea().width / charWidth)) : 1000;
    size_t start = 0;
    std::string trimmed = text;
    // Line ends at the close of the text would otherwise show as empty rows to scroll through.
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) {
        trimmed.pop_back();
    }
    // The comparison includes the size itself so that an empty text still gives one empty line;
    // after the last line `start` is one past the size and the loop ends.
    while (start <= trimmed.size()) {
        size_t end = trimmed.find('\n', start);
        if (end == std::string::npos) {
            end = trimmed.size();
        }
        std::string line = trimmed.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        do {
            // Break after the last blank that fits, else within the word.
            size_t cut = std::min(columns, line.size());
            if (cut < line.size()) {
                // The blank stays at the end of the upper line, so no character is lost. With 10
                // columns, "hello world foo" becomes "hello " and "world foo". A blank at position
                // 0 is not used, as it would leave a line holding only that blank. `columns` is at
                // least 1, so `cut - 1` cannot wrap around and each pass removes something.
                const size_t blank = line.rfind(' ', cut - 1);
                cut = blank != std::string::npos && blank > 0 ? blank + 1 : cut;
            }
            lines.push_back(line.substr(0, cut));
            line.erase(0, cut);
        } while (!line.empty());
        start = end + 1;
    }
    // The new layout may have fewer lines, so the old position is clamped again. ScrollTo marks
    // the view dirty only when the position moves, hence the separate call after it.
    ScrollTo(topLine);
    MarkDirty();
}

void CrashReportView::ScrollTo(int line) {
    const int clamped = std::clamp(line, 0, GetLastTopLine());
    if (clamped != topLine) {
        topLine = clamped;
        MarkDirty();
    }
}

void CrashReportView::Draw(Graphics& g) {
    g.SetColor(Color(255, 255, 255));
    g.FillRect(0, 0, width, height);
    g.SetColor(SHADOW);
    g.DrawRect(0, 0, width - 1, height - 1);
    const Rect area = TextArea();
    if (font != nullptr) {
        const int lineHeight = LineHeight();
        // The clip includes the graphics translation, while the text positions below stay relative
        // to the widget.
        const Rect clip(g.GetTranslateX() + area.x, g.GetTranslateY() + area.y, area.width, area.height);
        // One line beyond the fully visible ones is drawn so that a partial row fills the bottom
        // of the box; the clip cuts it off.
        const int last = std::min<int>(int(lines.size()), topLine + GetVisibleLineCount() + 1);
        for (int i = topLine; i < last; ++i) {
            const int baseline = area.y + (i - topLine) * lineHeight + font->GetAscent();
            font->DrawString(g, area.x, baseline, lines[size_t(i)], Color(0, 0, 0), clip);
        }
    }
    const Rect track = TrackArea();
    g.SetColor(Color(236, 236, 236));
    g.FillRect(track);
    const Rect up(track.x, 1, SCROLL_BAR_WIDTH, SCROLL_BAR_WIDTH);
    const Rect down(track.x, track.y + track.height, SCROLL_BAR_WIDTH, SCROLL_BAR_WIDTH);
    for (const Rect& arrow : {up, down}) {
        DrawBevel(g, arrow);
        // When all lines fit there is nothing to scroll, so the arrows turn grey and the thumb is
        // left out.
        g.SetColor(GetLastTopLine() > 0 ? Color(0, 0, 0) : SHADOW);
        DrawArrow(g, arrow, arrow.y == up.y);
    }
    if (GetLastTopLine() > 0) {
        DrawBevel(g, ThumbArea());
    }
}

void CrashReportView::OnKeyDown(int key) {
    // A page is one line less than the box shows, so one line of the old page stays in view; it is
    // at least 1 so that the keys still move in a tiny box.
    const int page = std::max(1, GetVisibleLineCount() - 1);
    switch (key) {
    case VirtualKey::UP:
        ScrollTo(topLine - 1);
        break;
    case VirtualKey::DOWN:
        ScrollTo(topLine + 1);
        break;
    case VirtualKey::PRIOR:
        ScrollTo(topLine - page);
        break;
    case VirtualKey::NEXT:
        ScrollTo(topLine + page);
        break;
    case VirtualKey::HOME:
        ScrollTo(0);
        break;
    case VirtualKey::END:
        ScrollTo(GetLastTopLine());
        break;
    case VirtualKey::RETURN:
    case VirtualKey::ESCAPE:
        // Calling an empty std::function would throw, so an unset handler is skipped.
        if (onEnter) {
            onEnter();
        }
        break;
    default:
        Widget::OnKeyDown(key);
        break;
    }
}

void CrashReportView::OnMouseDown(int mx, int my, int clickCount) {
    Widget::OnMouseDown(mx, my, clickCount);
    const Rect track = TrackArea();
    if (mx < track.x) {
        return;
    }
    const int page = std::max(1, GetVisibleLineCount() - 1);
    const Rect thumb = ThumbArea();
    // The tests run from top to bottom and each relies on the earlier ones having failed: up
    // arrow, down arrow, track above the thumb, track below it, and last the thumb itself.
    if (my < track.y) {
        ScrollTo(topLine - 1);
    } else if (my >= track.y + track.height) {
        ScrollTo(topLine + 1);
    } else if (my < thumb.y) {
        ScrollTo(topLine - page);
    } else if (my >= thumb.y + thumb.height) {
        ScrollTo(topLine + page);
    } else {
        draggingThumb = true;
        // Remembers where on the thumb the press fell, so that the thumb does not jump to the
        // pointer when the drag begins.
        dragOffset = my - thumb.y;
    }
}

void CrashReportView::OnMouseUp(int mx, int my) {
    Widget::OnMouseUp(mx, my);
    draggingThumb = false;
}

void CrashReportView::OnMouseDrag(int mx, int my) {
    (void)mx;
    if (!draggingThumb) {
        return;
    }
    const Rect track = TrackArea();
    const int room = track.height - ThumbArea().height;
    if (room > 0) {
        const int y = my - dragOffset - track.y;
        ScrollTo((y * GetLastTopLine() + room / 2) / room);
    }
}

CrashReportApp::CrashReportApp(std::string report, std::string supportEmail)
    : report(std::move(report)), supportEmail(std::move(supportEmail)) {
    width = 400;
    height = 300;
    title = "Fatal Error!";
}

CrashReportApp::~CrashReportApp() {
    // The widgets belong to this class and are destroyed before the base class part, so the
    // manager, which was given plain pointers, must drop them first. They are null when Init
    // returned early.
    if (widgetManager != nullptr) {
        for (Widget* widget : {static_cast<Widget*>(exitButton.get()), static_cast<Widget*>(reportView.get()),
                               message.get(), background.get()}) {
            if (widget != nullptr) {
                widgetManager->RemoveWidget(widget);
            }
        }
    }
}

void CrashReportApp::Init() {
    KivoApp::Init();
    // The base Init can end with the app already shut down; no widgets are built then, and
    // RunCrashReportWindow sees the flag and skips Run.
    if (isShutDown) {
        windowFailed = true;
        return;
    }
    background = std::make_unique<CrashBackground>();
    background->SetBounds(0, 0, width, height);
    message = std::make_unique<CrashMessage>(CrashExplanation(supportEmail));
    message->SetBoundsRect(MESSAGE_RECT);
    reportView = std::make_unique<CrashReportView>();
    reportView->SetFont(std::make_unique<SysFont>("Courier New", 8));
    reportView->SetBoundsRect(REPORT_RECT);
    reportView->SetText(report);
    // Enter and Escape take the same path as a click on the button. Capturing `this` holds because
    // the app owns the view.
    reportView->onEnter = [this] { OnButtonClicked(EXIT_BUTTON_ID); };
    exitButton = std::make_unique<ButtonWidget>(EXIT_BUTTON_ID, this);
    exitButton->label = "Exit";
    exitButton->SetBoundsRect(EXIT_RECT);
    for (Widget* widget : {background.get(), message.get(), static_cast<Widget*>(reportView.get()),
                           static_cast<Widget*>(exitButton.get())}) {
        widgetManager->AddWidget(widget);
    }
    widgetManager->SetFocus(reportView.get());
    CopyToClipboard(report);
}

void CrashReportApp::OnButtonClicked(int id) {
    if (id == EXIT_BUTTON_ID) {
        Shutdown();
    }
}

void CrashReportApp::ShowFatalError(const std::string& text) {
    std::fprintf(stderr, "FATAL ERROR: %s\n", text.c_str());
}

void CrashReportApp::ExitProcess(int code) {
    (void)code;
    // Records the failure instead of ending the process here. The code is dropped because
    // RunCrashReportWindow returns 3 on every path.
    windowFailed = true;
    Shutdown();
}

int RunCrashReportWindow(const std::string& reportPath) {
    constexpr int exitCode = 3;
    StopCrashReporting();
    // Reading comes before the display check, so an unreadable file is reported on stderr even
    // where no window can open.
    const auto bytes = ReadFileBytes(reportPath);
    if (!bytes) {
        std::fprintf(stderr, "The crash report \"%s\" could not be read.\n", reportPath.c_str());
        return exitCode;
    }
    if (!DisplayReachable()) {
        return exitCode;
    }
    // The window plays nothing; a sound device would only add delay and noise.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Settings settings;
    settings.Load(UserFolder() / "settings.cfg");
    const std::string email = settings.Get(SETTING_SUPPORT_EMAIL).value_or(DEFAULT_SUPPORT_EMAIL);
    CrashReportApp app(std::string(bytes->begin(), bytes->end()), email);
    app.Init();
    if (!app.WindowFailed()) {
        app.Run();
    }
    return exitCode;
}

} // namespace Kivo
