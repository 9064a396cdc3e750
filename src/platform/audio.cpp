/*
 * Plays effects and one music track through SDL_mixer, or hands out a player without a device when
 * the audio subsystem or the mixer cannot be opened. An effect is looked up by name in a cache
 * that loads its file on first use. Music keeps one loaded track and reads a file only when the
 * track name changes. Volumes are held as 0 to 1 and scaled to the mixer's integer range where
 * they are applied.
 */
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <algorithm>
#include <map>
#include <set>

#include "platform/assets.h"
#include "platform/log.h"

namespace plat {

std::vector<std::string> AudioPlayer::takePlayed() {
  std::vector<std::string> out;
  out.swap(played_);
  return out;
}

void SilentAudio::playMusic(const std::string& track, bool) {
  music_ = track;
  playing_ = true;
}

namespace {

class MixerAudio : public AudioPlayer {
 public:
  explicit MixerAudio(const Assets& assets) : assets_(assets) {}
  ~MixerAudio() override {
    // Playback stops before the clips are freed, and the clips are freed while the mixer is still
    // open. The audio subsystem goes last because the mixer's device depends on it.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [name, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    if (music_) Mix_FreeMusic(music_);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void playEffect(const std::string& clip) override {
    // Recorded before the lookup, so a clip without a file is still listed by takePlayed.
    record(clip);
    if (Mix_Chunk* c = chunk(clip)) {
      Mix_VolumeChunk(c, int(effectsVolume_ * MIX_MAX_VOLUME));
      // Channel -1 takes any free one; with all 16 busy the effect is dropped.
      Mix_PlayChannel(-1, c, 0);
    }
  }
  void playMusic(const std::string& track, bool loop) override {
    if (track != musicName_) {
      if (music_) Mix_FreeMusic(music_);
      music_ = nullptr;
      musicName_ = track;
      std::filesystem::path file = find(track);
      if (!file.empty()) music_ = Mix_LoadMUS(file.string().c_str());
      if (!music_) {
        missing(track, "music");
        return;
      }
    }
    if (music_) {
      Mix_VolumeMusic(int(musicVolume_ * MIX_MAX_VOLUME));
      Mix_PlayMusic(music_, loop ? -1 : 1);
      playing_ = true;
    }
  }
  void stopMusic() override {
    Mix_HaltMusic();
    playing_ = false;
  }
  void pauseMusic() override {
    Mix_PauseMusic();
    playing_ = false;
  }
  void resumeMusic() override {
    if (!music_) return;
    Mix_ResumeMusic();
    playing_ = true;
  }
  bool isMusicPlaying() const override { return playing_; }
  void setEffectsVolume(float v) override { effectsVolume_ = std::clamp(v, 0.0f, 1.0f); }
  void setMusicVolume(float v) override {
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    Mix_VolumeMusic(int(musicVolume_ * MIX_MAX_VOLUME));
  }

 private:
  std::filesystem::path find(const std::string& name) const {
    // The order matters: when a name has both files, the .ogg is used.
    for (const char* ext : {".ogg", ".wav"}) {
      std::filesystem::path p = assets_.path("sounds/" + name + ext);
      std::error_code ec;
      if (std::filesystem::exists(p, ec)) return p;
    }
    return {};
  }
  void missing(const std::string& name, const char* what) {
    if (reported_.insert(name).second) Log::error(std::string("Missing ") + what + " clip: " + name);
  }
  Mix_Chunk* chunk(const std::string& name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::filesystem::path file = find(name);
    if (!file.empty()) c = Mix_LoadWAV(file.string().c_str());
    if (!c) missing(name, "sound");
    // A failed load is cached as null, so the disk is searched once per name; playEffect and the
    // destructor skip such entries.
    chunks_[name] = c;
    return c;
  }

  const Assets& assets_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::set<std::string> reported_;
  Mix_Music* music_ = nullptr;
  std::string musicName_;
  bool playing_ = false;
  float effectsVolume_ = 1.0f, musicVolume_ = 0.6f;
};

}  // namespace

std::unique_ptr<AudioPlayer> openMixerAudio(const Assets& assets) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::error(std::string("No audio device, playing silently: ") + SDL_GetError());
    return std::make_unique<SilentAudio>();
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::error(std::string("No audio device, playing silently: ") + Mix_GetError());
    // No MixerAudio will exist to undo the earlier init, so it is undone here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::make_unique<SilentAudio>();
  }
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(16);
  return std::make_unique<MixerAudio>(assets);
}

}  // namespace plat
