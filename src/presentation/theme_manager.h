#pragma once
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "presentation/switch_event.h"

namespace varnel {

// The dark or light theme. Decides no colours itself: whatever draws in
// theme colours listens to OnThemeChangedEvent. Stored inverted in
// "isDarkTheme": 0 is dark, 1 light.
class ThemeManager : public plat::Component {
 public:
  static ThemeManager* instance();

  // The value before the store is read decides a fresh install's theme.
  explicit ThemeManager(bool sceneDarkTheme = false) : isDarkTheme(sceneDarkTheme) {}

  bool isDarkTheme;
  static SwitchEvent OnThemeChangedEvent;

  void ToggleThemeStatus(bool state);

 protected:
  void awake() override;
  void onEnable() override;
  void onDestroy() override;
};

// The current theme: ThemeManager's, or dark when there is none.
bool currentThemeIsDark();

// Subscribes while enabled and shows the theme's look on its object's Image
// (sprite and colour; an empty sprite keeps the image's own).
class ThemeImage : public plat::Component {
 public:
  std::string darkSprite, lightSprite;
  plat::Color darkColor = plat::Color::white(), lightColor = plat::Color::white();
  void apply(bool dark);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  int subscription_ = 0;
};

// The same for the colour of a Text on its object.
class ThemeText : public plat::Component {
 public:
  plat::Color darkColor = plat::Color::white(), lightColor = plat::Color::white();
  void apply(bool dark);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  int subscription_ = 0;
};

// A toggle for the theme; its icon's tint shows the theme it switches to.
class ThemeButton : public plat::Component {
 public:
  void OnToggleStatusChanged();

 protected:
  void start() override;
};

// Helpers for templates.
ThemeImage* themeImage(plat::Node* n, plat::Color dark, plat::Color light, const std::string& darkSprite = "",
                       const std::string& lightSprite = "");
ThemeText* themeText(plat::Node* n, plat::Color dark, plat::Color light);

}  // namespace varnel
