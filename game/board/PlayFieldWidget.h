#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"
#include "game/board/Coordinates.h"

class BoardWidget;
class PlayField;

// The grid's input on the screen: lies over the play field, hands the mouse on in play-field pixels
// and takes the keyboard focus. Space pauses and resumes the game; the arrow keys move a grid
// cursor that stands in for the mouse (Enter picks up and drops at it, R releases a bonus
// molecule's power there), B fires the bomb, Escape and O press the menu and options buttons. Draws nothing:
// the board widget draws the field and the cursor between its other layers.
class PlayFieldWidget : public Kivo::Widget {
public:
    explicit PlayFieldWidget(BoardWidget& boardWidget);
    // A game left while paused gives its pausing count back.
    ~PlayFieldWidget() override;

    bool WantsFocus() override { return true; }
    void OnKeyDown(int key) override;
    void OnMouseMove(int mx, int my) override;
    void OnMouseDrag(int mx, int my) override;
    void OnMouseDown(int mx, int my, int clickCount) override;
    using Widget::OnMouseUp;
    void OnMouseUp(int mx, int my) override;

    // Space pressed once: the game waits for the second press.
    [[nodiscard]] bool Paused() const { return paused; }
    void SetPaused(bool pause);

    // The grid cursor. The first move only shows it (on the hovered cell when there is one); later
    // moves step it, stopping at the grid's edges. The field hovers its centre as it would the
    // mouse, so the route preview follows it. Nothing happens while the game is paused.
    void MoveCursor(int dx, int dy);
    // A click at the cursor's centre: picks up the atom there, or sends the picked one there.
    void PressAtCursor();
    // A double click on the atom under the cursor, which releases a bonus molecule's power; also
    // when that atom is already picked up. A cell without a real atom is left alone, so that the
    // key never sends the picked-up atom away.
    void ReleaseAtCursor();
    [[nodiscard]] bool CursorShown() const { return cursorShown; }
    [[nodiscard]] GridCell Cursor() const { return cursor; }
    // The mouse has moved to `screen` (frame pixels): a real move hides the cursor. The same
    // position again (the widgets under a still mouse changing) keeps it.
    void NoteMouse(Kivo::Point screen);

private:
    [[nodiscard]] PlayField& Field() const;
    void HoverCursor();

    BoardWidget& boardWidget;
    bool paused = false; // counted as one pausing dialog while set
    bool cursorShown = false;
    GridCell cursor{GRID_COLUMNS / 2, GRID_ROWS / 2};
    Kivo::Point lastMouse{-1, -1};
};
