/*
 * Builds the round toggle buttons and the setting rows out of the ui helpers. No click handler is
 * passed to the buttons made here; instead each gets a component, and a setting row also hands its
 * component the key, the label and the parts to redraw.
 */
#include "templates/switch_buttons.h"

#include "engine/button.h"
#include "engine/node.h"
#include "engine/ui_text.h"
#include "presentation/audio_manager.h"
#include "presentation/play_settings.h"
#include "presentation/theme_manager.h"
#include "templates/ui_builder.h"

namespace varnel {

plat::Node* switchButtons(plat::Scene& s, plat::Node* parent, plat::Vec2 pos, float size, float gap) {
  // Wide enough for the outer buttons: with a size of 96 and a gap of 128 it is 352, and buttons
  // centred at -128 and 128 reach exactly to its ends.
  plat::Node* row = ui::box(s, parent, "Switches", {gap * 2 + size, size}, pos);
  const plat::Color base{0.25f, 0.30f, 0.55f, 1};
  plat::Button* sound = ui::iconButton(s, row, "SoundButton", "icon_sound_on", size, {-gap, 0}, nullptr, base);
  sound->node().addComponent<SoundButton>();
  plat::Button* music = ui::iconButton(s, row, "MusicButton", "icon_music_on", size, {0, 0}, nullptr, base);
  music->node().addComponent<MusicButton>();
  plat::Button* theme = ui::iconButton(s, row, "ThemeButton", "icon_theme", size, {gap, 0}, nullptr, base);
  theme->node().addComponent<ThemeButton>();
  // The theme icon is the theme it is showing: a moon, or the sun.
  if (plat::Node* icon = theme->node().findChild("Icon"))
    themeImage(icon, plat::Color{0.86f, 0.89f, 1.0f, 1}, plat::Color{1.0f, 0.86f, 0.36f, 1}, "icon_theme_dark",
               "icon_theme_light");
  return row;
}

plat::Button* settingRow(plat::Scene& s, plat::Node* parent, const char* name, const char* key, plat::Msg label,
                         plat::Vec2 size, plat::Vec2 pos) {
  plat::Button* b =
      ui::button(s, parent, name, "button_pill", size, pos, {}, nullptr, plat::Color{0.20f, 0.24f, 0.46f, 1});
  const float h = size.y;
  // Everything scales with the row's height. A 480 by 88 row gets a track about 101 by 49 centred
  // at 163, which ends 26.4 short of the row's right edge.
  const plat::Vec2 track{h * 1.15f, h * 0.56f};
  const float trackX = size.x / 2 - h * 0.3f - track.x / 2;
  // The label takes what the track leaves. In the same row it is 317.2 wide and centred at -55, so
  // it runs from -213.6 to 103.6, and the track begins at 112.4.
  plat::Text* text =
      ui::text(s, &b->node(), "Label", label, h * 0.36f, {trackX - track.x / 2 + size.x / 2 - h * 0.4f, h},
               {-size.x / 2 + h * 0.3f + (trackX - track.x / 2 + size.x / 2 - h * 0.4f) / 2, 2}, plat::Color::white(),
               plat::HAlign::Left);
  // One line, as the other buttons' words: a long translation is drawn smaller.
  text->wrap = false;
  plat::Node* t = ui::box(s, &b->node(), "Track", track, {trackX, 0});
  ui::image(t, "button_pill");
  // Created at the track's centre, which stands for neither on nor off; the switch component
  // receives both nodes below.
  plat::Node* knob = ui::box(s, t, "Knob", {track.y * 0.86f, track.y * 0.86f});
  ui::image(knob, "button_round", plat::Color::white());
  auto* sw = b->node().addComponent<SettingSwitch>();
  sw->key = key;
  sw->label = label;
  sw->text = text->ref<plat::Text>();
  sw->track = t->ref();
  sw->knob = knob->ref();
  return b;
}

}  // namespace varnel
