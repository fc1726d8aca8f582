#pragma once

#include "framework/audio/Mixer.h"
#include "framework/audio/MusicInterface.h"

#include <filesystem>
#include <map>
#include <memory>

namespace Kivo {

// Tracker modules played by libopenmpt and rendered into the sound manager's mixer. Each song is
// its own module, so two songs loaded from one file play independently.
class OpenMptMusicInterface final : public MusicInterface {
public:
    // Renders into `mixer`; with nullptr (no sound device) songs load and keep their state but are
    // never heard. Music resources are looked up below `dataFolder`.
    explicit OpenMptMusicInterface(std::shared_ptr<Mixer> mixer, std::filesystem::path dataFolder);
    ~OpenMptMusicInterface() override;
    OpenMptMusicInterface(const OpenMptMusicInterface&) = delete;
    OpenMptMusicInterface& operator=(const OpenMptMusicInterface&) = delete;

    [[nodiscard]] bool LoadMusic(int id, const std::string& path) override;
    void PlayMusic(int id, int order, bool flag) override;
    void StopMusic(int id) override;
    void PauseMusic(int id) override;
    void ResumeMusic(int id) override;
    void StopAllMusic() override;
    void FadeIn(int id, int order, double step, bool flag) override;
    void FadeOut(int id, bool stopAtZero, double step) override;
    void FadeOutAll(bool stopAtZero, double step) override;
    void SetSongVolume(int id, double volume) override;
    bool IsPlaying(int id) override;
    void SetVolume(double volume) override;
    void UpdateMusic() override;

    // The 0-100 volume last given to song `id`'s module; -1 for an unknown id.
    int GetModuleVolume(int id);
    // The order position song `id`'s module is at; -1 for an unknown id.
    int GetCurrentOrder(int id);
    // Song `id`'s volume before the music volume, 0.0-1.0; -1 for an unknown id.
    double GetSongVolume(int id);

private:
    class Song;

    Song* Find(int id);
    template <class Action> void Locked(Action&& action);
    void Start(Song& song, int order);
    void Stop(Song& song);
    void ApplyVolume(Song& song);

    std::shared_ptr<Mixer> mixer_;
    std::filesystem::path dataFolder_;
    std::map<int, std::unique_ptr<Song>> songs_;
    double musicVolume_ = 1.0;
};

} // namespace Kivo
