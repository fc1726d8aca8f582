#pragma once

#include "game/board/Sounds.h"

#include <array>
#include <memory>

namespace Kivo {
class ImageFont;
class SoundInstance;
} // namespace Kivo

class GameSound;
class ImageRef;

// Every image the loading thread loads (the generated atom images aside), named after its file; all
// refs belong to the application's image pool and are none where loading stopped early.
struct GameImages {
    ImageRef* bigExplosion = nullptr;
    std::array<ImageRef*, 20> bigExplosionCels{}; // 110 × 110, the explosion's frames

    ImageRef* atomSheet = nullptr; // the source of the generated atom images
    ImageRef* electron = nullptr;
    ImageRef* electronCore = nullptr; // its 5 × 5 core
    ImageRef* gridBug = nullptr;
    ImageRef* biohazard = nullptr;
    std::array<ImageRef*, 6> biohazardCels{};
    ImageRef* badRing = nullptr;
    std::array<ImageRef*, 2> badRingCels{};
    ImageRef* bonusFrame = nullptr;
    ImageRef* bioCountdown = nullptr;
    std::array<ImageRef*, 6> bioCountdownCels{};

    ImageRef* starburst = nullptr;

    ImageRef* machineScore = nullptr;
    ImageRef* machineLevelMeter = nullptr;
    ImageRef* machineZandorMonitor = nullptr;
    ImageRef* zandorMonitorScreen = nullptr; // region (0, 48, 150, 150) of the monitor housing
    ImageRef* atomicRim = nullptr;
    ImageRef* machineBomber = nullptr;
    ImageRef* machineBomberMeter = nullptr;
    ImageRef* buttonSequence = nullptr;
    std::array<ImageRef*, 11> buttonSequenceCels{};
    ImageRef* buttonPressed = nullptr;
    ImageRef* bomberCharging = nullptr;
    std::array<ImageRef*, 2> bomberChargingCels{};
    ImageRef* bomberCap = nullptr;
    std::array<ImageRef*, 24> bomberCapCels{};
    ImageRef* topLights = nullptr;
    std::array<ImageRef*, 2> topLightsCels{};
    ImageRef* sidebarButtons = nullptr;
    std::array<ImageRef*, 6> sidebarButtonCels{};
    ImageRef* zandorMonitorMask = nullptr;
    ImageRef* zandorMonitorSurface = nullptr; // the mascot is drawn here, always blended
    ImageRef* smallZandorHead = nullptr;
    std::array<ImageRef*, 11> smallZandorHeadCels{};
    ImageRef* coat = nullptr;
    ImageRef* zandorLeftNod = nullptr;
    ImageRef* zandorRightNod = nullptr;
    std::array<ImageRef*, 8> leftNodFrames{}; // cels 0, 1, 2, 3, 4, 3, 2, 1
    std::array<ImageRef*, 8> rightNodFrames{};
    ImageRef* nukeFlash = nullptr;
    ImageRef* spark = nullptr;
    ImageRef* miniSpark = nullptr;
    ImageRef* bigWords = nullptr;
    std::array<ImageRef*, 3> bigWordsRegions{};
    ImageRef* atomicMouth = nullptr;
    std::array<ImageRef*, 50> atomicMouthCels{};
    ImageRef* atomicMouthLeft = nullptr;
    std::array<ImageRef*, 50> atomicMouthLeftCels{};
    ImageRef* sliderBar = nullptr;
    ImageRef* slider = nullptr;
    ImageRef* freeze = nullptr;

    ImageRef* elemental = nullptr;
    std::array<ImageRef*, 80> elementalCels{};
    ImageRef* bonusLevels = nullptr;
    std::array<ImageRef*, 160> bonusLevelsCels{};
    ImageRef* bonusLevelsNucleus = nullptr;
    std::array<ImageRef*, 160> bonusLevelsNucleusCels{};
    ImageRef* bonusWords = nullptr;
    std::array<ImageRef*, 5> bonusWordCels{}; // sheet cels 0, 1, 4, 2, 3
    ImageRef* levelAndScore = nullptr;
    ImageRef* geigerGlow = nullptr;
    ImageRef* atomicExplosion = nullptr;
    std::array<ImageRef*, 16> atomicExplosionCels{};
    ImageRef* clouds = nullptr;
    std::array<ImageRef*, 6> cloudCels{};
    ImageRef* gameTypeImages = nullptr;
    ImageRef* strategyIcon = nullptr;
    ImageRef* actionIcon = nullptr;
    ImageRef* continueIcon = nullptr;
    ImageRef* atomicBombSymbol = nullptr;
    ImageRef* rankStrip = nullptr;
    std::array<ImageRef*, 22> rankCels{};
    ImageRef* greenZandor = nullptr;
    ImageRef* highScoreArrows = nullptr;
    std::array<ImageRef*, 2> highScoreArrowCels{};
    ImageRef* hsTextEdit = nullptr;
    ImageRef* cancelTip = nullptr;
    ImageRef* tipGraphics = nullptr;
    std::array<ImageRef*, 5> tipGraphicsCels{}; // sheet cels 0, 2, 4, 3, 1
    ImageRef* makeGroups = nullptr;
    ImageRef* mouseOver = nullptr;
    ImageRef* magnetSheet = nullptr;
    std::array<ImageRef*, 8> magnetCels{};
    ImageRef* expertModeImages = nullptr;
    ImageRef* strategyExpertIcon = nullptr;
    ImageRef* actionExpertIcon = nullptr;
    ImageRef* levelNumbers = nullptr;
    std::array<std::array<ImageRef*, 2>, 10> levelDigits{}; // digit d: cels d and d + 10
    ImageRef* levelNumbersLabel = nullptr;                  // region (2, 39, 28, 13)
};

// The fonts the loading thread loads.
struct GameFonts {
    std::unique_ptr<Kivo::ImageFont> levelFont; // also the hint dialog's font
    std::unique_ptr<Kivo::ImageFont> stencilFont;
    std::unique_ptr<Kivo::ImageFont> commentFont;
    std::unique_ptr<Kivo::ImageFont> announceFont;
    std::unique_ptr<Kivo::ImageFont> mouseoverFont;
    std::unique_ptr<Kivo::ImageFont> floatyFont;
    std::unique_ptr<Kivo::ImageFont> scoreFont;

    GameFonts();
    ~GameFonts();
};

// The sounds the loading thread loads, named after their files.
struct GameSounds {
    std::unique_ptr<GameSound> atomAppear, createMolecule, selectAtom, whoosh, lowWhoosh, levelUp, moveAtom,
        moveBioAtom, atomicBomb, nukeBlast, gameOver, go, heartbeat;
    std::array<std::unique_ptr<GameSound>, 3> electric;
    // "Combo" up to "maxcombo", by combo rank.
    std::array<std::unique_ptr<GameSound>, 7> comboVoices;
    std::unique_ptr<GameSound> geiger1, geiger2, swoop, doorSlam, doorOpen, atomicBombReady, biohazard,
        bonusMolecule, bonusMoleculeReady, bonusMoleculeUpgraded, getReady, aNewHighScore, fire, ice,
        lightning, wind, ether;
    // "cool", "excellent", "great", "nifty", "terrific", "wicked": the new-high-score dialog's praise.
    std::array<std::unique_ptr<GameSound>, 6> praise;
    std::unique_ptr<GameSound> freeze, magnet;
    // The sounds above by their Sound value, filled as they load; none for the click, which the
    // application loads at start-up.
    std::array<GameSound*, SOUND_COUNT> bySound{};
    // Lasting instances of the geiger sounds, kept for volume changes; none while sound is off.
    Kivo::SoundInstance* geiger1Instance = nullptr;
    Kivo::SoundInstance* geiger2Instance = nullptr;

    GameSounds();
    ~GameSounds();
};
