/*
 * Keeps one dark-or-light flag in the prefs and passes its changes on to pictures and labels. A
 * click flips the flag on the registered manager, which stores it and then raises a static event;
 * enabled themed components hear it and recolour their nodes. They can subscribe before a manager
 * exists, as the event belongs to the class. Each also asks for the current theme when enabled,
 * which makes up for raises it missed while disabled.
 */
#include "presentation/theme_manager.h"

#include "engine/button.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "presentation/audio_manager.h"

namespace varnel {

namespace {
plat::Ref<ThemeManager> g_instance;
}  // namespace

SwitchEvent ThemeManager::OnThemeChangedEvent;

ThemeManager* ThemeManager::instance() { return g_instance.get(); }

bool currentThemeIsDark() {
  ThemeManager* t = ThemeManager::instance();
  return t ? t->isDarkTheme : true;
}

void ThemeManager::awake() {
  // The first manager stays. A second one on another node destroys that whole node and never
  // registers.
  if (g_instance && &g_instance->node() != &node()) {
    scene().destroy(&node());
    return;
  }
  g_instance = ref<ThemeManager>();
}

void ThemeManager::onDestroy() {
  // A turned-away duplicate also gets here, and must not clear the registered manager.
  if (g_instance.get() == this) g_instance.reset();
}

void ThemeManager::onEnable() {
  plat::Engine* engine = scene().engine();
  if (!engine || g_instance.get() != this) return;
  // The default is inverted like the stored value: with isDarkTheme false and nothing stored, v is
  // 1 and the theme stays light.
  const int v = engine->prefs().getInt("isDarkTheme", isDarkTheme ? 0 : 1);
  isDarkTheme = v == 0;
  // Components enabled while there was no manager painted themselves dark, so a light theme has to
  // be announced.
  if (v != 0) OnThemeChangedEvent.raise(false);
}

void ThemeManager::ToggleThemeStatus(bool state) {
  // The flag is set before the raise, so a handler that calls currentThemeIsDark() gets the new
  // theme.
  isDarkTheme = state;
  if (plat::Engine* engine = scene().engine()) {
    engine->prefs().setInt("isDarkTheme", state ? 0 : 1);
    engine->prefs().save();
  }
  OnThemeChangedEvent.raise(isDarkTheme);
}

// ---- Themed pictures and labels ------------------------------------------------

void ThemeImage::apply(bool dark) {
  auto* img = node().getComponent<plat::Image>();
  if (!img) return;
  const std::string& s = dark ? darkSprite : lightSprite;
  if (!s.empty()) img->sprite = s;
  img->color = dark ? darkColor : lightColor;
}

void ThemeImage::onEnable() {
  apply(currentThemeIsDark());
  // The handler holds a Ref and checks it on each raise, so it does nothing once the component is
  // gone.
  plat::Ref<ThemeImage> self = ref<ThemeImage>();
  subscription_ = ThemeManager::OnThemeChangedEvent.add([self](bool dark) {
    if (ThemeImage* t = self.get()) t->apply(dark);
  });
}

void ThemeImage::onDisable() { ThemeManager::OnThemeChangedEvent.remove(subscription_); }

void ThemeText::apply(bool dark) {
  if (auto* t = node().getComponent<plat::Text>()) t->color = dark ? darkColor : lightColor;
}

void ThemeText::onEnable() {
  apply(currentThemeIsDark());
  plat::Ref<ThemeText> self = ref<ThemeText>();
  subscription_ = ThemeManager::OnThemeChangedEvent.add([self](bool dark) {
    if (ThemeText* t = self.get()) t->apply(dark);
  });
}

void ThemeText::onDisable() { ThemeManager::OnThemeChangedEvent.remove(subscription_); }

ThemeImage* themeImage(plat::Node* n, plat::Color dark, plat::Color light, const std::string& darkSprite,
                       const std::string& lightSprite) {
  auto* t = n->addComponent<ThemeImage>();
  t->darkColor = dark;
  t->lightColor = light;
  t->darkSprite = darkSprite;
  t->lightSprite = lightSprite;
  // Enabling may already have applied the default white colours, so the given ones are applied
  // here. An inactive component gets them in its onEnable.
  if (t->isActiveAndEnabled()) t->apply(currentThemeIsDark());
  return t;
}

ThemeText* themeText(plat::Node* n, plat::Color dark, plat::Color light) {
  auto* t = n->addComponent<ThemeText>();
  t->darkColor = dark;
  t->lightColor = light;
  if (t->isActiveAndEnabled()) t->apply(currentThemeIsDark());
  return t;
}

// ---- The toggle -----------------------------------------------------------------

void ThemeButton::start() {
  if (auto* b = node().getComponent<plat::Button>()) {
    plat::Ref<ThemeButton> self = ref<ThemeButton>();
    b->addOnClick([self] {
      if (ThemeButton* t = self.get()) t->OnToggleStatusChanged();
    });
  }
}

void ThemeButton::OnToggleStatusChanged() {
  ThemeManager* theme = ThemeManager::instance();
  if (!theme) return;
  if (AudioManager* audio = AudioManager::instance()) audio->PlayButtonClickSound();
  theme->ToggleThemeStatus(!theme->isDarkTheme);
}

}  // namespace varnel
