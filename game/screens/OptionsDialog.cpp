/*
 * Runs the options, credits and licences pages as one dialog whose child widgets are shown and
 * hidden. The four check states are the dialog's own copies of the app's settings and reach the
 * app in the destructor, while the sliders set the volumes at once. Two tables give the buttons
 * their ids, labels and places, and `buttons` finds them again by id for clicks, visibility and
 * drawing. ShowView sets which widgets are visible, and Draw paints the matching page, so the two
 * must agree. DialogOpened in the constructor is paired with DialogClosed in the destructor.
 */
#include "game/screens/OptionsDialog.h"

#include "framework/fonts/Font.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameSound.h"
#include "game/app/ImagePool.h"
#include "game/app/MoltrixApp.h"
#include "game/screens/HighScoreScreen.h"
#include "game/screens/ScreenText.h"

#include <algorithm>

namespace {

constexpr int HEADING_Y = 150;
// The inset on both sides and the mark add up to the box: 5 + 10 + 5 = 20.
constexpr int CHECK_MARK_INSET = 5;
constexpr int CHECK_MARK_SIZE = 10;
// The labels end here, two pixels before the sliders begin at x 132.
constexpr int SLIDER_LABEL_RIGHT = 130;
constexpr int FACE_LABEL_DROP = 6;    // the label's baseline below the button's middle
constexpr int SLIDER_MARK_MARGIN = 3; // the mark's frame around a slider and its label
const Kivo::Color GREEN(0, 255, 0, 255);
const Kivo::Color BOX_FILL(0, 255, 0, 64);
const Kivo::Color FACE_OVER(0, 128, 0, 255);
const Kivo::Color FACE_HELD(0, 75, 0, 175);
const Kivo::Color EDGE_DISABLED(0, 100, 0, 255);
const Kivo::Color SLIDER_MARK_FILL(0, 128, 0, 96);
const Kivo::Color SLIDER_MARK_EDGE(255, 255, 200, 230); // the light of the buttons' mark

// A button drawn by DrawOptionFace, its place given within the panel.
struct ButtonPlace {
    OptionsDialog::Control id;
    const char* label;
    Kivo::Rect place;
};

// From the top down, the order in which the keyboard's mark goes through them.
constexpr ButtonPlace BUTTONS[] = {
    {.id = OptionsDialog::Control::Credits, .label = "Credits", .place = {85, 264, 118, 25}},
    {.id = OptionsDialog::Control::ResetHints, .label = "Reset Hints", .place = {207, 264, 118, 25}},
    {.id = OptionsDialog::Control::HighScores, .label = "High Scores", .place = {207, 293, 118, 25}},
    {.id = OptionsDialog::Control::WebSite,
     .label = "More games on our web site!",
     .place = {85, 322, 240, 25}},
    {.id = OptionsDialog::Control::Licences, .label = "Fonts and Libraries", .place = {85, 322, 240, 25}},
    {.id = OptionsDialog::Control::Done, .label = "DONE", .place = {145, 351, 115, 25}},
};

// A check box is a button of the size of its box alone; the label is painted beside it and is not
// part of the area that takes the press.
struct CheckBoxPlace {
    OptionsDialog::Control id;
    const char* label;
    Kivo::Rect place;
    Kivo::Point labelAt;
};

// The order matters twice: the keyboard's mark follows it, and DrawOptions pairs it by index with
// its list of states.
constexpr CheckBoxPlace CHECK_BOXES[] = {
    {.id = OptionsDialog::Control::Fullscreen,
     .label = "Fullscreen",
     .place = {65, 210, 20, 20},
     .labelAt = {90, 225}},
    {.id = OptionsDialog::Control::CustomCursors,
     .label = "Custom Cursors",
     .place = {210, 210, 20, 20},
     .labelAt = {235, 225}},
    {.id = OptionsDialog::Control::ColorblindFix,
     .label = "Colorblind Fix",
     .place = {65, 235, 20, 20},
     .labelAt = {90, 250}},
    {.id = OptionsDialog::Control::DisableHints,
     .label = "Disable Hints",
     .place = {210, 235, 20, 20},
     .labelAt = {235, 250}},
};

// The controls of the options view, hidden on the credits pages.
constexpr OptionsDialog::Control OPTIONS_ONLY[] = {
    OptionsDialog::Control::WebSite,       OptionsDialog::Control::HighScores,
    OptionsDialog::Control::Credits,       OptionsDialog::Control::ResetHints,
    OptionsDialog::Control::Fullscreen,    OptionsDialog::Control::CustomCursors,
    OptionsDialog::Control::ColorblindFix, OptionsDialog::Control::DisableHints};

// The credits: a role, its makers, and the red of their colour.
struct CreditRow {
    const char* role; // none for a further row of the role above
    const char* names;
    int y;
    int red;
};

// A new role comes 17 pixels below the row before it, a further row of the same role 15. Red grows
// by 10 with each role and stays the same within one.
constexpr CreditRow CREDITS[] = {
    {.role = "Game Design:", .names = "Nuvaro Labs", .y = 200, .red = 175},
    {.role = "Programming:", .names = "The Moltrix team", .y = 217, .red = 185},
    {.role = "Art:", .names = "Painted in code", .y = 234, .red = 195},
    {.role = nullptr, .names = "Voices by espeak-ng", .y = 249, .red = 195},
    {.role = nullptr, .names = "Effects synthesised", .y = 264, .red = 195},
    {.role = "Music:", .names = "Our own tracker", .y = 281, .red = 205},
    {.role = "Code Framework:", .names = "Kivo", .y = 298, .red = 215},
    {.role = "Biz:", .names = "Nuvaro", .y = 315, .red = 225},
};

constexpr int LICENCES_Y = 180;
const char* const LICENCES[] = {
    "FONTS",
    "DejaVu: Bitstream Vera licence,",
    "DejaVu changes in the public domain",
    "Liberation: SIL Open Font License 1.1",
    "",
    "LIBRARIES",
    "SDL2, libpng, libjpeg-turbo, zlib,",
    "libvorbis, mpg123, libopenmpt,",
    "FreeType, fontconfig",
};

// A null reference gives a null image, so a missing picture does not stop the sliders from being
// made.
Kivo::Image* WholeImage(const ImageRef* ref) {
    return ref != nullptr ? ref->image : nullptr;
}

} // namespace

// The app keeps `windowed` and the check box shows the opposite, so the value is turned round here
// and back again in the destructor.
OptionsDialog::OptionsDialog(MoltrixApp& owner)
    : MonitorDialog(owner, false), fullscreen(!owner.windowed), customCursors(owner.customCursors),
      colorblindFix(owner.colorblindFix), disableHints(owner.disableHints) {
    // Added from the top down: the keyboard's mark follows the order of the children.
    Kivo::Image* track = WholeImage(app.images.sliderBar);
    Kivo::Image* thumb = WholeImage(app.images.slider);
    auto sfx = std::make_unique<Kivo::Slider>(track, thumb, int(SliderId::Sfx), this);
    // Each slider starts at the app's present volume, so opening the dialog shows the setting in
    // use.
    sfx->SetValue(app.GetSfxVolume());
    sfxSlider = AddChild(std::move(sfx), {132, 170, 225, 13});
    auto music = std::make_unique<Kivo::Slider>(track, thumb, int(SliderId::Music), this);
    music->SetValue(app.GetMusicVolume());
    musicSlider = AddChild(std::move(music), {132, 190, 225, 13});
    for (const CheckBoxPlace& box : CHECK_BOXES) {
        // The id is the index. The array has 12 slots for ids 0..11, so a Control with a higher id
        // needs a larger array.
        buttons[size_t(box.id)] = AddButton(int(box.id), box.label, box.place);
    }
    for (const ButtonPlace& b : BUTTONS) {
        buttons[size_t(b.id)] = AddButton(int(b.id), b.label, b.place);
    }
    // It lies in the same place as the web site button, so only one of the two may be visible; the
    // dialog starts on the options, which show the other.
    Button(Control::Licences)->SetVisible(false);
    app.DialogOpened();
}

OptionsDialog::~OptionsDialog() {
    // The app's pointer is cleared only if it still means this dialog; one that already points to
    // another is left alone.
    if (app.options == this) {
        app.options = nullptr;
    }
    // The count of open dialogs is settled even at shutdown, while the settings below are then
    // left as they are.
    app.DialogClosed();
    if (app.isShutDown) {
        return;
    }
    // However the dialog was closed, the switches are applied: there is no way to leave it that
    // drops them. The volumes are missing here because OnSliderChanged has already set them.
    app.SetWindowed(!fullscreen);
    app.colorblindFix = colorblindFix;
    app.disableHints = disableHints;
    app.customCursors = customCursors;
    // Called after customCursors is set, since it takes no argument and has to go by the app's
    // state. The settings are written last, with all the new values in place.
    app.ApplyCursor();
    app.WriteSettings();
}

Kivo::ButtonWidget* OptionsDialog::Button(Control which) const {
    // Ids 2 and 4 are unused and their slots null. Callers use the result without a check, so they
    // may ask only for ids that the constructor has filled.
    return buttons[size_t(which)];
}

void OptionsDialog::Update() {
    MonitorDialog::Update();
    // Runs once, at the first update after the panel has arrived. The dialog goes to the front
    // first and its controls after it; the other way round it would cover them.
    if (bringToFrontPending && Arrived() && manager != nullptr) {
        manager->BringToFront(this);
        for (Kivo::ButtonWidget* b : buttons) {
            // Skips the slots of the unused ids.
            if (b != nullptr) {
                manager->BringToFront(b);
            }
        }
        manager->BringToFront(sfxSlider);
        manager->BringToFront(musicSlider);
        bringToFrontPending = false;
    }
}

void OptionsDialog::OnButtonPressed(int id) {
    MonitorDialog::OnButtonPressed(id);
    // The check boxes turn on the press and have no case in OnButtonClicked; one there as well
    // would turn them back on release.
    switch (Control(id)) {
    case Control::Fullscreen:
        fullscreen = !fullscreen;
        break;
    case Control::CustomCursors:
        customCursors = !customCursors;
        break;
    case Control::ColorblindFix:
        colorblindFix = !colorblindFix;
        break;
    case Control::DisableHints:
        disableHints = !disableHints;
        break;
    default:
        break;
    }
}

void OptionsDialog::OnButtonClicked(int id) {
    if (Closing()) {
        return;
    }
    switch (Control(id)) {
    case Control::Done:
        // The same button serves as DONE and BACK. From the licences it leads straight to the
        // options, not back to the credits.
        if (view == View::Options) {
            Close();
        } else {
            ShowView(View::Options);
        }
        break;
    case Control::WebSite:
        (void)app.OpenWebPage(app.WebAddress(), false);
        break;
    case Control::HighScores:
        app.ShowHighScores();
        break;
    case Control::Credits:
        ShowView(View::Credits);
        break;
    case Control::Licences:
        ShowView(View::Licences);
        break;
    case Control::ResetHints:
        app.PlaySound(Sound::SelectAtom);
        app.gameHints.fill(0);
        // Only the dialog's next opening, with new buttons, makes it usable again; ShowView
        // changes visibility alone.
        Button(Control::ResetHints)->SetDisabled(true);
        // Clears the check box's state, so hints that were just reset are not kept off. The app
        // gets this value when the dialog closes, unlike the reset itself.
        disableHints = false;
        break;
    default:
        break;
    }
}

void OptionsDialog::OnSliderChanged(int id, double value) {
    // Any id but Sfx counts as music, so a third slider would need a branch of its own.
    if (SliderId(id) == SliderId::Sfx) {
        app.SetSfxVolume(value);
    } else {
        app.SetMusicVolume(value);
    }
}

void OptionsDialog::ShowView(View shown) {
    view = shown;
    const bool options = view == View::Options;
    for (Control c : OPTIONS_ONLY) {
        Button(c)->SetVisible(options);
    }
    sfxSlider->SetVisible(options);
    musicSlider->SetVisible(options);
    // Takes the web site button's place, which the loop above has just freed on the credits page.
    Button(Control::Licences)->SetVisible(view == View::Credits);
    // DrawOptionFace reads the label anew at each drawing, so changing the field is enough once a
    // repaint is asked for.
    Button(Control::Done)->label = options ? "DONE" : "BACK";
    MarkDirty();
}

void OptionsDialog::Draw(Kivo::Graphics& g) {
    MonitorDialog::Draw(g);
    switch (view) {
    case View::Options:
        DrawOptions(g);
        break;
    case View::Credits:
        DrawCredits(g);
        break;
    case View::Licences:
        DrawLicences(g);
        break;
    }
    // Done is the one button on all three pages, so it is drawn after the page, whichever that
    // was.
    DrawOptionFace(g, *Button(Control::Done));
}

void OptionsDialog::DrawHeading(Kivo::Graphics& g, const char* heading) const {
    // Centred on a point 5 pixels left of the middle: a heading 120 wide on a panel 400 wide
    // starts at 200 - 60 - 5 = 135.
    DrawText(g, MonitorFont(), GREEN, heading, width / 2 - TextWidth(MonitorFont(), heading) / 2 - 5,
             HEADING_Y);
}

void OptionsDialog::DrawOptions(Kivo::Graphics& g) const {
    DrawHeading(g, "GAME OPTIONS");
    // In the order of CHECK_BOXES; a box added or moved there must be added or moved here too.
    const bool states[] = {fullscreen, customCursors, colorblindFix, disableHints};
    for (size_t i = 0; i < std::size(CHECK_BOXES); ++i) {
        DrawText(g, MediumFont(), GREEN, CHECK_BOXES[i].label, CHECK_BOXES[i].labelAt.x,
                 CHECK_BOXES[i].labelAt.y);
        DrawCheckBox(g, *Button(CHECK_BOXES[i].id), states[i]);
    }
    // The marks come before the labels, as their fill reaches under the text and would otherwise
    // tint it.
    for (const Kivo::Slider* slider : {sfxSlider, musicSlider}) {
        if (slider->focusMarked) {
            DrawSliderMark(g, *slider);
        }
    }
    DrawTextRightAligned(g, MediumFont(), GREEN, "Sound FX", SLIDER_LABEL_RIGHT, 180);
    DrawTextRightAligned(g, MediumFont(), GREEN, "Music", SLIDER_LABEL_RIGHT, 200);
    // DrawOptionFace does not ask whether a button is visible, so this list must hold only buttons
    // that ShowView shows with the options.
    for (Control c : {Control::WebSite, Control::HighScores, Control::Credits, Control::ResetHints}) {
        DrawOptionFace(g, *Button(c));
    }
}

void OptionsDialog::DrawCredits(Kivo::Graphics& g) const {
    DrawHeading(g, "GAME CREDITS");
    for (const CreditRow& row : CREDITS) {
        if (row.role != nullptr) {
            // Roles end 5 pixels left of the middle and names begin 5 pixels right of it, whatever
            // their lengths.
            DrawTextRightAligned(g, SmallFont(), GREEN, row.role, width / 2 - 5, row.y);
        }
        // With green full and blue at 0, the rising red turns the names from green towards yellow
        // down the page.
        DrawText(g, SmallFont(), {row.red, 255, 0, 255}, row.names, width / 2 + 5, row.y);
    }
    DrawOptionFace(g, *Button(Control::Licences));
}

void OptionsDialog::DrawLicences(Kivo::Graphics& g) const {
    DrawHeading(g, "GAME CREDITS");
    // Without the font there is nothing to ask for a spacing, so the step is 0.
    const int lineHeight = SmallFont() != nullptr ? SmallFont()->GetLineSpacing() : 0;
    int lineY = LICENCES_Y;
    for (const char* line : LICENCES) {
        DrawTextCentred(g, SmallFont(), GREEN, line, TextCentre(), lineY);
        lineY += lineHeight;
    }
}

// The slider's row, its label with it, lit as a face under the mouse and framed in the light of
// a marked button.
void OptionsDialog::DrawSliderMark(Kivo::Graphics& g, const Kivo::Slider& slider) const {
    const Kivo::Rect r = PanelRect(slider);
    // Measured with the longer label for both sliders, so that the two frames have the same left
    // edge.
    const int left = SLIDER_LABEL_RIGHT - TextWidth(MediumFont(), "Sound FX") - SLIDER_MARK_MARGIN;
    // A slider at (132, 170) of 225 by 13 gives a row from y 167, 19 high, ending at x 132 + 225 +
    // 3 = 360.
    const Kivo::Rect row(left, r.y - SLIDER_MARK_MARGIN, r.x + r.width + SLIDER_MARK_MARGIN - left,
                         r.height + 2 * SLIDER_MARK_MARGIN);
    g.SetColor(SLIDER_MARK_FILL);
    g.FillRect(row);
    g.SetColor(SLIDER_MARK_EDGE);
    // Two outlines, one a pixel inside the other, make a frame two pixels thick. The outline
    // reaches x + width, hence the -1 and -3 that keep it on the fill.
    g.DrawRect(row.x, row.y, row.width - 1, row.height - 1);
    g.DrawRect(row.x + 1, row.y + 1, row.width - 3, row.height - 3);
}

void OptionsDialog::DrawCheckBox(Kivo::Graphics& g, const Kivo::ButtonWidget& box, bool on) const {
    const Kivo::Rect r = PanelRect(box);
    g.SetColor(BOX_FILL);
    g.FillRect(r);
    if (on) {
        g.SetColor(GREEN);
        // A box at (65, 210) gets its mark at (70, 215), with 5 pixels free all round.
        g.FillRect(r.x + CHECK_MARK_INSET, r.y + CHECK_MARK_INSET, CHECK_MARK_SIZE, CHECK_MARK_SIZE);
    }
}

void OptionsDialog::DrawOptionFace(Kivo::Graphics& g, const Kivo::ButtonWidget& button) const {
    // A copy keeps the colours set here out of the caller's graphics.
    Kivo::Graphics face(g);
    const Kivo::Rect r = PanelRect(button);
    // The held look needs the mouse over the button too: dragged off while still down, it loses
    // its fill.
    if (button.isDown && button.isOver) {
        face.SetColor(FACE_HELD);
        face.FillRect(r);
    } else if (button.isOver) {
        face.SetColor(FACE_OVER);
        face.FillRect(r);
    }
    // The last pixels inside the rectangle: x 85 and width 118 give 202, so the edge stays within
    // the button.
    const int right = r.x + r.width - 1;
    const int bottom = r.y + r.height - 1;
    face.SetColor(button.isDisabled ? EDGE_DISABLED : GREEN);
    face.DrawLine(r.x, r.y, right, r.y);
    face.DrawLine(r.x, bottom, right, bottom);
    face.DrawLine(r.x, r.y, r.x, bottom);
    face.DrawLine(right, r.y, right, bottom);
    // The label takes the edge's colour and so dims with it. For y 264 and height 25 its baseline
    // is 264 + 12 + 6 = 282.
    DrawTextCentred(face, MediumFont(), face.GetColor(), button.label, r.x + r.width / 2,
                    r.y + r.height / 2 + FACE_LABEL_DROP);
}
