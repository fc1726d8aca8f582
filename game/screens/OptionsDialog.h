#pragma once

#include "framework/widgets/SliderListener.h"
#include "game/screens/MonitorDialog.h"

#include <array>

namespace Kivo {
class Slider;
} // namespace Kivo

// "GAME OPTIONS" over the board, which it pauses: check boxes for full screen, custom cursors,
// colour-blind symbols and hints off, which act on the press and take effect when the dialog
// closes; sound and music sliders that act at once; buttons for the high-score screen, the credits,
// resetting the hints (at once) and the maker's web site. The credits are a second view of the
// same dialog, with a page of the fonts and libraries behind them; DONE (BACK there) returns.
class OptionsDialog : public MonitorDialog, public Kivo::SliderListener {
public:
    enum class Control {
        Done = 0,
        WebSite = 1,
        HighScores = 3,
        Credits = 5,
        Fullscreen = 6,
        CustomCursors = 7,
        ColorblindFix = 8,
        ResetHints = 9,
        DisableHints = 10,
        Licences = 11,
    };
    enum class SliderId { Sfx = 0, Music = 1 };
    enum class View { Options, Credits, Licences };

    explicit OptionsDialog(MoltrixApp& app);
    // Unpauses and applies the switches: the screen mode, the cursors, symbols and hints; the
    // settings are then written.
    ~OptionsDialog() override;

    void Update() override;
    void Draw(Kivo::Graphics& g) override;
    using MonitorDialog::OnButtonPressed;
    void OnButtonPressed(int id) override;
    void OnButtonClicked(int id) override;
    void OnSliderChanged(int id, double value) override;

    void ShowView(View shown);
    [[nodiscard]] View Shown() const { return view; }

    bool fullscreen; // the check states, applied when the dialog closes
    bool customCursors;
    bool colorblindFix;
    bool disableHints;
    bool bringToFrontPending = true; // the controls come to the front once the panel has arrived
    Kivo::Slider* sfxSlider;
    Kivo::Slider* musicSlider;

private:
    // DONE, or BACK on the credits and licences.
    [[nodiscard]] Kivo::ButtonWidget* CancelButton() const override { return Button(Control::Done); }
    void DrawOptions(Kivo::Graphics& g) const;
    void DrawCredits(Kivo::Graphics& g) const;
    void DrawLicences(Kivo::Graphics& g) const;
    void DrawHeading(Kivo::Graphics& g, const char* heading) const;
    // Buttons 0, 1, 3, 5, 9 and 11: a box with a bright edge (dim while disabled) and a centred label.
    void DrawOptionFace(Kivo::Graphics& g, const Kivo::ButtonWidget& button) const;
    void DrawCheckBox(Kivo::Graphics& g, const Kivo::ButtonWidget& box, bool on) const;
    void DrawSliderMark(Kivo::Graphics& g, const Kivo::Slider& slider) const;
    [[nodiscard]] Kivo::ButtonWidget* Button(Control which) const;

    View view = View::Options;
    std::array<Kivo::ButtonWidget*, 12> buttons{}; // by Control id; none for unused ids
};
