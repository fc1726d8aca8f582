// Checks the data tree that the build generated beside the game: every file the game loads is
// there under its name and reads back with the readers the game uses.
#include "framework/audio/SdlSoundManager.h"
#include "framework/audio/SoundFiles.h"
#include "framework/core/FileSystem.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFile.h"
#include "game/board/Sounds.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The path is compiled in by the build, so the tests read the tree that it made and do not depend
// on the working folder.
const fs::path TREE = MOLTRIX_DATA_TREE;

// A file that can't be read comes back as no bytes, the same as an empty one; the tests notice it
// when decoding or comparing fails.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    return Kivo::ReadFileBytes(p).value_or(std::vector<uint8_t>{});
}

// The one file of that resource name, whatever its extension, or an empty path.
fs::path FindWithExtension(const std::string& name, const std::vector<std::string>& extensions) {
    // The order of the list decides when several files share a name: the first extension that
    // exists wins.
    for (const std::string& ext : extensions)
        if (fs::exists(TREE / (name + ext)))
            return TREE / (name + ext);
    return {};
}

// Every sound of the game as a path below the tree ("sounds/voices/go").
std::vector<std::string> SoundPaths() {
    std::vector<std::string> paths;
    // Sound ids run from 0 without gaps, so the position in the result is also the id.
    for (int k = 0; k < SOUND_COUNT; ++k) {
        std::string path = SoundFile(static_cast<Sound>(k));
        // The game's names use backslashes, which are ordinary characters in a file name on Linux;
        // "sounds\voices\go" has to become "sounds/voices/go" to be found.
        std::replace(path.begin(), path.end(), '\\', '/');
        paths.push_back(path);
    }
    return paths;
}

// Decodes a sound file with the game's readers to samples in -1..1 (interleaved).
bool DecodeSound(const fs::path& path, std::vector<float>& out) {
    // The extension picks the reader. The wave and Sun readers work on the bytes loaded here,
    // while the Ogg decoder is given the path.
    std::vector<uint8_t> bytes = ReadAll(path);
    std::string ext = path.extension().string();
    std::optional<Kivo::PcmSound> pcm;
    if (ext == ".wav")
        pcm = Kivo::ReadWave(bytes, [](std::string_view) { return uint64_t(0); });
    else if (ext == ".au")
        pcm = Kivo::ReadSunAudio(bytes);
    else
        pcm = Kivo::DecodeOgg(path);
    // Fails when the reader gives nothing or the samples are not 16 bits wide, as the loop below
    // joins bytes in pairs.
    if (!pcm || pcm->bitsPerSample != 16)
        return false;
    // The low byte comes first. Bytes 00 40 make 16384, or 0.5; bytes 00 80 make 32768, which the
    // cast to int16_t turns into -32768, or -1.0. An odd last byte is left out, and samples are
    // added to whatever the vector already holds.
    for (size_t i = 0; i + 1 < pcm->data.size(); i += 2)
        out.push_back(float(int16_t(pcm->data[i] | pcm->data[i + 1] << 8)) / 32768.0f);
    return true;
}

// A rectangle in pixels, from its top left corner.
struct Cut {
    int x, y, w, h;
};

// What the loader cuts from each image: cels (width, height, count) and regions.
struct ImageUse {
    // The name as the game writes it, with backslashes and no extension; ReadImageFile finds the
    // file for it.
    const char* name;
    // A count of zero means that the image is not cut into cels, and the cel check is skipped.
    int celWidth = 0, celHeight = 0, cels = 0;
    // Pieces cut at fixed places; an empty list means none.
    std::vector<Cut> regions = {};
    // The size the image must have exactly; zero leaves it free.
    int exactWidth = 0, exactHeight = 0;
};

// An entry with a name alone must still decode and show something. Three numbers describe cels, so
// the atoms are 81 cels of 55 x 55. The doors give both: two regions that meet at column 303 and
// an exact size of 640 x 480.
const ImageUse IMAGES[] = {
    {"images\\moltrixicon", 0, 0, 0, {}, 64, 64},
    // The desktop's icon theme, installed beside the game.
    {"icons\\hicolor\\16x16\\apps\\moltrix", 0, 0, 0, {}, 16, 16},
    {"icons\\hicolor\\32x32\\apps\\moltrix", 0, 0, 0, {}, 32, 32},
    {"icons\\hicolor\\48x48\\apps\\moltrix", 0, 0, 0, {}, 48, 48},
    {"icons\\hicolor\\64x64\\apps\\moltrix", 0, 0, 0, {}, 64, 64},
    {"icons\\hicolor\\128x128\\apps\\moltrix", 0, 0, 0, {}, 128, 128},
    {"icons\\hicolor\\256x256\\apps\\moltrix", 0, 0, 0, {}, 256, 256},
    {"images\\cursor1"},
    {"images\\pointer2"},
    {"images\\overhand"},
    {"images\\typer"},
    {"images\\dialogmonitor"},
    {"images\\titlescreen", 0, 0, 0, {}, 640, 480},
    {"images\\progressbar"},
    {"images\\moltrixtitle"},
    {"images\\deluxe"},
    {"images\\nuvarologo"},
    {"images\\nuvarourl"},
    {"images\\sponsor"},
    {"images\\menudoors", 0, 0, 0, {{0, 0, 303, 480}, {303, 0, 337, 480}}, 640, 480},
    {"images\\menupanel"},
    {"images\\bigexplosion", 110, 110, 20},
    {"images\\atoms", 55, 55, 81},
    {"images\\electron", 0, 0, 0, {{4, 4, 5, 5}}},
    {"images\\gridbug"},
    {"images\\biohazard", 55, 55, 6},
    {"images\\badring", 48, 49, 2},
    {"images\\bonusframe"},
    {"images\\biocountdown", 15, 20, 6},
    {"images\\chromiumatom"},
    {"images\\adjacentreflections", 55, 55, 4},
    {"images\\colorizeswirl", 0, 0, 0, {}, 50, 50},
    {"images\\colorizeteeth", 0, 0, 0, {}, 50, 50},
    {"images\\colorizecrescent", 0, 0, 0, {}, 50, 50},
    {"Images\\AtomMask", 0, 0, 0, {}, 50, 50},
    {"images\\preatom", 0, 0, 0, {}, 50, 50},
    {"images\\starburst"},
    {"images\\atomicmachine(score)"},
    {"images\\atomicmachine(levelmeter)"},
    {"images\\atomicmachine(zandormonitor)", 0, 0, 0, {{0, 48, 150, 150}}},
    {"images\\atomicrim"},
    {"images\\atomicmachine(bomber)"},
    {"images\\atomicmachine(bombermeter)"},
    {"images\\atomicmachine(buttonsequence)", 68, 43, 11},
    {"images\\atomicmachine(buttonpressed)"},
    {"images\\atomicmachine(bombercharging)", 130, 20, 2},
    {"images\\atomicmachine(bombercap)", 94, 93, 24},
    {"images\\toplights", 17, 34, 2},
    {"images\\sidebarbuttons", 100, 32, 6},
    {"images\\zandormonitormask"},
    {"images\\smallzandorhead", 112, 123, 11},
    {"images\\coat"},
    {"images\\zandorleftnod", 110, 123, 5},
    {"images\\zandorrightnod", 112, 123, 5},
    {"images\\nukeflash"},
    {"images\\spark"},
    {"images\\minispark"},
    {"images\\bigwords", 0, 0, 0, {{49, 31, 310, 125}, {48, 230, 292, 128}, {26, 432, 335, 125}}},
    {"images\\atomicmouth", 50, 38, 50},
    {"images\\atomicmouthleft", 50, 38, 50},
    {"images\\sliderbar"},
    {"images\\slider"},
    {"images\\Freeze"},
    {"images\\elemental", 55, 55, 80},
    {"images\\bonuslevels", 61, 61, 160},
    {"images\\bonuslevelsnucleus", 61, 61, 160},
    {"images\\bonuswords", 278, 50, 5},
    {"images\\levelandscore"},
    {"images\\geigerglow"},
    {"images\\atomicexplosion", 100, 100, 16},
    {"images\\clouds", 100, 100, 6},
    {"images\\gametypeimages", 0, 0, 0, {{0, 0, 82, 78}, {0, 83, 82, 81}, {0, 166, 82, 86}}},
    {"images\\AtomicBombSymbol"},
    {"images\\RankStrip", 110, 110, 22},
    {"images\\GreenZandor"},
    {"images\\HighScoreArrows", 24, 27, 2},
    {"images\\HSTextEdit"},
    {"images\\canceltip"},
    {"images\\tipgraphics", 64, 64, 5},
    {"images\\makegroups"},
    {"images\\mouseover"},
    {"images\\magnetsheet", 77, 77, 8},
    {"images\\expertmode", 0, 0, 0, {{0, 0, 60, 45}, {0, 100, 60, 49}}},
    {"images\\levelnumbers", 12, 19, 20, {{2, 39, 28, 13}}},
};

TEST(DataTree, EveryImageDecodesToASizeThatHoldsItsCelsAndRegions) {
    for (const ImageUse& use : IMAGES) {
        std::unique_ptr<Kivo::DecodedImage> image = Kivo::ReadImageFile(TREE, use.name);
        ASSERT_NE(image, nullptr) << use.name;
        // The width switches on both checks, so an entry with an exact size has to give the height
        // as well.
        if (use.exactWidth) {
            EXPECT_EQ(image->width, use.exactWidth) << use.name;
            EXPECT_EQ(image->height, use.exactHeight) << use.name;
        }
        if (use.cels) {
            // The loader's cel arithmetic: columns = width / cel width.
            int columns = image->width / use.celWidth;
            // Must hold before the division below: an image narrower than one cel gives no
            // columns.
            ASSERT_GT(columns, 0) << use.name;
            // Cels fill the rows from left to right, so the last one decides the height needed.
            // For 81 cels of 55 x 55 in an image 495 wide there are 9 columns; the last index, 80,
            // falls in row 8, so 9 rows or 495 pixels are needed.
            int last = use.cels - 1;
            EXPECT_LE(use.celHeight * (last / columns + 1), image->height) << use.name;
        }
        // The far edge is exclusive and may equal the image's size, as with the right door: 303 +
        // 337 = 640.
        for (const Cut& r : use.regions) {
            EXPECT_LE(r.x + r.w, image->width) << use.name;
            EXPECT_LE(r.y + r.h, image->height) << use.name;
        }
        // Alpha is the top byte of a pixel. One pixel that is not fully transparent is enough; an
        // image of the right size with nothing in it fails.
        bool visible = false;
        for (uint32_t p : image->bits)
            visible = visible || (p >> 24) != 0;
        EXPECT_TRUE(visible) << use.name << " is blank";
    }
}

TEST(DataTree, AtomCelsKeepTheirPictureInsideTheTrimmedArea) {
    // The loader moves each atom cel 2 right and 1 down and keeps 50 x 50: nothing may lie outside.
    std::unique_ptr<Kivo::DecodedImage> atoms = Kivo::ReadImageFile(TREE, "images\\atoms");
    ASSERT_NE(atoms, nullptr);
    for (int y = 0; y < atoms->height; ++y)
        for (int x = 0; x < atoms->width; ++x) {
            // The remainders give the place within a cel, as the cels lie 55 apart in both
            // directions.
            int cx = x % 55, cy = y % 55;
            // Columns 2 to 51 and rows 1 to 50 stay, which makes 50 x 50.
            bool kept = cx >= 2 && cx < 52 && cy >= 1 && cy < 51;
            if (!kept) {
                // Checks alpha alone, since the colour of a fully transparent pixel does not show.
                // The first stray pixel ends the test, so a bad sheet does not report thousands.
                ASSERT_EQ(atoms->bits[size_t(y) * size_t(atoms->width) + size_t(x)] >> 24, 0u)
                    << x << "," << y;
            }
        }
}

TEST(DataTree, PicturesUseTheJpegAndTheSeparateMaskPaths) {
    EXPECT_TRUE(fs::exists(TREE / "images/titlescreen.jpg"));
    // The mask is a file of its own, named like the picture with an underscore in front.
    ASSERT_TRUE(fs::exists(TREE / "images/_nuvarologo.png"));
    std::unique_ptr<Kivo::DecodedImage> logo = Kivo::ReadImageFile(TREE, "images\\nuvarologo");
    ASSERT_NE(logo, nullptr);
    // The mask's red channel became the alpha: the corners are cut away, the middle is solid.
    EXPECT_LT(logo->bits[0] >> 24, 40u);
    // Pixels are stored row by row, so this is column 75 of row 30. It must be fully opaque, while
    // the corner above is allowed a little alpha.
    EXPECT_EQ(logo->bits[size_t(30) * size_t(logo->width) + 75] >> 24, 255u);
}

TEST(DataTree, EveryFontDescriptorLoadsAndHasEveryPrintableCharacter) {
    for (const char* name :
         {"atomicfont", "monitorfont", "monitorfont(medium)", "monitorfont(small)", "levelfont",
          "stencilfont", "commentfont", "announcefont", "mouseoverfont", "floatyfont", "scorefont"}) {
        // Each font gets its own list and environment, so an error is reported under the right
        // name.
        std::vector<std::string> errors;
        Kivo::FontEnvironment env;
        // Set before the font is built, because the constructor reads the descriptor and may
        // report through it.
        env.showFatalError = [&](const std::string& text) { errors.push_back(text); };
        Kivo::ImageFont font(env, TREE / "data" / (std::string(name) + ".txt"));
        // The message is looked up only when there is one, since errors[0] does not exist in an
        // empty list.
        EXPECT_TRUE(errors.empty()) << name << ": " << (errors.empty() ? "" : errors[0]);
        ASSERT_TRUE(font.GetFontData().loaded) << name;
        // A face layer and at least one layer under it.
        ASSERT_GE(font.GetActiveLayers().size(), 2u) << name;
        for (const Kivo::ActiveFontLayer& layer : font.GetActiveLayers()) {
            ASSERT_NE(layer.image, nullptr) << name;
            // The printable ASCII range, from the space to the tilde.
            for (int ch = 32; ch <= 126; ++ch) {
                // The width here moves the text on and is needed for the space too, whereas the
                // rectangle below is the picture of the character.
                EXPECT_GT(layer.baseLayer->chars[size_t(ch)].width, 0) << name << " char " << ch;
                const Kivo::Rect& r = layer.rects[size_t(ch)];
                // The character must end inside its layer's image, or part of it would be cut from
                // nothing.
                EXPECT_LE(r.x + r.width, layer.image->GetWidth()) << name << " char " << ch;
                // A space has nothing to draw, so its rectangle may be empty.
                if (ch != ' ') {
                    EXPECT_GT(r.width * r.height, 0) << name << " char " << ch;
                }
            }
        }
        EXPECT_GT(font.StringWidth("Moltrix"), 0) << name;
        EXPECT_GT(font.GetHeight(), 0) << name;
    }
}

TEST(DataTree, EverySoundLoadsAndIsNeitherSilentNorClipped) {
    // The sound manager's own search (cache, .wav, .mp3, .ogg, .au), with its cache kept aside.
    fs::path cache = fs::temp_directory_path() / ("moltrix-sound-cache-" + std::to_string(::getpid()));
    // Offline output needs no sound device, and the cache folder carries the process id so that
    // runs side by side do not share it.
    Kivo::SdlSoundManager manager(Kivo::SdlSoundManager::Output::Offline, Kivo::SoundFolders{TREE, cache});
    // Loads every sound by its id through the manager, which tests the search for the file; the
    // second loop then looks at the samples themselves.
    for (int id = 0; id < SOUND_COUNT; ++id) {
        const char* resource = SoundFile(static_cast<Sound>(id));
        EXPECT_TRUE(manager.LoadSound(id, resource)) << resource;
    }
    // The cache is removed as soon as the manager has loaded everything, before the checks that
    // can end the test early.
    fs::remove_all(cache);

    std::map<std::string, int> formats;
    for (const std::string& name : SoundPaths()) {
        // Follows the manager's order of extensions, so the file examined is the one that order
        // picks from the tree.
        fs::path file = FindWithExtension(name, {".wav", ".mp3", ".ogg", ".au"});
        ASSERT_FALSE(file.empty()) << name;
        std::vector<float> s;
        ASSERT_TRUE(DecodeSound(file, s)) << file;
        // The loudest sample must pass 0.3, about 9830 of 32768. Samples above 0.999, which are
        // 32736 and more, count as full scale; up to two are accepted as a peak that just touches
        // the limit.
        float peak = 0;
        size_t fullScale = 0;
        for (float v : s) {
            peak = std::max(peak, std::fabs(v));
            fullScale += std::fabs(v) > 0.999f;
        }
        EXPECT_GT(peak, 0.3f) << name << " is nearly silent";
        EXPECT_LT(fullScale, 3u) << name << " clips";
        // Counts files by extension. An extension that never occurs reads as 0 below, so its check
        // fails.
        ++formats[file.extension().string()];
    }
    // Every loading path of the game runs on real files.
    EXPECT_GT(formats[".wav"], 0);
    EXPECT_GT(formats[".ogg"], 0);
    EXPECT_GT(formats[".au"], 0);
}

TEST(DataTree, MusicHoldsAPieceAtEveryOrderPositionTheGameUses) {
    std::vector<uint8_t> file = ReadAll(TREE / "music/moltrix.it");
    openmpt_module* mod =
        openmpt_module_create_from_memory2(file.data(), file.size(), openmpt_log_func_silent, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr);
    // Also catches a missing file, whose empty data does not make a module.
    ASSERT_NE(mod, nullptr);
    // Orders count from 0, so position 66, the last one used below, needs at least 67.
    EXPECT_GE(openmpt_module_get_num_orders(mod), 67);
    // With -1 the module repeats without end, so a read that starts near its end still fills the
    // buffer.
    openmpt_module_set_repeat_count(mod, -1);
    for (int order : {6, 12, 24, 31, 41, 44, 66}) {
        openmpt_module_set_position_order_row(mod, order, 0);
        // Confirms that the jump arrived, so the sound measured next belongs to this order.
        EXPECT_EQ(openmpt_module_get_current_order(mod), order);
        // Three seconds at 44100 frames with two channels: 264600 floats. The read counts in
        // frames, so it is asked for half of that, 132300.
        std::vector<float> buf(2 * 44100 * 3);
        size_t frames = openmpt_module_read_interleaved_float_stereo(mod, 44100, buf.size() / 2, buf.data());
        EXPECT_EQ(frames, buf.size() / 2);
        double sum = 0;
        float peak = 0;
        for (float v : buf) {
            // Summed as double, since adding this many small squares in float would lose
            // precision.
            sum += double(v) * v;
            peak = std::max(peak, std::fabs(v));
        }
        // The root mean square measures the loudness of the whole stretch, so one click in a
        // silent passage does not pass for music.
        EXPECT_GT(std::sqrt(sum / double(buf.size())), 0.01) << "order " << order;
        // Float output is not cut off at full scale, so a mix that is too loud shows up as a peak
        // of 1 or more.
        EXPECT_LT(peak, 1.0f) << "order " << order;
    }
    // The module is a plain C handle and has to be released by hand.
    openmpt_module_destroy(mod);
}

TEST(DataTree, TwoGeneratorRunsWriteIdenticalFiles) {
    fs::path again = fs::temp_directory_path() / ("moltrix-datagen-" + std::to_string(::getpid()));
    // Clears leftovers under the same name, so that the files compared come from this run.
    fs::remove_all(again);
    // Both paths are quoted for the shell in case they contain spaces, and the generator's output
    // is dropped.
    std::string command =
        std::string("\"") + MOLTRIX_DATAGEN + "\" \"" + again.string() + "\" --no-review >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    size_t compared = 0;
    for (const char* folder : {"images", "data", "sounds", "music"}) {
        // A folder that the run did not write is passed over; the count at the end makes sure that
        // something was compared.
        if (!fs::exists(again / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(again / folder)) {
            if (!entry.is_regular_file())
                continue;
            // The path below the new folder is also the path below the tree, which pairs the two
            // files.
            fs::path relative = fs::relative(entry.path(), again);
            // Compares every byte, so a time stamp or an unseeded random number in the output
            // would show here.
            EXPECT_EQ(ReadAll(entry.path()), ReadAll(TREE / relative)) << relative;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0u);
    fs::remove_all(again);
}

} // namespace
