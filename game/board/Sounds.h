#pragma once

// Every sound of the game. The rules and the screens name sounds by these values; the application
// loads each from the file SoundFile names and plays it by its value. The click comes first because
// it is loaded at start-up; the others follow in the order the resource loading reads them.
enum class Sound {
    CapClick,
    AtomAppear,
    CreateMolecule,
    SelectAtom,
    Whoosh,
    LowWhoosh,
    VoiceLevelUp,
    MoveAtom,
    MoveBioAtom,
    VoiceAtomicBomb,
    NukeBlast,
    VoiceGameOver,
    VoiceGo,
    Heartbeat,
    Electric1,
    Electric2,
    Electric3,
    VoiceCombo,
    VoiceSuperCombo,
    VoiceMegaCombo,
    VoiceUltraCombo,
    VoiceHyperCombo,
    VoiceGigaCombo,
    VoiceMaxCombo,
    Geiger1, // played as a loop whose volume follows the combo
    Geiger2, // played as a loop whose volume follows the combo
    Swoop,
    DoorSlam,
    DoorOpen,
    VoiceAtomicBombReady,
    VoiceBiohazard,
    VoiceBonusMolecule,
    VoiceBonusMoleculeReady,
    VoiceBonusMoleculeUpgraded,
    VoiceGetReady,
    VoiceANewHighScore,
    VoiceFire,
    VoiceIce,
    VoiceLightning,
    VoiceWind,
    VoiceEther,
    VoiceCool, // the six praise voices run from VoiceCool to VoiceWicked
    VoiceExcellent,
    VoiceGreat,
    VoiceNifty,
    VoiceTerrific,
    VoiceWicked,
    Freeze,
    Magnet,
};

constexpr int SOUND_COUNT = static_cast<int>(Sound::Magnet) + 1;

// The resource name of a sound's file, without extension ("sounds\whoosh"); an empty string for a
// value outside the enumeration.
[[nodiscard]] const char* SoundFile(Sound sound);
