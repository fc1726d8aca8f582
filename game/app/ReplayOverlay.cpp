#include "game/app/ReplayOverlay.h"

#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "game/app/MoltrixApp.h"

namespace {

constexpr int OVERLAY_TOP = 452;
constexpr int OVERLAY_HEIGHT = 25;
constexpr int TEXT_BASELINE = 16; // below the box's top
constexpr int PADDING = 5;

} // namespace

ReplayOverlay::ReplayOverlay(MoltrixApp& owner) : app(owner) {
    acceptsMouse = false;
    hasTransparency = true;
    SetBounds(0, OVERLAY_TOP, owner.width, OVERLAY_HEIGHT);
}

std::string ReplayOverlay::Text() const {
    const ReplayPlayback* playback = app.Playback();
    if (playback == nullptr) {
        return "";
    }
    if (playback->Outcome() != ReplayPlayback::Result::Playing) {
        return playback->Verdict() + "   Q: LEAVE";
    }
    const std::string state =
        playback->paused ? "REPLAY PAUSED" : "REPLAY " + std::to_string(playback->speed) + "X";
    return state + "   P: PAUSE   F: FASTER   Q: LEAVE";
}

void ReplayOverlay::Update() {
    Widget::Update();
    MarkDirty();
}

void ReplayOverlay::Draw(Kivo::Graphics& g) {
    if (app.fonts.mouseoverFont == nullptr) {
        return;
    }
    const std::string line = Text();
    Kivo::Graphics text(g);
    text.SetFont(app.fonts.mouseoverFont.get());
    const int textWidth = text.StringWidth(line);
    const int left = (width - textWidth) / 2;
    text.SetColor({0, 0, 0, 128});
    text.FillRect(left - PADDING, 0, textWidth + 2 * PADDING, OVERLAY_HEIGHT);
    const ReplayPlayback* playback = app.Playback();
    const bool mismatch = playback != nullptr && playback->Outcome() != ReplayPlayback::Result::Playing &&
                          playback->Outcome() != ReplayPlayback::Result::Matched;
    text.SetColor(mismatch ? Kivo::Color{255, 90, 60, 255} : Kivo::Color{255, 255, 255, 255});
    text.DrawString(line, left, TEXT_BASELINE);
}
