/*
 * Loads sound effects, hands out instances that play them and feeds the SDL audio device from the
 * mixer. LoadSound fills a table of shared sample buffers; GetSoundInstance ties one of them to a
 * free slot, whose index is also the mixer voice it plays on. Instances hold no audio state of
 * their own beyond volume, pan and flags, and pass each operation to that voice. The mixer pointer
 * doubles as the sign of being initialised. Instances use the mixer even in their destructor, so
 * they must go before it does.
 */
#include "framework/audio/SdlSoundManager.h"

#include "framework/core/FileSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace Kivo {

namespace {

constexpr int kDeviceFrames = 1024;

void SDLCALL RenderCallback(void* userdata, Uint8* stream, int length) {
    // SDL gives the length in bytes, and a stereo float frame takes 8: 8192 bytes are 1024 frames.
    static_cast<Mixer*>(userdata)->Render(reinterpret_cast<float*>(stream), length / int(2 * sizeof(float)));
}

// The directory part (up to and including the last separator) and the file name of a sound name.
std::pair<std::string, std::string> SplitName(std::string_view name) {
    // Both separators count, so "sounds/hit" splits into "sounds/" and "hit", and the cache prefix
    // can go in front of the file name alone.
    size_t slash = name.find_last_of("\\/");
    if (slash == std::string_view::npos)
        return {std::string(), std::string(name)};
    return {std::string(name.substr(0, slash + 1)), std::string(name.substr(slash + 1))};
}

} // namespace

SoundFolders SoundFolders::Default() {
    return {DataFolder(), CacheFolder()};
}

SdlSoundInstance::SdlSoundInstance(SdlSoundManager& manager, int voice,
                                   std::shared_ptr<const SoundBuffer> sound)
    : manager_(manager), voice_(voice), hasSound_(sound != nullptr) {
    manager_.GetMixer()->SetVoiceSound(voice_, std::move(sound));
    ApplyVolume();
}

SdlSoundInstance::~SdlSoundInstance() {
    manager_.GetMixer()->SetVoiceSound(voice_, nullptr);
}

void SdlSoundInstance::Release() {
    // `released_` is set last: once it is true the manager may destroy this instance to reuse its
    // slot.
    Stop();
    released_ = true;
}

void SdlSoundInstance::SetVolume(double volume) {
    volume_ = volume;
    ApplyVolume();
}

void SdlSoundInstance::SetPan(int pan) {
    pan_ = std::clamp(pan, -10000, 10000);
    ApplyVolume();
}

bool SdlSoundInstance::Play(bool looping, bool autoRelease) {
    if (!hasSound_)
        return false;
    hasPlayed_ = true;
    autoRelease_ = autoRelease;
    manager_.GetMixer()->StartVoice(voice_, looping); // from the first frame, whatever was playing
    return true;
}

void SdlSoundInstance::Stop() {
    manager_.GetMixer()->StopVoice(voice_);
    // An instance stopped by hand is not taken for one that has played out; its owner keeps it
    // until Release.
    autoRelease_ = false;
}

bool SdlSoundInstance::IsPlaying() {
    return hasPlayed_ && manager_.GetMixer()->IsVoicePlaying(voice_);
}

// Nothing reports the end of a sound, so an auto-release instance is released here, when someone
// asks after its voice has finished. A looping one keeps its slot until it is stopped and
// released.
bool SdlSoundInstance::IsReleased() {
    if (!released_ && autoRelease_ && hasPlayed_ && !IsPlaying())
        Release();
    return released_;
}

void SdlSoundInstance::ApplyVolume() {
    // Both volumes are multiplied before the conversion to decibels: 0.5 and 0.5 give a linear
    // 0.25.
    int attenuation = VolumeToDecibels(manager_.GetEffectsVolume() * volume_);
    manager_.GetMixer()->SetVoiceLevel(voice_, attenuation, pan_);
}

SdlSoundManager::SdlSoundManager(Output output, SoundFolders folders) : folders_(std::move(folders)) {
    // The mixer must exist before the device is opened, because the callback gets its raw pointer.
    // Without a device it is dropped again, which makes Initialized false.
    mixer_ = std::make_shared<Mixer>();
    if (output == Output::Device && !OpenDevice())
        mixer_.reset();
}

SdlSoundManager::~SdlSoundManager() {
    if (device_ != 0) {
        // Closing the device ends the callbacks that use the raw mixer pointer. The instances go
        // next, while the mixer is still there for their destructors.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    ReleaseChannels();
    ReleaseSounds();
}

// The "dummy" driver plays nothing, so it counts as no device: the game then runs silent at once
// instead of mixing for nobody.
bool SdlSoundManager::OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = Mixer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = RenderCallback;
    want.userdata = mixer_.get();
    // Allowing no changes makes SDL convert for the hardware if needed, so the callback can count
    // on stereo float at the mixer's rate. Id 0 means failure, and the destructor relies on that
    // to know whether there is anything to close.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused; from this call on, the audio thread may be rendering.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool SdlSoundManager::Initialized() {
    return mixer_ != nullptr;
}

bool SdlSoundManager::LoadSound(int id, std::string_view name) {
    if (id < 0 || id >= kSoundCount || !Initialized())
        return false;
    // Reading and decoding happen before the lock is taken, so a slow load does not hold up
    // GetSoundInstance. A failed load leaves the slot's earlier sound in place.
    std::shared_ptr<const SoundBuffer> sound = ReadSound(name);
    if (!sound)
        return false;
    std::lock_guard lock(slotsMutex_);
    sounds_[size_t(id)] = std::move(sound);
    return true;
}

// The cache first, then the uncompressed file, then the compressed ones, whose decoded samples are
// cached for the next run.
std::shared_ptr<const SoundBuffer> SdlSoundManager::ReadSound(std::string_view name) {
    auto [directory, file] = SplitName(name);
    // For "sounds/hit" the cache is "sounds/cached_hit.wav".
    std::string cacheName = directory + "cached_" + file + ".wav";
    if (auto sound = ReadWaveResource(folders_.cache, cacheName))
        return sound;
    if (auto sound = ReadWaveResource(folders_.data, std::string(name) + ".wav"))
        return sound;

    using Decoder = std::optional<PcmSound> (*)(const std::filesystem::path&);
    static constexpr std::pair<const char*, Decoder> kDecoders[] = {
        {".mp3", DecodeMp3},
        {".ogg", DecodeOgg},
        {".au",
         [](const std::filesystem::path& path) -> std::optional<PcmSound> {
             auto bytes = ReadFileBytes(path);
             return bytes ? ReadSunAudio(*bytes) : std::nullopt;
         }},
    };
    // A source that is missing, cannot be decoded or holds no whole frame passes the turn to the
    // next extension.
    for (const auto& [extension, decode] : kDecoders) {
        std::string source = std::string(name) + extension;
        auto path = FindResource(folders_.data, source);
        if (!path)
            continue;
        std::optional<PcmSound> pcm = decode(*path);
        if (!pcm)
            continue;
        auto sound = SoundBuffer::FromPcm(*pcm);
        if (!sound)
            continue;
        WriteCache(cacheName, *pcm, source, FileTimeOf(*path));
        return sound;
    }
    return nullptr;
}

std::shared_ptr<const SoundBuffer> SdlSoundManager::ReadWaveResource(const std::filesystem::path& folder,
                                                                     const std::string& name) {
    auto path = FindResource(folder, name);
    if (!path)
        return nullptr;
    auto bytes = ReadFileBytes(*path);
    if (!bytes)
        return nullptr;
    // Used when the file carries a "dep " chunk. A source that is gone gives 0, which does not
    // match a real stored time, so the cache is refused.
    auto sourceTime = [this](std::string_view source) -> uint64_t {
        auto sourcePath = FindResource(folders_.data, source);
        return sourcePath ? FileTimeOf(*sourcePath) : 0;
    };
    std::optional<PcmSound> pcm = ReadWave(*bytes, sourceTime);
    return pcm ? SoundBuffer::FromPcm(*pcm) : nullptr;
}

// A cache that cannot be written only costs the next run another decode.
void SdlSoundManager::WriteCache(const std::string& cacheName, const PcmSound& sound,
                                 const std::string& source, uint64_t sourceTime) {
    auto path = PrepareWritePath(folders_.cache, cacheName);
    if (!path)
        return;
    std::vector<uint8_t> bytes = MakeSoundCache(sound, source, sourceTime);
    (void)WriteFileAtomically(*path, bytes);
}

void SdlSoundManager::SetVolume(double volume) {
    // Stored before the loop, because each instance reads it back in ApplyVolume.
    effectsVolume_ = volume;
    std::lock_guard lock(slotsMutex_);
    for (auto& instance : instances_) {
        if (instance)
            instance->ApplyVolume();
    }
}

// The manager keeps ownership: the pointer is good until the instance is released and its slot
// reused, or until ReleaseChannels. Returns nullptr when every slot is taken.
SoundInstance* SdlSoundManager::GetSoundInstance(int id) {
    if (!Initialized() || id < 0 || id >= kSoundCount)
        return nullptr;
    std::lock_guard lock(slotsMutex_);
    const auto& sound = sounds_[size_t(id)];
    if (!sound)
        return nullptr;
    for (size_t slot = 0; slot < instances_.size(); ++slot) {
        auto& instance = instances_[slot];
        if (instance && !instance->IsReleased())
            continue;
        // The old instance must go first. Its destructor clears the voice, and run after the new
        // constructor it would take away the new sound.
        instance.reset();
        instance = std::make_unique<SdlSoundInstance>(*this, int(slot), sound);
        return instance.get();
    }
    return nullptr;
}

void SdlSoundManager::ReleaseSounds() {
    // Instances and voices share the samples, so sounds that are playing carry on.
    std::lock_guard lock(slotsMutex_);
    for (auto& sound : sounds_)
        sound.reset();
}

void SdlSoundManager::ReleaseChannels() {
    std::lock_guard lock(slotsMutex_);
    for (auto& instance : instances_)
        instance.reset();
}

// There is no system mixer to drive: the value is kept for whoever asks.
double SdlSoundManager::GetMasterVolume() {
    return masterVolume_;
}

void SdlSoundManager::SetMasterVolume(double volume) {
    masterVolume_ = std::clamp(volume, 0.0, 1.0);
}

// SDL's audio device does not belong to a window.
void SdlSoundManager::SetCooperativeWindow(SDL_Window*) {}
} // namespace Kivo
