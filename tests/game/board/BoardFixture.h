#pragma once

#include "game/board/Atom.h"
#include "game/board/Board.h"
#include "game/board/RandomSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A host that records what the rules ask for.
class RecordingHost : public GameHost {
public:
    explicit RecordingHost(int type = GAMETYPE_STRATEGY, bool expert = false, uint32_t seed = 1)
        : random(seed), type(type), expert(expert) {}
    RandomSource& Random() override { return random; }
    int GameType() const override { return type; }
    bool ExpertMode() const override { return expert; }
    int PausingDialogCount() const override { return dialogs; }
    void PlaySound(Sound sound) override { sounds.push_back(sound); }
    void PlayMusic(MusicPiece piece) override { music.push_back(CueOf(piece).order); }
    void SetLoopVolume(Sound sound, float volume) override {
        (sound == Sound::Geiger1 ? geiger1 : geiger2) = volume;
    }
    void OnLevelComplete() override { ++levelCompleteSteps; }
    void OnGameEnded() override { ++gameEndedSteps; }

    int CountSound(Sound sound) const {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
    }

    RandomSource random;
    int type;
    bool expert;
    int dialogs = 0;
    std::vector<Sound> sounds;
    std::vector<int> music;
    float geiger1 = 0, geiger2 = 0; // the geiger loops' volumes
    int levelCompleteSteps = 0;
    int gameEndedSteps = 0;
};

// Effects that record the mascot lines and the atoms handed to the vortex.
class RecordingEffects : public BoardEffects {
public:
    void Mascot(MascotLine line) override { mascot.push_back(line); }
    void MascotCombo(int combo) override { combos.push_back(combo); }
    void TakeIntoVortex(Atom* atom) override {
        ++vortexAtoms;
        vortexAt.push_back({atom->px, atom->py});
        delete atom;
    }
    void FloatingScore(FieldPoint at, int points, AtomColor) override {
        floating.push_back(points);
        floatingAt.push_back(at);
    }
    void BoardPress(FieldPoint at) override { presses.push_back(at); }

    std::vector<MascotLine> mascot;
    std::vector<int> combos;
    std::vector<int> floating;
    std::vector<FieldPoint> floatingAt;
    std::vector<FieldPoint> presses;
    int vortexAtoms = 0;
    std::vector<FieldPoint> vortexAt;
};

// A board with an empty, fully lit grid and no level running; atoms are put in by hand.
class BoardTest : public ::testing::Test {
protected:
    explicit BoardTest(int type = GAMETYPE_STRATEGY, bool expert = false) : host(type, expert), board(host) {
        board.SetEffects(&effects);
        board.flow.levelStartCountdown = -1;
        field().SetAllLights(LIGHT_FULL);
        field().gridLit = true;
        // A plain level with no arrivals, so that a finished move brings nothing new.
        board.progress.level = 2;
        field().atomsPerTurn = 0;
    }

    PlayField& field() { return board.Field(); }

    // A real atom of the kind (no chance rolls) at (x, y).
    Atom* Real(int kind, int x, int y) {
        Atom* atom = field().CreateAtom(kind, true);
        atom->PlaceAt(x, y, true);
        atom->arriving = false;
        return atom;
    }

    // A preview of the kind at (x, y); materializing when asked.
    Atom* Preview(int kind, int x, int y, bool materializing = false) {
        Atom* atom = field().CreateAtom(kind, true);
        atom->PlaceAt(x, y, true);
        atom->materializing = materializing;
        return atom;
    }

    // Fills the grid from a picture: one string per row, '.' empty, '0'-'9' and 'a' a real atom of
    // that kind, 'C' chromium, 'B' a biohazard of kind 0, 'p' a preview of kind 0.
    void Fill(const std::vector<std::string>& rows) {
        for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
            for (int x = 0; x < static_cast<int>(rows[static_cast<size_t>(y)].size()); ++x) {
                char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                if (c >= '0' && c <= '9') {
                    Real(c - '0', x, y);
                } else if (c == 'a') {
                    Real(10, x, y);
                } else if (c == 'C') {
                    Atom* atom = Real(KIND_CHROMIUM, x, y);
                    atom->special = SPECIAL_CHROMIUM;
                } else if (c == 'B') {
                    Atom* atom = Real(0, x, y);
                    atom->special = SPECIAL_BIOHAZARD;
                    atom->replicateCountdown = 5;
                } else if (c == 'p') {
                    Preview(0, x, y);
                }
            }
        }
    }

    // Centre of a cell in play-field pixels.
    static FieldPoint Centre(int x, int y) { return CellToPixel(x, y); }

    void Click(int x, int y, int count = 1) {
        FieldPoint c = Centre(x, y);
        field().OnMouseDown(c.x, c.y, count);
    }
    void Hover(int x, int y) {
        FieldPoint c = Centre(x, y);
        field().OnMouseMove(c.x, c.y);
    }
    void Ticks(int n) {
        for (int k = 0; k < n; ++k) {
            board.Tick();
        }
    }

    RecordingHost host;
    RecordingEffects effects;
    Board board;
};
