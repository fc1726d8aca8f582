/*
 * Exercises the file layer against real folders on disk: lookup of resource names in any letter
 * case, preparing paths to write to, replacing files whole, clearing abandoned temporaries, and
 * choosing folders from the environment. Tests that touch the disk use a fixture that gives each
 * one a fresh temporary root and deletes it afterwards, so they share no files. Several tests
 * count the root's entries after a write, which is how a leftover temporary would show.
 * Environment changes last only for the scope that made them.
 */
#include "framework/core/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Kivo;

namespace {

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing X characters in place, so it needs a writable string,
        // and only afterwards does that string hold the folder's real name.
        std::string pattern = (fs::temp_directory_path() / "moltrix-fs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // A test may have taken write permission off the root, which would stop its entries from
        // being deleted. The owner's bits go back first, and the error code keeps a failure in
        // either call from throwing.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    // Creates the parent folders, then writes the file, replacing what it held. The stream is a
    // temporary, so it is closed and its text flushed before the next statement.
    void Touch(const fs::path& relative, const std::string& text = "x") {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    static std::string Contents(const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
    // Counts direct entries only, but hidden dot names too, so a stray temporary beside a single
    // file gives 2 instead of 1.
    size_t EntriesIn(const fs::path& folder) {
        return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    fs::path root;
};

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    // A null value unsets the variable. The name is kept as a bare pointer and must outlive this
    // object, as a string literal does. The old value is copied because the setenv below may
    // invalidate what getenv returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // A variable that did not exist before is removed again, not left behind as an empty one.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(ResourceName, BackslashesBecomePathComponents) {
    EXPECT_EQ(ResourceNameToPath("images\\atoms"), fs::path("images") / "atoms");
    EXPECT_EQ(ResourceNameToPath("sounds\\voices\\Combo"), fs::path("sounds") / "voices" / "Combo");
    EXPECT_EQ(ResourceNameToPath("data/levelfont.txt"), fs::path("data") / "levelfont.txt");
    // A path ending in a separator compares unequal to one without, so this fails unless the
    // trailing backslash is dropped.
    EXPECT_EQ(ResourceNameToPath("images\\\\cached\\"), fs::path("images") / "cached");
}

TEST_F(TempFolder, FindsEveryComponentWhateverItsCase) {
    Touch("images/AtomMask.png");
    Touch("sounds/Voices/combo.ogg");
    Touch("data/levelfont.txt");
    Touch("lower/abcdefghijklmnopqrstuvwxyz.txt");
    Touch("UPPER/ABCDEFGHIJKLMNOPQRSTUVWXYZ.TXT");
    struct Case {
        const char* name;
        const char* found;
    } cases[] = {
        {"Images\\AtomMask.png", "images/AtomMask.png"},
        {"images\\atommask.PNG", "images/AtomMask.png"},
        {"sounds\\voices\\Combo.ogg", "sounds/Voices/combo.ogg"},
        {"DATA\\LevelFont.txt", "data/levelfont.txt"},
        {"images", "images"},
        // Every letter, folded both ways.
        {"LOWER\\ABCDEFGHIJKLMNOPQRSTUVWXYZ.TXT", "lower/abcdefghijklmnopqrstuvwxyz.txt"},
        {"upper\\abcdefghijklmnopqrstuvwxyz.txt", "UPPER/ABCDEFGHIJKLMNOPQRSTUVWXYZ.TXT"},
    };
    for (const Case& c : cases) {
        auto found = FindResource(root, c.name);
        ASSERT_TRUE(found) << c.name;
        // The result carries the spelling on disk, not the one asked for; on a case-sensitive file
        // system only that one can be opened.
        EXPECT_EQ(*found, root / c.found) << c.name;
    }
}

// Needs a case-sensitive file system, or the second Touch would overwrite the first file. For
// LOGO.png the choice falls on Logo.png, since 'L' (0x4C) sorts before 'l' (0x6C).
TEST_F(TempFolder, ExactSpellingWinsOverOtherCases) {
    Touch("images/Logo.png", "upper");
    Touch("images/logo.png", "lower");
    EXPECT_EQ(Contents(*FindResource(root, "images\\logo.png")), "lower");
    EXPECT_EQ(Contents(*FindResource(root, "images\\Logo.png")), "upper");
    // Neither spelling matches exactly: the alphabetically first is taken, whatever the folder order.
    EXPECT_EQ(Contents(*FindResource(root, "images\\LOGO.png")), "upper");
}

TEST_F(TempFolder, MissingNamesAreNotFound) {
    Touch("images/atoms.png");
    EXPECT_FALSE(FindResource(root, "images\\atom.png"));
    // Here a plain file stands where a folder is needed. The lookup must come back empty, not
    // throw.
    EXPECT_FALSE(FindResource(root, "images\\atoms.png\\deeper"));
    EXPECT_FALSE(FindResource(root, "music\\moltrix.it"));
    EXPECT_FALSE(FindResource(root / "nowhere", "images\\atoms.png"));
}

TEST_F(TempFolder, WritePathReusesExistingFoldersAndCreatesMissingOnes) {
    Touch("Images/keep.txt");
    // The first component differs from the folder on disk only in case, so it must resolve to
    // "Images". Creating a second folder "images" beside it is what the last check rules out. The
    // file name keeps the case it was given.
    auto path = PrepareWritePath(root, "images\\cached\\Atoms.WAD");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, root / "Images" / "cached" / "Atoms.WAD");
    EXPECT_TRUE(fs::is_directory(root / "Images" / "cached"));
    EXPECT_FALSE(fs::exists(root / "images"));
}

TEST_F(TempFolder, WritePathFailsWhereAFileBlocksAFolder) {
    Touch("sounds");
    std::string error;
    EXPECT_FALSE(PrepareWritePath(root, "sounds\\cached_click.wav", &error));
    EXPECT_NE(error.find("sounds"), std::string::npos);
}

TEST_F(TempFolder, AtomicWriteReplacesTheOldFileAndLeavesNoTemporary) {
    fs::path file = root / "HS.CFG";
    Touch("HS.CFG", "old contents");
    ASSERT_TRUE(WriteFileAtomically(file, Bytes("new")));
    EXPECT_EQ(Contents(file), "new");
    EXPECT_EQ(EntriesIn(root), 1u);

    // Empty contents still have to produce a file.
    ASSERT_TRUE(WriteFileAtomically(root / "fresh.dat", Bytes("")));
    EXPECT_TRUE(fs::exists(root / "fresh.dat"));
    // A file created for its owner alone and then moved into place unchanged would fail here.
    EXPECT_EQ(fs::status(root / "fresh.dat").permissions() & fs::perms::others_read, fs::perms::others_read);

    // A private file stays private.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WriteFileAtomically(file, Bytes("newer")));
    EXPECT_EQ(Contents(file), "newer");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TempFolder, FailedRenameKeepsTheOldTargetAndCleansUp) {
    // A plain file cannot be renamed onto a directory, not even by root, so the target itself
    // makes the replacement fail whoever runs the test.
    fs::create_directories(root / "SAVEGAME.DAT" / "inside");
    FileResult result = WriteFileAtomically(root / "SAVEGAME.DAT", Bytes("data"));
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("SAVEGAME.DAT"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(root / "SAVEGAME.DAT" / "inside"));
    EXPECT_EQ(EntriesIn(root), 1u);
}

TEST_F(TempFolder, WriteIntoReadOnlyFolderFailsAndKeepsTheOldFile) {
    Touch("settings.cfg", "MusicVolume=50");
    // Read and search permission stay on for everyone, so the child can still reach the folder and
    // only the missing write permission is tried.
    fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root ignores folder permissions, so the write is tried by an unprivileged child.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 2 sets a failed change of user apart from a wrong result of the write.
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(2);
        // Test failures recorded in the child would be lost with it, so the verdict travels in the
        // exit code: 0 if the write failed and gave an error text, 1 otherwise. _exit skips the
        // exit handlers and stream buffers copied from the parent.
        FileResult result = WriteFileAtomically(root / "settings.cfg", Bytes("MusicVolume=0"));
        ::_exit(result || result.error.empty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write into a read-only folder did not fail";
    EXPECT_EQ(Contents(root / "settings.cfg"), "MusicVolume=50");
    EXPECT_EQ(EntriesIn(root), 1u);
}

TEST_F(TempFolder, PiecewiseWriteAppearsOnlyWhenCommitted) {
    fs::path file = root / "Atoms.WAD";
    Touch("Atoms.WAD", "old");
    {
        // The inner scope destroys this writer without a commit. Until then its data must not show
        // in the target, and afterwards its temporary must be gone.
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(file));
        ASSERT_TRUE(writer.Write(Bytes("half")));
        EXPECT_EQ(Contents(file), "old");
    }
    EXPECT_EQ(Contents(file), "old") << "a writer dropped before its commit changed the file";
    EXPECT_EQ(EntriesIn(root), 1u);

    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(file));
    ASSERT_TRUE(writer.Write(Bytes("ab")));
    ASSERT_TRUE(writer.Write(Bytes("cd")));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(Contents(file), "abcd");
    EXPECT_EQ(EntriesIn(root), 1u);
    // A commit finishes the writer: later writes and a second commit report failure.
    EXPECT_FALSE(writer.Write(Bytes("late")));
    EXPECT_FALSE(writer.Commit());
}

TEST_F(TempFolder, AbandonedTemporariesOfOnlyThatFileAreRemoved) {
    Touch("Atoms.WAD", "whole");
    Touch(".Atoms.WAD.a1B2c3", "killed half way");
    // Same prefix as the abandoned temporary, but a three-character ending where that one has six,
    // so it must be left alone.
    Touch(".Atoms.WAD.old", "someone else's");
    Touch(".HS.CFG.a1B2c3", "another file's");
    RemoveAbandonedTemporaries(root / "Atoms.WAD");
    EXPECT_FALSE(fs::exists(root / ".Atoms.WAD.a1B2c3"));
    EXPECT_TRUE(fs::exists(root / ".Atoms.WAD.old"));
    EXPECT_TRUE(fs::exists(root / ".HS.CFG.a1B2c3"));
    EXPECT_EQ(Contents(root / "Atoms.WAD"), "whole");
}

TEST_F(TempFolder, ReadsBackWhatWasWritten) {
    // Zero bytes inside and at the end would be lost if the data were ever handled as a C string.
    std::vector<uint8_t> data{0, 1, 2, 255, 0};
    ASSERT_TRUE(WriteFileAtomically(root / "bin", data));
    EXPECT_EQ(ReadFileBytes(root / "bin"), data);
    EXPECT_FALSE(ReadFileBytes(root / "missing"));
    // Empty, and longer than the blocks it is read in.
    for (size_t size : {size_t(0), size_t(2 * 65536 + 7)}) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) {
            // With i * 7 alone the bytes would repeat every 256, making all 65536-byte blocks
            // alike, and a swapped or repeated block would go unnoticed. The i / 251 term shifts
            // each block: bytes 65536 apart differ by 261 or 262, which is 5 or 6 modulo 256.
            bytes[i] = uint8_t(i * 7 + i / 251);
        }
        ASSERT_TRUE(WriteFileAtomically(root / "long", bytes));
        EXPECT_EQ(ReadFileBytes(root / "long"), bytes) << size;
    }
}

TEST_F(TempFolder, MoltrixHomeHoldsTheUserAndCacheFolders) {
    // The temporary path lasts until the constructor returns, and setenv copies the value, so no
    // pointer is left dangling.
    ScopedEnv home("MOLTRIX_HOME", (root / "home").c_str());
    EXPECT_EQ(UserFolder(), root / "home");
    EXPECT_EQ(CacheFolder(), root / "home" / "cache");
    EXPECT_TRUE(fs::is_directory(root / "home" / "cache"));
}

TEST_F(TempFolder, XdgFoldersAreUsedWithoutMoltrixHome) {
    // Unset explicitly, so that a value in the environment of whoever runs the tests cannot take
    // over.
    ScopedEnv home("MOLTRIX_HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
    ScopedEnv cache("XDG_CACHE_HOME", (root / "cache").c_str());
    EXPECT_EQ(UserFolder(), root / "data" / "Nuvaro" / "Moltrix");
    EXPECT_EQ(CacheFolder(), root / "cache" / "Nuvaro" / "Moltrix");
    EXPECT_TRUE(fs::is_directory(root / "data" / "Nuvaro" / "Moltrix"));

    // This hides the value set above. Destructors run in reverse order, so this one puts back the
    // test's own path and the earlier object then restores the original.
    ScopedEnv noData("XDG_DATA_HOME", nullptr);
    ScopedEnv userHome("HOME", root.c_str());
    EXPECT_EQ(UserFolder(), root / ".local" / "share" / "Nuvaro" / "Moltrix");
}

TEST_F(TempFolder, MoltrixDataOverridesTheDataFolder) {
    ScopedEnv data("MOLTRIX_DATA", root.c_str());
    EXPECT_EQ(DataFolder(), root);
}
