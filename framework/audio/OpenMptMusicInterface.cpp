/*
 * Plays tracker modules through libopenmpt as streams of the mixer. Requests set a song's volume,
 * fade and play state; UpdateMusic advances the fades, and ApplyVolume turns the result into the
 * gain that MixInto approaches while rendering. Starting, stopping and jumping therefore only
 * change flags and targets, and the audible transition happens during rendering. State shared with
 * rendering is changed through Locked, while the song volume and fade settings stay outside the
 * lock because MixInto does not read them.
 */
#include "framework/audio/OpenMptMusicInterface.h"

#include "framework/core/FileSystem.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kivo {

namespace {

// Also fixes the size of a song's scratch buffer, allocated once on construction so that rendering
// allocates nothing.
constexpr int kChunkFrames = 512;

// The module volume, 0-100, for a song volume under the music volume.
int ModuleVolume(double musicVolume, double songVolume) {
    // Truncates to whole percent: music volume 0.85 and song volume 0.5 give 42.5, hence 42.
    double volume = std::trunc(100.0 * musicVolume * songVolume);
    if (!(volume >= 0.0)) // also NaN
        return 0;
    return int(std::min(volume, 100.0));
}

} // namespace

// One loaded module and its record. The fields after `stopAtZero` are read by the audio thread and
// change only under the mixer's lock.
class OpenMptMusicInterface::Song final : public MixerStream {
public:
    // Takes ownership of the module, which the destructor frees; copying is deleted because two
    // songs would free it twice.
    explicit Song(openmpt_module* module) : module(module), scratch(2 * kChunkFrames) {}
    ~Song() override { openmpt_module_destroy(module); }
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    // Plays on from order position `order` (-1: from the start). A song that is heard first falls
    // silent and jumps then, so the jump does not click.
    void JumpTo(int order) {
        if (order < -1 || order >= openmpt_module_get_num_orders(module))
            order = -1; // no such position: the start, as the player itself would stay there
        // A paused song is not rendered, so its heard gain could not fall to 0 and the jump would
        // wait; it jumps at once instead.
        if (!paused && heardGain > 0.0f) {
            jumpPending = true;
            jumpOrder = order;
            return;
        }
        JumpNow(order);
    }
    void JumpNow(int order) {
        // Going to the very start first is what makes -1 mean the beginning.
        openmpt_module_set_position_order_row(module, 0, 0);
        if (order != -1)
            openmpt_module_set_position_order_row(module, order, 0);
        jumpPending = false;
    }

    // The heard gain follows `gain`, and falls to 0 once the song is stopped or before it jumps, by
    // at most a full swing per ramp so that neither a volume change nor a stop clicks.
    void MixInto(float* out, int frames) override {
        // A stopped song keeps rendering until its heard gain reaches 0; a paused one reads
        // nothing and so keeps its place.
        if (paused || (!playing && heardGain == 0.0f))
            return;
        constexpr float kStep = 1.0f / float(Mixer::kRampFrames);
        for (int done = 0; done < frames;) {
            // Checked once per chunk: from gain 1.0 the fade takes 220 frames, the other 292 of a
            // full chunk are silent, and the jump comes at the next chunk.
            if (jumpPending && heardGain == 0.0f)
                JumpNow(jumpOrder);
            const float target = playing && !jumpPending ? gain : 0.0f;
            int chunk = std::min(frames - done, kChunkFrames);
            size_t got = openmpt_module_read_interleaved_float_stereo(module, Mixer::kRate, size_t(chunk),
                                                                      scratch.data());
            float* frame = out + 2 * done;
            size_t i = 0;
            for (; i < got && heardGain != target; ++i) {
                // The min and max make the gain land exactly on the target, which the equality
                // tests here depend on.
                heardGain = heardGain < target ? std::min(heardGain + kStep, target)
                                               : std::max(heardGain - kStep, target);
                frame[2 * i] += scratch[2 * i] * heardGain;
                frame[2 * i + 1] += scratch[2 * i + 1] * heardGain;
            }
            // From here i counts single samples instead of frames, and the rest of the chunk mixes
            // at the steady gain.
            for (i *= 2; i < 2 * got; ++i)
                frame[i] += scratch[i] * heardGain;
            // Fewer frames than asked for means the module has no more to give; clearing the flag
            // lets IsPlaying report it.
            if (got < size_t(chunk)) {
                playing = false; // the module has ended
                heardGain = 0.0f;
                return;
            }
            done += chunk;
        }
    }

    openmpt_module* module;
    std::vector<float> scratch;
    double volume = 0.0;
    double fadeStep = 0.0;
    bool stopAtZero = false;
    bool playing = false;
    bool paused = false;
    int moduleVolume = 0;
    float gain = 0.0f;
    float heardGain = 0.0f;
    bool jumpPending = false; // to jumpOrder once the fade before the jump is silent
    int jumpOrder = -1;
};

OpenMptMusicInterface::OpenMptMusicInterface(std::shared_ptr<Mixer> mixer, std::filesystem::path dataFolder)
    : mixer_(std::move(mixer)), dataFolder_(std::move(dataFolder)) {}

// Streams must leave the mixer before their songs are destroyed, as it holds plain pointers.
// RemoveStream takes the lock, so a render in progress finishes first.
OpenMptMusicInterface::~OpenMptMusicInterface() {
    if (mixer_) {
        for (auto& [id, song] : songs_)
            mixer_->RemoveStream(song.get());
    }
}

// Without a mixer nothing renders the songs, so the action runs directly. The mixer's mutex is not
// recursive: an action must not call Locked or a locking mixer method.
template <class Action> void OpenMptMusicInterface::Locked(Action&& action) {
    if (mixer_)
        mixer_->Locked(action);
    else
        action();
}

OpenMptMusicInterface::Song* OpenMptMusicInterface::Find(int id) {
    auto it = songs_.find(id);
    return it == songs_.end() ? nullptr : it->second.get();
}

bool OpenMptMusicInterface::LoadMusic(int id, const std::string& path) {
    auto file = FindResource(dataFolder_, path);
    if (!file)
        return false;
    auto bytes = ReadFileBytes(*file);
    if (!bytes)
        return false;
    openmpt_module* module =
        openmpt_module_create_from_memory2(bytes->data(), bytes->size(), openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    if (!module)
        return false;
    // Owning the module from here on means the early return for a known id frees it.
    auto song = std::make_unique<Song>(module);
    if (songs_.contains(id))
        return true; // the first module loaded under an id stays
    // Each piece loops on itself until another is asked for.
    openmpt_module_set_repeat_count(module, -1);
    // Added only once fully set up, as rendering may reach the song right away. It stays silent
    // until started, and moving the pointer into the map leaves the song's address unchanged.
    if (mixer_)
        mixer_->AddStream(song.get());
    songs_.emplace(id, std::move(song));
    return true;
}

void OpenMptMusicInterface::Start(Song& song, int order) {
    // One lock for all three changes, so rendering cannot see the song playing before its jump is
    // set. JumpTo comes first because it looks at the old paused flag.
    Locked([&] {
        song.JumpTo(order);
        song.playing = true;
        song.paused = false;
    });
}

void OpenMptMusicInterface::Stop(Song& song) {
    // A later FadeIn then rises from silence. The gain is left alone, since clearing the playing
    // flag already makes MixInto fade out.
    song.volume = 0.0;
    Locked([&] {
        song.playing = false;
        song.jumpPending = false;
    });
}

void OpenMptMusicInterface::ApplyVolume(Song& song) {
    int moduleVolume = ModuleVolume(musicVolume_, song.volume);
    Locked([&] {
        song.moduleVolume = moduleVolume;
        song.gain = float(moduleVolume) / 100.0f;
    });
}

void OpenMptMusicInterface::PlayMusic(int id, int order, bool) {
    Song* song = Find(id);
    if (!song)
        return;
    song->volume = 1.0;
    // A fade left over from before would otherwise go on changing the volume at the next update.
    song->fadeStep = 0.0;
    ApplyVolume(*song);
    Start(*song, order);
}

void OpenMptMusicInterface::StopMusic(int id) {
    if (Song* song = Find(id))
        Stop(*song);
}

void OpenMptMusicInterface::PauseMusic(int id) {
    // The playing flag stays set, so IsPlaying still reports a paused song as playing.
    if (Song* song = Find(id))
        Locked([&] { song->paused = true; });
}

void OpenMptMusicInterface::ResumeMusic(int id) {
    if (Song* song = Find(id))
        Locked([&] { song->paused = false; });
}

void OpenMptMusicInterface::StopAllMusic() {
    for (auto& [id, song] : songs_)
        Stop(*song);
}

void OpenMptMusicInterface::FadeIn(int id, int order, double step, bool) {
    Song* song = Find(id);
    if (!song)
        return;
    // The volume is not reset: a song caught in the middle of fading out rises again from where it
    // is.
    song->fadeStep = step;
    ApplyVolume(*song);
    if (!IsPlaying(id)) {
        Start(*song, order);
    } else if (order != -1) {
        Locked([&] { song->JumpTo(order); });
    }
}

void OpenMptMusicInterface::FadeOut(int id, bool stopAtZero, double step) {
    if (Song* song = Find(id)) {
        song->stopAtZero = stopAtZero;
        // Stored negated, so UpdateMusic handles both directions with one addition.
        song->fadeStep = -step;
    }
}

void OpenMptMusicInterface::FadeOutAll(bool stopAtZero, double step) {
    for (auto& [id, song] : songs_)
        FadeOut(id, stopAtZero, step);
}

void OpenMptMusicInterface::SetSongVolume(int id, double volume) {
    if (Song* song = Find(id)) {
        // A running fade is not cancelled; it continues from the new volume.
        song->volume = std::clamp(volume, 0.0, 1.0);
        ApplyVolume(*song);
    }
}

bool OpenMptMusicInterface::IsPlaying(int id) {
    Song* song = Find(id);
    bool playing = false;
    if (song)
        Locked([&] { playing = song->playing; });
    return playing;
}

void OpenMptMusicInterface::SetVolume(double volume) {
    // Kept as given, since ModuleVolume limits the product to 0-100.
    musicVolume_ = volume;
    for (auto& [id, song] : songs_)
        ApplyVolume(*song);
}

void OpenMptMusicInterface::UpdateMusic() {
    for (auto& entry : songs_) {
        Song& song = *entry.second;
        if (song.fadeStep == 0.0)
            continue;
        song.volume += song.fadeStep;
        // A fade ends only on passing its limit: from 1.0 with step 0.25 the fourth tick reaches
        // 0.0 exactly, and the fifth goes below, clamps and stops the song if asked.
        if (song.volume > 1.0) {
            song.volume = 1.0;
            song.fadeStep = 0.0;
        } else if (song.volume < 0.0) {
            song.volume = 0.0;
            song.fadeStep = 0.0;
            if (song.stopAtZero)
                Locked([&] { song.playing = false; });
        }
        ApplyVolume(song);
    }
}

int OpenMptMusicInterface::GetModuleVolume(int id) {
    Song* song = Find(id);
    // -1 marks an unknown id, as 0 is a valid volume.
    return song ? song->moduleVolume : -1;
}

int OpenMptMusicInterface::GetCurrentOrder(int id) {
    Song* song = Find(id);
    int order = -1;
    if (song)
        Locked([&] {
            // A waiting jump reports its destination, so callers see the new order at once; -1
            // counts as order 0. The lock keeps the module from being read while it renders.
            order = song->jumpPending ? std::max(song->jumpOrder, 0)
                                      : openmpt_module_get_current_order(song->module);
        });
    return order;
}

double OpenMptMusicInterface::GetSongVolume(int id) {
    Song* song = Find(id);
    return song ? song->volume : -1.0;
}

} // namespace Kivo
