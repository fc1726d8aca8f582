#include "game/board/PlayFieldWidget.h"

#include "game/app/MoltrixApp.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"

namespace {
constexpr int KEY_SPACE = 32;
}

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
    if (key == KEY_SPACE) {
        SetPaused(!paused);
        return;
    }
    Widget::OnKeyDown(key);
}

void PlayFieldWidget::OnMouseMove(int mx, int my) {
    Field().OnMouseMove(mx, my);
}

void PlayFieldWidget::OnMouseDrag(int mx, int my) {
    Field().OnMouseDrag(mx, my);
}

void PlayFieldWidget::OnMouseDown(int mx, int my, int clickCount) {
    Field().OnMouseDown(mx, my, clickCount);
}

void PlayFieldWidget::OnMouseUp(int mx, int my) {
    Field().OnMouseUp(mx, my);
}
