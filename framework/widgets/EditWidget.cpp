/*
 * Holds one line of editable text and draws it, scrolled so that the cursor stays in view.
 * Positions count the gaps between characters, from 0 to the text length; the selection lies
 * between hilitePos and cursorPos, with -1 for none, and leftPos is the first visible character.
 * Keys and characters pass the listener's first check and meet in ProcessKey, which edits, applies
 * the limits and asks the listener about the result before it is kept. StepCharacter and StepPlace
 * edit without that path and keep the undo and blink state in order themselves.
 */
#include "framework/widgets/EditWidget.h"

#include <algorithm>

#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"

namespace Kivo {

namespace {

// Update compares with "greater than", so the cursor flips on the 41st focused tick.
constexpr int BLINK_TICKS = 40;
// Space left of the text; the 8 taken off the width elsewhere is this inset on both sides.
constexpr int TEXT_INSET = 4;

// Null while the widget is detached or its manager has no host, so callers test the result.
WidgetHost* HostOf(const Widget& w) {
    return w.manager != nullptr ? w.manager->host : nullptr;
}

} // namespace

// Draw uses the colours in this order: background, border, text, selection band, selected text.
// The listener may be null, in which case nothing is refused.
EditWidget::EditWidget(int id, EditListener* listener) : id(id), listener(listener) {
    colors = {Color(255, 255, 255), Color(0, 0, 0), Color(0, 0, 0), Color(0, 0, 0), Color(255, 255, 255)};
}

// Defined here because the header only forward-declares Font, and the unique_ptr needs the full
// type to delete it.
EditWidget::~EditWidget() = default;

// The default font is made on first use and then kept, so measuring works before any SetFont.
Font& EditWidget::TextFont() {
    if (!font)
        font = CreateDefaultWidgetFont();
    return *font;
}

// Null drops the current font; TextFont then makes the default one at its next use.
void EditWidget::SetFont(Font* newFont) {
    font = newFont != nullptr ? newFont->Duplicate() : nullptr;
}

// Both ends are clamped, so positions left over from a longer text do no harm: in "abc" the range
// 1 to 9 measures "bc".
int EditWidget::TextWidth(int from, int to) {
    const int length = static_cast<int>(text.size());
    from = std::clamp(from, 0, length);
    to = std::clamp(to, 0, length);
    if (to <= from)
        return 0;
    return TextFont().StringWidth(text.substr(size_t(from), size_t(to - from)));
}

// Without a manager no key counts as held, so Shift and Ctrl are simply off.
bool EditWidget::IsKeyHeld(int key) const {
    return manager != nullptr && manager->IsKeyDown(key);
}

// The selection runs from 0 to the cursor at the end; for an empty text both are 0, which counts
// as no selection. The limits and the listener are not consulted here.
void EditWidget::SetText(const std::string& newText) {
    text = newText;
    cursorPos = static_cast<int>(text.size());
    hilitePos = 0;
    leftPos = std::min(leftPos, cursorPos);
    MarkDirty();
}

// Only ASCII letters, digits and the underscore join a word; any other byte ends it for double
// clicks and for Ctrl with the arrows.
bool EditWidget::IsPartOfWord(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void EditWidget::OnFocusGained() {
    Widget::OnFocusGained();
    cursorShown = true;
    blinkCount = 0;
    MarkDirty();
}

void EditWidget::OnFocusLost() {
    Widget::OnFocusLost();
    cursorShown = false;
    MarkDirty();
}

void EditWidget::Update() {
    Widget::Update();
    if (!hasFocus)
        return;
    // Counting stops without focus, and each cursor move or focus gain restarts it, so the cursor
    // stays visible while it is being moved.
    if (++blinkCount > BLINK_TICKS) {
        cursorShown = !cursorShown;
        blinkCount = 0;
        MarkDirty();
    }
}

void EditWidget::OnMouseEnter() {
    Widget::OnMouseEnter();
    if (WidgetHost* host = HostOf(*this))
        host->SetCursorMode(CURSOR_TEXT);
}

void EditWidget::OnMouseLeave() {
    Widget::OnMouseLeave();
    if (WidgetHost* host = HostOf(*this))
        host->SetCursorMode(CURSOR_POINTER);
}

void EditWidget::OnMouseDown(int mx, int my, int clickCount) {
    Widget::OnMouseDown(mx, my, clickCount);
    // A single click drops the selection. OnMouseDrag relies on the -1 to know that its anchor is
    // still to be set.
    hilitePos = -1;
    cursorPos = GetCharAt(mx);
    if (clickCount > 1) {
        const int length = static_cast<int>(text.size());
        // Both ends grow outwards from the click: in "foo bar" a double click at position 5 moves
        // hilitePos back to 4 and cursorPos on to 7.
        hilitePos = cursorPos;
        while (hilitePos > 0 && IsPartOfWord(text[size_t(hilitePos - 1)]))
            --hilitePos;
        while (cursorPos < length && IsPartOfWord(text[size_t(cursorPos)]))
            ++cursorPos;
        if (cursorPos < length)
            ++cursorPos;
    }
    MarkDirty();
    EnsureCursorVisible(false);
}

void EditWidget::OnMouseDrag(int mx, int my) {
    Widget::OnMouseDrag(mx, my);
    // The first drag event anchors the selection where the button went down; later ones move only
    // the cursor. After a double click the anchor is already the word's start.
    if (hilitePos == -1)
        hilitePos = cursorPos;
    cursorPos = GetCharAt(mx);
    MarkDirty();
    EnsureCursorVisible(false);
}

int EditWidget::GetCharAt(int px) {
    const int length = static_cast<int>(text.size());
    // Left of the middle of the first visible character: the position in front of it (with text
    // scrolled away to the left that is leftPos, not the start of the text).
    int position = leftPos;
    // With characters 10 wide and no scroll, the first two limits are 10 and 20, so px 12 passes
    // the first, stops at the second and gives position 1.
    for (int i = leftPos; i < length; ++i) {
        if (px < (TextWidth(leftPos, i) + TextWidth(leftPos, i + 1)) / 2 + 5)
            break;
        position = i + 1;
    }
    return position;
}

void EditWidget::EnsureCursorVisible(bool bigSteps) {
    const int step = bigSteps ? 10 : 1;
    // A big step may overshoot to the left: from leftPos 25 with the cursor at 12 it goes to 15
    // and then 5, which shows some text before the cursor.
    while (cursorPos < leftPos) {
        leftPos = std::max(0, leftPos - step);
        MarkDirty();
    }
    // The insets leave no room for text here, and the loop below would scroll away everything
    // before the cursor.
    if (width < 9)
        return;
    // Never scroll past the cursor, so a big step cannot hide it.
    while (leftPos < cursorPos && TextWidth(leftPos, cursorPos) >= width - 8) {
        leftPos = std::min(cursorPos, leftPos + step);
        MarkDirty();
    }
}

std::string EditWidget::CharacterRound() {
    std::string round;
    // Skipping characters already added lets the last loop run over the whole printable range
    // without doubling capitals and digits.
    auto add = [this, &round](char c) {
        if (round.find(c) == std::string::npos && TextFont().CharWidth(c) > 0 &&
            (listener == nullptr || listener->AllowChar(id, c)))
            round += c;
    };
    for (char c = 'A'; c <= 'Z'; ++c)
        add(c);
    add(' ');
    for (char c = '0'; c <= '9'; ++c)
        add(c);
    for (char c = 33; c <= 126; ++c)
        add(c);
    return round;
}

// The listener is asked last, so it only sees texts within the limits. Unlike ApplyLimits, this
// refuses a text that is too long instead of cutting it.
bool EditWidget::Fits(const std::string& candidate) {
    return (maxChars == -1 || static_cast<int>(candidate.size()) <= maxChars) &&
           (maxPixels == -1 || TextFont().StringWidth(candidate) <= maxPixels) &&
           (listener == nullptr || listener->AllowText(id, candidate));
}

bool EditWidget::StepCharacter(bool back) {
    const std::string round = CharacterRound();
    const int length = static_cast<int>(text.size());
    const int at = std::clamp(cursorPos, 0, length);
    // Only the last character, or the end of the text, may become empty, so stepping never closes
    // a gap in the middle.
    const bool withEmpty = at >= length - 1;
    // 0 stands for the empty place; a character outside the round steps as from there.
    auto next = [&](char c) -> char {
        const size_t i = c != 0 ? round.find(c) : std::string::npos;
        if (i == std::string::npos)
            return back ? round.back() : round.front();
        if (back)
            return i > 0 ? round[i - 1] : withEmpty ? char(0) : round.back();
        return i + 1 < round.size() ? round[i + 1] : withEmpty ? char(0) : round.front();
    };
    char candidate = at < length ? text[size_t(at)] : char(0);
    // One try more than the round has characters covers the empty place too, and ends the search
    // when the starting character is not in the round.
    for (size_t tries = 0; !round.empty() && tries <= round.size(); ++tries) {
        candidate = next(candidate);
        std::string stepped = text.substr(0, size_t(at));
        if (candidate != 0)
            stepped += candidate;
        if (at < length)
            stepped += text.substr(size_t(at) + 1);
        // The round has come back to where it started, so no other character fits.
        if (stepped == text)
            return false;
        if (Fits(stepped)) {
            // Each step is its own undo step, and clearing lastTypedPos keeps a character typed
            // next from joining it.
            undoText = text;
            undoCursorPos = cursorPos;
            undoHilitePos = hilitePos;
            lastTypedPos = -1;
            text = stepped;
            cursorPos = at;
            // Selecting the new character lets a typed one replace it; after a removal there is
            // nothing to select.
            hilitePos = candidate != 0 ? at + 1 : -1;
            cursorShown = true;
            blinkCount = 0;
            EnsureCursorVisible(false);
            MarkDirty();
            return true;
        }
    }
    return false;
}

bool EditWidget::StepPlace(bool back) {
    const int length = static_cast<int>(text.size());
    const int to = std::clamp(cursorPos, 0, length) + (back ? -1 : 1);
    if (to < 0 || to > length)
        return false;
    cursorPos = to;
    hilitePos = to < length ? to + 1 : -1;
    cursorShown = true;
    blinkCount = 0;
    EnsureCursorVisible(false);
    MarkDirty();
    return true;
}

void EditWidget::OnKeyDown(int key) {
    // Letter keys are left out because their text arrives through OnChar. The base class still
    // gets every key, as it moves the focus on Tab.
    if (key < 'A' || key > 'Z') {
        if (listener == nullptr || listener->AllowKey(id, key))
            ProcessKey(key, 0);
    }
    Widget::OnKeyDown(key);
}

void EditWidget::OnChar(char c) {
    if (listener == nullptr || listener->AllowChar(id, c))
        ProcessKey(0, c);
}

// Needs a selection with both ends inside the text, in either order; callers check HasSelection
// first.
void EditWidget::DeleteSelection() {
    const int from = std::min(hilitePos, cursorPos);
    const int to = std::max(hilitePos, cursorPos);
    text.erase(size_t(from), size_t(to - from));
    cursorPos = from;
    hilitePos = -1;
}

void EditWidget::Insert(const std::string& inserted) {
    if (HasSelection())
        DeleteSelection();
    hilitePos = -1;
    text.insert(size_t(cursorPos), inserted);
    cursorPos += static_cast<int>(inserted.size());
}

// Cuts from the end of the text, not at the cursor: with maxChars 5, pasting "XY" at position 1 of
// "abcd" leaves "aXYbc". The caller must clamp the positions afterwards.
void EditWidget::ApplyLimits() {
    if (maxChars != -1 && static_cast<int>(text.size()) > maxChars)
        text.resize(size_t(std::max(0, maxChars)));
    if (maxPixels != -1) {
        while (!text.empty() && TextFont().StringWidth(text) > maxPixels)
            text.pop_back();
    }
}

void EditWidget::ProcessKey(int key, char c) {
    const bool shift = IsKeyHeld(KEY_SHIFT);
    const bool ctrl = IsKeyHeld(KEY_CONTROL);
    // Returning here keeps a press of Shift or Ctrl alone from clearing the selection further
    // down.
    if (key == KEY_SHIFT || key == KEY_CONTROL)
        return;
    const int length = static_cast<int>(text.size());
    // The text and positions are public and may have been changed from outside; the edits below
    // index the text with them.
    cursorPos = std::clamp(cursorPos, 0, length);
    if (hilitePos != -1)
        hilitePos = std::clamp(hilitePos, 0, length);
    // The anchor must be set before the cursor moves, or the first Shift step would select
    // nothing.
    if (shift && hilitePos == -1)
        hilitePos = cursorPos;

    // Taken before any edit, as the state to restore on a refusal and the one to store as the new
    // undo step.
    const std::string oldText = text;
    const int oldCursorPos = cursorPos;
    const int oldHilitePos = hilitePos;
    // The scroll too: EnsureCursorVisible may have moved it past the end of the restored text.
    const int oldLeftPos = leftPos;
    const std::string oldUndoText = undoText;
    const int oldUndoCursorPos = undoCursorPos;
    const int oldUndoHilitePos = undoHilitePos;
    bool newUndoStep = false;

    if (c == CHAR_COPY || c == CHAR_CUT) {
        if (HasSelection()) {
            const int from = std::min(hilitePos, cursorPos);
            const int to = std::max(hilitePos, cursorPos);
            if (WidgetHost* host = HostOf(*this))
                host->CopyToClipboard(text.substr(size_t(from), size_t(to - from)));
            if (c == CHAR_CUT) {
                DeleteSelection();
                newUndoStep = true;
            }
        }
    } else if (c == CHAR_PASTE) {
        WidgetHost* host = HostOf(*this);
        // With no host the paste is empty, yet it still removes the selection.
        Insert(host != nullptr ? host->GetClipboard() : std::string());
        newUndoStep = true;
    } else if (c == CHAR_UNDO) {
        // Swapping keeps the undone state, so a second undo brings it back. newUndoStep stays
        // false, or the block at the end would overwrite it.
        std::swap(text, undoText);
        std::swap(cursorPos, undoCursorPos);
        std::swap(hilitePos, undoHilitePos);
    }

    // Measured again, as the clipboard and undo branches may have changed the length.
    const int end = static_cast<int>(text.size());
    switch (key) {
    case KEY_LEFT:
        // Going left skips separators and then the word, going right the word and then separators:
        // in "foo bar" position 4 goes left to 0, and 0 goes right to 4.
        if (ctrl) {
            while (cursorPos > 0 && !IsPartOfWord(text[size_t(cursorPos - 1)]))
                --cursorPos;
            while (cursorPos > 0 && IsPartOfWord(text[size_t(cursorPos - 1)]))
                --cursorPos;
        } else if (cursorPos > 0) {
            --cursorPos;
        }
        break;
    case KEY_RIGHT:
        if (ctrl) {
            while (cursorPos < end && IsPartOfWord(text[size_t(cursorPos)]))
                ++cursorPos;
            while (cursorPos < end && !IsPartOfWord(text[size_t(cursorPos)]))
                ++cursorPos;
        } else if (cursorPos < end) {
            ++cursorPos;
        }
        break;
    case KEY_HOME:
        cursorPos = 0;
        break;
    case KEY_END:
        cursorPos = end;
        break;
    case KEY_BACKSPACE:
        if (HasSelection())
            DeleteSelection();
        else if (cursorPos > 0)
            text.erase(size_t(--cursorPos), 1);
        newUndoStep = true;
        break;
    case KEY_DELETE:
        if (HasSelection())
            DeleteSelection();
        else if (cursorPos < end)
            text.erase(size_t(cursorPos), 1);
        newUndoStep = true;
        break;
    case KEY_ENTER:
        if (listener != nullptr)
            listener->OnEditEnter(id, text);
        break;
    default:
        break;
    }

    if (c >= 32 && c <= 126 && TextFont().CharWidth(c) > 0) {
        // Characters typed one after another share an undo step: after "cat" typed into an empty
        // field, one undo empties it. A selection or a moved cursor starts a new step.
        const bool continuesTyping = !HasSelection() && cursorPos == lastTypedPos;
        Insert(std::string(1, c));
        lastTypedPos = cursorPos;
        newUndoStep = !continuesTyping;
    } else if (newUndoStep) {
        lastTypedPos = -1;
    }

    // Cut before the listener is asked, so that it judges the text that would really stay.
    ApplyLimits();
    cursorPos = std::clamp(cursorPos, 0, static_cast<int>(text.size()));
    if (hilitePos != -1)
        hilitePos = std::clamp(hilitePos, 0, static_cast<int>(text.size()));
    if (cursorPos != oldCursorPos) {
        cursorShown = true;
        blinkCount = 0;
    }
    EnsureCursorVisible(true);
    // Only now, since the edits above needed the selection; without Shift it ends with this key.
    if (!shift)
        hilitePos = -1;

    if (listener != nullptr && !listener->AllowText(id, text)) {
        text = oldText;
        cursorPos = oldCursorPos;
        hilitePos = oldHilitePos;
        leftPos = oldLeftPos;
        // The undo fields go back too, because a refused undo has already swapped them.
        undoText = oldUndoText;
        undoCursorPos = oldUndoCursorPos;
        undoHilitePos = oldUndoHilitePos;
    } else if (newUndoStep) {
        undoText = oldText;
        undoCursorPos = oldCursorPos;
        undoHilitePos = oldHilitePos;
    }
    MarkDirty();
}

void EditWidget::MarkDirty() {
    // A translucent background shows what lies beneath, which must then be repainted too.
    if (!colors.empty() && colors[0].alpha != 255)
        Widget::Invalidate();
    else
        Widget::MarkDirty();
}

void EditWidget::SetBounds(int newX, int newY, int newWidth, int newHeight) {
    Widget::SetBounds(newX, newY, newWidth, newHeight);
    // A narrower field could leave the cursor outside the visible part.
    EnsureCursorVisible(false);
}

void EditWidget::Draw(Graphics& g) {
    Font& f = TextFont();
    const int length = static_cast<int>(text.size());
    // A start past the end would make substr throw.
    leftPos = std::clamp(leftPos, 0, length);
    const std::string visible = text.substr(size_t(leftPos));
    const int textY = (height - f.GetHeight()) / 2 + f.GetAscent();

    g.SetColor(GetColor(0));
    g.FillRect(0, 0, width, height);

    Graphics textContext(g);
    textContext.ClipRect(TEXT_INSET, 0, width - 8, height);
    textContext.SetFont(&f);
    textContext.SetColor(GetColor(2));
    textContext.DrawString(visible, TEXT_INSET, textY);

    const int leftWidth = TextWidth(0, leftPos);
    const int cursorX = TextWidth(0, cursorPos) - leftWidth;
    // The band doubles as the cursor. With no selection it spans cursorX to cursorX + 2 while
    // shown; hidden, both ends are cursorX + 2 and nothing is drawn.
    int bandStart = cursorShown ? cursorX : cursorX + 2;
    int bandEnd = hilitePos != -1 ? TextWidth(0, hilitePos) - leftWidth : cursorX + 2;
    bandStart = std::clamp(bandStart, 0, std::max(0, width - 8));
    bandEnd = std::clamp(bandEnd, 0, std::max(0, width - 8));
    // The selection may lie on either side of the cursor.
    if (bandEnd < bandStart)
        std::swap(bandStart, bandEnd);
    if (bandEnd > bandStart) {
        const int bandY = (height - f.GetHeight()) / 2;
        g.SetColor(GetColor(3));
        g.FillRect(bandStart + TEXT_INSET, bandY, bandEnd - bandStart, f.GetHeight());
        // The same text is drawn again at the same place in the selected colour, clipped to the
        // band, so the letters line up exactly.
        Graphics bandContext(g);
        bandContext.ClipRect(bandStart + TEXT_INSET, bandY, bandEnd - bandStart, f.GetHeight());
        bandContext.SetFont(&f);
        bandContext.SetColor(GetColor(4));
        bandContext.DrawString(visible, TEXT_INSET, textY);
    }

    g.SetColor(GetColor(1));
    g.DrawRect(0, 0, width - 1, height - 1);
}

} // namespace Kivo
