#pragma once

#include "framework/graphics/Rect.h"
#include "game/board/Coordinates.h"

// Where the board screen's pieces sit on the 640 x 480 screen. The board widget draws and hit-tests
// with these and the data generator paints and places the machine pieces with them, so the artwork
// and the screen agree. The rules never include this: they speak play-field pixels only.

// The play field's top-left corner on the screen; the field is FIELD_WIDTH x FIELD_HEIGHT.
constexpr int FIELD_X = 165;
constexpr int FIELD_Y = 40;
constexpr Kivo::Rect FIELD_BOUNDS{FIELD_X, FIELD_Y, FIELD_WIDTH, FIELD_HEIGHT};

[[nodiscard]] constexpr Kivo::Point FieldToScreen(FieldPoint p) {
    return {p.x + FIELD_X, p.y + FIELD_Y};
}
[[nodiscard]] constexpr FieldPoint ScreenToField(Kivo::Point p) {
    return {p.x - FIELD_X, p.y - FIELD_Y};
}

// The machine pieces: the top-left corner of each image on the screen.
constexpr Kivo::Point RIM_AT{0, 0};                 // images\atomicrim, the frame around the grid
constexpr Kivo::Point METER_STRIP_AT{165, 0};       // atomicmachine(levelmeter): meter channel, geiger
constexpr Kivo::Point GEIGER_GLOW_AT{349, 8};       // images\geigerglow over the geiger dial
constexpr Kivo::Point SCORE_HOUSING_AT{0, 0};       // atomicmachine(score), then levelandscore over it
constexpr Kivo::Point SCORE_TEXT_CENTRE{65, 65};    // the score is centred on x and drawn at y
constexpr Kivo::Point LEVEL_DIGITS_AT{125, 56};     // two digit cels side by side
constexpr int LEVEL_DIGIT_WIDTH = 12;               // a digit cel of images\levelnumbers
constexpr Kivo::Point BONUS_FRAME_AT{0, 106};       // images\bonusframe fully slid in
constexpr Kivo::Point MASCOT_MONITOR_AT{5, 250};    // atomicmachine(zandormonitor), before boardRise
constexpr Kivo::Point MASCOT_COAT_AT{15, 384};      // images\coat
constexpr Kivo::Point MASCOT_HEAD_AT{24, 298};      // images\smallzandorhead
constexpr Kivo::Point BOMB_PANEL_AT{165, 400};      // atomicmachine(bomber)
constexpr Kivo::Point BOMB_CAP_AT{343, 394};        // atomicmachine(bombercap) over the bomb button
constexpr Kivo::Point METER_LIGHT_LEFT_AT{196, 4};  // images\toplights at the meter's left end
constexpr Kivo::Point METER_LIGHT_RIGHT_AT{575, 4}; // and at its right end

// The side buttons and the bomb button.
constexpr Kivo::Rect MENU_BUTTON_BOUNDS{22, 448, 100, 32};
constexpr Kivo::Rect OPTIONS_BUTTON_BOUNDS{22, 254, 100, 32};
constexpr Kivo::Rect BOMB_BUTTON_BOUNDS{356, 427, 68, 46};

// One band of the molecule meter on the screen, in its colour.
struct MeterBand {
    int x = 0, y = 0, width = 0, height = 0;
    int red = 0, green = 0, blue = 0;
};

// Band 0-3 of a meter that looks `fraction` full: bands 0 and 1 (upper, lower) grow from the left
// end, 2 and 3 from the right end, towards the middle.
[[nodiscard]] constexpr MeterBand MeterBandAt(float fraction, int index) {
    constexpr int LEFT_X = 217, LEFT_LENGTH = 112;
    constexpr int RIGHT_END_X = 570, RIGHT_LENGTH = 118;
    bool left = index < 2;
    int width = static_cast<int>(fraction * static_cast<float>(left ? LEFT_LENGTH : RIGHT_LENGTH));
    int x = left ? LEFT_X : RIGHT_END_X - width;
    if (index % 2 == 0) {
        return {x, 18, width, 8, 100, 255, 100};
    }
    return {x, 26, width, 6, 150, 255, 150};
}

// The geiger needle turns about GEIGER_CENTRE and runs from the inner to the outer radius.
constexpr Kivo::Point GEIGER_CENTRE{389, 60};
constexpr int GEIGER_NEEDLE_INNER = 18;
constexpr int GEIGER_NEEDLE_OUTER = 30;

// The two bomb charge bars start at these x and grow away from each other.
constexpr int BOMB_BAR_LEFT_X = 214;
constexpr int BOMB_BAR_RIGHT_X = 438;
constexpr int BOMB_BAR_Y = 440;

// The regions that show a tooltip or open an information panel.
constexpr Kivo::Rect GEIGER_REGION{358, 11, 61, 45};           // x 358-418, y 11-55
constexpr Kivo::Rect METER_REGION{216, 16, 356, 19};           // x 216-571, y 16-34
constexpr Kivo::Rect MASCOT_MONITOR_REGION{26, 305, 108, 132}; // x 26-133, y 305-436
constexpr Kivo::Rect BOMB_BAR_LEFT_REGION{212, 440, 132, 20};  // x 212-343, y 440-459
constexpr Kivo::Rect BOMB_BAR_RIGHT_REGION{437, 440, 132, 20}; // x 437-568, y 440-459

// Whether a screen point lies in a region (right and bottom edges excluded, as widgets hit-test).
[[nodiscard]] constexpr bool InRegion(const Kivo::Rect& region, Kivo::Point p) {
    return p.x >= region.x && p.x < region.x + region.width && p.y >= region.y &&
           p.y < region.y + region.height;
}

// The pan of a sound made at screen x: a little towards the side it comes from (the far side at
// most 6 dB down), so the voice comes from the monitor without leaving one ear.
[[nodiscard]] constexpr int PanAtScreenX(int x) {
    constexpr int HALF_WIDTH = 320, MOST = 600;
    const int from = x < 0 ? -HALF_WIDTH : (x > 2 * HALF_WIDTH ? HALF_WIDTH : x - HALF_WIDTH);
    return from * MOST / HALF_WIDTH;
}

// The magnet's arrows, two at the edge it pulls towards.
constexpr Kivo::Point MAGNET_ARROWS_RIGHT[2] = {{563, 50}, {563, 353}};
constexpr Kivo::Point MAGNET_ARROWS_LEFT[2] = {{0, 50}, {0, 353}};
constexpr Kivo::Point MAGNET_ARROWS_DOWN[2] = {{172, 403}, {527, 403}};
constexpr Kivo::Point MAGNET_ARROWS_UP[2] = {{172, 0}, {527, 0}};
