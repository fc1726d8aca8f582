#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonFocus.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {
class ButtonWidget;
class Font;
} // namespace Kivo

class MoltrixApp;

// The base of the game's dialogs: the monitor panel ("images\dialogmonitor") slides down from above
// the screen at 20 pixels a tick, is modal while it is on screen, and once closed slides back up at
// 30 a tick, then removes itself and is deleted after the frame. Its children (buttons, fields,
// sliders) belong to it, move with the panel and are added and removed with it; the dialog draws
// the buttons' faces itself. A subclass's destructor carries out what the chosen button asked for.
class MonitorDialog : public Kivo::Widget, public Kivo::ButtonListener {
public:
    static constexpr int32_t DEFAULT_X = 180;
    static constexpr int32_t SLIDE_IN_STEP = 20;
    static constexpr int32_t SLIDE_OUT_STEP = 30;

    // With `appearAtOnce` the dialog shows on its first tick and goes on its first closing tick.
    // `left` is the panel's x on the screen.
    MonitorDialog(MoltrixApp& app, bool appearAtOnce, int32_t left = DEFAULT_X);
    // Gives the keyboard focus back to the main menu when one is shown, else to the board's play
    // field when a board exists.
    ~MonitorDialog() override;

    // Always places the panel at (x, y) with its picture's size, whatever is asked, and its
    // children relative to it.
    void SetBounds(int newX, int newY, int newWidth, int newHeight) override;
    // Takes the keyboard: Tab, the arrows, Enter and Escape work its buttons and sliders (ButtonFocus).
    bool WantsFocus() override { return true; }
    void OnKeyDown(int key) override;
    // Comes to the front as the modal widget, with its children above it, and takes the focus.
    void OnAttach(Kivo::WidgetManager* newManager) override;
    void OnDetach(Kivo::WidgetManager* oldManager) override;
    // Slides in, or out once closing; removes itself once it has gone above the screen. Repaints
    // only when the panel moved, a child's hover, press, visibility or enabling changed, or the
    // dialog animates.
    void Update() override;
    // The panel; subclasses draw their texts and faces on top.
    void Draw(Kivo::Graphics& g) override;
    // Every press plays the click.
    using ButtonListener::OnButtonPressed;
    void OnButtonPressed(int id) override;

    // Starts sliding away; false (and nothing changes) when already closing.
    bool Close();
    [[nodiscard]] bool Closing() const { return closing; }
    // The panel has slid fully into view.
    [[nodiscard]] bool Arrived() const { return y >= 0; }

protected:
    // A child at `place` relative to the panel, added to the manager with the dialog.
    template <class W> W* AddChild(std::unique_ptr<W> child, const Kivo::Rect& place) {
        W* w = child.get();
        children.push_back({std::move(child), place});
        PlaceChildren();
        return w;
    }
    // A button that draws nothing (the dialog draws its face), with the hand cursor.
    Kivo::ButtonWidget* AddButton(int id, const std::string& label, const Kivo::Rect& place);
    // The dialog button face: the button's rectangle filled with `face` at alpha 128, 255 while the
    // mouse is over it, 175 while it is held; the label in the monitor font above.
    void DrawButtonFace(Kivo::Graphics& g, const Kivo::ButtonWidget& button, const Kivo::Color& face) const;
    // The button's rectangle relative to the panel.
    [[nodiscard]] Kivo::Rect PanelRect(const Kivo::Widget& child) const;
    // The x on which the dialog's texts are centred.
    [[nodiscard]] int TextCentre() const { return width / 2 - 10; }
    // The button Escape presses: the dialog's way out, or none when it has none.
    [[nodiscard]] virtual Kivo::ButtonWidget* CancelButton() const { return nullptr; }
    // A dialog whose text field keeps the keyboard: the focus mark passes through the field
    // (no button marked) between the last button and the first.
    [[nodiscard]] virtual bool ButtonsAfterField() const { return false; }
    // A key for the buttons and sliders (ButtonFocus); false when it did nothing or the dialog is
    // closing.
    [[nodiscard]] bool ButtonKey(int key);
    // The button or slider with the focus mark, or none.
    [[nodiscard]] Kivo::Widget* Marked() const { return keys.Focused(); }
    // A dialog whose drawing changes every tick repaints every tick.
    [[nodiscard]] virtual bool Animated() const { return false; }
    [[nodiscard]] Kivo::Font* MonitorFont() const;
    [[nodiscard]] Kivo::Font* MediumFont() const;
    [[nodiscard]] Kivo::Font* SmallFont() const;

    MoltrixApp& app;

private:
    struct Child {
        std::unique_ptr<Kivo::Widget> widget; // in the manager while the dialog is
        Kivo::Rect place;                     // relative to the panel
    };

    void PlaceChildren();
    // Slides the panel to `newY`.
    void MoveTo(int32_t newY);
    // Whether a child's look changed since the last tick.
    [[nodiscard]] bool ChildrenChanged();

    std::vector<Child> children;
    Kivo::ButtonFocus keys;
    std::vector<unsigned> shownStates; // per child: hover, press, visible, disabled, focus bits as last drawn
    int32_t removalY;                  // closing, the dialog goes once y is below this
    bool closing = false;              // sliding away
};
