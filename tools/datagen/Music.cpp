/*
 * Composes the soundtrack from tables of chords and style settings and returns it as one tracker
 * module. A style's seed yields short melodic themes, and each of its sections becomes one
 * pattern, painted part by part onto a fixed channel layout. The parts share the parsed chords and
 * the scale, which are rebuilt for each pattern, and the last chord voicing, which carries over to
 * the next pattern, so sections must be composed in order. The order numbers in the style table
 * must match the sequence in which patterns are appended.
 */
#include "tools/datagen/Music.h"

#include "tools/datagen/Dsp.h"
#include "tools/datagen/Instruments.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace Datagen {
namespace {

// A row is a sixteenth note, so a beat is four rows and a half bar is eight.
constexpr int ROWS_PER_BAR = 16;

// The channels before CH_TEMPO carry notes, and the loops that silence or fade everything stop
// there. CH_PAD0 and CH_COMP0 each open a block of three channels, one per chord voice. The last
// two channels carry only commands.
enum Channel {
    CH_LEAD,
    CH_HARMONY,
    CH_BASS,
    CH_PAD0,
    CH_COMP0 = CH_PAD0 + 3,
    CH_ARP = CH_COMP0 + 3,
    CH_KICK,
    CH_SNARE,
    CH_HAT,
    CH_PERC,
    CH_TEMPO,
    CH_FLOW,
    CH_COUNT
};

// HARMONY and the lead's echo use the same channel, so a section with a melody gets one or the
// other. FILL is read only while drums are written, so it has no effect without DRUMS.
enum SectionFlags {
    DRUMS = 1,
    BASS = 2,
    PAD = 4,
    COMP = 8,
    ARP = 16,
    HARMONY = 32,
    FILL = 64,
    CRASH = 128,
};

enum DrumStyle { DRUM_SOFT, DRUM_POP, DRUM_FOUR, DRUM_BREAK, DRUM_SPARSE };
enum BassStyle { BASS_LONG, BASS_ROOT_FIFTH, BASS_PULSE, BASS_SYNCOPATED, BASS_WALKING };
enum CompStyle { COMP_HALVES, COMP_OFFBEAT, COMP_SYNCOPATED };
enum ArpStyle { ARP_UP16, ARP_UPDOWN8, ARP_BROKEN16 };

struct Chord {
    int root = 0;           // pitch class
    std::vector<int> tones; // pitch classes, root first
};

// "Bbmaj7" starts at 11 for B, drops to 10 for the flat and gets the tones 10, 2, 5 and 9. An
// unrecognised suffix yields a major triad. The first character must be a capital A to G, because
// it indexes the letter table directly.
Chord ParseChord(std::string_view name) {
    static const int letters[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    Chord chord;
    size_t i = 0;
    chord.root = letters[name[i++] - 'A'];
    if (i < name.size() && (name[i] == '#' || name[i] == 'b'))
        chord.root += name[i++] == '#' ? 1 : -1;
    chord.root = (chord.root + 12) % 12;
    std::string_view q = name.substr(i);
    std::vector<int> iv;
    if (q == "m")
        iv = {0, 3, 7};
    else if (q == "7")
        iv = {0, 4, 7, 10};
    else if (q == "m7")
        iv = {0, 3, 7, 10};
    else if (q == "maj7")
        iv = {0, 4, 7, 11};
    else if (q == "sus4")
        iv = {0, 5, 7};
    else if (q == "sus2")
        iv = {0, 2, 7};
    else if (q == "dim")
        iv = {0, 3, 6};
    else if (q == "add9")
        iv = {0, 4, 7, 2};
    else
        iv = {0, 4, 7};
    // The order of the tones matters later: Bass takes index 2 as the fifth and Voicing takes
    // index 3 as the colour tone, which is why the ninth of "add9" comes last in its list.
    for (int v : iv)
        chord.tones.push_back((chord.root + v) % 12);
    return chord;
}

// The chords of a pattern, one entry per half bar ("Am+F" splits a bar in two).
std::vector<Chord> ParseProgression(const char* text) {
    std::vector<Chord> halves;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        size_t plus = token.find('+');
        if (plus == std::string::npos) {
            halves.push_back(ParseChord(token));
            // A whole-bar chord is stored twice, so an entry can be found by dividing the row by 8
            // whether or not a bar is split.
            halves.push_back(halves.back());
        } else {
            halves.push_back(ParseChord(std::string_view(token).substr(0, plus)));
            halves.push_back(ParseChord(std::string_view(token).substr(plus + 1)));
        }
    }
    return halves;
}

struct Section {
    // Meant to cover barsPerPattern bars. If it is shorter, the last chord is held for the rest of
    // the pattern; extra chords are ignored.
    const char* chords;
    int melody; // 0 none, else the theme number
    int flags;
    int intensity;     // 0 sparse, 1 normal, 2 full
    int transpose = 0; // semitones: a later round of a piece may lift the key
};

// Styles fills these fields by position, so inserting or moving one shifts the later values, and
// the compiler stays silent where the types agree.
struct PieceStyle {
    MusicPiece piece;
    int tempo;
    int key;
    std::vector<int> mode;
    int lead, harmony, bass, pad, comp, arp;
    int leadLow, leadHigh;
    DrumStyle drums;
    BassStyle bassStyle;
    CompStyle compStyle;
    ArpStyle arpStyle;
    // A pattern gets 16 rows per bar and the writer accepts at most 200 rows, so 12 bars, or 192
    // rows, is the upper limit.
    int barsPerPattern;
    uint64_t seed;
    int leadVolume, padVolume, compVolume, arpVolume, bassVolume, drumVolume;
    int globalVolume;
    std::vector<Section> sections;
};

const std::vector<int> MAJOR = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> MINOR = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> DORIAN = {0, 2, 3, 5, 7, 9, 10};

// Pitches are stored as relative steps so that one theme can be replayed over other chords and in
// another key; Melody settles the actual notes.
struct ThemeNote {
    int row;    // within the four-bar phrase
    int length; // rows
    int step;   // scale steps from the previous note
};

// Bar rhythms as (start, length) in sixteenths.
const std::vector<std::vector<std::pair<int, int>>> RHYTHMS = {
    {{0, 4}, {4, 4}, {8, 4}, {12, 4}},
    {{0, 6}, {6, 2}, {8, 4}, {12, 4}},
    {{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 4}},
    {{0, 8}, {8, 8}},
    {{0, 4}, {4, 2}, {6, 2}, {8, 8}},
    {{2, 2}, {4, 4}, {8, 4}, {12, 2}, {14, 2}},
    {{0, 3}, {3, 3}, {6, 2}, {8, 4}, {12, 4}},
    {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 4}, {12, 2}, {14, 2}},
    {{0, 6}, {6, 6}, {12, 4}},
};
// Each ending's last note lasts to the end of the bar, so a phrase closes on a held note.
const std::vector<std::vector<std::pair<int, int>>> ENDINGS = {
    {{0, 4}, {4, 12}},
    {{0, 16}},
    {{0, 2}, {2, 2}, {4, 12}},
    {{0, 6}, {6, 10}},
};

// Eight of the thirteen entries move by a single scale step, and the entries sum to zero, so lines
// are mostly stepwise and have no built-in drift up or down.
int RandomStep(Rng& rng) {
    static const int steps[] = {-2, -1, -1, -1, 0, 1, 1, 1, 2, -3, 3, 1, -1};
    return steps[rng.Below(13)];
}

std::vector<ThemeNote> MakeTheme(Rng& rng, bool busy) {
    std::vector<ThemeNote> notes;
    // Calm themes choose among the first seven rhythms only; the last two are kept for busy
    // themes, so the order of the rhythm table matters.
    auto pick = [&]() { return busy ? rng.Below(int(RHYTHMS.size())) : rng.Below(7); };
    int r1 = pick(), r2 = pick();
    // Bar three takes over the rhythm of bar one in six of ten cases, and a fresh pick can land on
    // it by chance. Both cases copy the melodic steps as well.
    int r3 = rng.Below(10) < 6 ? r1 : pick();
    int ending = rng.Below(int(ENDINGS.size()));
    const std::vector<std::pair<int, int>>* bars[4] = {&RHYTHMS[size_t(r1)], &RHYTHMS[size_t(r2)],
                                                       &RHYTHMS[size_t(r3)], &ENDINGS[size_t(ending)]};
    std::vector<int> firstBarSteps;
    for (int bar = 0; bar < 4; ++bar) {
        int index = 0;
        for (auto [start, length] : *bars[bar]) {
            int step = RandomStep(rng);
            // The third bar answers the first with the same shape, so the phrase is recognisable.
            if (bar == 0)
                firstBarSteps.push_back(step);
            else if (bar == 2 && r3 == r1 && index < int(firstBarSteps.size()))
                step = firstBarSteps[size_t(index)];
            notes.push_back({bar * ROWS_PER_BAR + start, length, step});
            ++index;
        }
    }
    return notes;
}

// Holds the themes and voice-leading memory of one piece. It keeps a reference to its style, so
// the style must outlive it and must not move while it is in use.
class Composer {
public:
    Composer(const PieceStyle& style) : style(style), rng(style.seed) {
        BuildScale(style.key);
        // Slot 0 is an empty placeholder, so the melody numbers 1 to 4 of a section index the list
        // directly.
        themes.push_back({});
        // Themes 2 and 4 are busy in every piece; themes 1 and 3 are busy only from tempo 115
        // upwards.
        for (int t = 0; t < 4; ++t)
            themes.push_back(MakeTheme(rng, style.tempo >= 115 || t % 2 == 1));
    }

    // Parts overwrite whole cells, so their sequence matters. Echo needs the finished lead, the
    // crash replaces a percussion hit on row 0, and the cut pass comes last because it must see
    // which channels still have no note there.
    ItPattern Pattern(const Section& section, bool last) {
        const int rows = style.barsPerPattern * ROWS_PER_BAR;
        ItPattern p(rows, CH_COUNT);
        halves = ParseProgression(section.chords);
        // Chords and scale are shifted by the same amount, otherwise the melody would keep to the
        // old key while the chords moved. Values stay pitch classes 0 to 11: two semitones up, Gm
        // (7, 10, 2) becomes Am (9, 0, 4).
        for (Chord& c : halves) {
            c.root = (c.root + section.transpose) % 12;
            for (int& t : c.tones)
                t = (t + section.transpose) % 12;
        }
        BuildScale(style.key + section.transpose);
        // Commands are numbered by letter: 20 is T, the tempo, and 22 is V, the global volume.
        // Each composed pattern sets both, so playback entering at any section gets the right
        // settings.
        Set(p, 0, CH_TEMPO, {IT_NOTE_NONE, 0, IT_VOLUME_NONE, 20, uint8_t(style.tempo)});
        Set(p, 0, CH_FLOW, {IT_NOTE_NONE, 0, IT_VOLUME_NONE, 22, uint8_t(style.globalVolume)});
        // Command 2 is B, a jump to an order. It makes the piece loop on itself instead of running
        // on into the next one.
        if (last)
            Set(p, rows - 1, CH_FLOW, {IT_NOTE_NONE, 0, IT_VOLUME_NONE, 2, uint8_t(style.piece.firstOrder)});
        if (section.melody) {
            Melody(p, section);
            if (!(section.flags & HARMONY))
                Echo(p);
        }
        if (section.flags & BASS)
            Bass(p, section);
        if (section.flags & PAD)
            Pad(p, section);
        if (section.flags & COMP)
            Comp(p, section);
        if (section.flags & ARP)
            Arp(p, section);
        if (section.flags & DRUMS)
            Drums(p, section);
        if (section.flags & CRASH)
            Set(p, 0, CH_PERC, Note(60, INST_CRASH, style.drumVolume * 3 / 4));
        // A piece may be entered from any other: silence whatever an earlier piece left sounding.
        for (int ch = 0; ch < CH_TEMPO; ++ch)
            if (p.At(0, ch).note == IT_NOTE_NONE)
                p.At(0, ch).note = IT_NOTE_CUT;
        return p;
    }

private:
    // Notes come out in ascending order, which the binary search in ScaleStep relies on. Adding
    // 120 keeps the remainder non-negative: note 0 in key 9 gives 111 % 12 = 3.
    void BuildScale(int key) {
        scale.clear();
        for (int note = 0; note < 120; ++note)
            if (std::find(style.mode.begin(), style.mode.end(), (note - key + 120) % 12) != style.mode.end())
                scale.push_back(note);
    }

    // Clamping lets callers subtract volume offsets freely, since a result below 0 becomes 0
    // instead of wrapping around in the unsigned byte.
    static ItCell Note(int note, int instrument, int volume) {
        return {uint8_t(std::clamp(note, 0, 119)), uint8_t(instrument), uint8_t(std::clamp(volume, 0, 64)), 0,
                0};
    }
    static void Set(ItPattern& p, int row, int ch, ItCell cell) {
        if (row >= 0 && row < p.rows)
            p.At(row, ch) = cell;
    }
    // Ends a held note but yields to a note already on that row. A Set that comes later simply
    // replaces the cut.
    static void Cut(ItPattern& p, int row, int ch) {
        if (row < p.rows && p.At(row, ch).note == IT_NOTE_NONE)
            p.At(row, ch).note = IT_NOTE_CUT;
    }
    // Row 20 reads entry 2, the first half of the second bar. At least one chord must have been
    // parsed, because the clamp falls back to the last entry.
    const Chord& ChordAt(int row) const {
        size_t half = size_t(row / (ROWS_PER_BAR / 2));
        return halves[std::min(half, halves.size() - 1)];
    }
    static bool InChord(int note, const Chord& c) {
        return std::find(c.tones.begin(), c.tones.end(), note % 12) != c.tones.end();
    }
    // A clash is a semitone against a chord tone; the distance 11 covers the wrap around the
    // octave. Over C major, F clashes with E, while D is let through.
    static bool Clashes(int note, const Chord& c) {
        if (InChord(note, c))
            return false;
        for (int t : c.tones) {
            int d = std::abs(note % 12 - t);
            if (d == 1 || d == 11)
                return true;
        }
        return false;
    }
    // Searches outwards and tries the upper note first, so ties go up: 62 over C major becomes 64,
    // not 60. If nothing matches, the note comes back unchanged.
    static int NearestChordTone(int note, const Chord& c) {
        for (int d = 0; d < 12; ++d) {
            if (InChord(note + d, c))
                return note + d;
            if (InChord(note - d, c))
                return note - d;
        }
        return note;
    }
    // A note outside the scale first snaps to the next scale note above and then moves. In C
    // major, 61 with one step up becomes 64. At either end of the scale the result stays on the
    // outermost note.
    int ScaleStep(int note, int steps) const {
        auto it = std::lower_bound(scale.begin(), scale.end(), note);
        int index = int(it - scale.begin());
        index = std::clamp(index + steps, 0, int(scale.size()) - 1);
        return scale[size_t(index)];
    }

    // Walks through the theme and carries each final pitch forward in prev. An adjustment to one
    // note therefore shifts the ones after it, and a theme takes a different contour over
    // different chords.
    void Melody(ItPattern& p, const Section& section) {
        const std::vector<ThemeNote>& theme = themes[size_t(section.melody)];
        int prev = NearestChordTone((style.leadLow + style.leadHigh) / 2, ChordAt(0));
        const int phraseRows = 4 * ROWS_PER_BAR;
        for (int phrase = 0; phrase * phraseRows < p.rows; ++phrase) {
            // Repeats of the phrase within one pattern vary their closing bar.
            Rng vary(style.seed * 7 + uint64_t(section.melody) * 13 + uint64_t(phrase));
            for (size_t i = 0; i < theme.size(); ++i) {
                const ThemeNote& tn = theme[i];
                int row = phrase * phraseRows + tn.row;
                if (row >= p.rows)
                    break;
                const Chord& chord = ChordAt(row);
                int step = tn.step;
                // Only odd-numbered phrases get new steps, from row 48 on. The generator is seeded
                // from piece, theme and phrase number, so the changed ending draws the same steps
                // each time the theme returns.
                if (phrase % 2 == 1 && tn.row >= 3 * ROWS_PER_BAR)
                    step = RandomStep(vary);
                int note = ScaleStep(prev, step);
                // Folding back by four scale steps keeps the line moving where a clamp would hold
                // it at the limit: in the title piece 83 exceeds 81 and becomes 76. The chord-tone
                // adjustment below can still push a note slightly outside the range.
                if (note > style.leadHigh)
                    note = ScaleStep(note, -4);
                if (note < style.leadLow)
                    note = ScaleStep(note, 4);
                bool strong = tn.row % 8 == 0;
                bool closing = i + 1 == theme.size();
                // Notes at the start of a half bar and the closing note must be chord tones. Other
                // notes may pass between chord tones as long as they do not clash.
                if (strong || closing || Clashes(note, chord))
                    note = NearestChordTone(note, chord);
                // A chord of one tone makes the phrase end on the root: over C, 64 becomes 60.
                if (closing)
                    note = NearestChordTone(note, Chord{chord.root, {chord.root}});
                int volume = style.leadVolume - (strong ? 0 : 6);
                Set(p, row, CH_LEAD, Note(note, style.lead, volume));
                int end = row + tn.length;
                // No cut is needed when the next note starts exactly where this one ends, since it
                // takes over the channel. The last note of a phrase does ask for a cut, which the
                // next phrase overwrites if it starts on that same row.
                bool legato = i + 1 < theme.size() && phrase * phraseRows + theme[i + 1].row == end;
                if (!legato && end < p.rows)
                    Cut(p, end, CH_LEAD);
                if (section.flags & HARMONY) {
                    int below = NearestChordTone(ScaleStep(note, -2), chord);
                    // The nearest chord tone can turn out to be the lead note itself or one above
                    // it, so the search is repeated from one scale step lower.
                    if (below >= note)
                        below = NearestChordTone(ScaleStep(note, -3), chord);
                    Set(p, row, CH_HARMONY, Note(below, style.harmony, style.leadVolume * 2 / 3));
                    if (!legato && end < p.rows)
                        Cut(p, end, CH_HARMONY);
                }
                prev = note;
            }
        }
    }

    void Bass(ItPattern& p, const Section& section) {
        const int v = style.bassVolume - (section.intensity == 0 ? 8 : 0);
        for (int bar = 0; bar * ROWS_PER_BAR < p.rows; ++bar) {
            int r0 = bar * ROWS_PER_BAR;
            const Chord& a = ChordAt(r0);
            const Chord& b = ChordAt(r0 + 8);
            // Roots end up between 34 and 45: C is 36, while Bb would be 46 and is lowered to 34.
            int rootA = 36 + a.root, rootB = 36 + b.root;
            if (rootA > 45)
                rootA -= 12;
            if (rootB > 45)
                rootB -= 12;
            // The interval is read from the chord, so a diminished chord gives 6 instead of 7.
            // Adding 12 handles the octave wrap: for Bm, 6 - 11 + 12 = 7, and the root 35 leads to
            // 42.
            auto fifth = [](const Chord& c, int root) {
                return root + (c.tones.size() > 2 ? (c.tones[2] - c.root + 12) % 12 : 7);
            };
            switch (section.intensity == 0 ? BASS_LONG : style.bassStyle) {
            case BASS_LONG:
                Set(p, r0, CH_BASS, Note(rootA, style.bass, v));
                if (rootB != rootA)
                    Set(p, r0 + 8, CH_BASS, Note(rootB, style.bass, v));
                break;
            case BASS_ROOT_FIFTH:
                Set(p, r0, CH_BASS, Note(rootA, style.bass, v));
                Set(p, r0 + 4, CH_BASS, Note(fifth(a, rootA), style.bass, v - 6));
                // When the chord does not change, the root is played an octave higher so that the
                // second half of the bar does not repeat the first note.
                Set(p, r0 + 8, CH_BASS, Note(rootB + (rootB == rootA ? 12 : 0), style.bass, v - 2));
                Set(p, r0 + 12, CH_BASS, Note(fifth(b, rootB), style.bass, v - 6));
                break;
            case BASS_PULSE:
                for (int k = 0; k < 8; ++k) {
                    int root = k < 4 ? rootA : rootB;
                    int n = (k % 4 == 3) ? root + 12 : root;
                    Set(p, r0 + 2 * k, CH_BASS, Note(n, style.bass, v - (k % 2 ? 8 : 0)));
                }
                break;
            case BASS_SYNCOPATED:
                Set(p, r0, CH_BASS, Note(rootA, style.bass, v));
                Set(p, r0 + 3, CH_BASS, Note(rootA, style.bass, v - 8));
                // Limits the note from row 3 to two rows, which leaves a gap before the accent on
                // row 6.
                Cut(p, r0 + 5, CH_BASS);
                Set(p, r0 + 6, CH_BASS, Note(fifth(a, rootA), style.bass, v - 4));
                Set(p, r0 + 8, CH_BASS, Note(rootB, style.bass, v));
                Set(p, r0 + 11, CH_BASS, Note(rootB + 12, style.bass, v - 8));
                Cut(p, r0 + 13, CH_BASS);
                Set(p, r0 + 14, CH_BASS, Note(fifth(b, rootB), style.bass, v - 6));
                break;
            case BASS_WALKING: {
                const Chord& next = ChordAt(std::min(r0 + ROWS_PER_BAR, p.rows - 1));
                int nextRoot = 36 + next.root;
                if (nextRoot > 45)
                    nextRoot -= 12;
                int third = rootA + (a.tones[1] - a.root + 12) % 12;
                Set(p, r0, CH_BASS, Note(rootA, style.bass, v));
                Set(p, r0 + 4, CH_BASS, Note(third, style.bass, v - 6));
                Set(p, r0 + 8, CH_BASS, Note(fifth(b, rootB), style.bass, v - 3));
                Set(p, r0 + 12, CH_BASS, Note(nextRoot + (nextRoot > rootB ? -1 : 1), style.bass, v - 6));
                break;
            }
            }
        }
    }

    // A tracker echo: the lead again three rows (a dotted eighth) later, softer, on the harmony
    // channel, with its note ends.
    void Echo(ItPattern& p) {
        for (int row = p.rows - 1; row >= 0; --row) {
            const ItCell& lead = p.At(row, CH_LEAD);
            if (lead.note == IT_NOTE_NONE || row + 3 >= p.rows)
                continue;
            ItCell echo = lead;
            // A cut has no volume and must keep the empty marker; scaling 255 would turn it into a
            // written value of 102. A lead note at 44 echoes at 17.
            if (echo.volume != IT_VOLUME_NONE)
                echo.volume = uint8_t(echo.volume * 2 / 5);
            p.At(row + 3, CH_HARMONY) = echo;
        }
    }

    // Voices a chord close to `centre`, each voice moving as little as possible from the last chord.
    std::vector<int> Voicing(const Chord& c, int centre) {
        std::vector<int> voices;
        for (size_t i = 0; i < 3 && i < c.tones.size(); ++i) {
            // Only three channels are available, so a four-note chord gives up its fifth to let
            // the seventh or ninth be heard.
            int pc = c.tones[i == 2 && c.tones.size() > 3 ? 3 : i];
            // Until a voicing exists, the targets spread upwards from the centre in steps of 4.
            // With centre 62, C major becomes 60, 64, 67, and a G chord after it becomes 55, 59,
            // 62.
            int target = lastVoicing.size() > i ? lastVoicing[i] : centre + int(i) * 4;
            int best = pc;
            for (int n = pc; n < 120; n += 12)
                if (std::abs(n - target) < std::abs(best - target))
                    best = n;
            voices.push_back(best);
        }
        std::sort(voices.begin(), voices.end());
        for (int& n : voices) {
            // Moving to the nearest tone again and again could drift away from the centre, so
            // voices are folded back. The window spans 19 semitones, more than an octave, so the
            // two loops cannot undo each other.
            while (n < centre - 7)
                n += 12;
            while (n > centre + 12)
                n -= 12;
        }
        // Pad and Comp share this memory. In a section with both, Comp starts from the pad's last
        // voicing, and the next pattern continues from whichever part ran last.
        lastVoicing = voices;
        return voices;
    }

    void Pad(ItPattern& p, const Section& section) {
        const int v = style.padVolume - (section.intensity == 0 ? 4 : 0);
        for (int half = 0; half * 8 < p.rows; ++half) {
            int row = half * 8;
            // An unchanged chord keeps ringing instead of being struck again. Row 0 is written
            // regardless, because the cut pass in Pattern would otherwise silence the pad there.
            if (half > 0 && ChordAt(row).tones == ChordAt(row - 8).tones)
                continue;
            std::vector<int> voices = Voicing(ChordAt(row), 62);
            for (size_t i = 0; i < voices.size(); ++i)
                Set(p, row, CH_PAD0 + int(i), Note(voices[i], style.pad, v));
        }
    }

    void Comp(ItPattern& p, const Section& section) {
        static const std::vector<std::pair<int, int>> patterns[3] = {
            {{0, 8}, {8, 8}},
            {{2, 2}, {6, 2}, {10, 2}, {14, 2}},
            {{0, 3}, {3, 3}, {6, 4}, {10, 2}, {12, 4}},
        };
        const int v = style.compVolume - (section.intensity == 0 ? 6 : 0);
        for (int bar = 0; bar * ROWS_PER_BAR < p.rows; ++bar) {
            for (auto [start, length] : patterns[style.compStyle]) {
                int row = bar * ROWS_PER_BAR + start;
                std::vector<int> voices = Voicing(ChordAt(row), 64);
                for (size_t i = 0; i < voices.size(); ++i) {
                    Set(p, row, CH_COMP0 + int(i), Note(voices[i], style.comp, v - (start % 4 ? 4 : 0)));
                    // Only the offbeat stabs are shortened; in the other styles a chord rings
                    // until the next one on its channel. The stab on row 14 ends on row 0 of the
                    // next bar, or is left uncut at the pattern's end.
                    if (style.compStyle == COMP_OFFBEAT)
                        Cut(p, row + length, CH_COMP0 + int(i));
                }
            }
        }
    }

    void Arp(ItPattern& p, const Section& section) {
        const int v = style.arpVolume - (section.intensity == 0 ? 6 : 0);
        static const int up[8] = {0, 1, 2, 3, 4, 5, 3, 1};
        static const int broken[8] = {0, 2, 1, 3, 2, 4, 3, 1};
        const int stride = style.arpStyle == ARP_UPDOWN8 ? 2 : 1;
        for (int row = 0; row < p.rows; row += stride) {
            const Chord& c = ChordAt(row);
            std::vector<int> tones;
            // Lists the chord tones over two octaves above the tonic. Keys above 6 start an octave
            // lower, which keeps the starting note between 55 and 66. Am7 in key 9 gives 57, 60,
            // 64, 67 and the same four an octave higher.
            for (int octave = 0; octave < 2; ++octave)
                for (int t : c.tones)
                    tones.push_back(60 + (t - style.key + 12) % 12 + style.key + 12 * octave -
                                    (style.key > 6 ? 12 : 0));
            // Chords list their root first, so the tones may be out of order: Am in C major is
            // built as 69, 60, 64. The index tables below need them rising.
            std::sort(tones.begin(), tones.end());
            int k = (row / stride) % 8;
            int index = 0;
            if (style.arpStyle == ARP_UP16)
                index = up[k];
            else if (style.arpStyle == ARP_UPDOWN8)
                index = k < 4 ? k : 8 - k;
            else
                index = broken[k];
            index = std::min(index, int(tones.size()) - 1);
            Set(p, row, CH_ARP, Note(tones[size_t(index)], style.arp, v - (row % 4 ? 6 : 0)));
        }
    }

    // Builds one bar of hits as a template and stamps it onto each bar, filtered by intensity and
    // fill. Pitch 60 plays a drum sample at its recorded rate.
    void Drums(ItPattern& p, const Section& section) {
        struct Hit {
            int row, ch, inst, vol;
        };
        std::vector<Hit> bar;
        const int d = style.drumVolume;
        switch (style.drums) {
        case DRUM_SOFT:
            bar = {{0, CH_KICK, INST_KICK, d},
                   {10, CH_KICK, INST_KICK, d - 16},
                   {8, CH_SNARE, INST_CLAP, d - 12}};
            for (int r = 0; r < 16; r += 4)
                bar.push_back({r + 2, CH_HAT, INST_HAT, d - 24});
            break;
        case DRUM_POP:
            bar = {{0, CH_KICK, INST_KICK, d},
                   {8, CH_KICK, INST_KICK, d - 4},
                   {10, CH_KICK, INST_KICK, d - 14},
                   {4, CH_SNARE, INST_SNARE, d - 6},
                   {12, CH_SNARE, INST_SNARE, d - 6}};
            for (int r = 0; r < 16; r += 2)
                bar.push_back({r, CH_HAT, r == 14 ? INST_OPEN_HAT : INST_HAT, d - (r % 4 ? 26 : 18)});
            break;
        case DRUM_FOUR:
            for (int r = 0; r < 16; r += 4) {
                bar.push_back({r, CH_KICK, INST_KICK, d});
                bar.push_back({r + 2, CH_HAT, INST_OPEN_HAT, d - 24});
            }
            bar.push_back({4, CH_SNARE, INST_CLAP, d - 6});
            bar.push_back({12, CH_SNARE, INST_SNARE, d - 6});
            for (int r = 1; r < 16; r += 4)
                bar.push_back({r, CH_PERC, INST_HAT, d - 30});
            break;
        case DRUM_BREAK:
            bar = {{0, CH_KICK, INST_KICK, d},        {6, CH_KICK, INST_KICK, d - 8},
                   {10, CH_KICK, INST_KICK, d - 4},   {4, CH_SNARE, INST_SNARE, d - 4},
                   {12, CH_SNARE, INST_SNARE, d - 4}, {15, CH_SNARE, INST_SNARE, d - 30}};
            // Three loudness levels mark the pulse: with a drum volume of 50, beats get 32, the
            // eighths between them 26 and the remaining sixteenths 20.
            for (int r = 0; r < 16; ++r)
                bar.push_back({r, CH_HAT, INST_HAT, d - (r % 2 ? 30 : (r % 4 ? 24 : 18))});
            break;
        case DRUM_SPARSE:
            bar = {{0, CH_KICK, INST_KICK, d - 4},  {8, CH_SNARE, INST_CLAP, d - 16},
                   {11, CH_PERC, INST_TOM, d - 16}, {14, CH_PERC, INST_TOM, d - 20},
                   {4, CH_HAT, INST_HAT, d - 24},   {12, CH_HAT, INST_HAT, d - 24}};
            break;
        }
        const int bars = p.rows / ROWS_PER_BAR;
        for (int b = 0; b < bars; ++b) {
            bool fillBar = (section.flags & FILL) && b == bars - 1;
            for (const Hit& h : bar) {
                // Sparse sections keep only the hats and the kick on the first row of a bar; a
                // fill is still written in full.
                if (section.intensity == 0 && h.ch != CH_HAT && !(h.ch == CH_KICK && h.row == 0))
                    continue;
                // Kick and snare make room from the middle of the bar so that the fill stands
                // alone, while the hats keep the pulse going.
                if (fillBar && h.row >= 8 && (h.ch == CH_SNARE || h.ch == CH_KICK))
                    continue;
                if (fillBar && h.ch == CH_PERC && h.row >= 8)
                    continue;
                Set(p, b * ROWS_PER_BAR + h.row, h.ch, Note(60, h.inst, h.vol));
            }
            // Adds quiet hats on the odd rows that are still empty. The break style is left out
            // because it already has a hat on each row.
            if (section.intensity == 2 && style.drums != DRUM_BREAK)
                for (int r = 1; r < 16; r += 2)
                    if (p.At(b * ROWS_PER_BAR + r, CH_HAT).Empty())
                        Set(p, b * ROWS_PER_BAR + r, CH_HAT, Note(60, INST_HAT, d - 32));
            if (fillBar) {
                for (int r = 8; r < 16; ++r) {
                    // The gentler styles play toms on even rows at falling pitches 64, 62, 60 and
                    // 58. The others roll the snare on each row, growing from d - 24 to d - 10.
                    bool toms = style.drums == DRUM_SPARSE || style.drums == DRUM_SOFT;
                    int inst = toms ? INST_TOM : INST_SNARE;
                    int note = toms ? 64 - (r - 8) : 60;
                    if (toms && r % 2)
                        continue;
                    Set(p, b * ROWS_PER_BAR + r, CH_SNARE, Note(note, inst, d - 24 + 2 * (r - 8)));
                }
            }
        }
    }

    const PieceStyle& style;
    Rng rng;
    std::vector<int> scale;
    std::vector<std::vector<ThemeNote>> themes;
    std::vector<Chord> halves;
    std::vector<int> lastVoicing;
};

const int FULL = DRUMS | BASS | PAD | ARP;

// The two numbers after each name are the first and last order of the piece. They must run on
// without gaps through the table and span one order per section: the title's 6 to 11 hold its six
// sections. Adding a section to one piece therefore moves the numbers of the pieces after it and
// of the sting.
std::vector<PieceStyle> Styles() {
    std::vector<PieceStyle> s;
    // Title: bright and catchy, C major.
    s.push_back({{"Title", 6, 11},
                 124,
                 0,
                 MAJOR,
                 INST_LEAD_SQUARE,
                 INST_BELL,
                 INST_BASS,
                 INST_PAD,
                 INST_EPIANO,
                 INST_PLUCK,
                 62,
                 81,
                 DRUM_POP,
                 BASS_ROOT_FIFTH,
                 COMP_HALVES,
                 ARP_UP16,
                 8,
                 101,
                 44,
                 18,
                 26,
                 24,
                 50,
                 48,
                 96,
                 {{"C G Am F C G F G", 0, PAD | ARP | BASS | FILL, 0},
                  {"C G Am F C G F G", 1, FULL | CRASH, 1},
                  {"Am F C G Dm Em F G", 2, FULL | HARMONY | FILL, 1},
                  {"C G Am F C G F G", 1, FULL | HARMONY | CRASH, 2},
                  {"F G Em Am Dm G C C", 3, DRUMS | BASS | PAD | COMP | FILL, 1},
                  {"C G Am F C G F G", 1, FULL | HARMONY | CRASH | FILL, 2}}});
    // Turn-based play: calm and thoughtful, A minor with a dorian lift.
    s.push_back({{"Laboratory", 12, 23},
                 92,
                 9,
                 DORIAN,
                 INST_MARIMBA,
                 INST_BELL,
                 INST_BASS,
                 INST_CHOIR,
                 INST_EPIANO,
                 INST_PLUCK,
                 64,
                 84,
                 DRUM_SOFT,
                 BASS_LONG,
                 COMP_SYNCOPATED,
                 ARP_UPDOWN8,
                 4,
                 202,
                 50,
                 20,
                 24,
                 20,
                 46,
                 44,
                 104,
                 {{"Am7 D Am7 D", 0, PAD | BASS, 0},
                  {"Am7 D Fmaj7 Em7", 1, PAD | BASS | DRUMS, 1},
                  {"Am7 D Fmaj7 E7", 1, PAD | BASS | DRUMS | COMP, 1},
                  {"Fmaj7 G Em7 Am7", 2, PAD | BASS | DRUMS | ARP, 1},
                  {"Dm7 G Cmaj7 E7", 2, PAD | BASS | DRUMS | ARP | FILL, 1},
                  {"Am7 D Fmaj7 Em7", 1, PAD | BASS | DRUMS | COMP | HARMONY, 1},
                  {"Cmaj7 G Dm7 Am7", 3, PAD | BASS | COMP, 0},
                  {"Fmaj7 Em7 Dm7 E7", 3, PAD | BASS | DRUMS | COMP | FILL, 1},
                  {"Fmaj7 G Em7 Am7", 2, PAD | BASS | DRUMS | ARP | HARMONY, 1},
                  {"Am7 D Fmaj7 E7", 1, PAD | BASS | DRUMS | COMP | ARP, 1},
                  {"Dm7 Em7 Fmaj7 G", 4, PAD | BASS | DRUMS | ARP, 1},
                  {"Am7 D Fmaj7 E7", 1, PAD | BASS | DRUMS | COMP | FILL, 1}}});
    // Radiation rounds: a mysterious puzzle mood, D minor.
    s.push_back({{"Radiation", 24, 30},
                 84,
                 2,
                 MINOR,
                 INST_BELL,
                 INST_PLUCK,
                 INST_BASS,
                 INST_PAD,
                 INST_PLUCK,
                 INST_PLUCK,
                 62,
                 81,
                 DRUM_SPARSE,
                 BASS_LONG,
                 COMP_OFFBEAT,
                 ARP_BROKEN16,
                 8,
                 303,
                 44,
                 20,
                 22,
                 22,
                 48,
                 44,
                 108,
                 {{"Dm Bb Gm A Dm F C A", 0, PAD | BASS | ARP, 0},
                  {"Dm Bb Gm A Dm F C A", 1, PAD | BASS | ARP | DRUMS, 1},
                  {"Bb C Dm Dm Gm A Dm A", 2, PAD | BASS | DRUMS | FILL, 1},
                  {"Dm Bb Gm A Dm F C A", 1, PAD | BASS | ARP | DRUMS | HARMONY, 1},
                  {"Gm Dm Bb A Gm Dm Em A", 3, PAD | BASS | COMP, 0},
                  {"Bb C Dm Dm Gm A Dm A", 2, PAD | BASS | ARP | DRUMS | FILL, 1},
                  {"Dm Bb Gm A Dm F C A", 1, PAD | BASS | ARP | DRUMS | HARMONY | FILL, 1}}});
    // Main menu: a relaxed groove, F major.
    s.push_back({{"Menu", 31, 40},
                 104,
                 5,
                 MAJOR,
                 INST_LEAD_SQUARE,
                 INST_MARIMBA,
                 INST_BASS,
                 INST_PAD,
                 INST_EPIANO,
                 INST_MARIMBA,
                 65,
                 84,
                 DRUM_POP,
                 BASS_SYNCOPATED,
                 COMP_OFFBEAT,
                 ARP_UPDOWN8,
                 4,
                 404,
                 40,
                 16,
                 30,
                 22,
                 50,
                 44,
                 100,
                 {{"Fmaj7 Dm7 Gm7 C", 0, COMP | BASS | DRUMS, 0},
                  {"Fmaj7 Dm7 Gm7 C", 1, COMP | BASS | DRUMS | PAD, 1},
                  {"Bbmaj7 Am7 Gm7 C", 1, COMP | BASS | DRUMS | PAD | FILL, 1},
                  {"Dm7 Am7 Bbmaj7 C", 2, COMP | BASS | DRUMS | ARP, 1},
                  {"Gm7 Am7 Bbmaj7 C", 2, COMP | BASS | DRUMS | ARP | FILL, 1},
                  {"Fmaj7 Dm7 Gm7 C", 1, COMP | BASS | DRUMS | PAD | HARMONY | CRASH, 2},
                  {"Bbmaj7 Am7 Gm7 C", 1, COMP | BASS | DRUMS | PAD | HARMONY, 2},
                  {"Bbmaj7 C Am7 Dm7", 3, COMP | BASS | PAD, 0},
                  {"Gm7 C Fmaj7 Dm7", 3, COMP | BASS | DRUMS | PAD | FILL, 1},
                  {"Fmaj7 Dm7 Gm7 C", 1, COMP | BASS | DRUMS | ARP | HARMONY, 1}}});
    // Game over: wistful but warm, E minor, slow.
    s.push_back({{"Game Over", 41, 43},
                 72,
                 4,
                 MINOR,
                 INST_EPIANO,
                 INST_BELL,
                 INST_BASS,
                 INST_CHOIR,
                 INST_EPIANO,
                 INST_PLUCK,
                 64,
                 83,
                 DRUM_SOFT,
                 BASS_LONG,
                 COMP_HALVES,
                 ARP_UPDOWN8,
                 12,
                 505,
                 50,
                 22,
                 24,
                 22,
                 46,
                 36,
                 110,
                 {{"Em C G D Em C Am B7 C D Bm Em", 1, PAD | BASS, 1},
                  {"C D Bm Em Am D G B7 Em C Am B7", 2, PAD | BASS | ARP | DRUMS | HARMONY, 1},
                  {"Em C G D Em C Am B7 C D B7 Em", 1, PAD | BASS | ARP | DRUMS, 1}}});
    // Real-time play: energetic and driving, G minor.
    std::vector<Section> action;
    // Played twice, these 11 parts give 22 sections, which fill orders 44 to 65.
    const Section parts[] = {
        {"Gm Gm Eb F", 0, DRUMS | BASS | ARP, 1},
        {"Gm Eb Bb F", 1, FULL | CRASH, 2},
        {"Gm Eb F D", 1, FULL | FILL, 2},
        {"Cm Gm Eb F", 2, FULL | HARMONY | CRASH, 2},
        {"Cm Gm Eb D", 2, FULL | HARMONY | FILL, 2},
        {"Eb F Gm Gm", 3, DRUMS | BASS | PAD, 1},
        {"Eb F D D", 3, DRUMS | BASS | PAD | ARP | FILL, 1},
        {"Gm Eb Bb F", 1, FULL | HARMONY | CRASH, 2},
        {"Gm Eb F D", 1, FULL | HARMONY, 2},
        {"Gm Gm Eb F", 0, BASS | PAD | ARP, 0},
        {"Gm Gm Eb D", 4, BASS | PAD | ARP | DRUMS | FILL, 1},
    };
    // The second round runs a whole tone higher, then the piece returns to its home key.
    for (int round = 0; round < 2; ++round)
        for (Section part : parts) {
            part.transpose = round * 2;
            action.push_back(part);
        }
    s.push_back({{"Reactor", 44, 65},
                 140,
                 7,
                 MINOR,
                 INST_LEAD_SAW,
                 INST_PLUCK,
                 INST_BASS,
                 INST_PAD,
                 INST_PLUCK,
                 INST_PLUCK,
                 62,
                 82,
                 DRUM_BREAK,
                 BASS_PULSE,
                 COMP_OFFBEAT,
                 ARP_UP16,
                 4,
                 606,
                 38,
                 18,
                 24,
                 22,
                 50,
                 50,
                 92,
                 action});
    return s;
}

// The game-over sting: a falling brass figure over a held minor chord, short enough to finish in
// the three seconds before the game-over screen starts its own music; then silence that loops.
void AddSting(ItModule& module, int stingOrder) {
    ItPattern sting(32, CH_COUNT);
    sting.At(0, CH_TEMPO) = {IT_NOTE_NONE, 0, IT_VOLUME_NONE, 20, 125};
    sting.At(0, CH_FLOW) = {IT_NOTE_NONE, 0, IT_VOLUME_NONE, 22, 110};
    const int figure[4][2] = {{67, 0}, {66, 4}, {65, 8}, {64, 12}};
    for (auto [note, row] : figure) {
        sting.At(row, CH_LEAD) = {uint8_t(note), INST_BRASS, 54, 0, 0};
        sting.At(row, CH_HARMONY) = {uint8_t(note - 12), INST_BRASS, 40, 0, 0};
        sting.At(row, CH_KICK) = {uint8_t(60 - row / 2), INST_TOM, 48, 0, 0};
    }
    // Replaces the tom that the loop has just put on row 12. With the lead arriving on 64, the
    // bass on 40 and the pad notes 52, 55 and 59 complete an E minor chord.
    sting.At(12, CH_KICK) = {52, INST_KICK, 60, 0, 0};
    sting.At(12, CH_BASS) = {40, INST_BASS, 56, 0, 0};
    sting.At(12, CH_PAD0) = {52, INST_PAD, 26, 0, 0};
    sting.At(12, CH_PAD0 + 1) = {55, INST_PAD, 26, 0, 0};
    sting.At(12, CH_PAD0 + 2) = {59, INST_PAD, 26, 0, 0};
    sting.At(12, CH_PERC) = {60, INST_CRASH, 30, 0, 0};
    // The last note wavers (vibrato), then everything fades (volume slides) and is cut.
    for (int r = 14; r < 18; ++r)
        sting.At(r, CH_LEAD) = {IT_NOTE_NONE, 0, IT_VOLUME_NONE, 8, r == 14 ? uint8_t(0x46) : uint8_t(0)};
    // Command 4 slides the volume down, and 11 does the same while the vibrato continues. At six
    // ticks per row the slide takes 1 on five of them, so the lead falls from 54 to 4 over these
    // ten rows.
    for (int r = 18; r < 28; ++r)
        for (int ch = 0; ch < CH_TEMPO; ++ch)
            if (sting.At(r, ch).Empty())
                sting.At(r, ch) = {IT_NOTE_NONE, 0, IT_VOLUME_NONE, uint8_t(ch == CH_LEAD ? 11 : 4), 0x01};
    for (int ch = 0; ch < CH_TEMPO; ++ch) {
        if (sting.At(0, ch).note == IT_NOTE_NONE)
            sting.At(0, ch).note = IT_NOTE_CUT;
        sting.At(28, ch) = {IT_NOTE_CUT, 0, IT_VOLUME_NONE, 0, 0};
    }
    // The pattern's number is the count before it is appended, so this line must come before the
    // push below.
    module.orders.push_back(uint8_t(module.patterns.size()));
    module.patterns.push_back(std::move(sting));

    ItPattern silence(64, CH_COUNT);
    for (int ch = 0; ch < CH_TEMPO; ++ch)
        silence.At(0, ch).note = IT_NOTE_CUT;
    // The sting itself sits at stingOrder, so the next order is this silent pattern, which jumps
    // back to itself. With the sting at 66 the loop stays on 67.
    silence.At(63, CH_FLOW) = {IT_NOTE_NONE, 0, IT_VOLUME_NONE, 2, uint8_t(stingOrder + 1)};
    module.orders.push_back(uint8_t(module.patterns.size()));
    module.patterns.push_back(std::move(silence));
}

} // namespace

// Built once, on the first call, from the style table and without composing anything. The sting
// has no style, so its orders are written by hand and must match the place where AddSting puts it.
const std::vector<MusicPiece>& MusicPieces() {
    static const std::vector<MusicPiece> pieces = [] {
        std::vector<MusicPiece> p;
        for (const PieceStyle& s : Styles())
            p.push_back(s.piece);
        p.push_back({"Sting", 66, 67});
        return p;
    }();
    return pieces;
}

ItModule ComposeMusic() {
    ItModule module;
    module.title = "Moltrix";
    module.initialSpeed = 6;
    module.initialTempo = 124;
    module.mixVolume = 90;
    module.samples = MakeInstruments();
    // The value 32 is the centre. The outer voices of the pad and comp blocks are moved to
    // opposite sides, such as 18 and 46 for the pad, and the middle voice stays central.
    module.channelPan.assign(CH_COUNT, 32);
    module.channelPan[CH_HARMONY] = 42;
    module.channelPan[CH_PAD0] = 18;
    module.channelPan[CH_PAD0 + 2] = 46;
    module.channelPan[CH_COMP0] = 22;
    module.channelPan[CH_COMP0 + 2] = 42;
    module.channelPan[CH_ARP] = 44;
    module.channelPan[CH_HAT] = 40;
    module.channelPan[CH_PERC] = 24;

    std::vector<PieceStyle> styles = Styles();
    std::vector<uint8_t> titleOrders;
    for (const PieceStyle& style : styles) {
        // Orders before the title play the title too, so the module also starts well from order 0.
        if (style.piece.firstOrder == 6)
            module.orders.resize(6, 0);
        // A new composer per piece starts with its own seed and an empty voicing memory, so
        // changing the notes of one piece leaves those of the others as they were.
        Composer composer(style);
        for (size_t i = 0; i < style.sections.size(); ++i) {
            module.orders.push_back(uint8_t(module.patterns.size()));
            module.patterns.push_back(composer.Pattern(style.sections[i], i + 1 == style.sections.size()));
        }
        // The copy has to wait until the title's patterns have numbers. The last of them jumps to
        // order 6, so playback started at order 0 joins the regular title loop after one pass.
        if (style.piece.firstOrder == 6)
            for (int i = 0; i < 6; ++i)
                module.orders[size_t(i)] = module.orders[size_t(6 + i)];
    }
    // The count is taken before the sting adds its own orders. Six lead-in orders and 60 sections
    // make 66, the number that MusicPieces lists for the sting.
    AddSting(module, int(module.orders.size()));
    return module;
}

} // namespace Datagen
