#pragma once

#include <memory>
#include <string>

#include "framework/widgets/EditListener.h"
#include "framework/widgets/Widget.h"

namespace Kivo {

class Font;

// A single-line text field: blinking cursor while focused, selection by mouse (double click selects
// a word) or Shift, clipboard cut, copy and paste, one undo step that a second undo redoes, and
// limits by characters and by pixels. The listener may refuse keys, characters and new texts.
class EditWidget : public Widget {
public:
    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    bool WantsFocus() override { return true; }
    void OnFocusGained() override;
    void OnFocusLost() override;
    void Update() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseDown(int mx, int my, int clickCount) override;
    void OnMouseDrag(int mx, int my) override;
    void OnKeyDown(int key) override;
    void OnChar(char c) override;
    void MarkDirty() override;
    void SetBounds(int newX, int newY, int newWidth, int newHeight) override;
    void Draw(Graphics& g) override;

    // One key (with c 0) or one character (with key 0), after the listener allowed it.
    virtual void ProcessKey(int key, char c);
    // Keeps its own copy of the font.
    virtual void SetFont(Font* newFont);
    // Replaces the text and selects all of it.
    virtual void SetText(const std::string& newText);
    virtual bool IsPartOfWord(char c);
    // The text position a click at x (widget coordinates) lands on.
    virtual int GetCharAt(int px);
    // Scrolls the visible part until the cursor is in view, by 1 character or by 10.
    virtual void EnsureCursorVisible(bool bigSteps);
    // Entry without a keyboard: the character right of the cursor steps to the next (or, `back`,
    // the previous) of CharacterRound and is selected, the cursor staying in front of it. At the
    // end of the text a step adds a character, and the last character's round has an empty place
    // that takes it away again. Characters that would break the limits or that the listener
    // refuses are passed over; false when nothing changed.
    bool StepCharacter(bool back);
    // Moves the cursor one character on (or back), selecting the character it then stands in front
    // of, none at the end; false at the start or the end.
    bool StepPlace(bool back);
    // The characters a step goes round: the capitals, space, the digits, then the other printable
    // ones, each only when the font draws it and the listener allows it.
    [[nodiscard]] std::string CharacterRound();

    // Key codes the field reacts to.
    static constexpr int KEY_BACKSPACE = 8;
    static constexpr int KEY_ENTER = 13;
    static constexpr int KEY_SHIFT = 16;
    static constexpr int KEY_CONTROL = 17;
    static constexpr int KEY_END = 35;
    static constexpr int KEY_HOME = 36;
    static constexpr int KEY_LEFT = 37;
    static constexpr int KEY_RIGHT = 39;
    static constexpr int KEY_DELETE = 46;
    // Characters the keyboard sends for Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z.
    static constexpr char CHAR_COPY = 3;
    static constexpr char CHAR_PASTE = 22;
    static constexpr char CHAR_CUT = 24;
    static constexpr char CHAR_UNDO = 26;

    int id;
    std::string text;
    std::unique_ptr<Font> font;
    EditListener* listener;
    bool cursorShown = false;
    int cursorPos = 0;
    int hilitePos = -1;
    int blinkCount = 0;
    int leftPos = 0;
    int maxChars = -1;
    int maxPixels = -1;
    std::string undoText;
    int undoCursorPos = 0;
    int undoHilitePos = -1;
    int lastTypedPos = -1;

private:
    Font& TextFont();
    // Width of text[from, to) in the field's font; empty when the range is.
    int TextWidth(int from, int to);
    bool HasSelection() const { return hilitePos != -1 && hilitePos != cursorPos; }
    void DeleteSelection();
    void Insert(const std::string& inserted);
    void ApplyLimits();
    // Within maxChars and maxPixels, and allowed by the listener.
    bool Fits(const std::string& candidate);
    bool IsKeyHeld(int key) const;
};

} // namespace Kivo
