/*
 * Holds the wording and layout of the tips and works out where a tip about a bonus molecule goes.
 * HintFor builds the whole table on its first call and afterwards hands out references into it,
 * which a dialog keeps for as long as it lives. Most rows carry a fixed panel in screen pixels,
 * with text baselines measured from the panel's top and pointers again in screen pixels. Rows
 * about a bonus molecule leave the panel empty, and the dialog asks MoleculeHintPanel and
 * MoleculeHintPointer for places derived from the molecule's position on the screen.
 */
#include "game/hints/HintTable.h"

#include <algorithm>

namespace {

// Given to the cross of hint 0, which has to match the "green X" in its text; the other pointers
// name no colour and take the default of HintPointer. The alpha of 255 has no effect on the
// screen, as the dialog takes red, green and blue from here and puts its own fade in place of the
// alpha.
const Kivo::Color GREEN(0, 255, 0, 255);

// The strip's pointer pictures, by their cel in the strip.
constexpr int CEL_ARROW_UP_RIGHT = 0;
// These numbers index the dialog's POINTER_SLOT_OF_CEL, which has five entries and is read without
// a range check, so a pointer's cel must stay within 0 to 4. A new picture needs an entry there as
// well.
constexpr int CEL_CROSS = 1;
// Used for the bomb, whose tips point down at it from above: hints 4 and 5, and the pointer that
// hints 18 and 19 share.
constexpr int CEL_ARROW_DOWN = 2;
// No row of the table uses this one; MoleculeHintPointer does, since it places the picture up and
// to the left of the molecule.
constexpr int CEL_ARROW_DOWN_RIGHT = 3;
// Used by hint 6 alone, whose panel starts at x 195, to the right of the pointer at x 113 to 117.
constexpr int CEL_ARROW_LEFT = 4;

// Shared by the two bomb panels.
const std::vector<HintLine> COMBO_EXPLANATION = {
    {93, "You can charge the Atomic Bomb by scoring COMBOS."},
    {113, "Create a COMBO by finishing two or more molecules"},
    {128, "in a row, without interruption.  That is, you complete"},
    {143, "a molecule, and then, with your very next move,"},
    {158, "complete another: That's a COMBO."},
    {178, "If you can finish a third molecule with your NEXT"},
    {193, "move, that's a SUPER COMBO.  And so on, and so on."},
    {213, "The bigger the combo, the more power is added to"},
    {228, "the Atomic Bomb!"},
};

// Joins a panel's own opening lines to the shared explanation. The baselines are not shifted, so
// an opening has to end above the first shared one at 93: both callers use 43, 58 and 73, which
// leaves the 20 pixels of a paragraph break. The opening is taken by value, so the shared lines
// are appended to a private copy and COMBO_EXPLANATION stays as it is for the next caller.
std::vector<HintLine> BombPanel(std::vector<HintLine> opening) {
    opening.insert(opening.end(), COMBO_EXPLANATION.begin(), COMBO_EXPLANATION.end());
    return opening;
}

// The place is on the screen, not within the panel, so it does not follow if a panel is moved.
// Hints 18 and 19 both use the panel {195, 120, 420, 270}, which ends at y 390, and the pointer's
// two places at y 389 and 393 sit right at that lower edge.
const HintPointer BOMB_BUTTON_POINTER = {CEL_ARROW_DOWN, {348, 393}, {344, 389}};

// A row's position is its hint id, so the order must not change: the dialog uses the same id to
// index hintShown and gameHints, and a row put in the middle would shift the meaning of every
// later one. Baselines step by 15 pixels within a paragraph and by 20 between paragraphs. A line's
// optional second string is the part to highlight; it must occur in the line letter for letter,
// capitals included, or the dialog draws no highlight. Its first occurrence is the one that
// counts.
std::vector<HintEntry> MakeTable() {
    // Fields are filled by position: panel, title, lines, pointers, then the flag for a tip beside
    // a molecule and the flag for the check box. A row that stops early gets the defaults for the
    // rest, so one that sets a flag must spell out what comes before it, even an empty pointer
    // list. Hints 8 to 12 set the first flag and leave the panel empty, as it is computed. Hints
    // 17 to 22 set both to false and so have no check box.
    return {
        // 0
        {{30, 60, 320, 155},
         "Playing Moltrix",
         {{43, "Your goal: create molecules by"},
          {58, "arranging atoms into groups of four."},
          {78, "To start your game, move the red atom"},
          {93, "(indicated by arrow) into the square"},
          {108, "with the green X."}},
         {{CEL_ARROW_UP_RIGHT, {200, 328}, {196, 324}}, {CEL_CROSS, {363, 236}, {359, 232}, GREEN}}},
        // 1
        {{225, 100, 320, 240},
         "Molecule Meter",
         {{43, "When you make a molecule, it swirls"},
          {58, "down into the Plasma Vortex where"},
          {73, "we can utilize the energies for SCIENCE!"},
          {93, "The Molecule Meter (see arrow) keeps", "Molecule Meter"},
          {108, "track of how many molecules you've"},
          {123, "created.  When it's full, you move on to"},
          {138, "the next level!"},
          {158, "Make seven more molecules now!"}},
         {{CEL_ARROW_UP_RIGHT, {199, 36}, {195, 32}}}},
        // 2
        {{225, 100, 320, 210},
         "Combos",
         {{43, "If you make two molecules in a row"},
          {58, "with no moves in between, you'll score"},
          {73, "a combo!"},
          {93, "A combo doubles your score for the"},
          {108, "molecule, and charges the Atomic"},
          {123, "Bomb.  Finish the molecules on the"},
          {138, "grid now!"}}},
        // 3
        {{225, 150, 320, 207},
         "That's a combo!",
         {{43, "Okay, there's your first combo!"},
          {63, "At the top of the screen (see arrow)"},
          {78, "you can keep an eye on the geiger"},
          {93, "counter to see how many combos you've"},
          {108, "scored in a row."},
          {128, "Complete the next molecule now for a"},
          {143, "SUPER COMBO!"}},
         {{CEL_ARROW_UP_RIGHT, {346, 49}, {342, 45}}}},
        // 4
        {{225, 80, 320, 215},
         "Combo Radiation?",
         {{43, "Combos charge up your Atomic Bomb!", "Atomic Bomb!"},
          {63, "Each combo you score adds more energy"},
          {78, "to the bomb.  The bigger the combo, the"},
          {93, "more energy added!"},
          {113, "The Atomic Bomb blows up random"},
          {128, "atoms on the grid.  Save it for"},
          {143, "desperate occasions!"}},
         {{CEL_ARROW_DOWN, {224, 386}, {220, 382}}}},
        // 5
        {{225, 150, 320, 185},
         "ATOMIC BOMB!",
         {{43, "The Atomic Bomb is ready to blow!"},
          {58, "Click on the big red button to", "red button"},
          {73, "detonate some atoms now!"},
          {93, "(Or you could save your charge and"},
          {108, "blow up MORE atoms later...)"}},
         {{CEL_ARROW_DOWN, {336, 379}, {332, 375}}}},
        // 6
        {{195, 81, 330, 205},
         "Bonus Molecules",
         {{43, "When you make enough atoms, the"},
          {58, "Bonus Molecule window will appear.", "Bonus Molecule"},
          {78, "If you can arrange atoms on the"},
          {93, "grid to match this pattern, they will be"},
          {108, "confabulated into a Bonus Molecule!"},
          {128, "Try to make a bonus molecule now!"}},
         {{CEL_ARROW_LEFT, {117, 143}, {113, 139}}}},
        // 7
        {{225, 80, 325, 255},
         "Bonus Molecules",
         {{43, "A Bonus Molecule can be moved around", "Bonus Molecule"},
          {58, "like any other atom."},
          {78, "By DOUBLE CLICKING on a Bonus"},
          {93, "Molecule, you can release the stored"},
          {108, "power it contains.  Use it wisely!"},
          {128, "This level 1 bonus molecule isn't very"},
          {143, "strong, but you can upgrade it by", "upgrade"},
          {158, "making it part of the next bonus pattern."}}},
        // 8
        {{},
         "Hot enough for ya?",
         {{43, "You've created a FIRE molecule."},
          {63, "Double click this molecule to create"},
          {78, "a fiery explosion that destroys atoms!"}},
         {},
         true},
        // 9
        {{},
         "Freeze, mister!",
         {{43, "You've created an ICE molecule."},
          {63, "Double click this molecule to freeze"},
          {78, "the plasma vortex and stop new atoms"},
          {93, "from coming out for several turns!"}},
         {},
         true},
        // 10
        {{},
         "Shocking!",
         {{43, "You've created a LIGHTNING molecule."},
          {63, "Double click this molecule to release"},
          {78, "a bolt of lightning that will sizzle"},
          {93, "every atom it touches!"}},
         {},
         true},
        // 11
        {{},
         "You big bag of wind!",
         {{43, "You've created a WIND molecule."},
          {63, "Double click this molecule to unleash"},
          {78, "a tornado that will swirl around the"},
          {93, "grid, knocking out atoms!"}},
         {},
         true},
        // 12
        {{},
         "Spooky!",
         {{43, "You've created an ETHER molecule."},
          {63, "Double click this molecule to harness"},
          {78, "the ethereal forces that will let you"},
          {93, "move atoms THROUGH other atoms!"}},
         {},
         true},
        // 13
        {{43, 47, 310, 220},
         "When DNA attacks!",
         {{43, "Look out!  BIOHAZARD atoms will", "BIOHAZARD"},
          {58, "replicate themselves every five,"},
          {73, "turns, causing you no end of"},
          {88, "trouble."},
          {108, "Get rid of Biohazards by making them"},
          {123, "into molecules!  Watch the countdown", "countdown"},
          {138, "on their sides and act quickly!"}},
         {{CEL_ARROW_UP_RIGHT, {348, 279}, {344, 275}}}},
        // 14
        {{53, 67, 315, 215},
         "Chrome is always in style",
         {{43, "CHROMIUM atoms appear randomly.", "CHROMIUM"},
          {58, "If you put them next to another atom,"},
          {73, "they will take on the properties of"},
          {88, "that other atom!"},
          {108, "In short, the chromium atoms act"},
          {123, "as wildcards when grouped with other", "wildcards"},
          {138, "colored atoms."}},
         {{CEL_ARROW_UP_RIGHT, {348, 279}, {344, 275}}}},
        // 15
        {{225, 100, 305, 155},
         "DANGER!  DANGER!",
         {{43, "The grid is becoming dangerously"},
          {58, "full.  If you can't make any new"},
          {73, "moves, it'll be Game Over!"},
          {93, "If you have one, now might be a"},
          {108, "good time to use an Atomic Bomb", "Atomic Bomb"},
          {123, "or Bonus Molecule.", "Bonus Molecule"}}},
        // 16
        {{225, 200, 305, 135},
         "Molecular Soup!",
         {{43, "Okay!  Let's go fission!  Make 25"},
          {58, "molecules to progress to the next"},
          {73, "level, and watch for Biohazards!"}}},
        // 17: the mascot's own story.
        {{163, 191, 450, 245},
         "Dr. Zandor",
         {{43, "Dr. Zandor has run the Atomic Machine ever since"},
          {58, "he built it out of a toaster, two vacuum cleaners"},
          {73, "and a great deal of optimism."},
          {93, "He studied particle juggling at the University of"},
          {108, "Nuvaro, where he was asked to leave after the"},
          {123, "famous Cafeteria Fusion Incident of his third year."},
          {138, "Today he works for Nuvaro Games, who also let him"},
          {153, "tinker with Photon Parlor and Ion Orchard."},
          {173, "When he is not making molecules he collects"},
          {188, "rare isotopes and very ordinary teaspoons."},
          {203, "He says the vortex hums when it is happy."},
          {218, "Nobody asks what it does otherwise."}},
         {},
         false,
         false},
        // 18
        {{195, 120, 420, 270},
         "Atomic Bomb Is Not Ready!",
         BombPanel({{43, "This is the Atomic Bomb!  When it's charged, you can"},
                    {58, "click the button to blow up a number of atoms on the"},
                    {73, "grid.  Currently, it is not charged up."}}),
         {BOMB_BUTTON_POINTER},
         false,
         false},
        // 19
        {{195, 120, 420, 270},
         "Atomic Bomb Is Ready!",
         BombPanel({{43, "The Atomic Bomb is charged!  Click the big red button"},
                    {58, "to fire it!  This will destroy a number of atoms on"},
                    {73, "the grid!"}}),
         {BOMB_BUTTON_POINTER},
         false,
         false},
        // 20
        {{227, 110, 345, 270},
         "Geiger Counter",
         {{43, "The Geiger Counter measures the radiation"},
          {58, "created by COMBOS.  The more COMBOS you"},
          {73, "score, the more active it becomes!"},
          {93, "Create a COMBO by finishing two or more"},
          {108, "molecules in a row, without interruption."},
          {123, "That is, complete a molecule, and then, with"},
          {138, "your very next move, complete another:"},
          {153, "That's a COMBO!"},
          {173, "If you can finish a third molecule with"},
          {188, "your NEXT move, that's a SUPER COMBO!"},
          {203, "And so on, and so on."},
          {223, "How many COMBOS can the Geiger Counter"},
          {238, "stand?  That's up to you!"}},
         {{CEL_ARROW_UP_RIGHT, {352, 46}, {348, 42}}},
         false,
         false},
        // 21
        {{227, 110, 320, 185},
         "The Molecule Meter in Strategy Games",
         {{43, "In Strategy Games, the Molecule Meter"},
          {58, "shows how far you have to go to get to"},
          {73, "the next level."},
          {93, "Each molecule you create will fill it"},
          {108, "up a bit more.  When it's completely"},
          {123, "full, the grid will overload and you'll"},
          {138, "move on to the next level."}},
         {},
         false,
         false},
        // 22
        {{227, 110, 320, 185},
         "The Molecule Meter in Action Games",
         {{43, "In Action Games, the Molecule Meter"},
          {58, "shows how much levelup charge the grid"},
          {73, "is accumulating.  It will slowly fill up"},
          {88, "over time, but you can knock it back a"},
          {103, "bit by creating molecules!"},
          {123, "When it fills up completely, a new atom"},
          {138, "color will appear in the grid!"}},
         {},
         false,
         false},
        // 23
        {{225, 200, 305, 180},
         "Radiation Round!",
         {{43, "Radiation Rounds are puzzle levels", "Radiation Rounds"},
          {58, "that challenge you to remove all the,"},
          {73, "atoms from the board!"},
          {93, "It sounds easy, but it can be tricky!"},
          {108, "No new atoms will appear in the grid"},
          {123, "during a Radiation Round, so you"},
          {138, "can't lose... but can you win?"}}},
        // 24
        {{225, 100, 305, 265},
         "Magnet Round!",
         {{43, "In order to stabilize the quasi-"},
          {58, "quantumizers, we've had to introduce"},
          {73, "some meta-kinetic fluxes to the grid."},
          {93, "What this means for you is that you"},
          {108, "need to watch for the magnet at the", "magnet"},
          {123, "bottom of the screen.  It'll suck all"},
          {138, "the atoms toward it, making this level"},
          {153, "a little different from previous ones."},
          {173, "But don't worry, you only need to"},
          {188, "make 12 molecules to pass this one."}}},
        // 25
        {{225, 200, 305, 180},
         "Grid Contamination!",
         {{43, "We've got a bit of a problem here."},
          {58, "All the meso-resons from the last"},
          {73, "round caused a sub-level conjuctive"},
          {88, "neo-quark to phase right through our"},
          {103, "meta-plane spectrum."},
          {123, "The grid is highly bio-contaminated!", "bio-contaminated"},
          {138, "Clear them out before they spread!"}}},
        // 26
        {{225, 100, 325, 285},
         "Hotspot Round!",
         {{43, "Okay, to get past this next round,"},
          {58, "we're going to have to raise enough"},
          {73, "energy to overcome a pretty high"},
          {88, "reality quotient."},
          {108, "Only those molecules made with all"},
          {123, "atoms on a yellow grid square will"},
          {138, "count toward clearing the level."}}},
        // 27
        {{225, 100, 325, 285},
         "Chromeland!!",
         {{43, "Our lab assistant, Mr. Q, was fiddling"},
          {58, "around with the atomic actualizer!"},
          {78, "And now it's stuck on chrome."},
          {98, "The level can still be cleared."},
          {113, "But remember that Chromium CANNOT"},
          {128, "REACT WITH ITSELF!"},
          {148, "So let those biohazards spread, or the"},
          {163, "grid will be jammed with nonreactive"},
          {178, "chrome, and it'll be GAME OVER!"}}},
    };
}

// Panels beside a bonus molecule.
constexpr int MOLECULE_PANEL_WIDTH = 305;
// Has to hold the text of hints 8 to 12, whose lowest baseline is 93. The dialog puts the top of
// Continue 30 pixels above the panel's bottom, here at 105, so a further line at 108 would run
// into the button's row.
constexpr int MOLECULE_PANEL_HEIGHT = 135;
// The screen's height less the panel's: 480 - 135 = 345. If the panel's height changes, this must
// change with it, or a low panel runs off the screen or stops short of its edge.
constexpr int MOLECULE_PANEL_LOWEST_Y = 345;

} // namespace

// An id outside the range gets hint 0 instead of reading past the table, so -1 yields "Playing
// Moltrix". The dialog clamps its id beforehand, so there a number that is too large ends at the
// last hint. The table needs at least HINT_COUNT rows, because the index is checked against that
// constant and not against the vector's size. It is built on the first call and not changed
// afterwards, which is what keeps the returned references valid. That first call must come after
// this file's constants are initialised, since the rows copy from them.
const HintEntry& HintFor(int id) {
    static const std::vector<HintEntry> table = MakeTable();
    return table[size_t(id >= 0 && id < HINT_COUNT ? id : 0)];
}

// Places the panel on the side of the molecule that has more room, starting 50 pixels above it, so
// that the tip does not hide what it explains. The position passed in is in screen pixels; the
// dialog converts it from the field's with FieldToScreen first.
Kivo::Rect MoleculeHintPanel(int mx, int my) {
    // To the left, 340 is the panel's width of 305 plus a gap of 35: a molecule at x 400 gives a
    // panel from 60 to 365. Near the middle the left edge stops at 0 and the gap narrows, so x 330
    // gives 0 to 305. To the right the gap is 20: x 200 gives 220 to 525.
    const int px = mx > 320 ? std::max(mx - 340, 0) : mx + 20;
    // A molecule at y 240 puts the top at 190. One at y 30 would give -20 and is held at 0, and
    // one at y 450 would give 400 and is held at 345, so the panel stays whole between the
    // screen's top and bottom.
    const int py = std::clamp(my - 50, 0, MOLECULE_PANEL_LOWEST_Y);
    return {px, py, MOLECULE_PANEL_WIDTH, MOLECULE_PANEL_HEIGHT};
}

// Keeps the same distance from the molecule whichever side the panel is on. With the molecule at
// (400, 200) the two places are (350, 166) and (346, 162); the panel then reaches to x 365, and
// the arrow shows over it because the dialog draws pointers last. The 4 pixels between the places,
// as in the table's rows, set the coloured picture off from its black shadow.
HintPointer MoleculeHintPointer(int mx, int my) {
    return {CEL_ARROW_DOWN_RIGHT, {mx - 50, my - 34}, {mx - 54, my - 38}};
}
