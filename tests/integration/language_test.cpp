// The game in the player's language: chosen by the system's locale, the
// settings screen's list or --lang, switched at once, and on every screen
// each message shown has its translation.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/languages.h"
#include "engine/log.h"
#include "engine/mo_catalog.h"
#include "engine/translation.h"
#include "integration/screen_tour.h"
#include "shell/language_screen.h"
#include "shell/settings_screens.h"
#include "support/test_dir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::json;

// English is left out because it isn't a translation to tour: the catalogue check adds "en"
// itself. The codes also become test name suffixes, so each must be unique and hold only letters,
// digits and underscores, as pt_BR does.
const std::vector<std::string> kShipped = {"de", "fr", "es", "it", "pt_BR", "pl", "ru", "uk", "tr"};

// Wraps a string as one shell word. Nothing is special inside single quotes except the quote
// itself, so each one closes the word, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'. That makes it fit for nesting, as the commands below do.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Gives an empty string when the file can't be opened.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Catalogues, EveryShippedLanguageIsBuilt) {
  plat::Languages languages;
  std::vector<std::string> expected = kShipped;
  expected.push_back("en");
  // Both lists are sorted so that only their contents count. A missing, extra or repeated
  // catalogue still fails.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> have = languages.available();
  std::sort(have.begin(), have.end());
  EXPECT_EQ(have, expected);
}

// The program as a player starts it: the locale's variables, then --lang.
TEST(LanguageOfTheRun, FollowsTheLocaleAndTheCommandLine) {
  const fs::path dir = testing_support::freshTestDir("varnel-lang");
  fs::create_directories(dir);
  struct Case {
    const char* env;
    const char* args;
    const char* play;
  };
  // The expected words spell out the precedence: LC_MESSAGES beats LANG, LC_ALL beats LANG, and
  // the first entry of LANGUAGE beats both German and French, except under the C locale, where it
  // is ignored. pt_PT gets the Brazilian catalogue, Japanese has none and stays English, and
  // --lang overrides the locale unless its code has no catalogue.
  const Case cases[] = {
      {"LANG=de_DE.UTF-8", "", "Spielen"},
      {"LANG=de_DE.UTF-8 LC_MESSAGES=fr_FR.UTF-8", "", "Jouer"},
      {"LANG=de_DE.UTF-8 LC_ALL=ru_RU.UTF-8", "", "Играть"},
      {"LANG=fr_FR.UTF-8 LANGUAGE=tr:de", "", "Oyna"},
      {"LANG=C.UTF-8 LANGUAGE=de", "", "Play"},
      {"LANG=pt_PT.UTF-8", "", "Jogar"},
      {"LANG=uk_UA.UTF-8", "", "Грати"},
      {"LANG=ja_JP.UTF-8", "", "Play"},
      {"LANG=de_DE.UTF-8", "--lang pt_BR", "Jogar"},
      {"LANG=de_DE.UTF-8", "--lang en", "Play"},
      {"", "--lang pl", "Graj"},
      {"LANG=it_IT.UTF-8", "--lang xx", "Gioca"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.env) + " " + c.args);
    // Each run overwrites the two output files, but the data directory is shared. The last case
    // therefore also needs the earlier --lang pl to leave no lasting choice behind, or it would
    // not read "Gioca".
    const fs::path out = dir / "out", err = dir / "err";
    // The environment and arguments go in unquoted so that the shell splits them into words; only
    // the paths are quoted. The here-string feeds the single command "dump" to --script -.
    const std::string cmd = std::string("env ") + c.env + " " + quoted(VARNEL_BINARY) + " --headless --data-dir " +
                            quoted((dir / "data").string()) + " " + c.args + " --script - >" + quoted(out.string()) +
                            " 2>" + quoted(err.string()) + " <<< dump";
    // std::system runs sh, which need not know the here-string, so the whole command is quoted
    // once more and handed to bash.
    const int status = std::system(("bash -c " + quoted(cmd)).c_str());
    // Checked before parsing, so a run that failed shows its error output instead of a JSON
    // exception.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(err);
    const json d = json::parse(readAll(out));
    EXPECT_EQ(d["play_label"], c.play);
    // A well-formed code without a catalogue is only logged: the run above still exits with 0 and
    // plays in the locale's language.
    if (std::string(c.args) == "--lang xx") {
      EXPECT_NE(readAll(err).find("The language \"xx\" has no catalogue here"), std::string::npos);
    }
  }
  // A code of another form is refused before the game starts.
  const int status = std::system(
      ("bash -c " + quoted(quoted(VARNEL_BINARY) + " --headless --lang ../de --script - </dev/null 2>/dev/null"))
          .c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  fs::remove_all(dir);
}

class LanguageSwitch : public testing_support::ScreenTour {
 protected:
  void SetUp() override {
    dir = testing_support::freshTestDir("varnel-lang-switch");
    fs::create_directories(dir);
  }
  void TearDown() override {
    ScreenTour::TearDown();
    fs::remove_all(dir);
  }
  // Every launch in a test opens the same prefs.sqlite, so a later one starts from what an earlier
  // one saved.
  void launch() { boot(Boot{std::nullopt, 8, 7, false, dir / "prefs.sqlite"}); }
  // The path is relative to the Settings node. A missing node or text yields a message naming the
  // path, so the comparison fails readably instead of dereferencing null.
  std::string label(const char* path) {
    plat::Node* settings = engine->scene().find("Settings");
    plat::Node* n = settings ? settings->find(path) : nullptr;
    auto* t = n ? n->getComponent<plat::Text>() : nullptr;
    return t ? t->text.str() : std::string("(no label at ") + path + ")";
  }
  fs::path dir;
};

TEST_F(LanguageSwitch, TheListSwitchesAtOnceAndTheChoiceIsStored) {
  launch();
  EXPECT_EQ(dump()["play_label"], "Play");
  run("tap SettingsButton");
  run("wait 0.8");
  EXPECT_EQ(label("Panel/LanguageButton/Label"), "Language: System");
  run("tap LanguageButton");
  run("wait 0.8");
  run("tap Language_de");
  run("wait 0.8");
  EXPECT_EQ(stack(), (std::vector<std::string>{"MainScreen", "Settings"})) << "the list closes";
  EXPECT_EQ(engine->prefs().getString("Language"), "de");
  // Everything shown relabels in the same run: the settings, the main screen beneath.
  EXPECT_EQ(label("Panel/LanguageButton/Label"), "Sprache: Deutsch");
  EXPECT_EQ(label("Panel/ReduceMotionButton/Label"), "Weniger Bewegung");
  EXPECT_EQ(label("Panel/Title"), "Einstellungen");
  const json d = dump();
  EXPECT_EQ(d["play_label"], "Spielen");
  EXPECT_EQ(d["board_size_label"], "<color=#FFD54D>Feld</color> 8x8  ");

  // The next start opens in German; "System" goes back to the system's (English here).
  engine->prefs().save();
  // A second boot on the saved file, so the German label has to come from the stored choice.
  launch();
  EXPECT_EQ(dump()["play_label"], "Spielen");
  run("tap SettingsButton");
  run("wait 0.8");
  run("tap LanguageButton");
  run("wait 0.8");
  run("tap Language_system");
  run("wait 0.8");
  // Going back stores the word "system" rather than a language code.
  EXPECT_EQ(engine->prefs().getString("Language"), "system");
  EXPECT_EQ(dump()["play_label"], "Play");
}

TEST_F(LanguageSwitch, AStoredLanguageThatIsNoneOfTheCataloguesIsLoggedAndLeftAlone) {
  struct Case {
    const char* what;
    // Applied twice: to the preferences the game boots with, then to an empty store for
    // comparison.
    std::function<void(plat::PrefStore&)> store;
    const char* logged;
  };
  const Case cases[] = {
      {"a code without a catalogue", [](plat::PrefStore& p) { p.setString("Language", "xx_YY"); },
       "The language \"xx_YY\" has no catalogue here"},
      {"a number", [](plat::PrefStore& p) { p.setInt("Language", 5); }, "The stored Language is not a language code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Capturing starts before the boot, since the message is logged while the game starts.
    plat::LogCapture log;
    boot(Boot{std::nullopt, 8, 7, false, {}, c.store});
    EXPECT_EQ(dump()["play_label"], "Play") << "the system's language (English here)";
    EXPECT_TRUE(log.contains(c.logged));
    // The probe holds what the case wrote, in its own type, so one comparison serves both the
    // string and the number: 5 must still be 5 after the boot.
    plat::PrefStore probe;
    c.store(probe);
    EXPECT_EQ(engine->prefs().value("Language"), probe.value("Language")) << "not overwritten";
  }
}

// Every message on every screen has its translation in the language shown,
// and no placeholder is left unfilled.
class EveryScreenReads : public testing_support::ScreenTour, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryScreenReads, InTheLanguageChosen) {
  int messages = 0;
  tour(GetParam(), [&](const std::string& name, const plat::Node*) {
    const plat::MoCatalog* catalog = plat::activeCatalog();
    // Inside the callback this leaves only the callback, so the tour itself carries on.
    ASSERT_TRUE(catalog) << "no catalogue for " << GetParam();
    std::function<void(const plat::Node*)> walk = [&](const plat::Node* n) {
      // An inactive node hides its whole subtree, so nothing below it is read.
      if (!n->activeInHierarchy()) return;
      if (const auto* t = n->getComponent<plat::Text>(); t && !t->text.empty()) {
        const std::string& shown = t->text.str();
        EXPECT_EQ(shown.find("%d"), std::string::npos) << name << ": " << shown;
        EXPECT_EQ(shown.find("%s"), std::string::npos) << name << ": " << shown;
        // Text that isn't a message is only checked for placeholders, and doesn't count towards
        // the total.
        if (t->text.isMessage()) {
          ++messages;
          const plat::Msg& m = t->text.message();
          // Only the presence of a translation under this context and id is tested, not its
          // wording.
          const bool translated =
              m.plural ? bool(catalog->findPlural(m.context, m.id, 2)) : bool(catalog->find(m.context, m.id));
          EXPECT_TRUE(translated) << name << ": \"" << m.id << "\" (" << n->name() << ") has no " << GetParam()
                                  << " translation";
        }
      }
      for (size_t i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    // Walks every root rather than the node the tour passes, so screens lying beneath are read too
    // and a message counts again on each stop that shows it.
    for (plat::Node* root : engine->scene().roots()) walk(root);
  });
  // Keeps the test from passing on a tour that showed little or no text.
  EXPECT_GT(messages, 200);
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryScreenReads, ::testing::ValuesIn(kShipped),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace varnel
