/*
 * Shows both high score tables on a panel between sliding doors and starts kept replays from
 * there. `Update` advances the stage, and `React` turns its moments into sounds, the showing of
 * the buttons and, at the end, the screen's own removal. The buttons draw nothing themselves and
 * just take the mouse; `Draw` paints their faces, moved by the same offset as the panel. Choosing
 * to return sets `leaving`, after which `Update` asks the stage to leave instead of arrive.
 */
#include "game/screens/HighScoreScreen.h"

#include "framework/app/AppMessage.h"
#include "framework/core/FileSystem.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameSound.h"
#include "game/app/ImagePool.h"
#include "game/app/MoltrixApp.h"
#include "game/replay/ReplayStore.h"
#include "game/screens/HighScoreTable.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/ScreenText.h"

#include <algorithm>
#include <string>

namespace {

// Where the doors' picture is cut: 303 for the left and 337 for the right make up 640 pixels.
constexpr int LEFT_DOOR_WIDTH = 303;
// The colours move one whole step in about 25 updates (25 * 0.04 = 1), and once round the 256 in
// about 6400.
constexpr float COLOUR_PHASE_STEP = 0.04f;
constexpr float COLOUR_CYCLE_LENGTH = 256;
constexpr Kivo::Rect RETURN_BOUNDS{217, 380, 206, 37};
constexpr int RETURN_BASELINE_LIFT = 12; // above the button's bottom
constexpr int ROWS_Y = 210;
constexpr int ROW_STEP = 18;
constexpr int TODAYS_BEST_Y = 345;
constexpr int WATCH_BASELINE_LIFT = 6;
// The watch buttons: the last game beside RETURN TO GAME, each best under its table.
constexpr Kivo::Rect WATCH_BOUNDS[] = {{95, 388, 116, 21}, {142, 352, 120, 20}, {367, 352, 120, 20}};
constexpr const char* WATCH_LABELS[] = {"WATCH LAST GAME", "WATCH BEST GAME", "WATCH BEST GAME"};
constexpr int REFUSAL_Y = 151;
constexpr int REFUSAL_LINE = 14;
const Kivo::Color REFUSAL(255, 120, 60, 255);
const Kivo::Color TITLE(0, 255, 0, 200);
const Kivo::Color HEADINGS(175, 255, 60, 255);

struct TablePlace {
    int nameX;
    int scoreRight;
    int centreX;
    const char* heading;
};

// In the order of `app.highScores`, since `Draw` uses one index for both. Each centre is the
// middle of its columns: (105 + 300) / 2 gives 202.
constexpr TablePlace TABLES[] = {
    {.nameX = 105, .scoreRight = 300, .centreX = 202, .heading = "STRATEGY SCORES"},
    {.nameX = 330, .scoreRight = 525, .centreX = 427, .heading = "ACTION SCORES"}};

void Play(const std::unique_ptr<GameSound>& sound) {
    if (sound != nullptr) {
        sound->Play();
    }
}

} // namespace

HighScoreScreen::HighScoreScreen(MoltrixApp& owner) : app(owner), stage(0) {
    doors = app.imagePool->LoadImage("images\\menudoors");
    leftDoor = app.imagePool->MakeRegion(doors, 0, 0, LEFT_DOOR_WIDTH, 480);
    rightDoor = app.imagePool->MakeRegion(doors, LEFT_DOOR_WIDTH, 0, 337, 480);
    panel = app.imagePool->LoadImage("images\\menupanel");
    // The stage was made with height 0 because the panel's height is known only once the picture
    // is loaded; without a picture it stays 0.
    stage = MenuStage(panel != nullptr ? panel->height : 0);
    hasTransparency = true;
    returnButton = std::make_unique<Kivo::ButtonWidget>(RETURN_ID, this);
    returnButton->drawsNothing = true;
    returnButton->showsHandCursor = true;
    returnButton->SetBoundsRect(RETURN_BOUNDS);
    returnButton->SetVisible(false);
    const ReplayStore store(Kivo::UserFolder());
    // In the order of the button ids, WATCH_BOUNDS and WATCH_LABELS: index k belongs to id
    // WATCH_LAST_ID + k.
    watchFiles = {store.LastPath(), store.BestPath(0), store.BestPath(1)};
    for (size_t k = 0; k < watchButtons.size(); ++k) {
        std::error_code ignored;
        // Looked up once, here. With the error code, a path that cannot be examined counts as not
        // offered instead of throwing.
        watchOffered[k] = std::filesystem::is_regular_file(watchFiles[k], ignored);
        auto& button = watchButtons[k];
        button = std::make_unique<Kivo::ButtonWidget>(WATCH_LAST_ID + int(k), this);
        button->drawsNothing = true;
        button->showsHandCursor = true;
        button->SetBoundsRect(WATCH_BOUNDS[k]);
        button->SetVisible(false);
    }
}

HighScoreScreen::~HighScoreScreen() {
    // The two halves go before the picture they were cut from.
    for (ImageRef* picture : {leftDoor, rightDoor, panel, doors}) {
        app.imagePool->Release(picture);
    }
}

void HighScoreScreen::OnAttach(Kivo::WidgetManager* newManager) {
    Widget::OnAttach(newManager);
    for (const auto& button : watchButtons) {
        newManager->AddWidget(button.get());
        newManager->BringToFront(button.get());
    }
    newManager->AddWidget(returnButton.get());
    newManager->BringToFront(returnButton.get());
    // Must be read before `SetFocus`, or the screen would remember itself as the widget to give
    // the focus back to.
    previousFocus = newManager->focusWidget;
    newManager->SetFocus(this);
}

void HighScoreScreen::OnKeyDown(int key) {
    namespace VK = Kivo::VirtualKey;
    // A hidden button means the panel has not landed yet. Press and click are both sent, so the
    // key sounds and acts as the mouse does.
    if ((key == VK::RETURN || key == VK::ESCAPE) && returnButton->isVisible && !leaving) {
        OnButtonPressed(RETURN_ID);
        OnButtonClicked(RETURN_ID);
    }
}

// The buttons belong to this screen, so the manager has to let go of them before they are
// destroyed with it.
void HighScoreScreen::OnDetach(Kivo::WidgetManager* oldManager) {
    oldManager->RemoveWidget(returnButton.get());
    for (const auto& button : watchButtons) {
        oldManager->RemoveWidget(button.get());
    }
    Widget::OnDetach(oldManager);
}

void HighScoreScreen::OnButtonPressed(int /*id*/) {
    if (app.capClick != nullptr) {
        app.capClick->Play();
    }
}

void HighScoreScreen::OnButtonClicked(int id) {
    if (id == RETURN_ID) {
        leaving = true;
        // Hidden at once, so that no replay can be started while the panel goes away.
        ShowButtons(false);
        return;
    }
    // Id 2, for example, gives k = 1, the best strategy game.
    const int k = id - WATCH_LAST_ID;
    if (k < 0 || k >= WATCH_COUNT || leaving) {
        return;
    }
    // The replay plays above everything; this screen is here again when it is left.
    std::string error;
    // A replay that starts clears the reason left by an earlier refusal.
    refusal = app.WatchReplay(watchFiles[size_t(k)], error) ? "" : error;
    MarkDirty();
}

void HighScoreScreen::ShowButtons(bool shown) {
    returnButton->SetVisible(shown);
    for (size_t k = 0; k < watchButtons.size(); ++k) {
        watchButtons[k]->SetVisible(shown && watchOffered[k]);
    }
    if (shown && manager != nullptr) {
        for (const auto& button : watchButtons) {
            manager->BringToFront(button.get());
        }
        manager->BringToFront(returnButton.get());
    }
}

void HighScoreScreen::Update() {
    Widget::Update();
    colourPhase += COLOUR_PHASE_STEP;
    if (colourPhase >= COLOUR_CYCLE_LENGTH) {
        colourPhase -= COLOUR_CYCLE_LENGTH;
    }
    // May remove this screen from its manager; the lines below still use its fields, which is why
    // `React` has it deleted later and not at once.
    React(leaving ? stage.Leave() : stage.Arrive(CLOSED_DELAY));
    hasTransparency = stage.ShowsBeneath();
    int watchHovered = 0;
    for (size_t k = 0; k < watchButtons.size(); ++k) {
        // Bit k stands for button k: hovering the last one gives 4.
        watchHovered |= watchButtons[k]->isVisible && watchButtons[k]->isOver ? 1 << k : 0;
    }
    // `colourIndex` drops the fraction, so the colour cycle alone causes a repaint about every
    // 25th update and not on each one.
    const Look now{.doorOffset = stage.doorOffset,
                   .panelOffset = stage.panelOffset,
                   .alpha = stage.alpha,
                   .colourIndex = int(colourPhase),
                   .returnHovered = returnButton->isVisible && returnButton->isOver,
                   .watchHovered = watchHovered,
                   .refused = !refusal.empty()};
    if (!(now == shown)) {
        shown = now;
        // Open doors let what lies beneath show between them, which then repaints too.
        if (stage.ShowsBeneath()) {
            Invalidate();
        } else {
            MarkDirty();
        }
    }
}

void HighScoreScreen::React(const MenuStage::Moments& moments) {
    if (moments.doorsClosed) {
        Play(app.sounds.doorSlam);
    }
    if (moments.panelLanded) {
        Play(app.sounds.swoop);
        if (manager != nullptr) {
            ShowButtons(true);
        }
    }
    if (moments.doorsOpening) {
        Play(app.sounds.doorOpen);
    }
    if (moments.doorsOpen && manager != nullptr) {
        // Kept in a local, since `manager` may no longer be set once the widget is removed.
        Kivo::WidgetManager* owner = manager;
        owner->RemoveWidget(this);
        // The manager gives the focus only to a widget it still holds.
        owner->SetFocus(previousFocus);
        app.DeleteWidgetLater(this);
    }
}

void HighScoreScreen::Draw(Kivo::Graphics& g) {
    DrawDoorsAndPanel(g);
    // Everything on the panel moves with it: at a panel offset of 100 the first score row is drawn
    // at 210 - 100 = 110.
    const int dy = -stage.panelOffset;
    DrawReturnFace(g, dy);
    DrawWatchFaces(g, dy);
    DrawHeadings(g, dy);
    for (size_t t = 0; t < std::size(TABLES); ++t) {
        DrawTable(g, app.highScores[t], TABLES[t].nameX, TABLES[t].scoreRight, TABLES[t].centreX, dy);
    }
}

void HighScoreScreen::DrawDoorsAndPanel(Kivo::Graphics& g) const {
    // A negative offset counts as closed. At 50 the left half is drawn at -50 and the right at
    // 353.
    const int slid = std::max(stage.doorOffset, 0);
    if (leftDoor != nullptr && rightDoor != nullptr) {
        leftDoor->Draw(g, -slid, 0);
        rightDoor->Draw(g, LEFT_DOOR_WIDTH + slid, 0);
    }
    if (panel != nullptr) {
        panel->Draw(g, 320 - panel->width / 2, stage.PanelY());
    }
}

void HighScoreScreen::DrawReturnFace(Kivo::Graphics& g, int dy) const {
    // Visibility is tested too, so that a button not yet shown or already hidden is not painted as
    // hovered.
    const bool over = returnButton->isVisible && returnButton->isOver;
    const int a = stage.alpha;
    const Kivo::Rect r(RETURN_BOUNDS.x, RETURN_BOUNDS.y + dy, RETURN_BOUNDS.width, RETURN_BOUNDS.height);
    g.SetColor({over ? 128 : 0, 128, 0, a / 2});
    g.FillRect(r);
    DrawTextCentred(g, app.mainFont.get(), {over ? 255 : 0, 255, 0, a}, "RETURN TO GAME", r.x + r.width / 2,
                    r.y + r.height - RETURN_BASELINE_LIFT);
}

void HighScoreScreen::DrawButtonFace(Kivo::Graphics& g, const Kivo::ButtonWidget& button, Kivo::Font* font,
                                     const char* label, int dy) const {
    const bool over = button.isVisible && button.isOver;
    const int a = stage.alpha;
    const Kivo::Rect r(button.x, button.y + dy, button.width, button.height);
    g.SetColor({over ? 128 : 0, 128, 0, a / 2});
    g.FillRect(r);
    DrawTextCentred(g, font, {over ? 255 : 0, 255, 0, a}, label, r.x + r.width / 2,
                    r.y + r.height - WATCH_BASELINE_LIFT);
}

void HighScoreScreen::DrawWatchFaces(Kivo::Graphics& g, int dy) const {
    for (size_t k = 0; k < watchButtons.size(); ++k) {
        // Painted from `watchOffered`, not from visibility, so the faces ride in and out with the
        // panel while the buttons are hidden.
        if (watchOffered[k]) {
            DrawButtonFace(g, *watchButtons[k], app.monitorFontSmall.get(), WATCH_LABELS[k], dy);
        }
    }
    if (!refusal.empty()) {
        DrawTextCentred(g, app.monitorFontSmall.get(), REFUSAL, "That replay cannot be played:", 320,
                        REFUSAL_Y + dy);
        DrawTextCentred(g, app.monitorFontSmall.get(), REFUSAL, refusal, 320, REFUSAL_Y + REFUSAL_LINE + dy);
    }
}

void HighScoreScreen::DrawHeadings(Kivo::Graphics& g, int dy) const {
    DrawTextCentred(g, app.fonts.announceFont.get(), TITLE, "ATOMIC", 320, 100 + dy);
    DrawTextCentred(g, app.fonts.announceFont.get(), TITLE, "HIGH SCORES", 320, 135 + dy);
    for (const TablePlace& place : TABLES) {
        DrawTextCentred(g, app.monitorFont.get(), HEADINGS, place.heading, place.centreX, 180 + dy);
        DrawTextCentred(g, app.monitorFont.get(), HEADINGS, "TODAY'S BEST", place.centreX, 315 + dy);
    }
}

void HighScoreScreen::DrawTable(Kivo::Graphics& g, const HighScoreTable& table, int nameX, int scoreRight,
                                int centreX, int dy) const {
    const std::array<Kivo::Color, 256> cycle = ScoreColourCycle(stage.alpha);
    const auto colourOfRow = [&cycle, this](int row) {
        // The remainder wraps the cycle: at phase 254, row 3 gets colour 257 % 256 = 1.
        return cycle[size_t((int(colourPhase) + row) % 256)];
    };
    Kivo::Font* medium = app.monitorFontMedium.get();
    for (int k = 0; k < HighScoreTable::PLACES; ++k) {
        const int rowY = ROWS_Y + ROW_STEP * k + dy;
        DrawText(g, medium, colourOfRow(k), table.DisplayName(k), nameX, rowY);
        DrawTextRightAligned(g, medium, colourOfRow(k), std::to_string(table.Score(k)), scoreRight, rowY);
    }
    // Takes the colour after the last place's, so the run of colours goes on into this row.
    const Kivo::Color todays = colourOfRow(HighScoreTable::PLACES);
    if (table.HasTodaysBest()) {
        DrawText(g, medium, todays, table.TodaysBestDisplayName(), nameX, TODAYS_BEST_Y + dy);
        DrawTextRightAligned(g, medium, todays, std::to_string(table.TodaysBestScore()), scoreRight,
                             TODAYS_BEST_Y + dy);
    } else {
        DrawTextCentred(g, medium, todays, "None Yet!", centreX, TODAYS_BEST_Y + dy);
    }
}
