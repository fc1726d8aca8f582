/*
 * Maps each piece of music to its song and order position, and picks the piece for a game mode or
 * a level number.
 */
#include "game/board/Music.h"

MusicCue CueOf(MusicPiece piece) {
    switch (piece) {
    case MusicPiece::Title:
        return {0, 6};
    case MusicPiece::TurnBased:
        return {0, 12};
    case MusicPiece::Radiation:
        return {0, 24};
    case MusicPiece::Menu:
        return {1, 31};
    case MusicPiece::GameOverScreen:
        return {1, 41};
    case MusicPiece::RealTime:
        return {0, 44};
    case MusicPiece::GameOverSting:
        return {0, 66};
    }
    return {0, 12};
}

MusicPiece GameMusic(bool realTime) {
    return realTime ? MusicPiece::RealTime : MusicPiece::TurnBased;
}

// Works in cycles of five: level 5 switches to Radiation, level 6 goes back to TurnBased, and
// levels 7 to 9 change nothing.
std::optional<MusicPiece> LevelMusic(int level) {
    if (level % 5 == 0) {
        return MusicPiece::Radiation;
    }
    // The first level keeps the piece the game started with.
    if (level % 5 == 1 && level != 1) {
        return MusicPiece::TurnBased;
    }
    return std::nullopt;
}
