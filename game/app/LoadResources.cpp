// The full resource load on the loading thread: every phase in order with its status line, each
// file with its cels and regions, and one progress step per item as the loading screen counts them.
#include "framework/audio/SoundManager.h"
#include "framework/core/FileSystem.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/DDImage.h"
#include "game/app/GameSound.h"
#include "game/app/MoltrixApp.h"

#include <utility>

namespace {

// The total that the count of Step() calls is measured against. Nothing here checks that the two
// agree, so a change to the items loaded, to the size of a cel array cut with one step per cel, or
// to a stepPerCel argument needs this number changed with it.
constexpr int LOADING_STEPS = 1546;

} // namespace

// Runs the load from start to end. Counters and generator are set up first because the explosion
// sheet already counts steps and opens the generator's cache; the phases then run in the order of
// the table.
void MoltrixApp::LoadResources() {
    loadingStepsTotal = LOADING_STEPS;
    loadingStepsDone = 0;
    // The generator gets Step as a callback, so the frames it makes can count towards the same
    // progress total as the files loaded here.
    atomGenerator = std::make_unique<AtomImageGenerator>(
        *imagePool, atomImages, [this] { Step(); }, AtomImageGenerator::DefaultCacheFile());
    // Loaded ahead of the table, because the first phase hands these cels to the generator.
    LoadExplosionSheet();
    using Phase = void (MoltrixApp::*)();
    // The order carries dependencies: MakeAtoms needs the atom sheet from LoadGridPieces, and
    // MakePreatoms closes the cache, so generator work that uses the cache must stay before its
    // end.
    const std::pair<const char*, Phase> phases[] = {
        {"Unpacking Atomic Machine...", &MoltrixApp::MakeExplosionFrames},
        {"Adjusting quantum fluxes...", &MoltrixApp::LoadGridPieces},
        {"Ionizing atoms...", &MoltrixApp::MakeAtoms},
        {"Wrangling electrons...", &MoltrixApp::MakePreatoms},
        {"Paging Dr. Zandor...", &MoltrixApp::LoadMachine},
        {"Playing with strange matter...", &MoltrixApp::LoadBonusAndScreens},
        {"Tuning audio resonators...", &MoltrixApp::LoadSounds},
    };
    for (const auto& [status, phase] : phases) {
        // What failed is reported already; the program shuts down without the rest.
        if (LoadingFailed()) {
            break;
        }
        // The status is set before the phase runs, so the line on screen belongs to the work in
        // progress.
        SetLoadingStatus(status);
        (this->*phase)();
    }
    // Also reached after a break, so the generator goes away whether or not the load was
    // completed.
    atomGenerator.reset();
    SetLoadingStatus("");
}

// The step is counted even when the image is missing and the result is nullptr; the pool has
// reported the failure by then.
ImageRef* MoltrixApp::LoadStep(std::string_view name, bool palettize) {
    ImageRef* ref = imagePool->LoadImage(name, palettize);
    Step();
    return ref;
}

// The size of the array decides how many cels are cut. A missing sheet fills it with nullptr and
// still counts the steps, so a phase can run to its end after a failed load.
void MoltrixApp::CutCels(ImageRef* sheet, std::span<ImageRef*> cels, int celWidth, int celHeight,
                         bool stepPerCel) {
    for (size_t i = 0; i < cels.size(); ++i) {
        cels[i] = imagePool->MakeCel(sheet, celWidth, celHeight, int(i));
        if (stepPerCel) {
            Step();
        }
    }
}

// Like CutCels, but entry i takes cel order[i] of the sheet. The order must have at least as many
// entries as the array; its length is not checked.
void MoltrixApp::CutCelsInOrder(ImageRef* sheet, std::span<ImageRef*> cels, int celWidth, int celHeight,
                                std::span<const int> order, bool stepPerCel) {
    for (size_t i = 0; i < cels.size(); ++i) {
        cels[i] = imagePool->MakeCel(sheet, celWidth, celHeight, order[i]);
        if (stepPerCel) {
            Step();
        }
    }
}

std::unique_ptr<Kivo::ImageFont> MoltrixApp::LoadFontStep(const std::string& name) {
    std::unique_ptr<Kivo::ImageFont> font = LoadFont(name);
    Step();
    return font;
}

void MoltrixApp::LoadExplosionSheet() {
    // Loaded without a step of its own: only the cels cut from it count.
    images.bigExplosion = imagePool->LoadImage("images\\bigexplosion");
    CutCels(images.bigExplosion, images.bigExplosionCels, 110, 110, true);
    // The cache stays open across the phases that follow, until MakePreatoms closes it.
    atomGenerator->OpenCache();
}

void MoltrixApp::MakeExplosionFrames() {
    atomGenerator->MakeExplosionFrames(images.bigExplosionCels);
}

void MoltrixApp::LoadGridPieces() {
    // Kept for MakeAtoms, two phases later in the same load.
    images.atomSheet = LoadStep("images\\atoms");
    images.electron = LoadStep("images\\electron");
    // A 5 by 5 piece that starts 4 pixels in from the left and top of the electron image. It
    // shares that image, so the electron ref must stay in the pool as long as the core is drawn.
    images.electronCore = imagePool->MakeRegion(images.electron, 4, 4, 5, 5);
    images.gridBug = LoadStep("images\\gridbug");
    fonts.levelFont = LoadFontStep("data\\levelfont.txt");
    fonts.stencilFont = LoadFontStep("data\\stencilfont.txt");
    // Loaded through LoadFont directly, so this font adds no progress step; the same goes for the
    // announce and mouseover fonts below.
    fonts.commentFont = LoadFont("data\\commentfont.txt");
    images.biohazard = LoadStep("images\\biohazard");
    // With the last argument false, the sheet and its cels together count as the one step taken by
    // LoadStep.
    CutCels(images.biohazard, images.biohazardCels, 55, 55, false);
    images.badRing = LoadStep("images\\badring");
    CutCels(images.badRing, images.badRingCels, 48, 49, false);
    images.bonusFrame = LoadStep("images\\bonusframe");
    images.bioCountdown = LoadStep("images\\biocountdown");
    CutCels(images.bioCountdown, images.bioCountdownCels, 15, 20, false);
    fonts.announceFont = LoadFont("data\\announcefont.txt");
    fonts.mouseoverFont = LoadFont("data\\mouseoverfont.txt");
}

void MoltrixApp::MakeAtoms() {
    atomGenerator->MakeChromiumFrames();
    atomGenerator->MakeReflectionCels();
    fonts.floatyFont = LoadFont("data\\floatyfont.txt");
    fonts.scoreFont = LoadFont("data\\scorefont.txt");
    // Needs the sheet that LoadGridPieces loaded; run earlier, this would pass on a null pointer.
    atomGenerator->MakeAtomImages(images.atomSheet);
}

void MoltrixApp::MakePreatoms() {
    atomGenerator->MakePreatomFrames();
    // The preatom frames are the generator's last work of the load, so the cache that
    // LoadExplosionSheet opened can be closed here.
    atomGenerator->CloseCache();
    images.starburst = LoadStep("images\\starburst", true);
}

void MoltrixApp::LoadMachine() {
    images.machineScore = LoadStep("images\\atomicmachine(score)");
    images.machineLevelMeter = LoadStep("images\\atomicmachine(levelmeter)");
    images.machineZandorMonitor = LoadStep("images\\atomicmachine(zandormonitor)");
    images.atomicRim = LoadStep("images\\atomicrim", true);
    images.machineBomber = LoadStep("images\\atomicmachine(bomber)");
    images.machineBomberMeter = LoadStep("images\\atomicmachine(bombermeter)");
    images.buttonSequence = LoadStep("images\\atomicmachine(buttonsequence)");
    CutCels(images.buttonSequence, images.buttonSequenceCels, 68, 43, false);
    images.buttonPressed = LoadStep("images\\atomicmachine(buttonpressed)");
    images.bomberCharging = LoadStep("images\\atomicmachine(bombercharging)");
    // Here each cel counts a step on top of the one for the sheet, so the size of the cel array is
    // part of the progress total.
    CutCels(images.bomberCharging, images.bomberChargingCels, 130, 20, true);
    images.bomberCap = LoadStep("images\\atomicmachine(bombercap)");
    CutCels(images.bomberCap, images.bomberCapCels, 94, 93, false);
    images.topLights = LoadStep("images\\toplights");
    CutCels(images.topLights, images.topLightsCels, 17, 34, true);
    images.sidebarButtons = LoadStep("images\\sidebarbuttons");
    CutCels(images.sidebarButtons, images.sidebarButtonCels, 100, 32, false);
    // Must come after the monitor housing has been loaded above, because it cuts the screen region
    // out of that image.
    LoadZandorMonitor();
    images.smallZandorHead = LoadStep("images\\smallzandorhead", true);
    images.coat = LoadStep("images\\coat", true);
    CutCels(images.smallZandorHead, images.smallZandorHeadCels, 112, 123, true);
    images.zandorLeftNod = LoadStep("images\\zandorleftnod", true);
    images.zandorRightNod = LoadStep("images\\zandorrightnod", true);
    // Plays the five cels forward and back as a cycle of eight: after cel 4 come 3, 2 and 1, and
    // the repeat starts at 0, so neither end is shown twice in a row. Repeated entries are
    // separate refs to the same pixels.
    constexpr int NOD[] = {0, 1, 2, 3, 4, 3, 2, 1};
    CutCelsInOrder(images.zandorLeftNod, images.leftNodFrames, 110, 123, NOD, true);
    CutCelsInOrder(images.zandorRightNod, images.rightNodFrames, 112, 123, NOD, true);
    images.nukeFlash = LoadStep("images\\nukeflash", true);
    images.spark = LoadStep("images\\spark");
    images.miniSpark = LoadStep("images\\minispark");
    images.bigWords = LoadStep("images\\bigwords", true);
    // Three pieces stacked down the sheet, at heights 31 to 156, 230 to 358 and 432 to 557. Each
    // has its own size, so they are cut as regions and not as a grid of cels.
    images.bigWordsRegions = {imagePool->MakeRegion(images.bigWords, 49, 31, 310, 125),
                              imagePool->MakeRegion(images.bigWords, 48, 230, 292, 128),
                              imagePool->MakeRegion(images.bigWords, 26, 432, 335, 125)};
    images.atomicMouth = LoadStep("images\\atomicmouth");
    CutCels(images.atomicMouth, images.atomicMouthCels, 50, 38, false);
    images.atomicMouthLeft = LoadStep("images\\atomicmouthleft");
    CutCels(images.atomicMouthLeft, images.atomicMouthLeftCels, 50, 38, false);
    images.sliderBar = LoadStep("images\\sliderbar");
    images.slider = LoadStep("images\\slider");
    images.freeze = LoadStep("images\\Freeze", true);
}

// The mascot is drawn into a surface of the mask's size that is always blended, then shown
// through the monitor housing's screen region.
void MoltrixApp::LoadZandorMonitor() {
    images.zandorMonitorMask = LoadStep("images\\zandormonitormask");
    if (images.zandorMonitorMask != nullptr) {
        // The blank surface takes its size from the mask, which is why a missing mask skips this
        // block. CreateBlank itself returns a ref in every case, so its image can be used at once.
        images.zandorMonitorSurface =
            imagePool->CreateBlank(images.zandorMonitorMask->width, images.zandorMonitorMask->height);
        images.zandorMonitorSurface->image->SetImageMode(true, true);
    }
    // Counts the surface as a second step, after the one for the mask, also when the mask is
    // missing.
    Step();
    // The 150 by 150 opening starts 48 pixels down the housing image.
    images.zandorMonitorScreen = imagePool->MakeRegion(images.machineZandorMonitor, 0, 48, 150, 150);
}

void MoltrixApp::LoadBonusAndScreens() {
    images.elemental = LoadStep("images\\elemental");
    CutCels(images.elemental, images.elementalCels, 55, 55, false);
    images.bonusLevels = LoadStep("images\\bonuslevels", true);
    CutCels(images.bonusLevels, images.bonusLevelsCels, 61, 61, false);
    images.bonusLevelsNucleus = LoadStep("images\\bonuslevelsnucleus", true);
    CutCels(images.bonusLevelsNucleus, images.bonusLevelsNucleusCels, 61, 61, false);
    images.bonusWords = LoadStep("images\\bonuswords", true);
    // Maps array entries to cels of the sheet: entry 2 takes cel 4, and entries 3 and 4 take cels
    // 2 and 3. Code that indexes bonusWordCels relies on this order, not on that of the sheet.
    constexpr int WORD_ORDER[] = {0, 1, 4, 2, 3};
    CutCelsInOrder(images.bonusWords, images.bonusWordCels, 278, 50, WORD_ORDER, false);
    images.levelAndScore = LoadStep("images\\levelandscore", true);
    images.geigerGlow = LoadStep("images\\geigerglow");
    images.atomicExplosion = LoadStep("images\\atomicexplosion", true);
    CutCels(images.atomicExplosion, images.atomicExplosionCels, 100, 100, true);
    images.clouds = LoadStep("images\\clouds");
    CutCels(images.clouds, images.cloudCels, 100, 100, true);
    if (images.clouds != nullptr) {
        // Converts the image after the cels were cut; they point at the same DDImage, so the
        // change reaches them as well. The check above is needed because this reads through the
        // ref, which CutCels does not do for a missing sheet.
        static_cast<void>(images.clouds->image->ConvertToPalette()); // more colours keep full pixels
    }
    images.gameTypeImages = LoadStep("images\\gametypeimages", true);
    // The three icons lie below each other in one column but differ in height (78, 81 and 86), so
    // each gets explicit coordinates: the second covers rows 83 to 163, the third starts at 166.
    images.strategyIcon = imagePool->MakeRegion(images.gameTypeImages, 0, 0, 82, 78);
    images.actionIcon = imagePool->MakeRegion(images.gameTypeImages, 0, 83, 82, 81);
    images.continueIcon = imagePool->MakeRegion(images.gameTypeImages, 0, 166, 82, 86);
    images.atomicBombSymbol = LoadStep("images\\AtomicBombSymbol", true);
    images.rankStrip = LoadStep("images\\RankStrip");
    CutCels(images.rankStrip, images.rankCels, 110, 110, true);
    images.greenZandor = LoadStep("images\\GreenZandor", true);
    images.highScoreArrows = LoadStep("images\\HighScoreArrows", true);
    CutCels(images.highScoreArrows, images.highScoreArrowCels, 24, 27, true);
    images.hsTextEdit = LoadStep("images\\HSTextEdit");
    images.cancelTip = LoadStep("images\\canceltip");
    images.tipGraphics = LoadStep("images\\tipgraphics");
    // Entry 1 takes cel 2, entry 2 takes cel 4 and entry 4 takes cel 1, so the array order differs
    // from the sheet's.
    constexpr int TIP_ORDER[] = {0, 2, 4, 3, 1};
    CutCelsInOrder(images.tipGraphics, images.tipGraphicsCels, 64, 64, TIP_ORDER, true);
    images.makeGroups = LoadStep("images\\makegroups");
    images.mouseOver = LoadStep("images\\mouseover");
    images.magnetSheet = LoadStep("images\\magnetsheet", true);
    CutCels(images.magnetSheet, images.magnetCels, 77, 77, true);
    // One step for each of the two icons.
    images.expertModeImages = LoadStep("images\\expertmode");
    images.strategyExpertIcon = imagePool->MakeRegion(images.expertModeImages, 0, 0, 60, 45);
    images.actionExpertIcon = imagePool->MakeRegion(images.expertModeImages, 0, 100, 60, 49);
    Step();
    LoadLevelNumbers();
}

void MoltrixApp::LoadLevelNumbers() {
    images.levelNumbers = LoadStep("images\\levelnumbers", true);
    // Each digit has two cels, ten apart in the sheet: digit 3 takes cels 3 and 13. The two loops
    // count twenty steps, besides the one for the sheet and the one for the label below.
    for (int d = 0; d < 10; ++d) {
        for (int half = 0; half < 2; ++half) {
            images.levelDigits[size_t(d)][size_t(half)] =
                imagePool->MakeCel(images.levelNumbers, 12, 19, d + 10 * half);
            Step();
        }
    }
    // Starts at height 39, just below two rows of 19 pixel cels, which end at 38.
    images.levelNumbersLabel = imagePool->MakeRegion(images.levelNumbers, 2, 39, 28, 13);
    Step();
}

void MoltrixApp::LoadSounds() {
    GameSounds& s = sounds;
    // Pairs each file with the slot that will own its sound. The paths also serve as keys for the
    // lookup below, so their spelling matters beyond finding the file.
    const std::pair<const char*, std::unique_ptr<GameSound>*> files[] = {
        {"sounds\\atomappear", &s.atomAppear},
        {"sounds\\createmolecule", &s.createMolecule},
        {"sounds\\selectatom", &s.selectAtom},
        {"sounds\\whoosh", &s.whoosh},
        {"sounds\\lowwhoosh", &s.lowWhoosh},
        {"sounds\\voices\\levelup", &s.levelUp},
        {"sounds\\moveatom", &s.moveAtom},
        {"sounds\\movebioatom", &s.moveBioAtom},
        {"sounds\\voices\\atomicbomb", &s.atomicBomb},
        {"sounds\\nukeblast", &s.nukeBlast},
        {"sounds\\voices\\gameover", &s.gameOver},
        {"sounds\\voices\\go", &s.go},
        {"sounds\\heartbeat", &s.heartbeat},
        {"sounds\\electric1", &s.electric[0]},
        {"sounds\\electric2", &s.electric[1]},
        {"sounds\\electric3", &s.electric[2]},
        {"sounds\\voices\\Combo", &s.comboVoices[0]},
        {"sounds\\voices\\supercombo", &s.comboVoices[1]},
        {"sounds\\voices\\megacombo", &s.comboVoices[2]},
        {"sounds\\voices\\ultracombo", &s.comboVoices[3]},
        {"sounds\\voices\\hypercombo", &s.comboVoices[4]},
        {"sounds\\voices\\gigacombo", &s.comboVoices[5]},
        {"sounds\\voices\\maxcombo", &s.comboVoices[6]},
        {"sounds\\geiger1", &s.geiger1},
        {"sounds\\geiger2", &s.geiger2},
        {"sounds\\swoop", &s.swoop},
        {"sounds\\doorslam", &s.doorSlam},
        {"sounds\\dooropen", &s.doorOpen},
        {"sounds\\voices\\atomicbombready", &s.atomicBombReady},
        {"sounds\\voices\\biohazard", &s.biohazard},
        {"sounds\\voices\\bonusmolecule", &s.bonusMolecule},
        {"sounds\\voices\\bonusmoleculeready", &s.bonusMoleculeReady},
        {"sounds\\voices\\bonusmoleculeupgraded", &s.bonusMoleculeUpgraded},
        {"sounds\\voices\\getready", &s.getReady},
        {"sounds\\voices\\anewhighscore", &s.aNewHighScore},
        {"sounds\\voices\\fire", &s.fire},
        {"sounds\\voices\\ice", &s.ice},
        {"sounds\\voices\\lightning", &s.lightning},
        {"sounds\\voices\\wind", &s.wind},
        {"sounds\\voices\\ether", &s.ether},
        {"sounds\\voices\\cool", &s.praise[0]},
        {"sounds\\voices\\excellent", &s.praise[1]},
        {"sounds\\voices\\great", &s.praise[2]},
        {"sounds\\voices\\nifty", &s.praise[3]},
        {"sounds\\voices\\terrific", &s.praise[4]},
        {"sounds\\voices\\wicked", &s.praise[5]},
        {"sounds\\freeze", &s.freeze},
        {"sounds\\magnet", &s.magnet},
    };
    for (const auto& [name, slot] : files) {
        *slot = LoadSound(name);
        // LoadSound has already reported the failure and asked for shutdown. Leaving here also
        // skips the geiger instances. With sound off, Failed() is false and the loop goes on
        // counting steps.
        if ((*slot)->Failed()) {
            return;
        }
        // Links the sound to every Sound value whose SoundFile path has the same text. The
        // comparison is exact, including case and backslashes; a path that differs leaves the
        // bySound entry unset, and PlaySound then stays silent for it.
        for (int k = 0; k < SOUND_COUNT; ++k) {
            if (std::string_view(SoundFile(Sound(k))) == name) {
                // A plain pointer into the slot that owns the sound: replacing the slot's sound
                // would leave this entry dangling.
                s.bySound[size_t(k)] = slot->get();
            }
        }
        Step();
    }
    // Without a sound manager the ids are -1 and there is nothing to get an instance from, so the
    // geiger pointers stay unset. With one, both sounds have loaded by this point, since a failure
    // returned above.
    if (soundManager != nullptr) {
        s.geiger1Instance = soundManager->GetSoundInstance(s.geiger1->Id());
        s.geiger2Instance = soundManager->GetSoundInstance(s.geiger2->Id());
    }
}
