// Checks the data tree that the build generated beside the game: every file the game loads is
// there under its name and reads back with the readers the game uses.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path TREE = MOLTRIX_DATA_TREE;

std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// The one file of that resource name, whatever its extension, or an empty path.
fs::path FindWithExtension(const std::string& name, const std::vector<std::string>& extensions) {
    for (const std::string& ext : extensions)
        if (fs::exists(TREE / (name + ext)))
            return TREE / (name + ext);
    return {};
}

const char* const SOUNDS[] = {"atomappear",
                              "createmolecule",
                              "selectatom",
                              "whoosh",
                              "lowwhoosh",
                              "voices/levelup",
                              "moveatom",
                              "movebioatom",
                              "voices/atomicbomb",
                              "nukeblast",
                              "voices/gameover",
                              "voices/go",
                              "heartbeat",
                              "electric1",
                              "electric2",
                              "electric3",
                              "voices/Combo",
                              "voices/supercombo",
                              "voices/megacombo",
                              "voices/ultracombo",
                              "voices/hypercombo",
                              "voices/gigacombo",
                              "voices/maxcombo",
                              "geiger1",
                              "geiger2",
                              "swoop",
                              "doorslam",
                              "dooropen",
                              "voices/atomicbombready",
                              "voices/biohazard",
                              "voices/bonusmolecule",
                              "voices/bonusmoleculeready",
                              "voices/bonusmoleculeupgraded",
                              "voices/getready",
                              "voices/anewhighscore",
                              "voices/fire",
                              "voices/ice",
                              "voices/lightning",
                              "voices/wind",
                              "voices/ether",
                              "voices/cool",
                              "voices/excellent",
                              "voices/great",
                              "voices/nifty",
                              "voices/terrific",
                              "voices/wicked",
                              "freeze",
                              "magnet",
                              "capclick"};

// Decodes a sound file to samples in -1..1 (any channel layout, interleaved).
bool DecodeSound(const fs::path& path, std::vector<float>& out) {
    std::vector<uint8_t> d = ReadAll(path);
    std::string ext = path.extension().string();
    if (ext == ".wav") {
        if (d.size() < 44 || std::memcmp(d.data(), "RIFF", 4) != 0 ||
            std::memcmp(d.data() + 36, "data", 4) != 0)
            return false;
        for (size_t i = 44; i + 1 < d.size(); i += 2)
            out.push_back(float(int16_t(d[i] | d[i + 1] << 8)) / 32768.0f);
        return true;
    }
    if (ext == ".au") {
        if (d.size() < 24 || std::memcmp(d.data(), ".snd", 4) != 0 || d[15] != 1)
            return false;
        for (size_t i = 24; i < d.size(); ++i) {
            int g = d[i] | 0x80, m;
            if (g >= 240)
                m = (255 - g) * 2;
            else if (g >= 224)
                m = (247 - g) * 4;
            else if (g >= 208)
                m = (235 - g) * 8;
            else if (g >= 192)
                m = (221 - g) * 16;
            else if (g >= 176)
                m = (206 - g) * 32;
            else if (g >= 160)
                m = 12192 - 64 * g;
            else if (g >= 144)
                m = 22368 - 128 * g;
            else
                m = 40672 - 256 * g;
            out.push_back(float((d[i] & 0x80) ? 4 * m : -4 * m) / 32768.0f);
        }
        return true;
    }
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        return false;
    char buf[4096];
    int section;
    long n;
    while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0)
        for (long i = 0; i + 1 < n; i += 2)
            out.push_back(float(int16_t(uint8_t(buf[i]) | uint8_t(buf[i + 1]) << 8)) / 32768.0f);
    ov_clear(&vf);
    return n == 0;
}

TEST(DataTree, EverySoundLoadsAndIsNeitherSilentNorClipped) {
    std::map<std::string, int> formats;
    for (const char* name : SOUNDS) {
        fs::path file = FindWithExtension(std::string("sounds/") + name, {".wav", ".mp3", ".ogg", ".au"});
        ASSERT_FALSE(file.empty()) << name;
        std::vector<float> s;
        ASSERT_TRUE(DecodeSound(file, s)) << file;
        float peak = 0;
        size_t fullScale = 0;
        for (float v : s) {
            peak = std::max(peak, std::fabs(v));
            fullScale += std::fabs(v) > 0.999f;
        }
        EXPECT_GT(peak, 0.3f) << name << " is nearly silent";
        EXPECT_LT(fullScale, 3u) << name << " clips";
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
    ASSERT_NE(mod, nullptr);
    EXPECT_GE(openmpt_module_get_num_orders(mod), 67);
    openmpt_module_set_repeat_count(mod, -1);
    for (int order : {6, 12, 24, 31, 41, 44, 66}) {
        openmpt_module_set_position_order_row(mod, order, 0);
        EXPECT_EQ(openmpt_module_get_current_order(mod), order);
        std::vector<float> buf(2 * 44100 * 3);
        size_t frames = openmpt_module_read_interleaved_float_stereo(mod, 44100, buf.size() / 2, buf.data());
        EXPECT_EQ(frames, buf.size() / 2);
        double sum = 0;
        float peak = 0;
        for (float v : buf) {
            sum += double(v) * v;
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_GT(std::sqrt(sum / double(buf.size())), 0.01) << "order " << order;
        EXPECT_LT(peak, 1.0f) << "order " << order;
    }
    openmpt_module_destroy(mod);
}

TEST(DataTree, TwoGeneratorRunsWriteIdenticalFiles) {
    fs::path again = fs::temp_directory_path() / ("moltrix-datagen-" + std::to_string(::getpid()));
    fs::remove_all(again);
    std::string command = std::string("\"") + MOLTRIX_DATAGEN + "\" \"" + again.string() + "\" \"" +
                          (again / "review").string() + "\" >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    size_t compared = 0;
    for (const char* folder : {"images", "data", "sounds", "music"}) {
        if (!fs::exists(again / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(again / folder)) {
            if (!entry.is_regular_file())
                continue;
            fs::path relative = fs::relative(entry.path(), again);
            EXPECT_EQ(ReadAll(entry.path()), ReadAll(TREE / relative)) << relative;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0u);
    fs::remove_all(again);
}

} // namespace
