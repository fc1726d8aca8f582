#pragma once

#include "framework/widgets/Widget.h"

class BoardWidget;
class PlayField;

// The grid's input on the screen: lies over the play field, hands the mouse on in play-field pixels
// and takes the keyboard focus, whose space bar pauses and resumes the game. Draws nothing: the
// board widget draws the field between its other layers.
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

private:
    [[nodiscard]] PlayField& Field() const;

    BoardWidget& boardWidget;
    bool paused = false; // counted as one pausing dialog while set
};
