/*
 * Turns keys and mouse events into mouse calls on the play field, so a keyboard action is played
 * as clicks and moves at the pixel of a grid cell. The device used last owns the hover: while the
 * cursor is shown, mouse moves do not reach the field, and a changed mouse position hides the
 * cursor again. Pausing goes through the app's count of pausing dialogs, which cursor moves test
 * before they act.
 */
#include "game/board/PlayFieldWidget.h"

#include "framework/app/AppMessage.h"
#include "game/app/MoltrixApp.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"

#include <algorithm>

PlayFieldWidget::PlayFieldWidget(BoardWidget& boardWidget) : boardWidget(boardWidget) {
    SetBoundsRect(FIELD_BOUNDS);
}

PlayFieldWidget::~PlayFieldWidget() {
    if (paused) {
        boardWidget.App().DialogClosed();
    }
}

PlayField& PlayFieldWidget::Field() const {
    return boardWidget.Rules().Field();
}

void PlayFieldWidget::SetPaused(bool pause) {
    // Setting the same state twice must not reach the app, because each DialogOpened here is
    // paired with one DialogClosed, from the next change or from the destructor.
    if (pause == paused) {
        return;
    }
    paused = pause;
    if (paused) {
        boardWidget.App().DialogOpened();
    } else {
        boardWidget.App().DialogClosed();
    }
    boardWidget.MarkDirty();
}

void PlayFieldWidget::OnKeyDown(int key) {
    namespace VK = Kivo::VirtualKey;
    switch (key) {
    case VK::SPACE:
        SetPaused(!paused);
        return;
    case VK::LEFT:
        MoveCursor(-1, 0);
        return;
    case VK::RIGHT:
        MoveCursor(1, 0);
        return;
    case VK::UP:
        MoveCursor(0, -1);
        return;
    case VK::DOWN:
        MoveCursor(0, 1);
        return;
    case VK::RETURN:
        PressAtCursor();
        return;
    case 'B':
        boardWidget.PressButton(BoardButton::Bomb);
        return;
    case 'R':
        ReleaseAtCursor();
        return;
    case VK::ESCAPE:
        boardWidget.PressButton(BoardButton::Menu);
        return;
    case 'O':
        boardWidget.PressButton(BoardButton::Options);
        return;
    default:
        Widget::OnKeyDown(key);
    }
}

void PlayFieldWidget::MoveCursor(int dx, int dy) {
    if (boardWidget.App().pausingDialogCount > 0) {
        return;
    }
    // The step is ignored on the first move. With column 2 hovered, the first Right shows the
    // cursor at column 2 and the next one steps to 3, clamped to the last column. Without a
    // hovered cell the cursor reappears where it last was, at first the middle.
    if (!cursorShown) {
        const GridCell hovered = Field().hover.cell;
        if (InsideGrid(hovered.x, hovered.y)) {
            cursor = hovered;
        }
        cursorShown = true;
    } else {
        cursor.x = std::clamp(cursor.x + dx, 0, GRID_COLUMNS - 1);
        cursor.y = std::clamp(cursor.y + dy, 0, GRID_ROWS - 1);
    }
    HoverCursor();
}

void PlayFieldWidget::PressAtCursor() {
    if (!cursorShown) {
        MoveCursor(0, 0);
    }
    const FieldPoint at = CellToPixel(cursor.x, cursor.y);
    Field().OnMouseDown(at.x, at.y, 1);
    Field().OnMouseUp(at.x, at.y);
    // A picked-up atom shows its route as soon as the cursor moves on, as under the mouse.
    HoverCursor();
}

void PlayFieldWidget::ReleaseAtCursor() {
    if (!cursorShown) {
        MoveCursor(0, 0);
    }
    // The atom is looked up before any click is sent, since a click on an empty cell could send
    // the picked-up atom there.
    const Atom* atom = Field().AtomAt(cursor.x, cursor.y);
    if (atom == nullptr || !atom->IsReal()) {
        return;
    }
    const FieldPoint at = CellToPixel(cursor.x, cursor.y);
    // The double click's first press picks the atom up; one picked up already is released at once,
    // where a first press would put it down again.
    if (Field().selection.atom != atom) {
        Field().OnMouseDown(at.x, at.y, 1);
        Field().OnMouseUp(at.x, at.y);
    }
    Field().OnMouseDown(at.x, at.y, 2);
    Field().OnMouseUp(at.x, at.y);
    HoverCursor();
}

void PlayFieldWidget::HoverCursor() {
    const FieldPoint at = CellToPixel(cursor.x, cursor.y);
    Field().OnMouseMove(at.x, at.y);
    boardWidget.MarkDirty();
}

void PlayFieldWidget::NoteMouse(Kivo::Point screen) {
    if (screen == lastMouse) {
        return;
    }
    lastMouse = screen;
    if (cursorShown) {
        cursorShown = false;
        boardWidget.MarkDirty();
    }
}

void PlayFieldWidget::OnMouseMove(int mx, int my) {
    // Adding the widget's origin turns local pixels into frame pixels, the space lastMouse is kept
    // in.
    NoteMouse({mx + x, my + y});
    // Tested after NoteMouse, which hides the cursor on a real move. If it is still shown, the
    // mouse stood still and must not take the hover from the cursor's cell.
    if (!cursorShown) {
        Field().OnMouseMove(mx, my);
    }
}

void PlayFieldWidget::OnMouseDrag(int mx, int my) {
    NoteMouse({mx + x, my + y});
    Field().OnMouseDrag(mx, my);
}

void PlayFieldWidget::OnMouseDown(int mx, int my, int clickCount) {
    // A click under a still mouse after keyboard moves: the field hovers the mouse again first, so
    // that the route it sends an atom along ends where the click is.
    const bool cursorWasShown = cursorShown;
    // Forgetting the last position keeps NoteMouse from returning early when the click lands where
    // the mouse already was, so the click hides the cursor.
    lastMouse = {-1, -1};
    NoteMouse({mx + x, my + y});
    if (cursorWasShown) {
        Field().OnMouseMove(mx, my);
    }
    Field().OnMouseDown(mx, my, clickCount);
}

void PlayFieldWidget::OnMouseUp(int mx, int my) {
    Field().OnMouseUp(mx, my);
}
