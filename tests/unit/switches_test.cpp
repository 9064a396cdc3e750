// The sound, music and theme switches: what they read at start-up, what a
// toggle stores, and who hears about it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/ui_image.h"
#include "presentation/audio_manager.h"
#include "presentation/sfx.h"
#include "presentation/theme_manager.h"

namespace varnel {
namespace {

using Heard = std::vector<std::pair<std::string, bool>>;

// Fixture that writes down each announcement of the three switches as a name and a value, in the
// order they are fired, so a test can compare one list instead of three. The managers are created
// by start() and not by SetUp(), because each test chooses what is stored before they exist.
class Switches : public ::testing::Test {
 protected:
  void SetUp() override {
    // Listening begins before start() runs, otherwise announcements made at start-up would be
    // missed. The ids lie in subs_ in the order sound, music, theme, and TearDown() relies on
    // those positions.
    subs_ = {AudioManager::OnSoundStatusChangedEvent.add([this](bool v) {
               heard.push_back({"sound", v});
             }),
             AudioManager::OnMusicStatusChangedEvent.add([this](bool v) {
               heard.push_back({"music", v});
             }),
             ThemeManager::OnThemeChangedEvent.add([this](bool v) {
               heard.push_back({"theme", v});
             })};
  }
  void TearDown() override {
    // The events are static and outlive the test, while the handlers capture this fixture. A
    // handler left behind would write into a destroyed heard during the next test.
    AudioManager::OnSoundStatusChangedEvent.remove(subs_[0]);
    AudioManager::OnMusicStatusChangedEvent.remove(subs_[1]);
    ThemeManager::OnThemeChangedEvent.remove(subs_[2]);
    engine.reset();
  }

  // The run-long components on one object, after the stored values are set.
  void start(std::vector<std::pair<std::string, int>> stored, bool sceneDark = true) {
    engine = std::make_unique<plat::Engine>(plat::Engine::Config{720, 1280, {}});
    for (auto& [key, value] : stored) engine->prefs().setInt(key, value);
    // Saved here so that the stored values themselves do not count as unsaved changes when a test
    // later asks whether a toggle was flushed.
    engine->prefs().save();
    plat::Node* n = engine->scene().createNode("Managers");
    audio = n->addComponent<AudioManager>();
    music = n->addComponent<BackgroundMusic>();
    // sceneDark counts only when no isDarkTheme is stored: a light scene with nothing stored
    // starts light, but with a stored 0 it starts dark.
    theme = n->addComponent<ThemeManager>(sceneDark);
    engine->step(1.0 / 60);
  }
  bool musicPlaying() { return engine->audio().isMusicPlaying(); }
  // Hands over the effects played since the last call, so tests also call it and drop the result
  // to begin with an empty list.
  std::vector<std::string> played() { return engine->audio().takePlayed(); }

  std::unique_ptr<plat::Engine> engine;
  AudioManager* audio = nullptr;
  BackgroundMusic* music = nullptr;
  ThemeManager* theme = nullptr;
  Heard heard;

 private:
  std::vector<int> subs_;
};

// One start-up situation and its outcome. Stored numbers are inverted: 0 means on and 1 means off.
// A missing key means on for sound and music.
struct StartCase {
  const char* name;
  std::vector<std::pair<std::string, int>> stored;
  bool sceneDark;
  bool sound, musicOn, dark;
  Heard announced;
  // Found by GoogleTest when it prints the parameter, so a failure shows the case's name and not
  // the contents of the struct.
  friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class AtStartUp : public Switches, public ::testing::WithParamInterface<StartCase> {};

TEST_P(AtStartUp, ReadsTheInvertedKeysAndAnnouncesOnlyWhatIsOff) {
  const StartCase& c = GetParam();
  start(c.stored, c.sceneDark);
  EXPECT_EQ(audio->isSoundEnabled, c.sound);
  EXPECT_EQ(audio->isMusicEnabled, c.musicOn);
  EXPECT_EQ(theme->isDarkTheme, c.dark);
  EXPECT_EQ(musicPlaying(), c.musicOn);
  EXPECT_EQ(heard, c.announced);
  // Can fail only for the cases that store nothing.
  EXPECT_FALSE(engine->prefs().hasKey("isSoundEnabled") && c.stored.empty()) << "start-up writes nothing";
}

// The announcements are compared with their order: with all three off, sound comes before music
// and music before theme, as the components are added in start(). The last argument turns the name
// into part of the test's name, so names must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Stored, AtStartUp,
    ::testing::Values(
        StartCase{"FreshInstallDarkScene", {}, true, true, true, true, {}},
        StartCase{"FreshInstallLightScene", {}, false, true, true, false, {{"theme", false}}},
        StartCase{
            "AllOn", {{"isSoundEnabled", 0}, {"isMusicEnabled", 0}, {"isDarkTheme", 0}}, false, true, true, true, {}},
        StartCase{"MusicOff", {{"isMusicEnabled", 1}}, true, true, false, true, {{"music", false}}},
        StartCase{"AllOff",
                  {{"isSoundEnabled", 1}, {"isMusicEnabled", 1}, {"isDarkTheme", 1}},
                  true,
                  false,
                  false,
                  false,
                  {{"sound", false}, {"music", false}, {"theme", false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads back with -1 as the default, so a key that was never written cannot pass for a stored 0.
// The final list holds the toggles alone, because a start with nothing stored and a dark scene
// announces nothing.
TEST_F(Switches, EachToggleStoresInvertedFlushesAndAnnounces) {
  start({});
  audio->ToggleMusicStatus(false);
  EXPECT_EQ(engine->prefs().getInt("isMusicEnabled", -1), 1);
  EXPECT_FALSE(engine->prefs().hasUnsavedChanges()) << "flushed at once";
  EXPECT_FALSE(musicPlaying()) << "the music stops at once";
  audio->ToggleMusicStatus(true);
  EXPECT_EQ(engine->prefs().getInt("isMusicEnabled", -1), 0);
  EXPECT_TRUE(musicPlaying());

  audio->ToggleSoundStatus(false);
  EXPECT_EQ(engine->prefs().getInt("isSoundEnabled", -1), 1);
  EXPECT_FALSE(engine->prefs().hasUnsavedChanges());

  theme->ToggleThemeStatus(false);
  EXPECT_EQ(engine->prefs().getInt("isDarkTheme", -1), 1);
  theme->ToggleThemeStatus(false);  // the same value still writes, flushes and announces
  EXPECT_FALSE(engine->prefs().hasUnsavedChanges());
  EXPECT_EQ(heard, (Heard{{"music", false}, {"music", true}, {"sound", false}, {"theme", false}, {"theme", false}}));
}

TEST_F(Switches, SoundOffSilencesEveryEffectAndNothingIsQueued) {
  start({});
  played();
  playSfx(engine->scene(), "SFX_BlockPlace");
  audio->ToggleSoundStatus(false);
  playSfx(engine->scene(), "SFX_MissPlace");
  audio->PlayButtonClickSound();
  // Switching back on must not bring back the two sounds asked for in between: they are dropped,
  // not postponed.
  audio->ToggleSoundStatus(true);
  playSfx(engine->scene(), "SFX_GameOver");
  EXPECT_EQ(played(), (std::vector<std::string>{"SFX_BlockPlace", "SFX_GameOver"}));
}

TEST_F(Switches, MusicStoredOffNeverStartsAndADisabledPlayerStopsListening) {
  start({{"isMusicEnabled", 1}});
  EXPECT_FALSE(musicPlaying());
  music->setEnabled(false);
  audio->ToggleMusicStatus(true);
  EXPECT_FALSE(musicPlaying()) << "a disabled player does not hear the switch";
  // The switch is already on here. Toggling to the same value announces it again, and this time
  // the player is enabled to hear it.
  music->setEnabled(true);
  audio->ToggleMusicStatus(true);
  EXPECT_TRUE(musicPlaying());
}

// A toggle button: the picture follows the switch 0.1 s after it is enabled,
// and the click of the tap is governed by the switch before the tap.
TEST_F(Switches, SoundButtonClicksWithTheOldStateAndShowsTheNew) {
  start({});
  plat::Node* b = engine->scene().createNode("SoundButton");
  b->rect().sizeDelta = {96, 96};
  b->addComponent<plat::Image>()->sprite = "template_picture";
  auto* button = b->addComponent<plat::Button>();
  b->addComponent<SoundButton>();
  audio->ToggleSoundStatus(false);
  engine->step(1.0 / 60);
  EXPECT_EQ(b->getComponent<plat::Image>()->sprite, "template_picture") << "not before 0.1 s";
  // With the step above this makes 8 frames, about 0.133 s, which is past the 0.1 s mark; a single
  // frame is only about 0.017 s.
  for (int i = 0; i < 7; ++i) engine->step(1.0 / 60);
  EXPECT_EQ(b->getComponent<plat::Image>()->sprite, "icon_sound_off");
  played();

  button->click();  // off -> on: silent
  EXPECT_TRUE(played().empty());
  EXPECT_TRUE(audio->isSoundEnabled);
  EXPECT_EQ(b->getComponent<plat::Image>()->sprite, "icon_sound_on");
  button->click();  // on -> off: this tap is heard
  EXPECT_EQ(played(), (std::vector<std::string>{"SFX_ButtonClick"}));
  EXPECT_FALSE(audio->isSoundEnabled);
  EXPECT_EQ(engine->prefs().getInt("isSoundEnabled", -1), 1);
}

TEST_F(Switches, ASecondManagerRemovesItsOwnObject) {
  start({});
  plat::Node* n = engine->scene().createNode("Other");
  n->addComponent<AudioManager>();
  // Taken before the step, since the extra manager destroys its node there and n must not be used
  // afterwards. The reference turns false instead of dangling.
  plat::Ref<plat::Node> other = n->ref();
  engine->step(1.0 / 60);
  EXPECT_FALSE(other);
  EXPECT_EQ(AudioManager::instance(), audio);
}

}  // namespace
}  // namespace varnel
