/*
 * Turns the composed score into one tracker module, stores it in the data tree and, when review
 * output is wanted, renders the opening of each piece to a WAV for listening. The pieces share
 * that module and differ in the order they start from, so one byte buffer serves the file on disk
 * and every preview.
 */
#include "tools/datagen/AudioFiles.h"
#include "tools/datagen/Generators.h"
#include "tools/datagen/Music.h"

#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdio>

namespace Datagen {
namespace {

// Renders the first seconds of a piece for listening, with the player the game uses.
bool RenderPiece(const std::vector<uint8_t>& file, const MusicPiece& piece, double seconds, Clip& clip) {
    openmpt_module* mod =
        openmpt_module_create_from_memory2(file.data(), file.size(), openmpt_log_func_silent, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!mod)
        return false;
    // Minus one repeats forever, so a piece shorter than the preview still fills it.
    openmpt_module_set_repeat_count(mod, -1);
    openmpt_module_set_position_order_row(mod, piece.firstOrder, 0);
    clip.rate = 44100;
    clip.channels = 2;
    clip.samples.assign(size_t(seconds * clip.rate) * 2, 0.0f);
    size_t frames = clip.samples.size() / 2;
    size_t done = 0;
    // A read may deliver fewer frames than asked for, so the loop continues from the frames
    // already done. If the player stops early, the rest stays at the zeros assigned above.
    while (done < frames) {
        size_t n = openmpt_module_read_interleaved_float_stereo(mod, clip.rate, frames - done,
                                                                clip.samples.data() + 2 * done);
        if (n == 0)
            break;
        done += n;
    }
    openmpt_module_destroy(mod);
    return true;
}

} // namespace

bool GenerateMusic(Output& out) {
    std::vector<uint8_t> file = WriteItModule(ComposeMusic());
    if (file.empty()) {
        std::fprintf(stderr, "datagen: the music module breaks the format's limits\n");
        return false;
    }
    if (!out.Data("music/moltrix.it", file))
        return false;
    // The game data is complete here; what follows only helps a person judge it.
    if (!out.ReviewWanted())
        return true;
    for (const MusicPiece& piece : MusicPieces()) {
        Clip clip;
        if (!RenderPiece(file, piece, 20.0, clip)) {
            std::fprintf(stderr, "datagen: the music module does not load\n");
            return false;
        }
        float peak = 0;
        for (float v : clip.samples)
            peak = std::max(peak, std::fabs(v));
        std::printf("datagen: music %-10s order %2d, first 20 s peak %.2f\n", piece.name, piece.firstOrder,
                    peak);
        char name[64];
        std::snprintf(name, sizeof name, "music/%02d-%s.wav", piece.firstOrder, piece.name);
        // Piece names may contain spaces, which become hyphens in the file name.
        for (char* c = name; *c; ++c)
            if (*c == ' ')
                *c = '-';
        if (!out.Review(name, EncodeWav(clip)))
            return false;
    }
    return true;
}

} // namespace Datagen
