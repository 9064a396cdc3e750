#pragma once
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Assets;

// Sound effects played once over each other, and one looping music track.
// Clips are named ("SFX_BlockPlace") and found under the assets' sounds/.
// Every player records the names of the clips it was asked to play.
class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;

  virtual void playEffect(const std::string& clip) = 0;
  virtual void playMusic(const std::string& track, bool loop = true) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual bool isMusicPlaying() const = 0;
  // 0..1
  virtual void setEffectsVolume(float v) = 0;
  virtual void setMusicVolume(float v) = 0;

  // Names of the clips played since the last call, oldest first.
  std::vector<std::string> takePlayed();
  const std::vector<std::string>& played() const { return played_; }

 protected:
  void record(const std::string& clip) { played_.push_back(clip); }

 private:
  std::vector<std::string> played_;
};

// No device: records what would have been heard.
class SilentAudio : public AudioPlayer {
 public:
  void playEffect(const std::string& clip) override { record(clip); }
  void playMusic(const std::string& track, bool loop = true) override;
  void stopMusic() override { music_.clear(), playing_ = false; }
  void pauseMusic() override { playing_ = false; }
  void resumeMusic() override { playing_ = !music_.empty(); }
  bool isMusicPlaying() const override { return playing_; }
  void setEffectsVolume(float) override {}
  void setMusicVolume(float) override {}
  const std::string& musicTrack() const { return music_; }

 private:
  std::string music_;
  bool playing_ = false;
};

// SDL_mixer on the default device; a SilentAudio (with a log line) when no
// device can be opened.
std::unique_ptr<AudioPlayer> openMixerAudio(const Assets& assets);

}  // namespace plat
