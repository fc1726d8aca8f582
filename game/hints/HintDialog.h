#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <memory>

namespace Kivo {
class ButtonWidget;
class Graphics;
} // namespace Kivo

class MoltrixApp;
class PlayField;
struct HintEntry;
struct HintPointer;

// A tip over the paused game: a translucent full-screen widget that fades in a framed panel with a
// title, text with highlighted words, markers pointing at what it explains, Continue and, for most
// tips, a "don't show this tip again" box. It adds itself to the widget manager when made, is modal
// while shown, pauses the board until it is deleted, and hands itself to the application's deferred
// deletion once closed. A tip already remembered as shown, or any tip while tips are off, removes
// itself on its first tick without being seen (in a replay the recording says when a tip closes).
class HintDialog : public Kivo::Widget, public Kivo::ButtonListener {
public:
    enum class HintButton { Continue = 0, CheckBox = 1 };

    // Opens hint `hintId` (0-27) over the board; the dialog belongs to the widget manager and the
    // deferred deletion from then on.
    static HintDialog* Open(MoltrixApp& app, PlayField& field, int hintId);

    HintDialog(MoltrixApp& app, PlayField& field, int hintId);
    // Remembers the tip for good when its box was ticked; gives the focus back to the play field
    // unless a modal dialog it opened over holds it.
    ~HintDialog() override;

    void OnAttach(Kivo::WidgetManager* newManager) override;
    void OnDetach(Kivo::WidgetManager* oldManager) override;
    // Closes the tip at once, as its tick would after Continue.
    void CloseNow();
    void Update() override;
    void Draw(Kivo::Graphics& g) override;
    // Enter or Escape (a controller's A, B or Back) continues, so a keyboard player is never stuck.
    void OnKeyDown(int key) override;
    using ButtonListener::OnButtonPressed;
    // The click; the box toggles on the press.
    void OnButtonPressed(int id) override;
    using ButtonListener::OnButtonClicked;
    // Continue closes on the release over it.
    void OnButtonClicked(int id) override;

    [[nodiscard]] int HintId() const { return hintId; }
    [[nodiscard]] const Kivo::Rect& Panel() const { return panel; }
    [[nodiscard]] bool HasCheckBox() const { return hasCheckBox; }
    [[nodiscard]] bool DontShowAgain() const { return dontShowAgain; }

private:
    void DrawPanel(Kivo::Graphics& g) const;
    void DrawButtons(Kivo::Graphics& g) const;
    void DrawText(Kivo::Graphics& g) const;
    void DrawPointers(Kivo::Graphics& g) const;
    void DrawPointer(Kivo::Graphics& g, const HintPointer& pointer) const;
    // `base` with its alpha scaled by fade × `share`.
    [[nodiscard]] Kivo::Color Faded(int r, int gr, int b, double share) const;

    MoltrixApp& app;
    PlayField& field;
    int hintId;                                         // 0-27
    const HintEntry& entry;                             // the hint's row of the table
    Kivo::Rect panel;                                   // on the screen
    int fade = 0;                                       // 0-255, the alpha of everything drawn; +8 a tick
    std::unique_ptr<Kivo::ButtonWidget> continueButton; // in the manager while the dialog is
    std::unique_ptr<Kivo::ButtonWidget> checkButton;    // hidden without a check box
    bool dontShowAgain = false;                         // the box is ticked
    bool closeRequested = false;                        // removed from the manager on the next tick
    bool hasCheckBox = true;
    Kivo::Widget* modalBelow = nullptr; // the modal widget the tip opened over, if any

    // What the last drawing showed; the tip repaints only when it changes.
    struct Look {
        int fade = -1;
        bool continueOver = false, continueDown = false, checkOver = false, ticked = false;
        bool operator==(const Look&) const = default;
    } shown;
};
