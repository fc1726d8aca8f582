/*
 * Runs the headless game once for each missing or damaged data file and checks that it reports the
 * file and still shuts down in order. A case works on its own copy of the data folder and a
 * settings file written beforehand, and those settings must survive the failed start.
 */
#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using GameTesting::HeadlessGame;

class MissingDataTest : public GameTesting::GameFolders {};

TEST_F(MissingDataTest, AMissingOrDamagedFileIsNamedAndTheGameEndsInOrder) {
    struct Case {
        const char* what;
        const char* file;     // below the data folder
        const char* contents; // nullptr: the file is removed
        bool sound;           // with sound on
        const char* message;  // a reported error contains this
    } cases[] = {
        {"missing start-up image", "images/dialogmonitor.png", nullptr, false,
         "Could not load image: images\\dialogmonitor"},
        {"damaged image", "images/gridbug.png", "not a picture", false,
         "Could not load image: images\\gridbug"},
        {"missing font", "data/stencilfont.txt", nullptr, false,
         "Could not load font: data\\stencilfont.txt"},
        {"damaged font", "data/levelfont.txt", "LayerSetImage Main 'nothing.png'\n", false, "levelfont.txt"},
        {"missing sound", "sounds/voices/wicked.ogg", nullptr, true,
         "Failed to load sound: sounds\\voices\\wicked"},
        {"missing start-up sound", "sounds/capclick.wav", nullptr, true,
         "Failed to load sound: sounds\\capclick"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path data = CopyData();
        const std::filesystem::path file = data / c.file;
        if (c.contents == nullptr) {
            std::filesystem::remove(file);
        } else {
            std::ofstream(file, std::ios::trunc) << c.contents;
        }
        // ShowTips=1 differs from the default of 0, so settings rewritten from defaults would be
        // noticed.
        std::ofstream(home / "settings.cfg") << "MusicVolume=29\nShowTips=1\n";
        {
            // The inner block destroys the game before the settings are read back and its data
            // folder is removed.
            HeadlessGame app(c.sound);
            app.RunToEnd();
            EXPECT_TRUE(app.isShutDown) << c.what;
            ASSERT_FALSE(app.errors.empty()) << c.what;
            // The first error has to name the broken file; later ones may just follow from it.
            EXPECT_NE(app.errors.front().find(c.message), std::string::npos)
                << c.what << ": " << app.errors.front();
            // Without a sound manager sounds stay silent and are not loaded, so the case would
            // prove nothing.
            if (c.sound) {
                EXPECT_NE(app.soundManager, nullptr) << c.what;
            }
        }
        std::ifstream in(home / "settings.cfg");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("MusicVolume=29\n"), std::string::npos) << c.what;
        EXPECT_NE(text.str().find("ShowTips=1\n"), std::string::npos) << c.what;
        std::filesystem::remove_all(data);
    }
}

} // namespace
