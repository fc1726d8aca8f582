/*
 * Checks the tables that tie each piece of music to a song and order position, and the rule that
 * picks a piece for a level or keeps the current one by returning nothing.
 */
#include "game/board/Music.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(Music, EachPieceHasItsSongAndOrderPosition) {
    struct Case {
        MusicPiece piece;
        int song, order;
    };
    const Case cases[] = {
        {MusicPiece::Title, 0, 6},           {MusicPiece::TurnBased, 0, 12},
        {MusicPiece::Radiation, 0, 24},      {MusicPiece::Menu, 1, 31},
        {MusicPiece::GameOverScreen, 1, 41}, {MusicPiece::RealTime, 0, 44},
        {MusicPiece::GameOverSting, 0, 66},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CueOf(c.piece).song, c.song) << c.order;
        EXPECT_EQ(CueOf(c.piece).order, c.order);
    }
}

TEST(Music, EveryFifthLevelIsRadiationAndTheLevelAfterItGoesBackToTheGamePiece) {
    EXPECT_EQ(GameMusic(false), MusicPiece::TurnBased);
    EXPECT_EQ(GameMusic(true), MusicPiece::RealTime);
    // Level 1 also comes one after a multiple of five, like 6 and 11, but no radiation level
    // precedes it, so it must not ask for a change.
    EXPECT_EQ(LevelMusic(1), std::nullopt) << "the game's first piece carries on";
    for (int level : {2, 3, 4, 7, 39}) {
        EXPECT_EQ(LevelMusic(level), std::nullopt) << level;
    }
    for (int level : {5, 10, 40}) {
        EXPECT_EQ(LevelMusic(level), MusicPiece::Radiation) << level;
    }
    for (int level : {6, 11, 41}) {
        EXPECT_EQ(LevelMusic(level), MusicPiece::TurnBased) << level;
    }
}

} // namespace
