/*
 * Checks the silent and the SDL_mixer audio players against the same expectations, then the
 * shipped sound files and the peak limiter. One table of music steps runs through both players, so
 * that they cannot drift apart unnoticed. No sound card is needed: SDL's driver is chosen through
 * an environment variable, which must be set before the player opens its device and is put back
 * afterwards. Tests of the mixer first make sure that they did not get the silent fallback, which
 * would satisfy many of the same checks.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/peak_limiter.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// Every clip the game plays, and its music track.
const std::vector<std::string> kGameClips = {
    "SFX_ButtonClick",          "SFX_BlockPlace",       "SFX_MissPlace",
    "SFX_DestroySingleLine",    "SFX_DestroyMultiLine", "SFX_DestroySingleHexaLine",
    "SFX_DestroyMultiHexaLine", "SFX_GameOver",         "SFX_Boomb",
};
const std::string kMusic = "BackgroundMusic";

Assets shippedAssets() { return Assets(fs::path(VARNEL_SOURCE_ASSETS)); }

// Counts lines, not occurrences: a line holding the text twice counts once.
int countContaining(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may not survive the setenv that
    // follows.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the callers pass literals.
  const char* name_;
  // Empty when the variable was not set, which differs from set to an empty string: the destructor
  // then unsets it.
  std::optional<std::string> old_;
};

// An assets folder holding sounds/SFX_Known.wav (a copy of a shipped clip)
// and nothing else.
class SmallAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run in parallel out of each other's folders.
    root_ = fs::temp_directory_path() / ("varnel_audio_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "sounds");
    fs::copy_file(shippedAssets().path("sounds/SFX_ButtonClick.wav"), root_ / "sounds/SFX_Known.wav");
  }
  void TearDown() override { fs::remove_all(root_); }
  Assets assets() const { return Assets(root_); }

  fs::path root_;
};

// ---- Silent backend: what the headless game and the driver rely on.

TEST(SilentAudioTest, RecordsEffectsInOrderAndTakeClears) {
  SilentAudio audio;
  audio.playEffect("SFX_BlockPlace");
  audio.playEffect("SFX_DestroySingleLine");
  audio.playEffect("SFX_BlockPlace");  // over itself: recorded again
  EXPECT_EQ(audio.played(), (std::vector<std::string>{"SFX_BlockPlace", "SFX_DestroySingleLine", "SFX_BlockPlace"}));
  // played only looks, while takePlayed hands the list over and leaves it empty for the next
  // check.
  EXPECT_EQ(audio.takePlayed().size(), 3u);
  EXPECT_TRUE(audio.takePlayed().empty());
  audio.playEffect("SFX_MissPlace");
  EXPECT_EQ(audio.takePlayed(), std::vector<std::string>{"SFX_MissPlace"});
}

// A row of the music table: the steps run in order on a fresh player, and playing is the state
// expected after the last one.
struct MusicCase {
  const char* name;
  // The steps take the base class, so the same row drives either backend.
  std::vector<std::function<void(AudioPlayer&)>> steps;
  bool playing;
};

// Returns a step instead of playing at once, so the table holds play() with its brackets but stop,
// pause and resume without.
std::function<void(AudioPlayer&)> play(bool loop = true) {
  return [loop](AudioPlayer& a) { a.playMusic(kMusic, loop); };
}
void stop(AudioPlayer& a) { a.stopMusic(); }
void pause(AudioPlayer& a) { a.pauseMusic(); }
void resume(AudioPlayer& a) { a.resumeMusic(); }

// A pause can be resumed only while there is a track: after a stop, neither resume nor pause and
// resume brings the music back. Playing again clears both a stop and a pause.
const std::vector<MusicCase> kMusicCases = {
    {"Fresh", {}, false},
    {"Play", {play()}, true},
    {"PlayOnce", {play(false)}, true},
    {"Stop", {play(), stop}, false},
    {"Pause", {play(), pause}, false},
    {"PauseResume", {play(), pause, resume}, true},
    {"ResumeAfterStopStaysStopped", {play(), stop, resume}, false},
    {"ResumeWithoutTrack", {resume}, false},
    {"PauseWhileStoppedThenResume", {play(), stop, pause, resume}, false},
    {"PlayAgainAfterStop", {play(), stop, play()}, true},
    {"PlayWhilePausedRestarts", {play(), pause, play()}, true},
};

class MusicStateTest : public ::testing::TestWithParam<MusicCase> {};

TEST_P(MusicStateTest, SilentFollowsPlayPauseResumeStop) {
  SilentAudio audio;
  for (auto& step : GetParam().steps) step(audio);
  EXPECT_EQ(audio.isMusicPlaying(), GetParam().playing);
}

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Steps, MusicStateTest, ::testing::ValuesIn(kMusicCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SilentAudioTest, KeepsTrackLoopAndClampedVolumes) {
  SilentAudio audio;
  audio.playMusic("Calm", false);
  EXPECT_EQ(audio.musicTrack(), "Calm");
  EXPECT_FALSE(audio.musicLoops());
  audio.pauseMusic();
  EXPECT_TRUE(audio.musicPaused());
  audio.stopMusic();
  EXPECT_EQ(audio.musicTrack(), "");
  // Neither playing nor stopping a track has moved the volume from its default.
  EXPECT_FLOAT_EQ(audio.musicVolume(), AudioPlayer::kDefaultMusicVolume);
  // Both ends of the range are covered: 1.5 is held to 1 and -0.2 to 0.
  audio.setEffectsVolume(1.5f);
  audio.setMusicVolume(-0.2f);
  EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.0f);
  EXPECT_FLOAT_EQ(audio.musicVolume(), 0.0f);
}

// A player built without assets has nothing to look names up in, so it accepts unknown ones and
// even counts the track as playing.
TEST(SilentAudioTest, WithoutAssetsNeverLogs) {
  LogCapture log;
  SilentAudio audio;
  audio.playEffect("SFX_Nothing");
  audio.playMusic("NoTrack");
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(audio.isMusicPlaying());
}

TEST_F(SmallAssets, SilentReportsEachMissingClipOnceAndStillRecordsIt) {
  LogCapture log;
  SilentAudio audio(assets());
  for (int i = 0; i < 3; ++i) {
    audio.playEffect("SFX_Known");
    audio.playEffect("SFX_Gone");
    audio.playEffect("SFX_AlsoGone");
  }
  auto lines = log.take();
  // Three rounds ask for two missing clips six times in all, yet each name is logged once.
  EXPECT_EQ(lines.size(), 2u);
  // "SFX_AlsoGone" does not contain "SFX_Gone", so the two counts stay separate.
  EXPECT_EQ(countContaining(lines, "SFX_Gone"), 1);
  EXPECT_EQ(countContaining(lines, "SFX_AlsoGone"), 1);
  EXPECT_EQ(countContaining(lines, "SFX_Known"), 0);
  // All 3 x 3 requests are recorded, the missing clips included.
  EXPECT_EQ(audio.takePlayed().size(), 9u);
}

TEST_F(SmallAssets, SilentMissingTrackDoesNotPlayAndStopsTheCurrentOne) {
  LogCapture log;
  SilentAudio audio(assets());
  // The fixture's only sound serves as the track here, so that there is music for the missing one
  // to stop.
  audio.playMusic("SFX_Known");
  ASSERT_TRUE(audio.isMusicPlaying());
  audio.playMusic("NoSuchTrack");
  audio.playMusic("NoSuchTrack");
  EXPECT_FALSE(audio.isMusicPlaying());
  EXPECT_EQ(audio.musicTrack(), "");
  EXPECT_EQ(countContaining(log.lines(), "NoSuchTrack"), 1);
}

// ---- Shipped sound files.

TEST(SoundAssetsTest, EveryGameClipIsAShortWav) {
  for (const auto& name : kGameClips) {
    SCOPED_TRACE(name);
    fs::path file = shippedAssets().path("sounds/" + name + ".wav");
    ASSERT_TRUE(fs::is_regular_file(file));
    SDL_AudioSpec format;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    ASSERT_NE(SDL_LoadWAV(file.string().c_str(), &format, &buf, &len), nullptr) << SDL_GetError();
    // A frame is one sample for each channel: 16-bit stereo gives 16 / 8 * 2 = 4 bytes, so 176400
    // bytes at 44100 Hz last one second.
    int frameBytes = SDL_AUDIO_BITSIZE(format.format) / 8 * format.channels;
    double seconds = double(len) / frameBytes / format.freq;
    SDL_FreeWAV(buf);
    EXPECT_GT(seconds, 0.02);
    EXPECT_LT(seconds, 3.0);  // effects, not music
  }
}

// SDL_mixer decodes only with a device open; SDL's dummy driver is one
// without hardware, so these run on machines with no sound card.
class DummyDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only a probe: the subsystem is closed again at once, and each test opens the audio it needs.
    // Without the driver the test is skipped, not failed.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "no dummy audio driver: " << SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // As a member it is set while the fixture is built, before SetUp asks SDL for a driver, and is
  // restored when the fixture is destroyed.
  ScopedEnv driver_{"SDL_AUDIODRIVER", "dummy"};
};

TEST_F(DummyDevice, EveryGameClipAndTheMusicDecode) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
  // Mix_Init returns the set of decoders it has ready, so the Ogg bit is tested and not the whole
  // value.
  ASSERT_NE(Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG, 0) << Mix_GetError();
  ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
  for (const auto& name : kGameClips) {
    SCOPED_TRACE(name);
    Mix_Chunk* c = Mix_LoadWAV(shippedAssets().path("sounds/" + name + ".wav").string().c_str());
    ASSERT_NE(c, nullptr) << Mix_GetError();
    EXPECT_GT(c->alen, 0u);
    Mix_FreeChunk(c);
  }
  fs::path music = shippedAssets().path("sounds/" + kMusic + ".ogg");
  Mix_Music* m = Mix_LoadMUS(music.string().c_str());
  ASSERT_NE(m, nullptr) << Mix_GetError();
  // Goes by what the decoder found in the file, not by its extension.
  EXPECT_EQ(Mix_GetMusicType(m), MUS_OGG);
  double seconds = Mix_MusicDuration(m);
  // Mix_MusicDuration returns a negative number on failure, which the lower bound rejects as well.
  EXPECT_GE(seconds, 30.0);
  EXPECT_LE(seconds, 60.0);
  Mix_FreeMusic(m);
  EXPECT_LT(fs::file_size(music), 3u * 1024 * 1024);
  // Chunks and music are freed before the device closes, and the calls that opened things are
  // undone in reverse order.
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---- Mixer backend on the dummy device.

TEST_F(DummyDevice, MixerRecordsEffectsAndReportsMissingOnce) {
  LogCapture log;
  auto audio = openMixerAudio(shippedAssets());
  // The silent fallback would record the same effects, so without this check the test could pass
  // with no mixer at all.
  ASSERT_EQ(dynamic_cast<SilentAudio*>(audio.get()), nullptr) << "fell back to silent";
  for (int i = 0; i < 2; ++i) {
    audio->playEffect("SFX_BlockPlace");
    audio->playEffect("SFX_NotAClip");
  }
  // A clip that cannot be found is still recorded, in its place in the order, as with the silent
  // player.
  EXPECT_EQ(audio->takePlayed(),
            (std::vector<std::string>{"SFX_BlockPlace", "SFX_NotAClip", "SFX_BlockPlace", "SFX_NotAClip"}));
  auto lines = log.take();
  EXPECT_EQ(countContaining(lines, "SFX_NotAClip"), 1);
  EXPECT_EQ(countContaining(lines, "SFX_BlockPlace"), 0);
}

TEST_F(DummyDevice, MixerMusicFollowsTheSameStatesAsSilent) {
  for (const auto& c : kMusicCases) {
    SCOPED_TRACE(c.name);
    // A new player for each row, so that no track or pause carries over from the row before.
    auto audio = openMixerAudio(shippedAssets());
    ASSERT_EQ(dynamic_cast<SilentAudio*>(audio.get()), nullptr);
    for (auto& step : c.steps) step(*audio);
    EXPECT_EQ(audio->isMusicPlaying(), c.playing);
    // "Playing" must be heard: the mixer is not left paused underneath.
    if (c.playing) {
      // Asks SDL_mixer itself, whose pause state is global; it matters most for the row that plays
      // again while paused.
      EXPECT_FALSE(Mix_PausedMusic());
    }
  }
}

TEST_F(DummyDevice, MixerMissingTrackLogsOnceAndDoesNotPlay) {
  LogCapture log;
  auto audio = openMixerAudio(shippedAssets());
  audio->playMusic(kMusic);
  ASSERT_TRUE(audio->isMusicPlaying());
  audio->playMusic("NoSuchTrack");
  audio->playMusic("NoSuchTrack");
  EXPECT_FALSE(audio->isMusicPlaying());
  EXPECT_EQ(countContaining(log.lines(), "NoSuchTrack"), 1);
}

TEST(MixerAudioTest, NoDeviceFallsBackToSilentWithALogLine) {
  // SDL refuses a driver name it does not know, which stands in for a machine without audio.
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  LogCapture log;
  auto audio = openMixerAudio(shippedAssets());
  ASSERT_NE(dynamic_cast<SilentAudio*>(audio.get()), nullptr);
  EXPECT_TRUE(log.contains("No audio device"));
  // The fallback must remain a working player: it records effects and follows the music state.
  audio->playEffect("SFX_ButtonClick");
  audio->playMusic(kMusic);
  EXPECT_EQ(audio->takePlayed(), std::vector<std::string>{"SFX_ButtonClick"});
  EXPECT_TRUE(audio->isMusicPlaying());
}

// ---- The limiter and the mix it guards.

TEST(PeakLimiterTest, PassesOneSoundAndTurnsABurstDownUnderTheCeiling) {
  // A low rate keeps the buffers small: 1000 frames are one second, and with two channels 2000
  // floats.
  constexpr int kRate = 1000;
  PeakLimiter limiter(kRate, 2);
  std::vector<float> quiet(2 * kRate), loud(2 * kRate);
  for (int f = 0; f < kRate; ++f) {
    const float v = std::sin(float(f) * 0.3f);
    // Samples are interleaved, so frame f has its left sample at 2f and its right at 2f + 1. The
    // quiet sound peaks at about 0.5.
    quiet[size_t(2 * f)] = quiet[size_t(2 * f + 1)] = 0.5f * v;
    loud[size_t(2 * f)] = 3.0f * v;  // a dozen sounds on one peak
    // The right channel is inverted and lower, so the channels differ and negative peaks count
    // too.
    loud[size_t(2 * f + 1)] = -2.0f * v;
  }
  // process works in place, so a copy is needed to compare with.
  const std::vector<float> before = quiet;
  limiter.process(quiet.data(), kRate);
  EXPECT_EQ(quiet, before) << "a sound under the ceiling is not touched";
  limiter.process(loud.data(), kRate);
  float peak = 0;
  for (float v : loud) peak = std::max(peak, std::fabs(v));
  // The small allowance is for float rounding.
  EXPECT_LE(peak, limiter.ceiling() + 1e-6f);
  EXPECT_GT(peak, 0.8f * limiter.ceiling()) << "turned down, not silenced";
  // After the burst the gain climbs back within its release.
  std::vector<float> silence(2 * kRate, 0.0f);
  // One second of silence gives the gain time to return to exactly 1, or later sounds would stay
  // turned down.
  limiter.process(silence.data(), kRate);
  EXPECT_FLOAT_EQ(limiter.gain(), 1.0f);
}

// SDL's disk driver writes the mix to a file: twenty effects at once,
// louder ones among them, never reach full scale in it.
TEST(MixerAudioTest, TwentyEffectsAtOnceNeverReachFullScale) {
  const fs::path file = fs::temp_directory_path() / ("varnel-mix-" + std::to_string(::getpid()) + ".raw");
  {
    // The block ends the player's life before the file is read. Being declared last, audio is
    // destroyed first, while both variables are still set.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", file.c_str());
    auto audio = openMixerAudio(shippedAssets());
    ASSERT_EQ(dynamic_cast<SilentAudio*>(audio.get()), nullptr) << "no disk audio driver";
    audio->playMusic(kMusic);
    // Twenty effects over nine clips: the first two start three times, the others twice.
    for (int i = 0; i < 20; ++i) audio->playEffect(kGameClips[size_t(i) % kGameClips.size()]);
    // The driver writes as a device plays: the longest clips ring out.
    SDL_Delay(1600);
  }
  std::ifstream in(file, std::ios::binary);
  // The file has no header; its bytes are read as plain 32-bit floats, so values beyond 1.0 would
  // show up too.
  std::vector<float> samples;
  float v = 0;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
  in.close();
  std::error_code ec;
  // Removed before the checks, so a failed assertion does not leave the file behind.
  fs::remove(file, ec);
  // An empty or very short file would pass the full-scale check without proving anything. 44100
  // samples are half a second of stereo at 44100 Hz, well within the wait above.
  ASSERT_GT(samples.size(), 44100u) << "the mix was written";
  float peak = 0;
  int atFull = 0;
  for (float s : samples) {
    peak = std::max(peak, std::fabs(s));
    // The comparison adds 1 for each sample at or beyond full scale, in either direction.
    atFull += std::fabs(s) >= 1.0f;
  }
  EXPECT_EQ(atFull, 0) << "samples at full scale";
  // Guards the other side: a mix that is silent or turned down too far also has no sample at full
  // scale.
  EXPECT_GT(peak, 0.3f) << "the burst was heard";
}

}  // namespace
