#pragma once
#include <string>

#include "engine/component.h"
#include "presentation/switch_event.h"

namespace plat {
class AudioPlayer;
class Button;
}  // namespace plat

namespace varnel {

// The sound and music switches and every sound effect of the game. The
// stored switches are inverted: 0 (or no key) means on.
class AudioManager : public plat::Component {
 public:
  static AudioManager* instance();

  bool isSoundEnabled = true;
  bool isMusicEnabled = true;

  static SwitchEvent OnSoundStatusChangedEvent;
  static SwitchEvent OnMusicStatusChangedEvent;

  void ToggleSoundStatus(bool state);
  void ToggleMusicStatus(bool state);
  void PlayButtonClickSound();
  // Plays once over whatever else plays; nothing while sound is off.
  void PlayOneShotClip(const std::string& clip);

 protected:
  void awake() override;
  void onEnable() override;
  void onDestroy() override;
};

// The music player: follows the music switch.
class BackgroundMusic : public plat::Component {
 public:
  std::string track = "BackgroundMusic";
  bool playing() const { return wantPlaying_; }

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  void play();
  void stop();
  bool wantPlaying_ = false;
  // The window loop brings its device after start-up; the track moves over.
  plat::AudioPlayer* player_ = nullptr;
  int subscription_ = 0;
};

// A toggle button showing `On` or `Off` for one of the audio switches.
class AudioToggleButton : public plat::Component {
 public:
  std::string On, Off;
  void OnToggleStatusChanged();

 protected:
  void onEnable() override;
  void start() override;
  virtual bool current() const = 0;
  virtual void toggle(AudioManager& audio, bool state) = 0;
  void show(bool on);
};

class MusicButton : public AudioToggleButton {
 public:
  MusicButton() {
    On = "icon_music_on";
    Off = "icon_music_off";
  }
  void initMusicStatus() { show(current()); }

 protected:
  bool current() const override;
  void toggle(AudioManager& audio, bool state) override { audio.ToggleMusicStatus(state); }
};

class SoundButton : public AudioToggleButton {
 public:
  SoundButton() {
    On = "icon_sound_on";
    Off = "icon_sound_off";
  }
  void initSoundStatus() { show(current()); }

 protected:
  bool current() const override;
  void toggle(AudioManager& audio, bool state) override { audio.ToggleSoundStatus(state); }
};

}  // namespace varnel
