#pragma once

#include <string>

namespace Kivo {

// Tracker music: songs by id, each a loaded module with its own volume under one music volume.
// Every operation on an id that was never loaded does nothing.
class MusicInterface {
public:
    virtual ~MusicInterface() = default;
    // Loads the module named by the resource `path` as song `id`; an id already present keeps its
    // first module. False when the file cannot be read or is no module.
    [[nodiscard]] virtual bool LoadMusic(int id, const std::string& path) = 0;
    // Plays song `id` at full song volume from order position `order`.
    virtual void PlayMusic(int id, int order, bool flag) = 0;
    virtual void StopMusic(int id) = 0;
    virtual void PauseMusic(int id) = 0;
    virtual void ResumeMusic(int id) = 0;
    virtual void StopAllMusic() = 0;
    // Raises the song volume by `step` per tick; starts the song if it is not playing and jumps to
    // `order` unless that is -1.
    virtual void FadeIn(int id, int order, double step, bool flag) = 0;
    // Lowers the song volume by `step` per tick; with `stopAtZero` the song stops when it reaches 0.
    virtual void FadeOut(int id, bool stopAtZero, double step) = 0;
    virtual void FadeOutAll(bool stopAtZero, double step) = 0;
    virtual void SetSongVolume(int id, double volume) = 0;
    virtual bool IsPlaying(int id) = 0;
    // The music volume, 0.0-1.0, over every song.
    virtual void SetVolume(double volume) = 0;
    // Advances the fades; called once per update tick.
    virtual void UpdateMusic() = 0;
};

} // namespace Kivo
