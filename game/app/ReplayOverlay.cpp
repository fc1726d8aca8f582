/*
 * Paints a replay's state and keys on a shaded panel, and at the end the verdict over the middle
 * of the grid. The playback is fetched from the application for every draw and nothing of it is
 * kept here, so without one nothing is painted. PanelLines builds the text from speed, pause and
 * outcome, Draw centres it, and DrawVerdict paints one boxed line at a time.
 */
#include "game/app/ReplayOverlay.h"

#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "game/app/MoltrixApp.h"
#include "game/board/BoardLayout.h"

namespace {

constexpr int LINE_HEIGHT = 16;
constexpr int FIRST_BASELINE = 15; // below the panel's top
constexpr int PADDING = 8;
constexpr int VERDICT_LINE = 30;
constexpr Kivo::Color SHADE{0, 0, 0, 200}; // the options button beneath shows faintly
constexpr Kivo::Color TEXT{255, 255, 255, 255};
constexpr Kivo::Color MISMATCH{255, 90, 60, 255};
constexpr Kivo::Point GRID_MIDDLE{FIELD_X + FIELD_WIDTH / 2, FIELD_Y + FIELD_HEIGHT / 2};

} // namespace

ReplayOverlay::ReplayOverlay(MoltrixApp& owner) : app(owner) {
    acceptsMouse = false;
    hasTransparency = true;
    SetBounds(0, 0, owner.width, owner.height);
}

std::vector<std::string> ReplayOverlay::PanelLines() const {
    const ReplayPlayback* playback = app.Playback();
    if (playback == nullptr) {
        return {};
    }
    const bool over = playback->Outcome() != ReplayPlayback::Result::Playing;
    const std::string state = over               ? "REPLAY OVER"
                              : playback->paused ? "REPLAY PAUSED"
                                                 : "REPLAY " + std::to_string(playback->speed) + "X";
    if (over) {
        return {state, "Q  LEAVE"};
    }
    return {state, "P  PAUSE    F  FASTER", "Q  LEAVE"};
}

void ReplayOverlay::Update() {
    Widget::Update();
    // The playback's speed, pause and outcome change without a word to this widget, so every
    // update asks for a repaint.
    MarkDirty();
}

void ReplayOverlay::Draw(Kivo::Graphics& g) {
    const ReplayPlayback* playback = app.Playback();
    if (app.fonts.mouseoverFont == nullptr || playback == nullptr) {
        return;
    }
    Kivo::Graphics text(g);
    text.SetFont(app.fonts.mouseoverFont.get());
    const std::vector<std::string> lines = PanelLines();
    text.SetColor(SHADE);
    text.FillRect(REPLAY_PANEL);
    text.SetColor(TEXT);
    for (size_t k = 0; k < lines.size(); ++k) {
        const int lineWidth = text.StringWidth(lines[k]);
        text.DrawString(lines[k], REPLAY_PANEL.x + (REPLAY_PANEL.width - lineWidth) / 2,
                        REPLAY_PANEL.y + FIRST_BASELINE + LINE_HEIGHT * int(k));
    }
    if (playback->Outcome() != ReplayPlayback::Result::Playing) {
        // A refused replay is not Matched either, so its reason appears in the mismatch colour.
        DrawVerdict(text, playback->Verdict(), playback->Outcome() == ReplayPlayback::Result::Matched);
        if (!playback->OtherVersion().empty()) {
            DrawVerdict(text,
                        "RECORDED BY VERSION " + playback->OtherVersion() + ", THIS IS " MOLTRIX_VERSION,
                        false, VERDICT_LINE);
        }
    }
}

// Over the middle of the grid, so a mismatch cannot be missed.
void ReplayOverlay::DrawVerdict(Kivo::Graphics& text, const std::string& verdict, bool matched, int below) {
    const int verdictWidth = text.StringWidth(verdict);
    const int left = GRID_MIDDLE.x - verdictWidth / 2;
    const int baseline = GRID_MIDDLE.y + below;
    text.SetColor({0, 0, 0, 190});
    // The box reaches from 20 above the baseline to 10 below. The version line sits 30 lower, so
    // its box begins exactly where the first one ends.
    text.FillRect(left - PADDING, baseline - 20, verdictWidth + 2 * PADDING, VERDICT_LINE);
    text.SetColor(matched ? TEXT : MISMATCH);
    text.DrawString(verdict, left, baseline);
}
