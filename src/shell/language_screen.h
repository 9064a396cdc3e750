#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/label.h"
#include "engine/ref.h"

namespace plat {
class Button;
class Engine;
}  // namespace plat

namespace varnel {

// The language the game is shown in, as the player set it: stored under
// "Language" as "system" (the default: the system's languages) or a code
// with a catalogue ("de", "pt_BR"), applied through the engine's Languages.
struct LanguageSetting {
  static constexpr const char* kKey = "Language";
  static std::string stored(plat::Engine& engine);
  // Applies the stored setting, or `forRun` (the command line's --lang)
  // instead, without storing it.
  static void applyAtStart(plat::Engine& engine, const std::optional<std::string>& forRun);
  // The player's choice: stored and shown at once.
  static void choose(plat::Engine& engine, const std::string& setting);
  // The settings screen's button: "Language: System" or the language's own name.
  static plat::Label buttonLabel(plat::Engine& engine);
};

// The list of languages, from the settings screen: "System" and each
// language in its own name; the one in use is marked, a tap switches and
// closes the list.
class LanguageScreen : public plat::Component {
 public:
  struct Choice {
    std::string setting;
    plat::Ref<plat::Button> button;
  };
  std::vector<Choice> choices;

  void OnChoicePressed(const std::string& setting);
  void OnCloseButtonPressed();
  // Marks the choice in use.
  void showSelected();

 protected:
  void start() override { showSelected(); }
};

}  // namespace varnel
