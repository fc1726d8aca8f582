/*
 * Runs a talking mascot: voice lines wait in a queue, and when one is spoken its sound goes to the
 * host while its script drives the mouth. Say and OnCombo take a line from one static table and
 * queue it; Update then counts the queue down, steps the mouth and moves the head. Speaking, read
 * from the script position, holds back waiting lines and random turns. Draw only reads this state,
 * so timing counts Update calls, not drawn frames.
 */
#include "game/board/MascotMonitor.h"

#include "framework/graphics/Graphics.h"
#include "game/app/GameResources.h"
#include "game/app/ImagePool.h"
#include "game/board/BoardLayout.h"
#include "game/board/RandomSource.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace {

// One syllable takes 6 + 5 + 7 + 2 = 20 ticks however wide it opens, so a script of four syllables
// runs for 80 ticks.
constexpr int MOUTH_OPEN_TICKS = 6;
constexpr int MOUTH_HOLD_TICKS = 5;
constexpr int MOUTH_CLOSE_TICKS = 7;
constexpr int SYLLABLE_GAP_TICKS = 2;
constexpr int MOUTH_CELS = 50;

constexpr int TURN_TICKS = 2;          // per head cel of a turn between the sides
constexpr int ENTRANCE_TURN_TICKS = 8; // per head cel of the entrance's turn from the front
constexpr int ENTRANCE_FADE_TICKS = 120;
constexpr int ENTRANCE_TURN_START = 180;
// Counted from the start of a turn, not from its end.
constexpr int MIN_TICKS_BETWEEN_TURNS = 100;
constexpr int RANDOM_TURN_CHANCE = 800;
constexpr int COMBO_TURN_CHANCE = 3;
constexpr int FLICKER_CHANCE = 50;
constexpr int FLICKER_BRIGHTNESS = 250;
constexpr int NOD_FRAMES = 8;
constexpr int NOD_DEPTH[NOD_FRAMES] = {0, 1, 2, 3, 4, 3, 2, 1}; // the nod sheets' cels in order

// Where the mascot sits relative to the monitor housing's top-left corner.
constexpr Kivo::Point HEAD_OFFSET{MASCOT_HEAD_AT.x - MASCOT_MONITOR_AT.x,
                                  MASCOT_HEAD_AT.y - MASCOT_MONITOR_AT.y};
constexpr Kivo::Point COAT_OFFSET{MASCOT_COAT_AT.x - MASCOT_MONITOR_AT.x,
                                  MASCOT_COAT_AT.y - MASCOT_MONITOR_AT.y};
// The monitor's screen within the housing, and its mask's place (the housing's lower square).
constexpr Kivo::Rect SCREEN{21, 55, 107, 131};
constexpr Kivo::Point MASK_OFFSET{0, 48};
const Kivo::Color SCREEN_DARK{8, 20, 14};

// A mouth animation of syllables, each opening the mouth to its cel, holding and closing again.
std::vector<MouthStep> Syllables(std::initializer_list<int> openings) {
    std::vector<MouthStep> steps;
    for (int open : openings) {
        // Speeds are rounded up so that the cel is reached within the phase, and UpdateMouth stops
        // any overshoot at the step's frame. An opening of 20 gives 4 cels a tick to open and 3 to
        // close.
        const int opening = (open + MOUTH_OPEN_TICKS - 1) / MOUTH_OPEN_TICKS;
        const int closing = (open + MOUTH_CLOSE_TICKS - 1) / MOUTH_CLOSE_TICKS;
        steps.push_back({open, opening, MOUTH_OPEN_TICKS});
        steps.push_back({open, 0, MOUTH_HOLD_TICKS});
        steps.push_back({0, -closing, MOUTH_CLOSE_TICKS});
        steps.push_back({0, 0, SYLLABLE_GAP_TICKS});
    }
    return steps;
}

// Keeps the scripts together with the voice lines that point into them. The lines hold spans, not
// copies, so the vectors must stay unchanged once the constructor has filled the lines.
struct LineTable {
    // Indexed by queue number; the numbers the queue does not use (7) say go.
    std::array<std::vector<MouthStep>, 17> scripts{
        Syllables({20, 40, 25, 45, 35, 20}),         // 0 atomic bomb ready
        Syllables({40, 30, 45, 25}),                 // 1 biohazard
        Syllables({45, 25, 40, 30}),                 // 2 biohazard, said the other way
        Syllables({35, 25, 40, 20, 30}),             // 3 bonus molecule
        Syllables({35, 25, 40, 20, 30, 35, 20}),     // 4 bonus molecule ready
        Syllables({35, 25, 40, 20, 30, 45, 30, 20}), // 5 bonus molecule upgraded
        Syllables({30, 45, 25}),                     // 6 get ready
        Syllables({45}),                             // 7 unused
        Syllables({45}),                             // 8 go
        Syllables({20, 40, 25, 45}),                 // 9 atomic bomb
        Syllables({45, 20}),                         // 10 fire
        Syllables({45}),                             // 11 ice
        Syllables({40, 25}),                         // 12 lightning
        Syllables({35}),                             // 13 wind
        Syllables({40, 25}),                         // 14 ether
        Syllables({35, 45, 25}),                     // 15 game over
        Syllables({35, 25, 45}),                     // 16 level up
    };
    std::array<VoiceLine, 17> lines{};
    std::array<std::vector<MouthStep>, 7> comboScripts{
        Syllables({40, 30}),         Syllables({30, 35, 40, 30}), Syllables({40, 30, 40, 30}),
        Syllables({35, 30, 40, 30}), Syllables({40, 30, 40, 30}), Syllables({35, 30, 40, 30}),
        Syllables({45, 40, 30}),
    };
    std::array<VoiceLine, 7> combos{};

    LineTable() {
        // Entry i gives the delay and voice for script i, so both lists must keep the same order.
        constexpr struct {
            int delay;
            Sound sound;
        } VOICES[17] = {
            {50, Sound::VoiceAtomicBombReady},
            {10, Sound::VoiceBiohazard},
            {10, Sound::VoiceBiohazard},
            {5, Sound::VoiceBonusMolecule},
            {50, Sound::VoiceBonusMoleculeReady},
            {5, Sound::VoiceBonusMoleculeUpgraded},
            {50, Sound::VoiceGetReady},
            {1, Sound::VoiceGo},
            {1, Sound::VoiceGo},
            {1, Sound::VoiceAtomicBomb},
            {25, Sound::VoiceFire},
            {25, Sound::VoiceIce},
            {25, Sound::VoiceLightning},
            {25, Sound::VoiceWind},
            {25, Sound::VoiceEther},
            {25, Sound::VoiceGameOver},
            {25, Sound::VoiceLevelUp},
        };
        for (size_t i = 0; i < lines.size(); ++i) {
            lines[i] = {VOICES[i].delay, VOICES[i].sound, scripts[i]};
        }
        for (size_t i = 0; i < combos.size(); ++i) {
            // Relies on the seven combo voices following one another in the Sound enum: combo 2
            // takes VoiceCombo + 0 and combo 8 takes VoiceCombo + 6.
            combos[i] = {30, static_cast<Sound>(static_cast<int>(Sound::VoiceCombo) + static_cast<int>(i)),
                         comboScripts[i]};
        }
    }
};

// Built on first use and kept until the program ends, so the line pointers in the queue and the
// current script span stay valid.
const LineTable& Table() {
    static const LineTable table;
    return table;
}

// `color` times `by` times level / 255, per component; opaque.
Kivo::Color Scaled(Kivo::Color color, Kivo::Color by, int level) {
    // Multiplies before dividing, since integer division first would lose nearly everything: 200
    // by 128 at level 250 gives 100, then 98.
    const auto scale = [&](int a, int b) { return a * b / 255 * level / 255; };
    return {scale(color.red, by.red), scale(color.green, by.green), scale(color.blue, by.blue), 255};
}

void DrawRef(Kivo::Graphics& g, const ImageRef* ref, Kivo::Point at) {
    if (ref != nullptr) {
        ref->Draw(g, at.x, at.y);
    }
}

} // namespace

const VoiceLine& MascotVoiceLine(int line) {
    const auto& lines = Table().lines;
    return line >= 0 && line < static_cast<int>(lines.size()) ? lines[size_t(line)] : lines[MASCOT_GO];
}

const VoiceLine& ComboVoiceLine(int combo) {
    return Table().combos[size_t(std::clamp(combo, 2, 8) - 2)];
}

MascotMonitor::MascotMonitor(GameHost& host, const GameImages& images) : host(host), images(images) {}

void MascotMonitor::Say(MascotLine line) {
    if (ignoring) {
        return;
    }
    int number = line;
    if (line == MASCOT_LEVEL_UP && host.GameType() == GAMETYPE_STRATEGY) {
        queue.clear();
        // Set before the line is queued: Queue still lets the level-up voice through but drops
        // other lines that follow it.
        levelUpMode = true;
    } else if (line == MASCOT_GO) {
        // Cleared first, or Queue would refuse the go line itself.
        levelUpMode = false;
    } else if (line == MASCOT_BIOHAZARD) {
        number = MASCOT_BIOHAZARD + host.Random().Range(2);
    }
    Queue(MascotVoiceLine(number));
}

void MascotMonitor::OnCombo(int combo) {
    if (combo == 1) {
        // A nod is skipped, not postponed, while the head is turning, nodding or still in its
        // entrance.
        if (HeadAtRest()) {
            nodsLeft = 2 + host.Random().Range(2);
            nodTick = 0;
        }
        return;
    }
    if (combo < 2 || combo > 8) {
        return;
    }
    Queue(ComboVoiceLine(combo));
    if (!Speaking() && host.Random().Range(COMBO_TURN_CHANCE) == 0) {
        TurnHead();
    }
}

void MascotMonitor::Queue(const VoiceLine& line) {
    // In level-up mode only the level-up line may wait its turn.
    if (ignoring || (levelUpMode && line.sound != Sound::VoiceLevelUp)) {
        return;
    }
    queue.push_back({&line, line.delay});
}

void MascotMonitor::Update() {
    ++age;
    brightness = host.Random().Range(FLICKER_CHANCE) == 0 ? FLICKER_BRIGHTNESS : 255;
    // The queue goes before the mouth so that a line started now moves the mouth in the same tick.
    UpdateQueue();
    UpdateMouth();
    UpdateHead();
    UpdateNod();
}

void MascotMonitor::UpdateQueue() {
    // Entries count down separately, so a later line can overtake: atomic bomb with delay 1 is
    // spoken before a fire line queued just ahead of it with delay 25. Once one line starts, any
    // other entry due in this pass is put back.
    for (auto entry = queue.begin(); entry != queue.end();) {
        if (--entry->countdown > 0) {
            ++entry;
        } else if (Speaking()) {
            entry->countdown = entry->line->delay; // waits a full delay more
            ++entry;
        } else {
            Speak(*entry->line);
            entry = queue.erase(entry);
        }
    }
}

void MascotMonitor::Speak(const VoiceLine& line) {
    host.PlaySoundPanned(line.sound, PanAtScreenX(MASCOT_MONITOR_REGION.x + MASCOT_MONITOR_REGION.width / 2));
    script = line.script;
    step = 0;
    stepTicks = 0;
}

// For a syllable opening to 20 the mouth goes 4, 8, 12, 16, 20, 20, holds for five ticks, then
// goes 17, 14, 11, 8, 5, 2, 0 and stays shut for two more.
void MascotMonitor::UpdateMouth() {
    if (!Speaking()) {
        mouth = 0;
        return;
    }
    const MouthStep& now = script[step];
    if (now.direction > 0) {
        mouth = std::min(mouth + now.direction, now.frame);
    } else if (now.direction < 0) {
        mouth = std::max(mouth + now.direction, now.frame);
    }
    mouth = std::clamp(mouth, 0, MOUTH_CELS - 1);
    if (++stepTicks >= now.duration) {
        ++step;
        stepTicks = 0;
    }
}

void MascotMonitor::UpdateHead() {
    ++ticksSinceTurn;
    // The entrance turn from cel 5 to cel 10 takes 5 * 8 = 40 ticks, from age 180 to 219, so the
    // head is at the right before HeadAtRest can first be true at 220.
    if (age == ENTRANCE_TURN_START) {
        restCel = HEAD_RIGHT;
        turnTicks = 0;
    }
    if (Turning()) {
        const int perCel = age <= ENTRANCE_TICKS ? ENTRANCE_TURN_TICKS : TURN_TICKS;
        if (++turnTicks >= perCel) {
            headCel += restCel > headCel ? 1 : -1;
            turnTicks = 0;
        }
        return;
    }
    if (age >= ENTRANCE_TICKS && !Speaking() && host.Random().Range(RANDOM_TURN_CHANCE) == 0) {
        TurnHead();
    }
}

void MascotMonitor::TurnHead() {
    // Combos and chance both ask for turns; this check keeps one from starting during a nod or
    // another turn and spaces them out.
    if (!HeadAtRest() || ticksSinceTurn < MIN_TICKS_BETWEEN_TURNS) {
        return;
    }
    restCel = restCel == HEAD_RIGHT ? HEAD_LEFT : HEAD_RIGHT;
    turnTicks = 0;
    ticksSinceTurn = 0;
}

void MascotMonitor::UpdateNod() {
    if (nodsLeft == 0) {
        return;
    }
    if (++nodTick >= NOD_TICKS) {
        nodTick = 0;
        --nodsLeft;
    }
}

// Drawing.

void MascotMonitor::Draw(Kivo::Graphics& g, Kivo::Point at, Kivo::Color tint) const {
    // Works on a copy of g, so the translation, clip and colour set for the screen do not reach
    // the housing, which starts from g again.
    Kivo::Graphics screen(g);
    screen.Translate(at.x, at.y);
    screen.SetColorizeImages(true);
    screen.SetColor(Scaled(SCREEN_DARK, tint, 255));
    DrawRef(screen, images.zandorMonitorMask, MASK_OFFSET);
    // The entrance switches the picture on; the flicker dims it a little now and then.
    const int level = std::min(age, ENTRANCE_FADE_TICKS) * brightness / ENTRANCE_FADE_TICKS;
    screen.ClipRect(SCREEN.x, SCREEN.y, SCREEN.width, SCREEN.height);
    // The fade scales the colour and leaves alpha at 255, so the picture rises from black: at age
    // 60 and brightness 255 the level is 127.
    screen.SetColor(Scaled(tint, Kivo::Color::White, level));
    DrawRef(screen, images.coat, COAT_OFFSET);
    DrawMascot(screen, HEAD_OFFSET);
    Kivo::Graphics housing(g);
    housing.Translate(at.x, at.y);
    housing.SetColorizeImages(tint != Kivo::Color::White);
    housing.SetColor(tint);
    DrawRef(housing, images.machineZandorMonitor, {0, 0});
}

void MascotMonitor::DrawMascot(Kivo::Graphics& g, Kivo::Point head) const {
    const bool right = headCel >= HEAD_FRONT;
    int depth = 0;
    if (Nodding() && !Turning()) {
        // Spreads 40 ticks over 8 frames, five ticks each; nodTick is at most 39, so the frame is
        // at most 7.
        const int frame = nodTick * NOD_FRAMES / NOD_TICKS;
        depth = NOD_DEPTH[frame];
        const auto& nod = right ? images.rightNodFrames : images.leftNodFrames;
        DrawRef(g, nod[size_t(frame)], head);
    } else {
        DrawRef(g, images.smallZandorHeadCels[size_t(headCel)], head);
    }
    if (!Speaking()) {
        return; // the head's own closed mouth
    }
    // The mouth cels are centred on the head's mouth point: (56 + 12 turn, 84 + 6 nod), with turn
    // -1 .. 1 across the head cels and nod 0 .. 1 across the nod's depth.
    const int mouthX = 56 + (headCel - HEAD_FRONT) * 12 / HEAD_FRONT;
    // Integer division truncates after multiplying: depth 3 gives 84 + 18 / 4 = 88 and depth 4
    // gives 90, while mouthX runs from 44 at cel 0 to 68 at cel 10.
    const int mouthY = 84 + depth * 6 / 4;
    const auto& cels = right ? images.atomicMouthCels : images.atomicMouthLeftCels;
    DrawRef(g, cels[size_t(mouth)], {head.x + mouthX - 25, head.y + mouthY - 17});
}
