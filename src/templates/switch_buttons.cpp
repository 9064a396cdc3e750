#include "templates/switch_buttons.h"

#include "engine/button.h"
#include "engine/node.h"
#include "presentation/audio_manager.h"
#include "presentation/theme_manager.h"
#include "templates/ui_builder.h"

namespace varnel {

plat::Node* switchButtons(plat::Scene& s, plat::Node* parent, plat::Vec2 pos, float size, float gap) {
  plat::Node* row = ui::box(s, parent, "Switches", {gap * 2 + size, size}, pos);
  const plat::Color base{0.25f, 0.30f, 0.55f, 1};
  plat::Button* sound = ui::iconButton(s, row, "SoundButton", "icon_sound_on", size, {-gap, 0}, nullptr, base);
  sound->node().addComponent<SoundButton>();
  plat::Button* music = ui::iconButton(s, row, "MusicButton", "icon_music_on", size, {0, 0}, nullptr, base);
  music->node().addComponent<MusicButton>();
  plat::Button* theme = ui::iconButton(s, row, "ThemeButton", "icon_theme", size, {gap, 0}, nullptr, base);
  theme->node().addComponent<ThemeButton>();
  // The theme icon wears the colour of the theme it is showing: moonlight or sun.
  if (plat::Node* icon = theme->node().findChild("Icon"))
    themeImage(icon, plat::Color{0.80f, 0.84f, 1.0f, 1}, plat::Color{1.0f, 0.84f, 0.30f, 1});
  return row;
}

}  // namespace varnel
