/*
 * Asks for a name for a final score and hands both to the high-score table. Update advances
 * colourPhase and pulse, and Draw turns them into a picture: one running colour index passes
 * through DrawTitle, DrawScore and DrawPrompt in that order, so each carries on where the one
 * before stopped. AllowKey sorts the keys between the name entry, the buttons and a controller's
 * spelling. The SAVE button and Enter both end in Save, and each checks Closing first, so that one
 * score is not stored twice.
 */
#include "game/screens/NewHighScoreDialog.h"

#include "framework/app/AppMessage.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameSound.h"
#include "game/app/ImagePool.h"
#include "game/app/MoltrixApp.h"
#include "game/screens/HighScoreTable.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/ScreenText.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr int32_t PANEL_X = 110;
// The colours move on by one entry every 20 updates, as the index is the whole part of the phase.
constexpr float COLOUR_PHASE_STEP = 0.05f;
constexpr float COLOUR_CYCLE_LENGTH = 256;
constexpr int TITLE_Y = 202;
constexpr int TRAIL_COPIES = 6; // at y 220, 217, ..., 205 with alpha 0, 12, ..., 60
constexpr int TRAIL_STEP_Y = 3;
constexpr int TRAIL_STEP_ALPHA = 12;
constexpr int SCORE_Y = 180;
constexpr int ARROWS_Y = 171; // their vertical centre
constexpr int EXCLAMATION_Y = 235;
constexpr int PROMPT_Y = 270;
constexpr int SCORE_MIN_RED_GREEN = 175;
constexpr int DIM_ALPHA = 128;
const Kivo::Color FACE(0, 255, 0);

const char* const EXCLAMATIONS[NewHighScoreDialog::EXCLAMATION_COUNT] = {
    "Totally atomic!",       "Molecular, dude!",    "That's positronic!", "Radioactive!",
    "You da macromolecule!", "Electrifying!",       "Totally Nuclear!",   "You da matter!",
    "You're nucleariffic!",  "Totally particulate!"};

// Clear outside and behind the text, light text, white cursor, black selected text.
constexpr int ENTRY_COLORS[][4] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {240, 240, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}};

const Kivo::Rect NAME_ENTRY_PLACE(94, 279, 228, 32); // at x 204 on the screen

// The cycle's entry at a running index, with `alpha`.
Kivo::Color Entry(const std::array<Kivo::Color, 256>& cycle, int index, int alpha) {
    // In C++ the remainder of a negative index is negative or zero, so 256 is added before the
    // second remainder. DrawScore does pass such indices: -7 gives -7 + 256 = 249.
    Kivo::Color c = cycle[size_t((index % 256 + 256) % 256)];
    c.alpha = alpha;
    return c;
}

} // namespace

NewHighScoreDialog::NewHighScoreDialog(MoltrixApp& owner, int32_t finalScore, HighScoreTable& scores)
    : MonitorDialog(owner, false, PANEL_X), score(finalScore), table(scores),
      exclamation(owner.random.Range(EXCLAMATION_COUNT)) {
    auto entry = std::make_unique<Kivo::EditWidget>(int(Control::NameEntry), this);
    // Without the font the entry is still made and keeps the font it came with.
    if (MediumFont() != nullptr) {
        entry->SetFont(MediumFont());
    }
    entry->maxChars = MAX_NAME_CHARS;
    entry->maxPixels = MAX_NAME_PIXELS;
    entry->SetColors(ENTRY_COLORS, int(std::size(ENTRY_COLORS)));
    nameEntry = AddChild(std::move(entry), NAME_ENTRY_PLACE);
    save = AddButton(int(Control::Save), "SAVE", {120, 325, 80, 27});
    cancel = AddButton(int(Control::Cancel), "CANCEL", {212, 325, 80, 27});
}

void NewHighScoreDialog::SetBounds(int newX, int newY, int newWidth, int newHeight) {
    MonitorDialog::SetBounds(newX, newY, newWidth, newHeight);
    // Focus is given only once the manager knows the entry; before that only the places are set.
    if (manager != nullptr && manager->HasWidget(nameEntry)) {
        manager->SetFocus(nameEntry);
    }
}

void NewHighScoreDialog::Update() {
    if (manager != nullptr) {
        // Done on each update, the entry last, so that it ends up in front of both buttons.
        manager->BringToFront(save);
        manager->BringToFront(cancel);
        manager->BringToFront(nameEntry);
    }
    MonitorDialog::Update();
    colourPhase += COLOUR_PHASE_STEP;
    if (colourPhase >= COLOUR_CYCLE_LENGTH) {
        // Subtracting the length instead of setting 0 keeps the fraction, so the speed stays even.
        // The phase stays below 256 and its whole part is a valid entry, 0..255.
        colourPhase -= COLOUR_CYCLE_LENGTH;
    }
    pulse += PULSE_STEP;
    // 300 itself is still shown; the next step, 304, becomes 0. A round is 76 updates.
    if (pulse > PULSE_END) {
        pulse = 0;
    }
}

void NewHighScoreDialog::OnButtonClicked(int id) {
    // A second click on SAVE during the slide would insert the score again.
    if (Closing()) {
        return;
    }
    if (Control(id) == Control::Save) {
        Save();
    } else if (Control(id) == Control::Cancel) {
        Close();
    }
}

void NewHighScoreDialog::Save() {
    const int voice = app.random.Range(int(app.sounds.praise.size()));
    // An empty slot among the voices only means silence; the score is stored all the same.
    if (app.sounds.praise[size_t(voice)] != nullptr) {
        app.sounds.praise[size_t(voice)]->Play();
    }
    table.InsertScore(score, nameEntry->text);
    Close();
}

void NewHighScoreDialog::OnEditEnter(int /*id*/, const std::string& /*text*/) {
    if (!Closing()) {
        Save();
    }
}

// The name entry keeps the keyboard so that typing always reaches it; the keys that work the
// buttons are taken from it here. The arrows stay with the entry's cursor unless a button is
// marked (up and down reach the buttons from the entry), and Enter presses a marked button. A
// controller's directions spell the name while no button is marked.
bool NewHighScoreDialog::AllowKey(int /*id*/, int key) {
    namespace VK = Kivo::VirtualKey;
    const bool marked = Marked() != nullptr;
    // PadNameKey stands last because it changes the name: it may run only for a controller's key
    // while no button is marked.
    if (!marked && manager != nullptr && manager->KeyFromController() && PadNameKey(key)) {
        return false;
    }
    // Example: LEFT with no button marked is left to the entry and moves its cursor; with SAVE
    // marked it goes to ButtonKey.
    const bool forButtons = key == VK::TAB || key == VK::ESCAPE || key == VK::UP || key == VK::DOWN ||
                            (marked && (key == VK::LEFT || key == VK::RIGHT || key == VK::RETURN));
    if (!forButtons) {
        return true;
    }
    (void)ButtonKey(key);
    // The key is kept from the entry whatever ButtonKey made of it.
    return false;
}

// A controller spells the name a character at a time, the one it works on selected: up and down
// step it, left and right move along the name, and right past its end marks SAVE.
bool NewHighScoreDialog::PadNameKey(int key) {
    namespace VK = Kivo::VirtualKey;
    switch (key) {
    case VK::UP:
    case VK::DOWN:
        nameEntry->StepCharacter(key == VK::DOWN);
        return true;
    case VK::LEFT:
        // The result is not looked at here: unlike RIGHT at the end, LEFT at the start of the name
        // does not move on to the buttons.
        nameEntry->StepPlace(true);
        return true;
    case VK::RIGHT:
        if (!nameEntry->StepPlace(false)) {
            (void)ButtonKey(key);
        }
        return true;
    default:
        // Other keys, Enter among them, go on to the ordinary rules in AllowKey.
        return false;
    }
}

bool NewHighScoreDialog::AllowChar(int /*id*/, char /*c*/) {
    return true;
}

bool NewHighScoreDialog::AllowText(int /*id*/, const std::string& newText) {
    // An empty text passes. Bytes above 127 are refused whether char is signed or not: they are
    // then either below 32 or above 126.
    return std::all_of(newText.begin(), newText.end(), [](char c) { return c >= 32 && c <= 126; });
}

const char* NewHighScoreDialog::Exclamation(int i) {
    // An index outside the table takes the nearest end: -1 gives the first text, 12 the last.
    return EXCLAMATIONS[std::clamp(i, 0, EXCLAMATION_COUNT - 1)];
}

// With pulse in steps of 4, the arrows stand near for 0..48, are hidden for 52..148 and stand
// further out for 152..300: 13, 25 and 38 updates.
std::optional<int> NewHighScoreDialog::ArrowDistance(int32_t at) {
    if (at < 50) {
        return 16;
    }
    if (at > 150) {
        return 22;
    }
    return std::nullopt;
}

void NewHighScoreDialog::Draw(Kivo::Graphics& g) {
    MonitorDialog::Draw(g);
    const Cycle cycle = ScoreColourCycle(255);
    // Nine entries are used in a frame. From phase 1.0 the title takes 1..7, the score counts 8
    // and the prompt 9.
    int entry = int(colourPhase);
    DrawTitle(g, cycle, entry);
    DrawScore(g, cycle, entry);
    DrawPrompt(g, cycle, entry);
    if (app.images.hsTextEdit != nullptr) {
        // The entry's position is taken relative to the dialog's own, as the drawing here is in
        // panel coordinates.
        app.images.hsTextEdit->Draw(g, nameEntry->x - x, nameEntry->y - y);
    }
    DrawButtons(g);
}

void NewHighScoreDialog::DrawTitle(Kivo::Graphics& g, const Cycle& cycle, int& entry) const {
    // From the lowest and faintest copy up to the title, so that each lies over the one before.
    // The first has alpha 0 and cannot be seen, but it still uses up a colour entry.
    for (int copy = 0; copy < TRAIL_COPIES; ++copy) {
        const int copyY = TITLE_Y + TRAIL_STEP_Y * (TRAIL_COPIES - copy);
        DrawTextCentred(g, MonitorFont(), Entry(cycle, entry++, TRAIL_STEP_ALPHA * copy),
                        "A NEW HIGH SCORE!!!", width / 2, copyY);
    }
    DrawTextCentred(g, MonitorFont(), Entry(cycle, entry++, 255), "A NEW HIGH SCORE!!!", width / 2, TITLE_Y);
}

void NewHighScoreDialog::DrawScore(Kivo::Graphics& g, const Cycle& cycle, int& entry) const {
    // The cycle is read from its far end, so the score's colours run against the title's: count 8
    // reads entry 247.
    Kivo::Color c = Entry(cycle, 255 - entry++, 255);
    // Red and green are raised to 175 at least, which keeps the score light: (0, 40, 255) becomes
    // (175, 175, 255).
    c.red = std::max(c.red, SCORE_MIN_RED_GREEN);
    c.green = std::max(c.green, SCORE_MIN_RED_GREEN);
    Kivo::Font* font = app.fonts.scoreFont.get();
    const std::string text = std::to_string(score);
    DrawTextCentred(g, font, c, text, width / 2, SCORE_Y);
    const std::optional<int> d = ArrowDistance(pulse);
    const ImageRef* left = app.images.highScoreArrowCels[0];
    const ImageRef* right = app.images.highScoreArrowCels[1];
    if (!d || left == nullptr || right == nullptr) {
        return;
    }
    const int textLeft = width / 2 - TextWidth(font, text) / 2;
    // Measured from the left edge, as halving loses a pixel of an odd width: 101 pixels reach from
    // 50 left of the centre to 51 right of it.
    const int textRight = textLeft + TextWidth(font, text);
    // A copy, so that the tinting of images does not stay on in the caller's graphics.
    Kivo::Graphics tinted(g);
    tinted.SetColorizeImages(true);
    tinted.SetColor(c);
    left->Draw(tinted, textLeft - *d - left->width / 2, ARROWS_Y - left->height / 2);
    right->Draw(tinted, textRight + *d - right->width / 2, ARROWS_Y - right->height / 2);
}

void NewHighScoreDialog::DrawPrompt(Kivo::Graphics& g, const Cycle& cycle, int& entry) const {
    // One entry for both texts: they share a colour, and only the exclamation's alpha changes.
    const int shared = entry++;
    DrawTextCentred(g, MediumFont(), Entry(cycle, shared, ExclamationDim(pulse) ? DIM_ALPHA : 255),
                    Exclamation(exclamation), width / 2, EXCLAMATION_Y);
    DrawTextCentred(g, SmallFont(), Entry(cycle, shared, 255), "Enter your name!", width / 2, PROMPT_Y);
}

void NewHighScoreDialog::DrawButtons(Kivo::Graphics& g) const {
    DrawButtonFace(g, *save, FACE);
    DrawButtonFace(g, *cancel, FACE);
}
