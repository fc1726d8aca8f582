// The board's layers, back to front.
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/app/MoltrixApp.h"
#include "game/board/AtomPainter.h"
#include "game/board/BoardLayout.h"
#include "game/board/BoardWidget.h"
#include "game/board/Levels.h"
#include "game/board/PlayFieldWidget.h"

#include <algorithm>
#include <cstdio>

namespace {

// This point is in the board's own coordinates, for the banners drawn after the grid. Code that
// draws inside DrawField works from the grid's corner instead and takes FIELD_WIDTH / 2 and
// FIELD_HEIGHT / 2 as its middle.
constexpr Kivo::Point GRID_CENTRE{FIELD_X + FIELD_WIDTH / 2, FIELD_Y + FIELD_HEIGHT / 2};
constexpr Kivo::Color FLOOR_COLOR{70, 90, 160};
constexpr Kivo::Color HOTSPOT_COLOR{200, 200, 0};
constexpr Kivo::Color ROUTE_COLOR{200, 255, 200, 100};
constexpr Kivo::Color BANNER_COLOR{200, 255, 200};
constexpr Kivo::Color ANNOUNCE_COLOR{150, 191, 150};
constexpr Kivo::Color BOMB_WORD_COLOR{255, 175, 64};
constexpr Kivo::Color UNSOLVABLE_COLOR{255, 200, 200};
constexpr Kivo::Color SCORE_COLOR{0, 255, 0};
constexpr Kivo::Color TOOLTIP_ATOM_COLOR{255, 150, 255};

// The colour comes in by value, so the shared constants keep their own alpha. The given alpha
// replaces the old one rather than scaling it, and the clamp lets callers add boosts such as alpha
// + 40 without checking for overflow.
Kivo::Color WithAlpha(Kivo::Color c, int alpha) {
    c.alpha = std::clamp(alpha, 0, 255);
    return c;
}

// Dashes along a straight route piece between two points of one row or column.
void DrawDashes(Kivo::Graphics& g, Kivo::Point from, Kivo::Point to) {
    constexpr int DASH = 6, GAP = 4, THICKNESS = 3;
    // Each step is -1, 0 or 1. The length below adds both distances, which is right only because
    // one of them is 0 on a straight piece; equal end points give length 0 and draw nothing.
    const int dx = (to.x > from.x) - (to.x < from.x), dy = (to.y > from.y) - (to.y < from.y);
    const int length = std::abs(to.x - from.x) + std::abs(to.y - from.y);
    for (int at = 0; at < length; at += DASH + GAP) {
        // The last dash is cut at the end point: a length of 23 gives dashes at 0, 10 and 20, the
        // last one 3 long.
        const int run = std::min(DASH, length - at);
        const int x = from.x + dx * at, y = from.y + dy * at;
        if (dx != 0) {
            // A rectangle is given by its left top corner and a positive size, so a dash running
            // left or up starts at its far end.
            g.FillRect(dx > 0 ? x : x - run, y - THICKNESS / 2, run, THICKNESS);
        } else {
            g.FillRect(x - THICKNESS / 2, dy > 0 ? y : y - run, THICKNESS, run);
        }
    }
}

// The middle of a cell's side: 0 top, 1 right, 2 bottom, 3 left.
Kivo::Point SideOf(Kivo::Point centre, int side) {
    // The order of the offsets is the side numbering that DrawRoute's facing and exitSide use, so
    // the two must change together. The index is not checked: side has to be 0 to 3.
    constexpr int HALF = CELL_SIZE / 2;
    constexpr Kivo::Point OFFSETS[4] = {{0, -HALF}, {HALF, 0}, {0, HALF}, {-HALF, 0}};
    return {centre.x + OFFSETS[side].x, centre.y + OFFSETS[side].y};
}

} // namespace

// Later calls paint over earlier ones, so this order is the layering. The machine covers whatever
// sticks out of the grid, the frost and banners lie over both, and the pause comes last. All the
// layers get the same untranslated graphics; only DrawField shifts a copy of it.
void BoardWidget::Draw(Kivo::Graphics& g) {
    DrawVortex(g);
    DrawField(g);
    DrawMachine(g);
    DrawBombPanel(g);
    DrawMascotMonitor(g);
    DrawMagnetArrows(g);
    DrawGeigerNeedle(g);
    DrawIceAndBonusWindow(g);
    DrawLevelBanner(g);
    DrawLevelEnd(g);
    DrawBombFlash(g);
    DrawTooltipsAndPause(g);
}

// The bomb turns the screen red and ether green: the machine and the floors take the tint.
Kivo::Color BoardWidget::MachineTint() const {
    // This colour is for images, which DrawTinted colours with it. White stands for no tint, and
    // the alpha is fixed at 255 so that a tint cannot make the machine transparent.
    const Board::Tint& tint = board.tint;
    return tint.on ? Kivo::Color(tint.color.red, tint.color.green, tint.color.blue, 255) : Kivo::Color::White;
}

// Filled shapes have no image to colour, so the tint is multiplied into their colour here: a green
// of 90 under a tint fraction of 0.5 becomes 45. The alpha stays as it was, which lets callers set
// it before or after.
Kivo::Color BoardWidget::Tinted(Kivo::Color color) const {
    const Board::Tint& tint = board.tint;
    if (tint.on) {
        color.red = static_cast<int>(static_cast<float>(color.red) * tint.red);
        color.green = static_cast<int>(static_cast<float>(color.green) * tint.green);
        color.blue = static_cast<int>(static_cast<float>(color.blue) * tint.blue);
    }
    return color;
}

// Layer 2: the grid and everything on it.

void BoardWidget::DrawField(Kivo::Graphics& g) {
    // The shift to the grid's corner, and the shake below, are made on a copy, so the layers drawn
    // after the grid keep the board's coordinates and stand still.
    Kivo::Graphics field(g);
    field.Translate(FIELD_X, FIELD_Y);
    // One offset is taken for the whole grid, so floors, atoms and route shake together as one
    // piece. The trembling in DrawAtoms is separate for each atom and comes on top of this.
    if (board.bomb.shaking) {
        field.Translate(flicker.Range(5, true), flicker.Range(5, true));
    }
    DrawFloors(field);
    DrawFieldParticles(field);
    DrawSelectionMarker(field);
    DrawAtoms(field);
    // The route and the cursor are aids for making a move, so they go away while a pausing dialog
    // is open. Whether the atoms stay visible is decided in DrawAtoms.
    if (app.pausingDialogCount == 0) {
        DrawRoute(field);
        DrawCursor(field);
    }
    DrawDissolving(field);
    DrawDissolvingLinks(field);
    DrawUnsolvable(field);
}

void BoardWidget::DrawFloors(Kivo::Graphics& g) {
    const PlayField& field = board.Field();
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            // The cell's light drives its opacity, so a dark cell fades out altogether. The clamp
            // keeps the sums below in range whatever the field reports.
            const int light = std::clamp(field.Light(x, y), 0, LIGHT_FULL);
            // Neighbouring cells differ slightly to form a checkerboard: at light 200 the even
            // cells get alpha 100 and the odd ones 80. Hovering adds another 50 at that light, and
            // nothing on a dark cell.
            int alpha = (x + y) % 2 == 0 ? light / 2 : light * 2 / 5;
            if (field.hover.cell == GridCell{x, y}) {
                alpha += light / 4;
            }
            const bool hotspot = field.IsHotspot(x, y);
            const Kivo::Color base = Tinted(hotspot ? HOTSPOT_COLOR : FLOOR_COLOR);
            // The 40 is added whatever the light is, so a hotspot still blinks on an unlit cell.
            // WithAlpha caps the sum at 255.
            g.SetColor(WithAlpha(base, hotspot && field.hotspotToggle ? alpha + 40 : alpha));
            g.FillRect(x * CELL_SIZE, y * CELL_SIZE, CELL_SIZE, CELL_SIZE);
            // The outline follows the light as well, at alpha 25 for light 200, so unlit cells
            // show no grid lines.
            g.SetColor({255, 255, 255, light / 8});
            g.DrawRect(x * CELL_SIZE, y * CELL_SIZE, CELL_SIZE - 1, CELL_SIZE - 1);
        }
    }
}

void BoardWidget::DrawSelectionMarker(Kivo::Graphics& g) {
    const PlayField::Selection& selection = board.Field().selection;
    // Only the upper half of the highlight's range shows the marker, so it appears at about half
    // strength instead of fading in from nothing. DrawAtoms uses the same value over its full
    // range for the lean.
    if (selection.highlightAlpha <= 128) {
        return;
    }
    // Additive drawing with a dark colour would hardly show, so each channel is raised to at least
    // 150: {255, 40, 0} becomes {255, 150, 150}.
    const Kivo::Color color{std::max(selection.color.red, 150), std::max(selection.color.green, 150),
                            std::max(selection.color.blue, 150), selection.highlightAlpha};
    DrawCentredTinted(g, app.images.mouseOver, {selection.highlight.x, selection.highlight.y}, color,
                      Kivo::DRAWMODE_ADDITIVE);
}

// Four corner brackets in the route's green, breathing with the field's pulse.
void BoardWidget::DrawCursor(Kivo::Graphics& g) {
    if (!fieldWidget->CursorShown()) {
        return;
    }
    constexpr int ARM = 12;
    constexpr int THICK = 3;
    const GridCell cell = fieldWidget->Cursor();
    // The brackets are kept one pixel inside the cell on each side. Here right and bottom are the
    // edges just past the last pixel, which is why ARM and THICK are subtracted from them below.
    const int left = cell.x * CELL_SIZE + 1;
    const int top = cell.y * CELL_SIZE + 1;
    const int right = left + CELL_SIZE - 2;
    const int bottom = top + CELL_SIZE - 2;
    // The sum replaces the alpha of 100 that ROUTE_COLOR carries for the route, so the cursor is
    // stronger than the dashes.
    g.SetColor(WithAlpha(Tinted(ROUTE_COLOR), 140 + board.Field().pulse));
    for (const int cx : {left, right - ARM}) {
        g.FillRect(cx, top, ARM, THICK);
        g.FillRect(cx, bottom - THICK, ARM, THICK);
    }
    for (const int cy : {top, bottom - ARM}) {
        g.FillRect(left, cy, THICK, ARM);
        g.FillRect(right - THICK, cy, THICK, ARM);
    }
}

// Gives how far, in pixels, the atoms tremble: 0 in normal play, then growing by one for each 25
// ticks of the two counters together, from 1 up to 5. At 60 ticks it is 2, and from 125 ticks on
// it stays at 5.
int BoardWidget::TrembleReach() const {
    const PlayField& field = board.Field();
    if (!field.gameOver && !(field.radiationRound && field.unsolvable)) {
        return 0;
    }
    return std::min(std::max((field.unsolvableTicks + field.gameOverTicks) / 25, 1), 5);
}

void BoardWidget::DrawAtoms(Kivo::Graphics& g) {
    const PlayField& field = board.Field();
    if (board.RealTime() && app.pausingDialogCount > 0) {
        return; // a paused real-time game hides its grid
    }
    const float lean = static_cast<float>(field.selection.highlightAlpha) / 255;
    // The leans get a pass of their own before any atom is drawn, so one atom's lean cannot cover
    // a neighbour drawn earlier.
    for (const Atom* atom : field.atoms) {
        painter.DrawLean(g, *atom, field, lean);
    }
    const int reach = TrembleReach();
    for (const Atom* atom : field.atoms) {
        // Both axes take a new offset for each atom, so the atoms tremble independently. The bob
        // is subtracted because y grows downwards, which lifts the atom. The symbol below uses the
        // same centre and so moves with its atom.
        const Kivo::Point centre{atom->px + flicker.Range(reach, true),
                                 atom->py + flicker.Range(reach, true) - static_cast<int>(atom->hoverBob)};
        painter.Draw(g, *atom, centre, field);
        // A waiting preview is too small to carry a label; it gets one as it materializes.
        if (app.colorblindFix && (atom->IsReal() || atom->materializing)) {
            painter.DrawSymbol(g, *atom, centre);
        }
    }
}

// The route from the selected atom: dashes through each cell and an arrowhead in the last one.
void BoardWidget::DrawRoute(Kivo::Graphics& g) {
    const PlayField& field = board.Field();
    // The preview holds the cells after the start, beginning with a neighbour of the selected
    // atom's cell. The start itself comes from the selection, so without a selected atom there is
    // nothing to draw from.
    const std::vector<RouteSegment>& route = field.pathFinder.preview;
    if (route.empty() || field.selection.atom == nullptr) {
        return;
    }
    g.SetColor(ROUTE_COLOR);
    auto centreOf = [](int x, int y) {
        const FieldPoint p = CellToPixel(x, y);
        return Kivo::Point{p.x, p.y};
    };
    // The side of `cell` that faces `next` (one cell away in a row or column).
    auto facing = [](GridCell cell, GridCell next) {
        // The vertical neighbours are tested first and anything left over counts as the left side,
        // so the answer only makes sense for two adjacent cells. The numbers are those of SideOf.
        return next.y < cell.y ? 0 : next.x > cell.x ? 1 : next.y > cell.y ? 2 : 3;
    };
    const GridCell start = field.selection.cell;
    const Kivo::Point startCentre = centreOf(start.x, start.y);
    // The start cell gets only its outgoing half, from the centre to the side. Each later cell
    // draws from its entry side to its centre and on to its exit side, so the pieces meet at the
    // cell borders.
    DrawDashes(g, startCentre, SideOf(startCentre, facing(start, {route[0].x, route[0].y})));
    GridCell previous = start;
    for (const RouteSegment& segment : route) {
        const GridCell cell{segment.x, segment.y};
        const Kivo::Point centre = centreOf(cell.x, cell.y);
        // The side towards the previous cell is where the route comes in, which gives the
        // direction of travel without storing it.
        const Kivo::Point entry = SideOf(centre, facing(cell, previous));
        if (segment.piece == PIECE_END) {
            DrawDashes(g, entry, centre);
            constexpr int HEAD = 9;
            // The direction of travel as a unit step, from the entry side to the centre. Moving
            // right gives ax 1 and ay 0, so the tip lies 9 to the right of the centre and the
            // other two corners 9 above and 9 below it.
            const int ax = (centre.x > entry.x) - (centre.x < entry.x),
                      ay = (centre.y > entry.y) - (centre.y < entry.y);
            const Kivo::Point tip{centre.x + ax * HEAD, centre.y + ay * HEAD};
            const Kivo::Point head[3] = {tip,
                                         {centre.x - ay * HEAD, centre.y - ax * HEAD},
                                         {centre.x + ay * HEAD, centre.y + ax * HEAD}};
            g.PolyFill(head, 3);
        } else {
            DrawDashes(g, entry, centre);
            // On a straight piece the next cell is the previous one mirrored through this one:
            // from (2, 5) through (3, 5) it is (4, 5). Corners do not use it.
            const GridCell next = segment.piece == PIECE_HORIZONTAL || segment.piece == PIECE_VERTICAL
                                      ? GridCell{2 * cell.x - previous.x, 2 * cell.y - previous.y}
                                      : GridCell{};
            int exitSide = 0;
            // A corner piece names the two sides it joins but not the direction of travel, so the
            // exit is the side the route did not enter by. Entering PIECE_BOTTOM_LEFT from the
            // bottom (2) leaves by the left (3), and the other way round.
            switch (segment.piece) {
            case PIECE_HORIZONTAL:
            case PIECE_VERTICAL:
                exitSide = facing(cell, next);
                break;
            case PIECE_BOTTOM_LEFT:
                exitSide = facing(cell, previous) == 2 ? 3 : 2;
                break;
            case PIECE_BOTTOM_RIGHT:
                exitSide = facing(cell, previous) == 2 ? 1 : 2;
                break;
            case PIECE_TOP_LEFT:
                exitSide = facing(cell, previous) == 0 ? 3 : 0;
                break;
            // The remaining corner joins the top and the right. Any piece value not listed above
            // would be drawn this way too.
            default:
                exitSide = facing(cell, previous) == 0 ? 1 : 0;
                break;
            }
            DrawDashes(g, centre, SideOf(centre, exitSide));
        }
        // The next cell's entry side is worked out from this, so it has to be set after both
        // branches.
        previous = cell;
    }
}

// A molecule's atoms shake less and less under a white glow before they leave.
void BoardWidget::DrawDissolving(Kivo::Graphics& g) {
    const PlayField& field = board.Field();
    for (const AtomGroup* group : field.dissolving) {
        for (const Atom* atom : *group) {
            // The atom's own shake is stored in it, so atom and symbol agree. The glow below takes
            // fresh offsets and flickers apart from the atom.
            const Kivo::Point centre{atom->px + atom->jitterX, atom->py + atom->jitterY};
            painter.Draw(g, *atom, centre, field);
            if (app.colorblindFix) {
                painter.DrawSymbol(g, *atom, centre);
            }
            // The glow's spread follows the ticks: 30 ticks allow 10 pixels.
            const int reach = atom->dissolveTicks / 3;
            // The kind is used as an array index, so a kind outside the slots gets no glow image
            // instead of a read past the array.
            const ImageRef* glow = atom->kind >= 0 && atom->kind < ATOM_KIND_SLOTS
                                       ? app.atomImages.atomCelB[atom->kind]
                                       : nullptr;
            DrawCentredTinted(g, glow,
                              {centre.x + flicker.Range(reach, true), centre.y + flicker.Range(reach, true)},
                              {255, 255, 255, 150}, Kivo::DRAWMODE_ADDITIVE);
        }
    }
}

void BoardWidget::DrawUnsolvable(Kivo::Graphics& g) {
    const PlayField& field = board.Field();
    if (field.unsolvableTicks < 1) {
        return;
    }
    // The text fades in by 2 per tick and is full from tick 128 on.
    const int alpha = std::min(2 * field.unsolvableTicks, 255);
    const char* lines[] = {"THIS RADIATION", "ROUND CAN NO", "LONGER BE", "SOLVED"};
    for (int k = 0; k < 4; ++k) {
        // These positions count from the grid's corner because DrawField passes its shifted copy;
        // the text therefore shakes with the grid. The four lines sit at -30, 0, 30 and 60 from
        // the middle.
        DrawShadowedText(g, lines[k], {FIELD_WIDTH / 2, FIELD_HEIGHT / 2 - 30 + 30 * k},
                         WithAlpha(UNSOLVABLE_COLOR, alpha), 4);
    }
}

// Layer 3: the machine around the grid, the effects over it, the meter and the dials.

void BoardWidget::DrawEffects(Kivo::Graphics& g) {
    // The bonus runs go first, so the other effects appear on top of them.
    DrawBonusRuns(g);
    for (const auto& effect : effects) {
        effect->Draw(g);
    }
}

void BoardWidget::DrawMachine(Kivo::Graphics& g) {
    DrawTinted(g, app.images.atomicRim, RIM_AT, MachineTint());
    // The effects come between the rim and the meter: they pass over the rim and the grid, but
    // disappear behind the black strip and the meter drawn next. They get the board's unshifted
    // graphics.
    DrawEffects(g);
    g.SetColor({0, 0, 0, 255});
    g.FillRect(0, 0, width, 10);
    DrawTinted(g, app.images.machineLevelMeter, METER_STRIP_AT, MachineTint());
    // The needle's position serves directly as the glow's alpha, so the glow strengthens as the
    // needle climbs and vanishes at 0.
    DrawTinted(g, app.images.geigerGlow, GEIGER_GLOW_AT,
               {255, 255, 255, static_cast<int>(board.geiger.needle)}, Kivo::DRAWMODE_ADDITIVE);
    DrawMeter(g);
    DrawScoreAndLevel(g);
}

void BoardWidget::DrawMeter(Kivo::Graphics& g) {
    const float fraction = board.progress.ShownFraction();
    for (int index = 0; index < 4; ++index) {
        const MeterBand band = MeterBandAt(fraction, index);
        g.SetColor({band.red, band.green, band.blue, 255});
        g.FillRect(band.x, band.y, band.width, band.height);
    }
    // The lamps at the meter's ends blink as it nears full and stay lit once it is.
    const bool lit = board.progress.complete || (fraction >= 0.75f && board.progress.blinkCounter % 2 != 0);
    // The second image is the lit lamp. Both lamps share it, so they blink in step.
    const ImageRef* lamp = app.images.topLightsCels[lit ? 1 : 0];
    DrawTinted(g, lamp, METER_LIGHT_LEFT_AT, Kivo::Color::White);
    DrawTinted(g, lamp, METER_LIGHT_RIGHT_AT, Kivo::Color::White);
}

void BoardWidget::DrawScoreAndLevel(Kivo::Graphics& g) {
    DrawTinted(g, app.images.machineScore, SCORE_HOUSING_AT, MachineTint());
    char digits[16];
    // The loop below reads exactly two characters. The format pads level 7 to "07" and the cap
    // turns level 120 into "99". The level must not be negative, since a minus sign would give an
    // index outside the digit images.
    std::snprintf(digits, sizeof digits, "%.2d", std::min(board.flow.levelShown, 99));
    for (int k = 0; k < 2; ++k) {
        const int digit = digits[k] - '0';
        DrawTinted(g, app.images.levelDigits[size_t(digit)][1],
                   {LEVEL_DIGITS_AT.x + k * LEVEL_DIGIT_WIDTH, LEVEL_DIGITS_AT.y}, Kivo::Color::White);
    }
    if (app.fonts.scoreFont != nullptr) {
        Kivo::Graphics text(g);
        text.SetFont(app.fonts.scoreFont.get());
        text.SetColor(SCORE_COLOR);
        const std::string score = std::to_string(board.score);
        text.DrawString(score, SCORE_TEXT_CENTRE.x - text.StringWidth(score) / 2, SCORE_TEXT_CENTRE.y);
    }
    // This comes after the digits and the score at the same place as the housing, so it lies over
    // them as the front.
    DrawTinted(g, app.images.levelAndScore, SCORE_HOUSING_AT, MachineTint());
}

// Layer 4: the bomb panel with its button, cap and the two charge bars.

void BoardWidget::DrawBombPanel(Kivo::Graphics& g) {
    const Board::Bomb& bomb = board.bomb;
    DrawTinted(g, app.images.machineBomber, BOMB_PANEL_AT, MachineTint());
    const Kivo::Point button{BOMB_BUTTON_BOUNDS.x, BOMB_BUTTON_BOUNDS.y};
    // A held button shows its pressed image even when the bomb is ready; the ready glow is drawn
    // only for a button that is up.
    if (bombButton->IsButtonDown()) {
        DrawTinted(g, app.images.buttonPressed, button, Kivo::Color::White);
    } else if (bomb.glow > 0.999f) {
        // The glow runs to 11 and its first image belongs to 1, hence the subtraction: 1.0 gives
        // image 0 and 11 gives image 10. The clamp holds the index to the images that were loaded.
        const int cel = std::clamp(static_cast<int>(bomb.glow) - 1, 0,
                                   static_cast<int>(app.images.buttonSequenceCels.size()) - 1);
        DrawTinted(g, app.images.buttonSequenceCels[size_t(cel)], button, Kivo::Color::White);
    }
    // These two lights pulse while there is some charge and the cap is not yet fully open; at
    // BOMB_DISPLAY_OPEN they go out.
    if (bomb.charge > 0 && bomb.display < BOMB_DISPLAY_OPEN) {
        const int pulse = static_cast<int>(board.fades.pulse);
        DrawTinted(g, app.images.bomberChargingCels[0], {BOMB_BAR_LEFT_REGION.x, BOMB_BAR_Y},
                   {255, 255, 255, pulse});
        DrawTinted(g, app.images.bomberChargingCels[1], {BOMB_BAR_RIGHT_REGION.x, BOMB_BAR_Y},
                   {255, 255, 255, pulse});
    }
    // The opening moves by 0.25 per tick, so an image lasts four ticks: 5.0 to 5.75 all show image
    // 5. The clamp covers the end of the range, where the number may be past the last image.
    const int capCel =
        std::clamp(static_cast<int>(bomb.display), 0, static_cast<int>(app.images.bomberCapCels.size()) - 1);
    DrawTinted(g, app.images.bomberCapCels[size_t(capCel)], BOMB_CAP_AT, Kivo::Color::White);
    const ImageRef* bar = app.images.machineBomberMeter;
    if (bar != nullptr && bomb.charge > 0) {
        // A charge of 12 out of 48 fills a quarter of each bar. The bomb is ready at 6, when the
        // bars are only an eighth full.
        const double fraction = bomb.charge / BOMB_CHARGE_MAX;
        // The bars grow away from the button in the middle.
        bar->DrawPartial(g, BOMB_BAR_LEFT_X, BOMB_BAR_Y, fraction, -1, 0);
        bar->DrawPartial(g, BOMB_BAR_RIGHT_X, BOMB_BAR_Y, fraction, 1, 0);
    }
}

// Layer 5: the mascot's monitor (it draws its housing) sliding up into place, and the side buttons
// once it is there.

void BoardWidget::DrawMascotMonitor(Kivo::Graphics& g) {
    // The rise is an offset downwards that falls to 0, so the monitor starts 250 pixels below its
    // place and moves up.
    const Kivo::Point at{MASCOT_MONITOR_AT.x, MASCOT_MONITOR_AT.y + board.fades.boardRise};
    mascot->Draw(g, at, MachineTint());
    // The side buttons have fixed positions and do not slide with the monitor, so they wait until
    // it has arrived.
    if (board.fades.boardRise == 0) {
        DrawSideButtons(g);
    }
}

void BoardWidget::DrawSideButtons(Kivo::Graphics& g) {
    struct Side {
        Kivo::ButtonWidget* button;
        int firstCel; // normal, hovered, held
    } sides[] = {{menuButton.get(), 0}, {optionsButton.get(), 3}};
    for (const Side& side : sides) {
        // Held is tested before hovered, because the mouse is normally over a button while it
        // holds it. The options button, hovered, uses image 3 + 1 = 4.
        const int state = side.button->IsButtonDown() ? 2 : side.button->isOver ? 1 : 0;
        DrawTinted(g, app.images.sidebarButtonCels[size_t(side.firstCel + state)],
                   {side.button->x, side.button->y}, MachineTint());
    }
}

// Layer 6: the magnet's arrows at the edge it pulls towards, energised while it is about to pull.

void BoardWidget::DrawMagnetArrows(Kivo::Graphics& g) {
    const PlayField& field = board.Field();
    // One pair of arrows is chosen, with the horizontal pull tested first. No pull on either axis
    // means no magnet and nothing to draw.
    const Kivo::Point* arrows = field.magnetDx > 0   ? MAGNET_ARROWS_RIGHT
                                : field.magnetDx < 0 ? MAGNET_ARROWS_LEFT
                                : field.magnetDy > 0 ? MAGNET_ARROWS_DOWN
                                : field.magnetDy < 0 ? MAGNET_ARROWS_UP
                                                     : nullptr;
    if (arrows == nullptr) {
        return;
    }
    // The tests run in the same order as the choice of arrows above and must stay so, or the
    // images would point away from their edge. At least one pull is set by now, so the last case
    // is up.
    const int direction = field.magnetDx > 0 ? 0 : field.magnetDx < 0 ? 1 : field.magnetDy > 0 ? 2 : 3;
    // The energised images follow the four plain ones in the same order: a pull to the left with a
    // countdown of 1 uses image 5.
    const int cel = direction + (field.magnetCountdown <= 1 ? 4 : 0);
    for (int k = 0; k < 2; ++k) {
        DrawTinted(g, app.images.magnetCels[size_t(cel)], arrows[k], Kivo::Color::White);
    }
}

// Layer 7: the geiger needle with its shadow.

void BoardWidget::DrawGeigerNeedle(Kivo::Graphics& g) {
    // The angle indexes tables of whole degrees, and % keeps the sign of a negative number, so 360
    // is added before the second %. Needle 0 gives -52 and then 308; needle 60 gives 8.
    const int angle = ((static_cast<int>(board.geiger.needle) - 52) % 360 + 360) % 360;
    const float ux = app.sinTable[size_t(angle)], uy = app.cosTable[size_t(angle)];
    auto at = [&](int radius) {
        return Kivo::Point{GEIGER_CENTRE.x + static_cast<int>(ux * static_cast<float>(radius)),
                           GEIGER_CENTRE.y + static_cast<int>(uy * static_cast<float>(radius))};
    };
    const Kivo::Point inner = at(GEIGER_NEEDLE_INNER), outer = at(GEIGER_NEEDLE_OUTER);
    // The shadow goes first and lies one pixel to the right and below. The red lines are thickened
    // to the left and upwards, so they leave it visible.
    g.SetColor({0, 0, 0, 128});
    g.DrawLine(inner.x + 1, inner.y + 1, outer.x + 1, outer.y + 1);
    g.SetColor({255, 0, 0, 255});
    for (Kivo::Point offset : {Kivo::Point{0, 0}, Kivo::Point{-1, 0}, Kivo::Point{0, -1}}) {
        g.DrawLine(inner.x + offset.x, inner.y + offset.y, outer.x + offset.x, outer.y + offset.y);
    }
}

// Layer 8: the frost of ice over the grid (the bonus window draws itself with the bonus molecules).

void BoardWidget::DrawIceAndBonusWindow(Kivo::Graphics& g) {
    // The frost uses the unshifted graphics and stays still while a bomb shakes the grid. At a
    // glow of 0 the additive image adds nothing, so no test is needed.
    DrawTinted(g, app.images.freeze, {FIELD_X, FIELD_Y}, {255, 255, 255, board.powers.iceGlow},
               Kivo::DRAWMODE_ADDITIVE);
    DrawBonusWindow(g);
}

// Layers 9-11: the banners over the grid.

void BoardWidget::DrawLevelBanner(Kivo::Graphics& g) {
    const int timer = board.flow.levelIntroTimer;
    if (timer <= 0) {
        return;
    }
    // The timer falls by 2 per tick and doubles as the alpha. A first level's 355 gives 50 ticks
    // at full strength before the fade begins at 255.
    const int alpha = std::min(timer, 255);
    DrawCentredTinted(g, app.images.bigWordsRegions[0], GRID_CENTRE, WithAlpha(BANNER_COLOR, alpha));
    // A real-time game shows just the banner image, without the level's number and name.
    if (board.RealTime()) {
        return;
    }
    char level[32];
    std::snprintf(level, sizeof level, "LEVEL %d", board.flow.levelShown);
    DrawShadowedText(g, level, {GRID_CENTRE.x, GRID_CENTRE.y - 50}, WithAlpha(ANNOUNCE_COLOR, alpha), 4);
    DrawShadowedText(g, LevelName(board.flow.levelShown), {GRID_CENTRE.x, GRID_CENTRE.y + 150},
                     WithAlpha(ANNOUNCE_COLOR, alpha), 4);
}

void BoardWidget::DrawLevelEnd(Kivo::Graphics& g) {
    if (board.fades.levelComplete > 0) {
        DrawCentredTinted(g, app.images.bigWordsRegions[1], GRID_CENTRE,
                          {255, 255, 255, board.fades.levelComplete});
    }
    // The tick decides here, not the fade as above: the image may appear only once the grid has
    // been cleared.
    if (board.Field().gameOverTicks > GAME_OVER_CLEAR_TICK) {
        DrawCentredTinted(g, app.images.bigWordsRegions[2], GRID_CENTRE,
                          {255, 255, 255, board.fades.gameOver});
    }
}

void BoardWidget::DrawBombFlash(Kivo::Graphics& g) {
    const int flash = board.bomb.flash;
    if (flash <= 0) {
        return;
    }
    if (app.images.nukeFlash != nullptr) {
        Kivo::Graphics white(g);
        // Colouring has to be on for the flash's alpha to reach the image. It and the additive
        // mode are set on a copy, so the words below are drawn normally.
        white.SetColorizeImages(true);
        white.SetColor({255, 255, 255, flash});
        white.SetDrawMode(Kivo::DRAWMODE_ADDITIVE);
        app.images.nukeFlash->DrawStretched(white, FIELD_BOUNDS);
    }
    DrawShadowedText(g, "ATOMIC", {GRID_CENTRE.x, 120}, WithAlpha(BOMB_WORD_COLOR, flash), 0);
    DrawShadowedText(g, "BOMB", {GRID_CENTRE.x, 360}, WithAlpha(BOMB_WORD_COLOR, flash), 0);
}

// Layer 12: the tooltips and the pause.

void BoardWidget::DrawTooltipsAndPause(Kivo::Graphics& g) {
    DrawAtomTooltip(g);
    DrawMouseTooltip(g);
    DrawPause(g);
}

void BoardWidget::DrawAtomTooltip(Kivo::Graphics& g) {
    const Atom* atom = board.Field().hover.atom;
    if (atom == nullptr || atomTooltipAlpha <= 0) {
        return;
    }
    // The atom's position counts from the grid's corner while this layer draws in board
    // coordinates, so it is converted.
    const Kivo::Point centre = FieldToScreen({atom->px, atom->py});
    DrawCentredTinted(g, app.images.mouseOver, centre, WithAlpha(TOOLTIP_ATOM_COLOR, atomTooltipAlpha));
    struct Line {
        int dy;
        const char* text;
    };
    // Each line holds its distance from the atom's centre, negative above it and positive below.
    // An ordinary atom matches none of the cases and gets the highlight without text.
    std::vector<Line> lines;
    if (atom->IsBonus()) {
        lines = {{-55, "BONUS"}, {-40, "MOLECULE"}, {55, "DOUBLE.CLICK"}, {70, "TO ACTIVATE"}};
    } else if (atom->IsBiohazard()) {
        lines = {{-40, "BIOHAZARD"}, {55, "DESTROY BEFORE"}, {70, "IT MULTIPLIES"}};
    } else if (atom->IsChromium()) {
        lines = {{-40, "CHROMIUM"}, {55, "WILDCARD"}, {70, "MATCHES ANY ATOM"}};
    }
    Kivo::Graphics text(g);
    text.SetFont(app.fonts.mouseoverFont.get());
    text.SetColor({255, 255, 255, atomTooltipAlpha});
    for (const Line& line : lines) {
        text.DrawString(line.text, centre.x - text.StringWidth(line.text) / 2, centre.y + line.dy);
    }
}

void BoardWidget::DrawMouseTooltip(Kivo::Graphics& g) {
    if (!isOver || tooltipText.empty() || app.fonts.mouseoverFont == nullptr) {
        return;
    }
    Kivo::Graphics text(g);
    text.SetFont(app.fonts.mouseoverFont.get());
    const int textWidth = text.StringWidth(tooltipText);
    text.SetColor({0, 0, 0, 128});
    // The box is measured from the text, with 5 pixels to spare on each side, and spans 20 to 45
    // below the mouse; the text is placed at 35, inside it.
    text.FillRect(mouse.x - textWidth / 2 - 5, mouse.y + 20, textWidth + 10, 25);
    text.SetColor({255, 255, 255, 255});
    text.DrawString(tooltipText, mouse.x - textWidth / 2, mouse.y + 35);
}

void BoardWidget::DrawPause(Kivo::Graphics& g) {
    if (!fieldWidget->Paused()) {
        return;
    }
    g.SetColor({0, 0, 0, 160});
    // Only the grid is darkened, so the score and the machine stay readable during the pause.
    g.FillRect(FIELD_BOUNDS);
    DrawShadowedText(g, "PAUSED", {GRID_CENTRE.x, GRID_CENTRE.y}, WithAlpha(ANNOUNCE_COLOR, 255), 4);
    Kivo::Graphics text(g);
    text.SetFont(app.fonts.mouseoverFont.get());
    text.SetColor({255, 255, 255, 255});
    const std::string line = "PRESS SPACE TO CONTINUE";
    text.DrawString(line, GRID_CENTRE.x - text.StringWidth(line) / 2, GRID_CENTRE.y + 40);
}

// Centres the line on at.x and works on a copy, so the caller's font and colour stay as they were.
// The shadow is an offset in pixels to the right and down, 0 for none. Without the announce font
// nothing is drawn.
void BoardWidget::DrawShadowedText(Kivo::Graphics& g, const std::string& line, Kivo::Point at,
                                   const Kivo::Color& color, int shadow) {
    if (app.fonts.announceFont == nullptr) {
        return;
    }
    Kivo::Graphics text(g);
    text.SetFont(app.fonts.announceFont.get());
    const int x = at.x - text.StringWidth(line) / 2;
    if (shadow != 0) {
        // The shadow takes the text's alpha, so the two fade together.
        text.SetColor({0, 0, 0, color.alpha});
        text.DrawString(line, x + shadow, at.y + shadow);
    }
    text.SetColor(color);
    text.DrawString(line, x, at.y);
}
