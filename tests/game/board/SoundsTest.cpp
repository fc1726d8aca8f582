/*
 * Checks that each sound id leads to its own file: a hand-written table pins some paths exactly,
 * then a walk over the whole enum checks the folder prefix and that no path repeats.
 */
#include "game/board/Sounds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(SoundsTest, EverySoundHasItsOwnFile) {
    struct Case {
        Sound sound;
        const char* file;
    };
    const Case cases[] = {
        {Sound::CapClick, "sounds\\capclick"},
        {Sound::AtomAppear, "sounds\\atomappear"},
        {Sound::VoiceCombo, "sounds\\voices\\Combo"},
        {Sound::Geiger1, "sounds\\geiger1"},
        {Sound::Geiger2, "sounds\\geiger2"},
        {Sound::VoiceANewHighScore, "sounds\\voices\\anewhighscore"},
        {Sound::VoiceCool, "sounds\\voices\\cool"},
        {Sound::VoiceWicked, "sounds\\voices\\wicked"},
        {Sound::Magnet, "sounds\\magnet"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(SoundFile(c.sound), c.file);
    }
    std::set<std::string> files;
    for (int k = 0; k < SOUND_COUNT; ++k) {
        std::string file = SoundFile(static_cast<Sound>(k));
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(file.rfind("sounds\\", 0), 0u) << k;
        EXPECT_TRUE(files.insert(file).second) << file << " named twice";
    }
    // One past the last sound and -1 lie just outside the range and must give an empty string, not
    // null.
    EXPECT_STREQ(SoundFile(static_cast<Sound>(SOUND_COUNT)), "");
    EXPECT_STREQ(SoundFile(static_cast<Sound>(-1)), "");
}

} // namespace
