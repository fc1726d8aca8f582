#pragma once

#include "tools/datagen/Canvas.h"

// The painters of the game's pictures, one per image (GenerateImages.cpp lists them with their
// sizes and cels). Each returns the finished picture.
namespace Datagen {

// The kind colours of the ordinary atoms and the five powers of the bonus molecules.
Rgba KindColour(int kind);
Rgba PowerColour(int power);

// Atoms and particles.
Canvas PaintAtoms();
Canvas PaintAtomMask();
Canvas PaintPreatom();
Canvas PaintChromiumAtom();
// The game's icon, square, at any size (the window's and the desktop's).
Canvas PaintGameIcon(int size);
Canvas PaintAdjacentReflections();
Canvas PaintColorize(int pattern); // 0 swirl, 1 teeth, 2 crescent
Canvas PaintElectron();
Canvas PaintGridbug();
Canvas PaintBiohazard();
Canvas PaintBioCountdown();
Canvas PaintBadRing();
Canvas PaintBonusFrame();
Canvas PaintStarburst();
Canvas PaintSpark(int size);
Canvas PaintNukeFlash();
Canvas PaintBigExplosion();
Canvas PaintAtomicExplosion();
Canvas PaintClouds();
Canvas PaintFreeze();
Canvas PaintGeigerGlow();
Canvas PaintAtomicBombSymbol();
Canvas PaintElemental();
Canvas PaintBonusLevels(bool nucleus);
Canvas PaintMagnetSheet();
Canvas PaintMouseOver();
Canvas PaintMakeGroups();

// The atomic machine around the grid.
Canvas PaintAtomicRim();
Canvas PaintMachineScore();
Canvas PaintLevelAndScore();
Canvas PaintLevelMeter();
Canvas PaintZandorMonitor();
Canvas PaintZandorMonitorMask();
Canvas PaintBomber();
Canvas PaintBomberMeter();
Canvas PaintBomberCharging();
Canvas PaintButtonSequence();
Canvas PaintButtonPressed();
Canvas PaintBomberCap();
Canvas PaintTopLights();
Canvas PaintSidebarButtons();
Canvas PaintLevelNumbers();

// The mascot scientist.
Canvas PaintZandorHeads();
Canvas PaintZandorNods(bool left);
Canvas PaintCoat();
Canvas PaintMouths(bool left);
Canvas PaintGreenZandor();

// Screens, dialogs, words and icons.
Canvas PaintTitleScreen();
Canvas PaintProgressBar();
Canvas PaintMoltrixTitle();
Canvas PaintDeluxe();
Canvas PaintMakerLogo();
Canvas PaintMakerUrl();
Canvas PaintSponsor();
Canvas PaintMenuDoors();
Canvas PaintMenuPanel();
Canvas PaintDialogMonitor();
Canvas PaintGameTypeImages();
Canvas PaintExpertMode();
Canvas PaintRankStrip();
Canvas PaintHighScoreArrows();
Canvas PaintTextEditFrame();
Canvas PaintSliderBar();
Canvas PaintSlider();
Canvas PaintCancelTip();
Canvas PaintTipGraphics();
Canvas PaintBigWords();
Canvas PaintBonusWords();
Canvas PaintCursor(int which); // 0 pointer, 1 hand, 2 dragging hand, 3 text

} // namespace Datagen

// Shared finishes.
namespace Datagen {

// Brushed steel with a given tint; `seed` varies the grain between parts.
Shader BrushedMetal(Rgba tint, uint32_t seed, float brightness = 1.0f);
// A bevelled metal plate: shadow, body, light top edge, dark bottom edge.
void MetalPlate(Canvas& c, float x, float y, float w, float h, float radius, Rgba tint, uint32_t seed);
// A recessed window (bevel inward) filled with `inside`.
void Recess(Canvas& c, float x, float y, float w, float h, float radius, Rgba inside);
void Rivet(Canvas& c, float x, float y, float r = 3.0f);
// Green phosphor glass with scanlines and a soft vignette.
void PhosphorGlass(Canvas& c, float x, float y, float w, float h, float radius);

} // namespace Datagen
