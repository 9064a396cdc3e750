#include "engine/audio.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <system_error>

#include "engine/log.h"
#include "engine/peak_limiter.h"
#include "engine/sdl_libs.h"

namespace plat {

namespace fs = std::filesystem;

fs::path SoundFiles::find(const std::string& name) {
  if (!enabled_) return {};
  for (const char* ext : {".wav", ".ogg"}) {
    fs::path p = assets_.path("sounds/" + name + ext);
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  reportOnce(name, "no sounds/" + name + ".wav or .ogg in the assets");
  return {};
}

void SoundFiles::reportOnce(const std::string& name, const std::string& why) {
  if (reported_.insert(name).second) Log::error("Sound clip " + name + " missing: " + why);
}

std::vector<std::string> AudioPlayer::takePlayed() {
  std::vector<std::string> out;
  out.swap(played_);
  return out;
}

void SilentAudio::playEffect(const std::string& clip) {
  record(clip);
  if (files_.enabled()) files_.find(clip);
}

void SilentAudio::playMusic(const std::string& track, bool loop) {
  if (files_.enabled() && files_.find(track).empty()) {
    stopMusic();
    return;
  }
  track_ = track;
  loop_ = loop;
  state_ = Music::Playing;
}

void SilentAudio::stopMusic() {
  track_.clear();
  state_ = Music::Stopped;
}

void SilentAudio::pauseMusic() {
  if (state_ == Music::Playing) state_ = Music::Paused;
}

void SilentAudio::resumeMusic() {
  if (state_ == Music::Paused) state_ = Music::Playing;
}

void SilentAudio::setEffectsVolume(float v) { effectsVolume_ = std::clamp(v, 0.0f, 1.0f); }
void SilentAudio::setMusicVolume(float v) { musicVolume_ = std::clamp(v, 0.0f, 1.0f); }

namespace {

int mixVolume(float v) { return int(v * MIX_MAX_VOLUME + 0.5f); }

// The effects play this far under full scale, the music a little further,
// so a few sounds at once have room; the limiter takes a burst the rest of
// the way. The mix is float: it can go over 1 until the limiter brings it down.
constexpr float kEffectsHeadroom = 0.7f;
constexpr float kMusicHeadroom = 0.8f;

struct MixFormat {
  int frequency = 44100;
  Uint16 format = AUDIO_F32SYS;
  int channels = 2;
};

// The last stage of the mix: every buffer goes through the limiter before
// the device has it.
void limitMix(void* udata, Uint8* stream, int len) {
  auto* limiter = static_cast<PeakLimiter*>(udata);
  if (!limiter) return;
  limiter->process(reinterpret_cast<float*>(stream), std::size_t(len) / sizeof(float) / 2);
}

class MixerAudio : public AudioPlayer {
 public:
  MixerAudio(const MixerLibrary& mix, const Assets& assets, const MixFormat& format)
      : mix_(mix), files_(assets), limiter_(format.frequency, format.channels) {
    mix_.Mix_Volume(-1, mixVolume(effectsVolume_ * kEffectsHeadroom));
    mix_.Mix_VolumeMusic(mixVolume(musicVolume_ * kMusicHeadroom));
    // Only a float mix can be limited: an integer one has clipped already.
    if (format.format == AUDIO_F32SYS && format.channels == 2) mix_.Mix_SetPostMix(limitMix, &limiter_);
  }
  ~MixerAudio() override {
    mix_.Mix_SetPostMix(nullptr, nullptr);
    mix_.Mix_HaltChannel(-1);
    mix_.Mix_HaltMusic();
    for (auto& [name, chunk] : chunks_)
      if (chunk) mix_.Mix_FreeChunk(chunk);
    if (music_) mix_.Mix_FreeMusic(music_);
    mix_.Mix_CloseAudio();
    mix_.Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void playEffect(const std::string& clip) override {
    record(clip);
    // Every channel busy: this one is dropped, the others keep ringing.
    if (Mix_Chunk* c = chunk(clip)) mix_.Mix_PlayChannelTimed(-1, c, 0, -1);
  }

  void playMusic(const std::string& track, bool loop) override {
    if (track != trackName_ || !music_) {
      mix_.Mix_HaltMusic();
      if (music_) mix_.Mix_FreeMusic(music_);
      music_ = nullptr;
      trackName_ = track;
      fs::path file = files_.find(track);
      if (!file.empty()) {
        music_ = mix_.Mix_LoadMUS(file.string().c_str());
        if (!music_) files_.reportOnce(track, SDL_GetError());
      }
    }
    if (!music_ || mix_.Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
      state_ = Music::Stopped;
      return;
    }
    state_ = Music::Playing;
  }
  void stopMusic() override {
    mix_.Mix_HaltMusic();
    state_ = Music::Stopped;
  }
  void pauseMusic() override {
    if (state_ != Music::Playing) return;
    mix_.Mix_PauseMusic();
    state_ = Music::Paused;
  }
  void resumeMusic() override {
    if (state_ != Music::Paused) return;
    mix_.Mix_ResumeMusic();
    state_ = Music::Playing;
  }
  // A track played once ends by itself; the mixer knows when.
  bool isMusicPlaying() const override { return state_ == Music::Playing && mix_.Mix_PlayingMusic(); }

  void setEffectsVolume(float v) override {
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    mix_.Mix_Volume(-1, mixVolume(effectsVolume_ * kEffectsHeadroom));
  }
  void setMusicVolume(float v) override {
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    mix_.Mix_VolumeMusic(mixVolume(musicVolume_ * kMusicHeadroom));
  }

 private:
  enum class Music { Stopped, Playing, Paused };

  // Loaded on first use and kept; a failed name stays null so it is tried once.
  Mix_Chunk* chunk(const std::string& name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    fs::path file = files_.find(name);
    if (!file.empty()) {
      c = mix_.Mix_LoadWAV_RW(SDL_RWFromFile(file.string().c_str(), "rb"), 1);
      if (!c) files_.reportOnce(name, SDL_GetError());
    }
    chunks_[name] = c;
    return c;
  }

  const MixerLibrary& mix_;
  SoundFiles files_;
  PeakLimiter limiter_;
  std::map<std::string, Mix_Chunk*> chunks_;
  Mix_Music* music_ = nullptr;
  std::string trackName_;
  Music state_ = Music::Stopped;
  float effectsVolume_ = 1.0f, musicVolume_ = kDefaultMusicVolume;
};

std::unique_ptr<AudioPlayer> silentBecause(const Assets& assets, const std::string& why) {
  Log::warn("No audio device, playing silently: " + why);
  return std::make_unique<SilentAudio>(assets);
}

}  // namespace

std::unique_ptr<AudioPlayer> openMixerAudio(const Assets& assets) {
  const MixerLibrary* mix = mixerLibrary();
  if (!mix) return silentBecause(assets, "no SDL_mixer library");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silentBecause(assets, SDL_GetError());
  // Without Vorbis support the effects (WAV) still play; the music is then
  // reported missing when it fails to load.
  if ((mix->Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
    Log::error(std::string("Audio: no Ogg Vorbis decoder: ") + SDL_GetError());
  // A float stereo mix, whatever the device takes (SDL converts for it), so
  // the limiter sees the sum before anything clips.
  MixFormat format;
  if (mix->Mix_OpenAudioDevice(format.frequency, format.format, format.channels, 1024, nullptr, 0) != 0) {
    Log::warn(std::string("Audio: no float mix, sounds may clip: ") + SDL_GetError());
    if (mix->Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      std::string why = SDL_GetError();
      mix->Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return silentBecause(assets, why);
    }
  }
  int channels = 0;
  mix->Mix_QuerySpec(&format.frequency, &format.format, &channels);
  format.channels = channels;
  // Enough voices for a line-clear run over a placement and a click, and
  // for a burst of a score of sounds at once.
  mix->Mix_AllocateChannels(24);
  return std::make_unique<MixerAudio>(*mix, assets, format);
}

}  // namespace plat
