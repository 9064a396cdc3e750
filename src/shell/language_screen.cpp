/*
 * Stores, applies and shows the player's choice of language. A tap on a row of the list reaches
 * OnChoicePressed, which hands the row's setting to LanguageSetting::choose, repaints the rows and
 * then closes the list through the game controller. At launch, applyAtStart puts the stored
 * setting, or the one given for the run, into the engine's Languages, which the label and the
 * marks then read.
 */
#include "shell/language_screen.h"

#include "engine/button.h"
#include "engine/engine.h"
#include "engine/languages.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/ui_image.h"
#include "shell/common_dialog.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"

namespace varnel {

std::string LanguageSetting::stored(plat::Engine& engine) {
  const auto value = engine.prefs().value(kKey);
  if (!value) return plat::Languages::kSystem;
  if (const std::string* s = std::get_if<std::string>(&*value)) return *s;
  // Read as the default and left as it is: the next choice writes it right.
  plat::Log::warn(std::string("The stored ") + kKey + " is not a language code; the system's language is used");
  return plat::Languages::kSystem;
}

void LanguageSetting::applyAtStart(plat::Engine& engine, const std::optional<std::string>& forRun) {
  // With `forRun` given, the stored value isn't read at all, so a bad one gives no warning on such
  // a run.
  engine.languages().apply(forRun ? *forRun : stored(engine));
}

void LanguageSetting::choose(plat::Engine& engine, const std::string& setting) {
  // Applied before storing, because the value stored below is read back from Languages, not taken
  // from `setting`.
  const std::string& shown = engine.languages().apply(setting);
  engine.prefs().setString(kKey, engine.languages().setting());
  engine.prefs().save();
  plat::Log::info("The player chose the language " + setting + " (" + shown + " shown)");
}

plat::Label LanguageSetting::buttonLabel(plat::Engine& engine) {
  const plat::Languages& l = engine.languages();
  if (l.setting() == plat::Languages::kSystem) return plat::tr("Language: System");
  // TRANSLATORS: %s is the chosen language's name in that language ("Deutsch").
  return plat::Label(plat::tr("Language: %s")).arg(l.nameOf(l.setting()));
}

void LanguageScreen::OnChoicePressed(const std::string& setting) {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  if (plat::Engine* e = scene().engine()) LanguageSetting::choose(*e, setting);
  showSelected();
  // Closed as its close button would, past the gate this tap went through.
  if (auto* gc = GameController::instance()) gc->OnCloseButtonPressed();
}

void LanguageScreen::OnCloseButtonPressed() {
  if (auto* d = node().getComponent<CommonDialog>()) d->OnCloseButtonPressed();
}

// Repaints all the rows, so the row marked before turns blue again without being remembered. It
// has to run after the new setting is applied, since it compares with Languages.
void LanguageScreen::showSelected() {
  plat::Engine* e = scene().engine();
  if (!e) return;
  for (const Choice& c : choices)
    if (plat::Button* b = c.button.get())
      if (auto* img = b->node().getComponent<plat::Image>())
        img->sprite = c.setting == e->languages().setting() ? "button_pill_green" : "button_pill_blue";
}

}  // namespace varnel
