/*
 * Keeps the sound and music switches in the preferences and passes their changes on to the music
 * player. A toggle button plays its click, flips its switch through the single AudioManager and
 * updates its own icon. The manager stores the new value before raising the event, and the music
 * player starts or stops in answer. The player also watches for a replaced audio device and starts
 * its track again there.
 */
#include "presentation/audio_manager.h"

#include "engine/audio.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/ui_image.h"

namespace varnel {

namespace {
plat::Ref<AudioManager> g_instance;
}  // namespace

SwitchEvent AudioManager::OnSoundStatusChangedEvent;
SwitchEvent AudioManager::OnMusicStatusChangedEvent;

AudioManager* AudioManager::instance() { return g_instance.get(); }

void AudioManager::awake() {
  // A manager on another node gives way by destroying its own node; one on the same node takes
  // over the instance.
  if (g_instance && &g_instance->node() != &node()) {
    scene().destroy(&node());
    return;
  }
  g_instance = ref<AudioManager>();
}

void AudioManager::onDestroy() {
  // A surplus manager being destroyed must not clear the reference to the one in use.
  if (g_instance.get() == this) g_instance.reset();
}

void AudioManager::onEnable() {
  plat::Engine* engine = scene().engine();
  if (!engine || g_instance.get() != this) return;
  // A missing key reads as 0, so both switches are on at the first start.
  isSoundEnabled = engine->prefs().getInt("isSoundEnabled", 0) == 0;
  isMusicEnabled = engine->prefs().getInt("isMusicEnabled", 0) == 0;
  // Only a switch that is off is announced: on is everyone's default.
  if (!isSoundEnabled) OnSoundStatusChangedEvent.raise(false);
  if (!isMusicEnabled) OnMusicStatusChangedEvent.raise(false);
}

void AudioManager::ToggleSoundStatus(bool state) {
  isSoundEnabled = state;
  if (plat::Engine* engine = scene().engine()) {
    engine->prefs().setInt("isSoundEnabled", state ? 0 : 1);
    engine->prefs().save();
  }
  OnSoundStatusChangedEvent.raise(isSoundEnabled);
}

void AudioManager::ToggleMusicStatus(bool state) {
  isMusicEnabled = state;
  if (plat::Engine* engine = scene().engine()) {
    engine->prefs().setInt("isMusicEnabled", state ? 0 : 1);
    engine->prefs().save();
  }
  OnMusicStatusChangedEvent.raise(isMusicEnabled);
}

void AudioManager::PlayButtonClickSound() { PlayOneShotClip("SFX_ButtonClick"); }

void AudioManager::PlayOneShotClip(const std::string& clip) {
  if (!isSoundEnabled) return;
  if (plat::Engine* engine = scene().engine()) engine->audio().playEffect(clip);
}

// ---- BackgroundMusic ---------------------------------------------------------

void BackgroundMusic::awake() {
  // Reads the store itself, so the music starts with the first frame.
  plat::Engine* engine = scene().engine();
  if (engine && engine->prefs().getInt("isMusicEnabled", 0) == 0) play();
}

void BackgroundMusic::onEnable() {
  plat::Ref<BackgroundMusic> self = ref<BackgroundMusic>();
  // Holds a Ref rather than this, so a call that comes after the component is gone finds null and
  // does nothing.
  subscription_ = AudioManager::OnMusicStatusChangedEvent.add([self](bool on) {
    if (BackgroundMusic* m = self.get()) on ? m->play() : m->stop();
  });
}

void BackgroundMusic::onDisable() {
  AudioManager::OnMusicStatusChangedEvent.remove(subscription_);
  subscription_ = 0;
}

void BackgroundMusic::update() {
  plat::Engine* engine = scene().engine();
  // Compares device addresses. play records the new one, so the track is started once per change
  // and not on every update.
  if (engine && wantPlaying_ && &engine->audio() != player_) play();
}

void BackgroundMusic::play() {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  player_ = &engine->audio();
  player_->playMusic(track, true);
  wantPlaying_ = true;
}

void BackgroundMusic::stop() {
  wantPlaying_ = false;
  // Stops the engine's present device, which need not be the one stored in player_.
  if (plat::Engine* engine = scene().engine()) engine->audio().stopMusic();
}

// ---- Toggle buttons ------------------------------------------------------------

bool MusicButton::current() const {
  AudioManager* a = AudioManager::instance();
  // Without a manager the button shows the switch as on, the same as the stored default.
  return a ? a->isMusicEnabled : true;
}

bool SoundButton::current() const {
  AudioManager* a = AudioManager::instance();
  return a ? a->isSoundEnabled : true;
}

void AudioToggleButton::start() {
  if (auto* b = node().getComponent<plat::Button>()) {
    plat::Ref<AudioToggleButton> self = ref<AudioToggleButton>();
    b->addOnClick([self] {
      if (AudioToggleButton* t = self.get()) t->OnToggleStatusChanged();
    });
  }
}

void AudioToggleButton::onEnable() {
  // The template's picture shows until the switches have surely been read.
  cancelInvoke("initStatus");
  // A pending call is cancelled first, so enabling twice within 0.1 s leaves a single refresh.
  invoke("initStatus", 0.1, [this] { show(current()); });
}

void AudioToggleButton::show(bool on) {
  plat::Node* icon = node().findChild("Icon");
  // An Icon child takes precedence; the button's own image is used only if there is no such child.
  plat::Image* img = icon ? icon->getComponent<plat::Image>() : node().getComponent<plat::Image>();
  if (img) img->sprite = on ? On : Off;
}

void AudioToggleButton::OnToggleStatusChanged() {
  AudioManager* audio = AudioManager::instance();
  if (!audio) return;
  // Heard or not by the switch as it was before the tap.
  audio->PlayButtonClickSound();
  // Read from the manager rather than from the picture, which may still be the template's.
  const bool now = !current();
  toggle(*audio, now);
  show(now);
}

}  // namespace varnel
