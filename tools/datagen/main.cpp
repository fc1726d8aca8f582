// Writes the game's data tree (images, fonts, sounds, music) and the review files beside it.
// Usage: moltrix_datagen DATA_FOLDER [REVIEW_FOLDER | --no-review] [STEPS]
#include "tools/datagen/FontFaces.h"
#include "tools/datagen/Generators.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s DATA_FOLDER [REVIEW_FOLDER | --no-review] [music,sounds,images,fonts]\n",
                     argv[0]);
        return 2;
    }
    std::filesystem::path data = argv[1];
    std::filesystem::path review = argc > 2 ? std::filesystem::path(argv[2]) : data / "review";
    if (review == "--no-review")
        review.clear();
    Datagen::Output out(data, review);
    struct Step {
        const char* name;
        bool (*run)(Datagen::Output&);
    };
    const Step steps[] = {{"music", Datagen::GenerateMusic},
                          {"sounds", Datagen::GenerateSounds},
                          {"images", Datagen::GenerateImages},
                          {"fonts", Datagen::GenerateFonts}};
    // Every face is looked up first, so that a missing one is reported before any work is done.
    if (!Datagen::CheckFonts())
        return 1;
    for (const Step& step : steps) {
        if (argc > 3 && std::strstr(argv[3], step.name) == nullptr)
            continue;
        auto start = std::chrono::steady_clock::now();
        bool done = false;
        try {
            done = step.run(out);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "datagen: %s\n", e.what());
        }
        if (!done) {
            std::fprintf(stderr, "datagen: %s failed\n", step.name);
            return 1;
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("datagen: %s done in %.1f s\n", step.name, s);
    }
    return 0;
}
