#pragma once

#include <string_view>

namespace Kivo {
class KivoApp;
}

// One sound of the game: an id in the application's sound manager, taken from one process-wide
// counter. Without a sound manager (sound is off) nothing is loaded, no id is taken and playing does
// nothing.
class GameSound {
public:
    // Loads the sound `name` (without extension) under the next id; Failed() tells whether that
    // went wrong. Reports nothing itself.
    GameSound(Kivo::KivoApp& app, std::string_view name);

    void Play() const;
    // -10000 full left, 0 centre, 10000 full right.
    void Play(int pan) const;

    // True when a sound manager exists and could not load the file.
    [[nodiscard]] bool Failed() const { return failed; }
    // The id in the sound manager, -1 while sound is off.
    [[nodiscard]] int Id() const { return id; }

private:
    Kivo::KivoApp& app;
    int id = -1;
    bool failed = false;
};
