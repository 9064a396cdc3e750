#pragma once
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets.h"

namespace plat {

// Finds sound files by clip name under the assets' sounds/ folder
// ("SFX_BlockPlace" -> sounds/SFX_BlockPlace.wav, else .ogg). A name that
// cannot be found or loaded is reported once, so a bad name called every
// move does not flood the log.
class SoundFiles {
 public:
  SoundFiles() = default;  // no folder: nothing is looked up or reported
  explicit SoundFiles(Assets assets) : assets_(std::move(assets)), enabled_(true) {}

  bool enabled() const { return enabled_; }
  // The clip's file, or empty (reported once) when there is none.
  std::filesystem::path find(const std::string& name);
  // One error line per name, however often it is called.
  void reportOnce(const std::string& name, const std::string& why);

 private:
  Assets assets_;
  bool enabled_ = false;
  std::set<std::string> reported_;
};

// Sound effects played once over each other, and one music track.
// Every player records the names of the effects it was asked to play (heard
// or not: a missing clip is recorded too), for the automation driver.
class AudioPlayer {
 public:
  // Music sits under the effects unless the game says otherwise.
  static constexpr float kDefaultMusicVolume = 0.6f;

  virtual ~AudioPlayer() = default;

  virtual void playEffect(const std::string& clip) = 0;
  // Starts the track from its beginning, also when it is already playing.
  virtual void playMusic(const std::string& track, bool loop = true) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  // Continues a paused track; does nothing after stopMusic.
  virtual void resumeMusic() = 0;
  virtual bool isMusicPlaying() const = 0;
  // 0 (silent) to 1 (full); values outside are clamped.
  virtual void setEffectsVolume(float v) = 0;
  virtual void setMusicVolume(float v) = 0;

  // Names of the effects played since the last call, oldest first.
  std::vector<std::string> takePlayed();
  const std::vector<std::string>& played() const { return played_; }

 protected:
  void record(const std::string& clip) { played_.push_back(clip); }

 private:
  std::vector<std::string> played_;
};

// No device: keeps the state a real player would have. Given the assets it
// also looks the clips up, so missing files are reported as with sound.
class SilentAudio : public AudioPlayer {
 public:
  SilentAudio() = default;
  explicit SilentAudio(Assets assets) : files_(std::move(assets)) {}

  void playEffect(const std::string& clip) override;
  void playMusic(const std::string& track, bool loop = true) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  bool isMusicPlaying() const override { return state_ == Music::Playing; }
  void setEffectsVolume(float v) override;
  void setMusicVolume(float v) override;

  // The track last started, "" when stopped or none could be found.
  const std::string& musicTrack() const { return track_; }
  bool musicLoops() const { return loop_; }
  bool musicPaused() const { return state_ == Music::Paused; }
  float effectsVolume() const { return effectsVolume_; }
  float musicVolume() const { return musicVolume_; }

 private:
  enum class Music { Stopped, Playing, Paused };
  SoundFiles files_;
  std::string track_;
  bool loop_ = true;
  Music state_ = Music::Stopped;
  float effectsVolume_ = 1.0f, musicVolume_ = kDefaultMusicVolume;
};

// SDL_mixer on the default device (SDL_AUDIODRIVER picks another). When no
// device can be opened, as on machines without a sound card, a SilentAudio
// on the same assets, with one log line saying why.
std::unique_ptr<AudioPlayer> openMixerAudio(const Assets& assets);

}  // namespace plat
