/*
 * Paints the game's pictures from a table and hands the encoded files to an Output. GenerateImages
 * walks the table in order: it calls an entry's paint function, compares the canvas with the size
 * the table states, and passes it to WriteImage, which encodes it as PNG or as JPEG with or
 * without a mask. The desktop icons follow. The finished canvases are kept in one list, and when
 * the Output asks for them, contact sheets and mock-ups are composed from that list, so these can
 * only be drawn once the whole table has been painted. The first failure stops the run and comes
 * back as false.
 */
#include "tools/datagen/Art.h"
#include "tools/datagen/Generators.h"

#include "framework/graphics/ImageFile.h"
#include "game/board/BoardLayout.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace Datagen {
namespace {

// The format decides what becomes of alpha in WriteImage. PNG keeps it in the one file, JPEG drops
// it, and JPEG_WITH_MASK writes it to a second file as a grey PNG. WriteImage tests for PNG first
// and sends everything else down the JPEG path, so a new format needs its own branch there.
enum Format { PNG, JPEG, JPEG_WITH_MASK };

// One picture of the game. Cels are cut left to right, then top to bottom, as the loader's
// MakeCel does (columns = width / cel width).
struct ImageEntry {
    // Serves both as the source of the file name and as the key for Find, which compares it
    // exactly, case included. It needs a folder followed by a backslash, because FileName and the
    // contact sheet labels split it there.
    const char* name; // the resource name as the game writes it
    Format format;
    // GenerateImages refuses a canvas whose size differs from this, so a new size has to be
    // entered here and in the paint function together.
    int width, height;
    // The cels need not fill the picture. For example, images\levelnumbers is 120 x 52 with cels
    // of 12 x 19: 10 columns and 2 rows give the 20 digits, and the 14 rows left at the bottom
    // hold the word LEVEL. GenerateImages compares only the whole picture's size, so these three
    // values must be kept in step with the paint function by hand.
    int celWidth, celHeight, cels; // 0 when the image is not cut into cels
    // Entries with the same text share a sheet, and the text is also the sheet's file name:
    // "icons" ends up in images/icons.png. A new text starts a new sheet.
    const char* group;             // contact sheet
    const char* why;               // what it shows and why it has this size
    // Takes no arguments, so painters that need one, such as PaintSpark with its size, are wrapped
    // in a lambda in the table.
    std::function<Canvas()> paint;
};

// clang-format off
const std::vector<ImageEntry>& Images() {
    // Built on the first call and kept until the program ends. GenerateImages stores the addresses
    // of entries beside their canvases, which holds good only because this vector is static and
    // const.
    static const std::vector<ImageEntry> images = {
    // Start-up: cursors (hot spot at the image centre), the dialog panel.
    {"images\\moltrixicon", PNG, 64, 64, 0, 0, 0, "icons", "the window's icon; the desktop's icon sizes are painted from the same design", [] { return PaintGameIcon(64); }},
    {"images\\cursor1", PNG, 48, 48, 0, 0, 0, "icons", "arrow pointer, tip at the centre where the software cursor's hot spot is", [] { return PaintCursor(0); }},
    {"images\\pointer2", PNG, 48, 48, 0, 0, 0, "icons", "pointing hand, fingertip at the centre", [] { return PaintCursor(1); }},
    {"images\\overhand", PNG, 48, 48, 0, 0, 0, "icons", "grabbing hand for dragging, centred", [] { return PaintCursor(2); }},
    {"images\\typer", PNG, 48, 48, 0, 0, 0, "icons", "text I-beam, centred", [] { return PaintCursor(3); }},
    {"images\\dialogmonitor", PNG, 430, 410, 0, 0, 0, "screens", "dialog panel: texts centre on x 205 = width / 2 - 10; glass holds every dialog's texts and buttons (y 140-380, x 40-390), at x 180 or 110 it stays on screen", PaintDialogMonitor},
    // Title screen.
    {"images\\titlescreen", JPEG, 640, 480, 0, 0, 0, "screens", "full-screen backdrop, opaque, so JPEG", PaintTitleScreen},
    {"images\\progressbar", PNG, 332, 22, 0, 0, 0, "screens", "drawn at (154, 383): centred on the screen, revealed from the left", PaintProgressBar},
    {"images\\moltrixtitle", PNG, 608, 150, 0, 0, 0, "screens", "white logo at (16, 8), recoloured row by row by the title screen; spans the screen less 16-pixel margins", PaintMoltrixTitle},
    {"images\\deluxe", PNG, 250, 64, 0, 0, 0, "screens", "slides in to (370, 70), under the logo's right half, inside the screen", PaintDeluxe},
    {"images\\nuvarologo", JPEG_WITH_MASK, 150, 60, 0, 0, 0, "screens", "maker's mark at the bottom right; JPEG colours with the alpha mask _nuvarologo.png", PaintMakerLogo},
    {"images\\nuvarourl", PNG, 150, 14, 0, 0, 0, "screens", "maker's address, as wide as the logo, under it", PaintMakerUrl},
    {"images\\sponsor", PNG, 170, 48, 0, 0, 0, "screens", "the framework's badge at the bottom left", PaintSponsor},
    // Menu and game-over screen, high scores, options.
    {"images\\menudoors", JPEG, 640, 480, 0, 0, 0, "screens", "the two doors: left (0, 0, 303, 480), right (303, 0, 337, 480); opaque, so JPEG", PaintMenuDoors},
    {"images\\menupanel", PNG, 500, 420, 0, 0, 0, "screens", "drawn centred at y 10: glass (86..554, 50..420 on screen) holds the buttons at x 90-543, y 60-413", PaintMenuPanel},
    {"images\\gametypeimages", PNG, 82, 252, 0, 0, 0, "icons", "regions (0, 0, 82, 78), (0, 83, 82, 81), (0, 166, 82, 86)", PaintGameTypeImages},
    {"images\\expertmode", PNG, 60, 149, 0, 0, 0, "icons", "regions (0, 0, 60, 45) and (0, 100, 60, 49)", PaintExpertMode},
    {"images\\RankStrip", PNG, 1210, 220, 110, 110, 22, "icons", "22 rank badges, 11 per row", PaintRankStrip},
    {"images\\GreenZandor", PNG, 90, 130, 0, 0, 0, "mascot", "at (469, 58) on the game-over panel, left of its glass edge at 554", PaintGreenZandor},
    {"images\\HighScoreArrows", PNG, 48, 27, 24, 27, 2, "icons", "2 cels of 24 x 27", PaintHighScoreArrows},
    {"images\\HSTextEdit", PNG, 228, 32, 0, 0, 0, "screens", "the frame behind the name entry, its size (228 x 32)", PaintTextEditFrame},
    {"images\\sliderbar", PNG, 24, 13, 0, 0, 0, "screens", "slider track: three 8-pixel cells (end, middle, end), as high as the slider (13)", PaintSliderBar},
    {"images\\slider", PNG, 16, 13, 0, 0, 0, "screens", "slider thumb, as high as the slider", PaintSlider},
    // Hint dialog.
    {"images\\canceltip", PNG, 170, 14, 0, 0, 0, "icons", "label right of the check box, fits a 305-pixel panel", PaintCancelTip},
    {"images\\tipgraphics", PNG, 320, 64, 64, 64, 5, "icons", "5 pointer cels of 64 x 64", PaintTipGraphics},
    {"images\\makegroups", PNG, 200, 70, 0, 0, 0, "icons", "the make-a-molecule illustration", PaintMakeGroups},
    {"images\\mouseover", PNG, 64, 64, 0, 0, 0, "effects", "highlight over the tooltip atom, a cell plus its glow", PaintMouseOver},
    // Atoms, and the pieces the generated atom images are made from.
    {"images\\atoms", PNG, 165, 1485, 55, 55, 81, "atoms", "3 cels of 55 x 55 per kind 0-26 (textured, plain, glow), picture in the 50 x 50 area at (+2, +1)", PaintAtoms},
    {"Images\\AtomMask", PNG, 50, 50, 0, 0, 0, "atoms", "50 x 50 so the cache is 24,120,000 bytes", PaintAtomMask},
    {"images\\preatom", PNG, 50, 50, 0, 0, 0, "atoms", "50 x 50 so the cache is 24,120,000 bytes", PaintPreatom},
    {"images\\chromiumatom", PNG, 50, 50, 0, 0, 0, "atoms", "an atom's size; shrink frames are 9 larger", PaintChromiumAtom},
    {"images\\adjacentreflections", PNG, 220, 55, 55, 55, 4, "atoms", "4 cels: neighbour glints from above, right, below, left, aligned with the atom cels", PaintAdjacentReflections},
    {"images\\colorizeswirl", PNG, 50, 50, 0, 0, 0, "atoms", "50 wide so the pattern lines up with a 50 x 50 atom", [] { return PaintColorize(0); }},
    {"images\\colorizeteeth", PNG, 50, 50, 0, 0, 0, "atoms", "50 wide so the pattern lines up with a 50 x 50 atom", [] { return PaintColorize(1); }},
    {"images\\colorizecrescent", PNG, 50, 50, 0, 0, 0, "atoms", "50 wide so the pattern lines up with a 50 x 50 atom", [] { return PaintColorize(2); }},
    {"images\\electron", PNG, 13, 13, 0, 0, 0, "atoms", "a glowing dot; region (4, 4, 5, 5) is its core", PaintElectron},
    {"images\\gridbug", PNG, 7, 7, 0, 0, 0, "effects", "the small spark that runs along the grid lines", PaintGridbug},
    {"images\\biohazard", PNG, 330, 55, 55, 55, 6, "atoms", "6 cels: the sign turned by 0-100 degrees (it repeats every 120)", PaintBiohazard},
    {"images\\biocountdown", PNG, 90, 20, 15, 20, 6, "atoms", "6 cels: digits 0-5", PaintBioCountdown},
    {"images\\badring", PNG, 96, 49, 48, 49, 2, "atoms", "2 cels: warning ring, dim and bright", PaintBadRing},
    {"images\\bonusframe", PNG, 140, 140, 0, 0, 0, "machine", "bonus pattern window at (slideX, 106): cells centred at (30 + 20 c, 30 + 20 r)", PaintBonusFrame},
    {"images\\bonuslevels", PNG, 1952, 305, 61, 61, 160, "atoms", "160 cels: per power (row) 32 orbit phases, back half", [] { return PaintBonusLevels(false); }},
    {"images\\bonuslevelsnucleus", PNG, 1952, 305, 61, 61, 160, "atoms", "160 cels: per power (row) 32 orbit phases, front half and core glow", [] { return PaintBonusLevels(true); }},
    {"images\\elemental", PNG, 880, 275, 55, 55, 80, "effects", "80 cels: per power (row) 16 frames of its emblem flaring", PaintElemental},
    // Effects.
    {"images\\bigexplosion", PNG, 550, 440, 110, 110, 20, "effects", "20 cels of 110 x 110, 5 per row", PaintBigExplosion},
    {"images\\atomicexplosion", PNG, 400, 400, 100, 100, 16, "effects", "16 cels: the mushroom cloud rising", PaintAtomicExplosion},
    {"images\\clouds", PNG, 600, 100, 100, 100, 6, "effects", "6 smoke puffs", PaintClouds},
    {"images\\starburst", PNG, 64, 64, 0, 0, 0, "effects", "end-of-move burst, a little larger than a cell", PaintStarburst},
    {"images\\spark", PNG, 11, 11, 0, 0, 0, "effects", "soft spark dot", [] { return PaintSpark(11); }},
    {"images\\minispark", PNG, 5, 5, 0, 0, 0, "effects", "small spark dot", [] { return PaintSpark(5); }},
    {"images\\nukeflash", PNG, 128, 128, 0, 0, 0, "effects", "flash of a destroyed atom, about two cells wide", PaintNukeFlash},
    {"images\\Freeze", PNG, 450, 400, 0, 0, 0, "effects", "frost over the play field (165, 40, 450, 400), drawn additively", PaintFreeze},
    {"images\\geigerglow", PNG, 80, 50, 0, 0, 0, "machine", "additive glow over the geiger counter, drawn at (349, 8)", PaintGeigerGlow},
    {"images\\AtomicBombSymbol", PNG, 64, 64, 0, 0, 0, "icons", "the radiation sign", PaintAtomicBombSymbol},
    {"images\\magnetsheet", PNG, 616, 77, 77, 77, 8, "effects", "8 cels: magnet pulling right, left, down, up; then the same energised", PaintMagnetSheet},
    {"images\\bigwords", PNG, 380, 560, 0, 0, 0, "icons", "regions (49, 31, 310, 125), (48, 230, 292, 128), (26, 432, 335, 125)", PaintBigWords},
    {"images\\bonuswords", PNG, 278, 250, 278, 50, 5, "icons", "5 cels of 278 x 50: FIRE, ICE, WIND, ETHER, LIGHTNING", PaintBonusWords},
    // The atomic machine.
    {"images\\atomicrim", PNG, 640, 480, 0, 0, 0, "machine", "the frame around the grid, whole screen, the grid (165, 40, 450, 400) open", PaintAtomicRim},
    {"images\\atomicmachine(score)", PNG, 165, 106, 0, 0, 0, "machine", "score housing at (0, 0): score window around x 65, baseline 65; level window at (120, 52, 34, 28)", PaintMachineScore},
    {"images\\levelandscore", PNG, 165, 106, 0, 0, 0, "machine", "labels and glass over the score housing, at (0, 0)", PaintLevelAndScore},
    {"images\\atomicmachine(levelmeter)", PNG, 475, 66, 0, 0, 0, "machine", "top strip at (165, 0): meter slots under the bars (217-329 and 452-570, y 18-32), geiger dial centred on (389, 60)", PaintLevelMeter},
    {"images\\toplights", PNG, 34, 34, 17, 34, 2, "machine", "2 cels: lamp off and lit", PaintTopLights},
    {"images\\atomicmachine(zandormonitor)", PNG, 150, 198, 0, 0, 0, "machine", "at (5, 250): options-button bay above, region (0, 48, 150, 150) the monitor, screen open over (26, 305)-(133, 436)", PaintZandorMonitor},
    {"images\\zandormonitormask", PNG, 150, 150, 0, 0, 0, "machine", "the monitor region's size; opaque over its screen", PaintZandorMonitorMask},
    {"images\\atomicmachine(bomber)", PNG, 450, 80, 0, 0, 0, "machine", "bomb panel at (165, 400): bar slots at 212-343 and 437-568, y 440-459, button bay round (356, 427, 68, 46)", PaintBomber},
    {"images\\atomicmachine(bombermeter)", PNG, 130, 20, 0, 0, 0, "machine", "a full charge bar, as long as a slot", PaintBomberMeter},
    {"images\\atomicmachine(bombercharging)", PNG, 130, 40, 130, 20, 2, "machine", "2 cels: left and right bar while charging", PaintBomberCharging},
    {"images\\atomicmachine(buttonsequence)", PNG, 748, 43, 68, 43, 11, "machine", "11 cels of the bomb button glowing up (button width 68)", PaintButtonSequence},
    {"images\\atomicmachine(buttonpressed)", PNG, 68, 43, 0, 0, 0, "machine", "the bomb button held down", PaintButtonPressed},
    {"images\\atomicmachine(bombercap)", PNG, 564, 372, 94, 93, 24, "machine", "24 cels: the glass cap swinging open as the bomb charges; drawn at (343, 394)", PaintBomberCap},
    {"images\\sidebarbuttons", PNG, 100, 192, 100, 32, 6, "machine", "6 cels: MENU and OPTIONS, each normal, hovered, held (button size 100 x 32)", PaintSidebarButtons},
    {"images\\levelnumbers", PNG, 120, 52, 12, 19, 20, "machine", "digits 0-9 (cels 0-9), lit digits (cels 10-19), LEVEL at (2, 39, 28, 13)", PaintLevelNumbers},
    // The mascot.
    {"images\\smallzandorhead", PNG, 1232, 123, 112, 123, 11, "mascot", "11 cels turning from left (0) to right (10); mouth centre (56 + 12 turn, 84)", PaintZandorHeads},
    {"images\\coat", PNG, 130, 64, 0, 0, 0, "mascot", "lab coat below the head, inside the 150-wide monitor", PaintCoat},
    {"images\\zandorleftnod", PNG, 550, 123, 110, 123, 5, "mascot", "5 cels of a nod, head turned left", [] { return PaintZandorNods(true); }},
    {"images\\zandorrightnod", PNG, 560, 123, 112, 123, 5, "mascot", "5 cels of a nod, head turned right", [] { return PaintZandorNods(false); }},
    {"images\\atomicmouth", PNG, 500, 190, 50, 38, 50, "mascot", "50 mouth cels closed to open, for the head turned right", [] { return PaintMouths(false); }},
    {"images\\atomicmouthleft", PNG, 500, 190, 50, 38, 50, "mascot", "50 mouth cels for the head turned left", [] { return PaintMouths(true); }},
    };
    return images;
}
// clang-format on

std::string FileName(const std::string& resource, const char* ext) {
    // Turns a resource name into a path on disk: "Images\AtomMask" with ".png" becomes
    // "images/AtomMask.png". Only the folder's case is changed; the rest of the name stays as
    // written.
    std::string path = resource;
    // Must come before the folder is replaced, since that step looks for a forward slash. Without
    // one the whole name would be replaced by "images".
    std::replace(path.begin(), path.end(), '\\', '/');
    // The folder is written as "images" on disk; the game's lookup ignores case.
    path.replace(0, path.find('/'), "images");
    return path + ext;
}

// Encodes through libjpeg into memory. The pixels must hold width x height values, row by row,
// with red in the lowest byte, then green, then blue; the alpha byte is ignored. There is no
// failure result, because libjpeg's standard error manager prints a message and ends the process
// on a fatal error.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint32_t>& pixels, int width, int height, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager has to be in place before the compressor is created, since creating it can
    // already report an error.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // Starting from a null buffer and size 0 makes libjpeg allocate the memory itself and enlarge
    // it as needed. The caller then owns it and releases it with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    // The component count and colour space must be set before jpeg_set_defaults, which chooses the
    // file's colour space from them. The quality comes after it, because the defaults set a
    // quality of their own that would overwrite this one.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    // libjpeg advances next_scanline itself with each row written, so the loop has no counter of
    // its own, and the same row buffer is refilled every time.
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(cinfo.next_scanline) * size_t(width) + size_t(x)];
            row[size_t(x) * 3] = (unsigned char)(p & 0xFF);
            row[size_t(x) * 3 + 1] = (unsigned char)((p >> 8) & 0xFF);
            row[size_t(x) * 3 + 2] = (unsigned char)((p >> 16) & 0xFF);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing flushes the last bytes and sets buffer and size to their final values, so the copy
    // into the result may only be made after this call.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Encodes and stores one PNG. The last argument picks the destination: false for a file of the
// game's data tree, true for a picture made only to be looked at. An encoding failure is reported
// here; a failed write is just passed on as false.
bool WritePng(Output& out, const std::string& file, const std::vector<uint32_t>& pixels, int w, int h,
              bool review) {
    std::optional<std::vector<uint8_t>> png = Kivo::EncodePNG(pixels, w, h);
    if (!png) {
        std::fprintf(stderr, "datagen: cannot encode %s\n", file.c_str());
        return false;
    }
    return review ? out.Review(file, *png) : out.Data(file, *png);
}

// Writes one table entry as one file, or as two for JPEG_WITH_MASK. PNG returns early with the
// pixels untouched, so the alpha split below applies to the JPEG formats alone.
bool WriteImage(Output& out, const ImageEntry& e, const Canvas& c) {
    std::vector<uint32_t> px = c.Pixels();
    if (e.format == PNG)
        return WritePng(out, FileName(e.name, ".png"), px, c.width, c.height, false);
    std::vector<uint32_t> colour = px, mask = px;
    for (size_t i = 0; i < px.size(); ++i) {
        // Alpha is the top byte. Fully transparent pixels become black in the colour picture,
        // whatever colour they carried; partly transparent ones keep their colour unscaled, as the
        // mask carries the strength.
        uint32_t a = px[i] >> 24;
        colour[i] = a ? (px[i] | 0xFF000000u) : 0xFF000000u;
        // Copies alpha into red, green and blue and makes the mask itself opaque: alpha 128 gives
        // 0xFF808080, a mid grey.
        mask[i] = a | a << 8 | a << 16 | 0xFF000000u;
    }
    if (!out.Data(FileName(e.name, ".jpg"), EncodeJpeg(colour, c.width, c.height, 92)))
        return false;
    if (e.format == JPEG_WITH_MASK) {
        std::string maskName = e.name;
        // Puts the underscore after the last backslash, in front of the file name and not the
        // folder: "images\nuvarologo" becomes "images\_nuvarologo". If there were no backslash,
        // rfind's npos plus 1 would wrap to 0 and the underscore would lead the name.
        maskName.insert(maskName.rfind('\\') + 1, "_");
        return WritePng(out, FileName(maskName, ".png"), mask, c.width, c.height, false);
    }
    return true;
}

// One review sheet per group: every picture on a checkerboard with its name under it.
bool WriteContactSheets(Output& out, const std::vector<std::pair<const ImageEntry*, Canvas>>& painted) {
    // Holds pointers into the painted list, which must not change while they are in use. The map
    // sorts the groups by name; within a group the pictures keep the table's order.
    std::map<std::string, std::vector<const std::pair<const ImageEntry*, Canvas>*>> groups;
    for (const auto& p : painted)
        groups[p.first->group].push_back(&p);
    const int cell = 230, box = 210, columns = 4;
    for (const auto& [group, items] : groups) {
        // Rounds up, so a part-filled last row still gets its space: 5 pictures give (5 + 3) / 4 =
        // 2 rows and a sheet of 920 x 510.
        int rows = int(items.size() + columns - 1) / columns;
        Canvas sheet(columns * cell, rows * (cell + 20) + 10);
        sheet.Fill(Rgb(48, 48, 56));
        for (size_t i = 0; i < items.size(); ++i) {
            const Canvas& img = items[i]->second;
            int cx = int(i % columns) * cell + 10, cy = int(i / columns) * (cell + 20) + 10;
            // Fits the picture into the 210-pixel box with its proportions kept, but enlarges it
            // at most three times. A 640 x 480 screen shrinks to 210 x 157.5, while a 5 x 5 spark
            // stops at 15 x 15 instead of filling the box.
            float scale = std::min({float(box) / float(img.width), float(box) / float(img.height), 3.0f});
            float w = float(img.width) * scale, h = float(img.height) * scale;
            float x = float(cx) + (float(box) - w) / 2, y = float(cy) + (float(box) - h) / 2;
            // The checkerboard covers just the picture's own rectangle and is laid down first, so
            // transparent parts of the picture show it.
            for (int ty = int(y); ty < int(y + h); ++ty)
                for (int tx = int(x); tx < int(x + w); ++tx)
                    sheet.Set(tx, ty, ((tx / 8 + ty / 8) % 2) ? Rgb(90, 90, 100) : Rgb(120, 120, 130));
            sheet.DrawScaled(img, x, y, w, h);
            std::string label = items[i]->first->name;
            label = label.substr(label.find('\\') + 1);
            label += " " + std::to_string(img.width) + "x" + std::to_string(img.height);
            sheet.TextCentred(FONT_SANS, 12, float(cx + box / 2), float(cy + box + 16), label,
                              Rgb(240, 240, 240));
        }
        if (!WritePng(out, "images/" + group + ".png", sheet.Pixels(), sheet.width, sheet.height, true))
            return false;
    }
    return true;
}

// The atom sheet enlarged, nine kinds to a row, so single atoms can be judged.
bool WriteAtomCloseUp(Output& out, const Canvas& atoms) {
    // 27 kinds of 3 cels, each enlarged from 55 to 110 pixels: 9 kinds across and 3 rows make 2970
    // x 330.
    Canvas sheet(9 * 3 * 110, 3 * 110);
    sheet.Fill(Rgb(40, 44, 52));
    for (int kind = 0; kind < 27; ++kind)
        for (int cel = 0; cel < 3; ++cel) {
            // Each cel is cut out before scaling, so the scaler has no pixels of neighbouring cels
            // to blend in. Kind 13, cel 1, for example, is read from (55, 715) and drawn at (1430,
            // 110).
            Canvas one(55, 55);
            for (int y = 0; y < 55; ++y)
                for (int x = 0; x < 55; ++x)
                    one.Set(x, y, atoms.Get(cel * 55 + x, kind * 55 + y));
            sheet.DrawScaled(one, float(((kind % 9) * 3 + cel) * 110), float((kind / 9) * 110), 110, 110);
        }
    return WritePng(out, "images/atoms-closeup.png", sheet.Pixels(), sheet.width, sheet.height, true);
}

// Searches the list from the front for an exact name. The result refers into the list, or to a
// shared 1 x 1 canvas if the name is not there, so it stays valid only while the list is left
// unchanged.
const Canvas& Find(const std::vector<std::pair<const ImageEntry*, Canvas>>& painted, const char* name) {
    for (const auto& p : painted)
        if (std::string(p.first->name) == name)
            return p.second;
    static const Canvas none(1, 1);
    return none;
}

// Copies cel n out of a sheet, counting from 0 along each row. In the bomber cap sheet, 564 / 94
// gives 6 columns, so cel 12 is column 0 of row 2 and starts at (0, 186). The sheet must be at
// least w wide, or there would be no column to divide by.
Canvas Cel(const Canvas& sheet, int w, int h, int n) {
    Canvas c(w, h);
    int columns = sheet.width / w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.Set(x, y, sheet.Get((n % columns) * w + x, (n / columns) * h + y));
    return c;
}

// Mock-ups of the title screen and the board with every piece at the position the table gives,
// to judge that the pieces fit together.
bool WriteMockUps(Output& out, const std::vector<std::pair<const ImageEntry*, Canvas>>& painted) {
    auto get = [&](const char* name) -> const Canvas& { return Find(painted, name); };
    Canvas title(640, 480);
    title.Draw(get("images\\titlescreen"), 0, 0);
    title.Draw(get("images\\moltrixtitle"), 16, 8);
    title.Draw(get("images\\deluxe"), 370, 70);
    const Canvas& logo = get("images\\nuvarologo");
    // Anchored by its lower right corner: a logo of 150 x 60 lands at (490, 410).
    title.Draw(logo, 640 - logo.width, 470 - logo.height);
    const Canvas& url = get("images\\nuvarourl");
    // The x comes from the logo's width, not the address's own, so the two stay aligned if the
    // logo is resized.
    title.Draw(url, 642 - logo.width, 475 - url.height);
    const Canvas& sponsor = get("images\\sponsor");
    title.Draw(sponsor, 0, 475 - sponsor.height);
    title.Draw(get("images\\progressbar"), 154, 383);
    if (!WritePng(out, "images/mockup-title.png", title.Pixels(), 640, 480, true))
        return false;

    Canvas board(640, 480);
    // From here the board is built from back to front: background, cells, atoms, then the rim and
    // the machine. Each later piece covers the earlier ones, so the order of the calls is part of
    // the picture.
    board.Fill(Rgb(20, 10, 40));
    board.Glow(Circle(390, 240, 40), Rgba{0.5f, 0.3f, 0.9f, 0.5f}, 120.0f);
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y)
            board.FillRect(FIELD_X + CELL_SIZE * x, FIELD_Y + CELL_SIZE * y, CELL_SIZE, CELL_SIZE,
                           Rgba{0.3f, 0.4f, 0.6f, (x + y) % 2 ? 0.25f : 0.15f});
    const Canvas& atoms = get("images\\atoms");
    // Each row is kind, column, row: {4, 2, 5} puts kind 4 at column 2, row 5.
    const int demo[8][3] = {{0, 1, 0}, {1, 1, 1},  {2, 4, 3},  {4, 2, 5},
                            {5, 6, 2}, {11, 7, 6}, {12, 3, 1}, {21, 8, 7}};
    // 3 * kind + 1 selects the plain cel of a kind. The 2 and 1 pixels taken off the position
    // cancel the margin the picture has inside its 55 x 55 cel, so the atom lines up with its grid
    // cell.
    for (auto [kind, x, y] : demo)
        board.Draw(Cel(atoms, 55, 55, 3 * kind + 1), FIELD_X + CELL_SIZE * x - 2,
                   FIELD_Y + CELL_SIZE * y - 1);
    auto place = [&](const Canvas& piece, Kivo::Point at) { board.Draw(piece, at.x, at.y); };
    place(get("images\\atomicrim"), RIM_AT);
    place(get("images\\atomicmachine(levelmeter)"), METER_STRIP_AT);
    // The bars go over the strip, whose slots lie beneath them. Position, height and colour come
    // from the band, but the length is fixed at 80 pixels.
    for (int band = 0; band < 2; ++band) {
        MeterBand full = MeterBandAt(1, band);
        board.FillRect(full.x, full.y, 80, full.height, Rgb(full.red, full.green, full.blue));
    }
    board.Draw(get("images\\geigerglow"), GEIGER_GLOW_AT.x, GEIGER_GLOW_AT.y, 0.5f);
    board.Line(GEIGER_CENTRE.x, GEIGER_CENTRE.y, GEIGER_CENTRE.x - 20, GEIGER_CENTRE.y - 18, 1.5f,
               Rgb(255, 40, 40));
    place(get("images\\atomicmachine(score)"), SCORE_HOUSING_AT);
    board.TextCentred(FONT_MONO_BOLD, 24, SCORE_TEXT_CENTRE.x, SCORE_TEXT_CENTRE.y, "12340", Rgb(0, 255, 0));
    const Canvas& digits = get("images\\levelnumbers");
    // Cels 10 to 19 are the lit digits, so 10 and 17 show the level as 07. The digits go on before
    // images\levelandscore, which brings the labels and glass that lie over them.
    place(Cel(digits, LEVEL_DIGIT_WIDTH, 19, 10), LEVEL_DIGITS_AT);
    place(Cel(digits, LEVEL_DIGIT_WIDTH, 19, 17), {LEVEL_DIGITS_AT.x + LEVEL_DIGIT_WIDTH, LEVEL_DIGITS_AT.y});
    place(get("images\\levelandscore"), SCORE_HOUSING_AT);
    place(get("images\\bonusframe"), BONUS_FRAME_AT);
    place(get("images\\atomicmachine(zandormonitor)"), MASCOT_MONITOR_AT);
    place(get("images\\coat"), MASCOT_COAT_AT);
    place(Cel(get("images\\smallzandorhead"), 112, 123, 7), MASCOT_HEAD_AT);
    const Canvas& buttons = get("images\\sidebarbuttons");
    // The sheet holds MENU in cels 0 to 2 and OPTIONS in 3 to 5, so 3 and 0 are both buttons in
    // their normal state.
    place(Cel(buttons, 100, 32, 3), {OPTIONS_BUTTON_BOUNDS.x, OPTIONS_BUTTON_BOUNDS.y});
    place(Cel(buttons, 100, 32, 0), {MENU_BUTTON_BOUNDS.x, MENU_BUTTON_BOUNDS.y});
    place(get("images\\atomicmachine(bomber)"), BOMB_PANEL_AT);
    // The last cel of the glowing sequence, drawn before the cap so that the half-open glass lies
    // over the button.
    place(Cel(get("images\\atomicmachine(buttonsequence)"), 68, 43, 10),
          {BOMB_BUTTON_BOUNDS.x, BOMB_BUTTON_BOUNDS.y});
    place(Cel(get("images\\atomicmachine(bombercap)"), 94, 93, 12), BOMB_CAP_AT);
    place(get("images\\atomicmachine(bombermeter)"), {BOMB_BAR_LEFT_REGION.x, BOMB_BAR_LEFT_REGION.y});
    const Canvas& lights = get("images\\toplights");
    place(Cel(lights, 17, 34, 1), METER_LIGHT_LEFT_AT);
    place(Cel(lights, 17, 34, 0), METER_LIGHT_RIGHT_AT);
    if (!WritePng(out, "images/mockup-board.png", board.Pixels(), 640, 480, true))
        return false;

    // The options dialog over the board: its controls at their offsets must lie on the glass.
    Canvas dialog = board;
    // The dialog's left edge. The copy of the board was taken after the board was written, so
    // nothing drawn from here on reaches that file.
    const int dx = 180;
    dialog.Draw(get("images\\dialogmonitor"), dx, 0);
    dialog.TextCentred(FONT_CONDENSED_BOLD, 18, dx + 205, 150, "GAME OPTIONS", Rgb(0, 255, 0));
    // Each row is x, y, width, height, with x counted from the dialog's left edge: the first
    // control lies at 180 + 145 = 325 on screen. Only thin outlines are drawn, so the panel stays
    // visible beneath them.
    const int controls[][4] = {{145, 351, 115, 25}, {85, 322, 240, 25},  {207, 293, 118, 25},
                               {85, 264, 118, 25},  {207, 264, 118, 25}, {65, 210, 20, 20},
                               {210, 210, 20, 20},  {65, 235, 20, 20},   {210, 235, 20, 20},
                               {132, 170, 225, 13}, {132, 190, 225, 13}};
    for (const auto& r : controls)
        dialog.Shape(Ring(RoundBox(float(dx + r[0]), float(r[1]), float(r[2]), float(r[3]), 0), 0.5f),
                     Rgb(0, 255, 0));
    const Canvas& panel = get("images\\menupanel");
    Canvas menu(640, 480);
    menu.Draw(get("images\\menudoors"), 0, 0);
    // Centred on the 640-pixel screen: a panel 500 wide starts at x 70.
    menu.Draw(panel, 320 - panel.width / 2, 10);
    // Unlike the dialog's controls, these are screen coordinates and take no offset from the
    // panel. They span x 90 to 543 and y 75 to 413.
    const int blocks[][4] = {{90, 75, 453, 59}, {90, 177, 453, 59}, {90, 281, 453, 59}, {217, 376, 206, 37}};
    for (const auto& r : blocks)
        menu.FillRect(r[0], r[1], r[2], r[3], Rgba{0, 0.5f, 0, 0.5f});
    // The sheet's regions differ in height, so this is not a true cel sheet. A height of 83
    // reaches exactly to the start of the second region and takes in the first one, 78 high, with
    // the gap below it.
    menu.Draw(Cel(get("images\\gametypeimages"), 82, 83, 0), 100, 65);
    menu.Text(FONT_SANS_BOLD, 16, 190, 95, "STRATEGY", Rgb(0, 255, 0));
    // Both screens go side by side into one picture, the dialog in the left half and the menu in
    // the right.
    Canvas both(1280, 480);
    both.Draw(dialog, 0, 0);
    both.Draw(menu, 640, 0);
    return WritePng(out, "images/mockup-dialog-menu.png", both.Pixels(), 1280, 480, true);
}

} // namespace

// The desktop's icon theme: the game's icon at the usual sizes, each painted at its own size so the
// small ones stay sharp.
bool WriteThemeIcons(Output& out) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const Canvas icon = PaintGameIcon(size);
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        // These icons belong to the data tree, so they are written on every run, whether or not
        // the mock-ups are wanted.
        if (!WritePng(out, "icons/hicolor/" + folder + "/apps/moltrix.png", icon.Pixels(), size, size, false))
            return false;
    }
    return true;
}

// Produces the whole image part of the data tree. Every canvas stays in memory until the end,
// because the contact sheets and mock-ups draw on the complete list.
bool GenerateImages(Output& out) {
    std::vector<std::pair<const ImageEntry*, Canvas>> painted;
    for (const ImageEntry& e : Images()) {
        Canvas c = e.paint();
        // Checked before anything is written for the entry, so a picture of the wrong size never
        // reaches the Output.
        if (c.width != e.width || c.height != e.height) {
            std::fprintf(stderr, "datagen: %s is %dx%d, the table says %dx%d\n", e.name, c.width, c.height,
                         e.width, e.height);
            return false;
        }
        if (!WriteImage(out, e, c))
            return false;
        // Done inside the loop, while the canvas is still held in c, and only after the size
        // check, because the close-up reads 27 kinds of 3 cels at fixed positions.
        if (out.ReviewWanted() && std::string(e.name) == "images\\atoms" && !WriteAtomCloseUp(out, c))
            return false;
        // Moves the canvas into the list, so c must not be used after this line.
        painted.emplace_back(&e, std::move(c));
    }
    if (!WriteThemeIcons(out))
        return false;
    // Without a request for them the extra pictures count as success. Otherwise the contact sheets
    // come first, and the mock-ups are skipped if those fail.
    return !out.ReviewWanted() || (WriteContactSheets(out, painted) && WriteMockUps(out, painted));
}

} // namespace Datagen
