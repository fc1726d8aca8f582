#pragma once

#include <optional>

// Every piece of the game's music. The one module holds them one after another, each starting at
// its order position, and is loaded twice: song 0 plays the title's and the game's pieces, song 1
// the menus', so a menu's music can start while the game's is still heard below it.
enum class MusicPiece {
    Title,
    TurnBased,
    Radiation, // every fifth turn-based level
    Menu,
    GameOverScreen,
    RealTime,
    GameOverSting, // the game is over; its screen follows
};

// Where a piece plays: the song and its order position.
struct MusicCue {
    int song = 0;
    int order = 0;
};

[[nodiscard]] MusicCue CueOf(MusicPiece piece);

// The piece a new game starts with.
[[nodiscard]] MusicPiece GameMusic(bool realTime);
// The piece a turn-based level switches to as it is set up; none when the music carries on.
[[nodiscard]] std::optional<MusicPiece> LevelMusic(int level);
