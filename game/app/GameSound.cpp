#include "game/app/GameSound.h"

#include "framework/app/KivoApp.h"
#include "framework/audio/SoundManager.h"

#include <atomic>

namespace {

// Sounds are loaded on the main thread (start-up) and on the loading thread.
std::atomic<int> nextSoundId = 0;

} // namespace

GameSound::GameSound(Kivo::KivoApp& owner, std::string_view name) : app(owner) {
    if (app.soundManager == nullptr) {
        return;
    }
    id = nextSoundId++;
    failed = !app.soundManager->LoadSound(id, name);
}

void GameSound::Play() const {
    if (id >= 0) {
        app.PlaySound(id);
    }
}

void GameSound::Play(int pan) const {
    if (id >= 0) {
        app.PlaySound(id, pan);
    }
}
