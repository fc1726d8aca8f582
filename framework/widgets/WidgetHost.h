#pragma once

#include <string>

namespace Kivo {

inline constexpr int CURSOR_POINTER = 0;
inline constexpr int CURSOR_HAND = 1;
inline constexpr int CURSOR_DRAGGING = 2;
inline constexpr int CURSOR_TEXT = 3;

// What widgets ask of the application they run in: the mouse cursor and the clipboard. The
// application implements it; a widget manager without a host (tests, off-screen scenes) drops the
// cursor requests, copies nothing and pastes an empty text.
class WidgetHost {
public:
    virtual ~WidgetHost() = default;
    // Shows one of the cursor modes CURSOR_POINTER .. CURSOR_TEXT.
    virtual void SetCursorMode(int mode) = 0;
    virtual void CopyToClipboard(const std::string& text) = 0;
    // The clipboard's text; empty when it holds none.
    [[nodiscard]] virtual std::string GetClipboard() = 0;
};

} // namespace Kivo
