#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "game/board/BoardHooks.h"

#include <deque>
#include <span>

struct GameImages;

namespace Kivo {
class Graphics;
}

// One step of a mouth animation: for `duration` ticks the mouth moves by `direction` cels a tick
// towards mouth cel `frame` (0 closed .. 49 wide open) and then holds there.
struct MouthStep {
    int frame = 0;
    int direction = 0;
    int duration = 0;
};

// A line the mascot can say: the ticks it waits in the queue, its voice and its mouth animation.
struct VoiceLine {
    int delay = 0;
    Sound sound = Sound::VoiceGo;
    std::span<const MouthStep> script;
};

// The line of a queue number (MascotLine, 0-16); a number outside the table gives the go line.
[[nodiscard]] const VoiceLine& MascotVoiceLine(int line);
// The voice of combo 2-8 ("Combo" up to "maxcombo"); combo is clamped into that range.
[[nodiscard]] const VoiceLine& ComboVoiceLine(int combo);

// The mascot on the monitor at the lower left: a queue of voice lines played with lip-sync, head
// turns between its two sides, nods, an entrance and the monitor's flicker. Voices reach the
// player through the host; every random choice draws from the host's random source.
class MascotMonitor {
public:
    // Ticks of the entrance animation.
    static constexpr int ENTRANCE_TICKS = 220;
    // Head cels: 0 turned left .. 10 turned right, 5 facing front.
    static constexpr int HEAD_LEFT = 0;
    static constexpr int HEAD_FRONT = 5;
    static constexpr int HEAD_RIGHT = 10;
    static constexpr int NOD_TICKS = 40;

    // `images` may hold none of the mascot's pictures (sound only, or loading stopped early): Draw
    // then skips what is missing.
    MascotMonitor(GameHost& host, const GameImages& images);
    MascotMonitor(const MascotMonitor&) = delete;
    MascotMonitor& operator=(const MascotMonitor&) = delete;

    // Queues a voice line, unless lines are ignored or level-up mode refuses it. The level-up line
    // of a turn-based game first empties the queue and enters level-up mode; the go line ends it.
    void Say(MascotLine line);
    // The reaction to the combo of a molecule check, before the combo is capped: a nod for 1, the
    // combo voice (and now and then a head turn) for 2-8, nothing above.
    void OnCombo(int combo);
    // While a saved game loads, new lines are ignored; lines queued before stay.
    void IgnoreLines(bool ignore) { ignoring = ignore; }
    // One tick: flicker, the queue, the mouth, head turns, nods and the entrance.
    void Update();
    // Draws the monitor housing with its top-left corner at `at`, the mascot on its screen, both
    // coloured by `tint` (the machine's, while the bomb or ether tints the screen).
    void Draw(Kivo::Graphics& g, Kivo::Point at, Kivo::Color tint = Kivo::Color::White) const;

    // What drawing shows and tests read.
    [[nodiscard]] bool Speaking() const { return step < script.size(); }
    [[nodiscard]] bool Turning() const { return headCel != restCel; }
    [[nodiscard]] bool Nodding() const { return nodsLeft > 0; }
    [[nodiscard]] bool LevelUpMode() const { return levelUpMode; }
    [[nodiscard]] int MouthCel() const { return mouth; }
    [[nodiscard]] int HeadCel() const { return headCel; }
    [[nodiscard]] int Brightness() const { return brightness; }
    [[nodiscard]] int Age() const { return age; }
    [[nodiscard]] size_t QueuedLines() const { return queue.size(); }

private:
    struct QueuedLine {
        const VoiceLine* line;
        int countdown;
    };

    void Queue(const VoiceLine& line);
    void UpdateQueue();
    void Speak(const VoiceLine& line);
    void UpdateMouth();
    void UpdateHead();
    void UpdateNod();
    // Starts turning the head to the other side, if it may turn now.
    void TurnHead();
    [[nodiscard]] bool HeadAtRest() const { return !Turning() && !Nodding() && age >= ENTRANCE_TICKS; }
    // The head cel shown now: the nod's frames at a side, else the turning head.
    void DrawMascot(Kivo::Graphics& g, Kivo::Point head) const;

    GameHost& host;
    const GameImages& images;
    std::deque<QueuedLine> queue;
    bool ignoring = false;
    bool levelUpMode = false;

    // The line being spoken: its script and where the mouth is in it.
    std::span<const MouthStep> script;
    size_t step = 0;
    int stepTicks = 0;
    int mouth = 0;

    int age = 0;
    int brightness = 255;
    int headCel = HEAD_FRONT; // turns to restCel one cel every TURN_TICKS
    int restCel = HEAD_FRONT;
    int turnTicks = 0;
    int ticksSinceTurn = 0;
    int nodsLeft = 0;
    int nodTick = 0;
};
