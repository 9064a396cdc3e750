/*
 * Reads and writes the player's switches in the preference store and applies them to the screen.
 * No switch value is cached: the legend and the cells ask PlaySettings::on at each update, so they
 * follow a flip without being told. SettingSwitch stores the flipped value and then redraws
 * itself, KeyLegend combines its switch with the input used last, and CellLook walks the nodes
 * below it to set slot colours and cell scales.
 */
#include "presentation/play_settings.h"

#include <set>

#include "board/block_manager.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "presentation/sfx.h"
#include "presentation/theme_manager.h"

namespace varnel {

bool PlaySettings::on(plat::Scene& scene, const char* key) {
  plat::Engine* engine = scene.engine();
  const int fallback = defaultOf(key) ? 1 : 0;
  if (!engine) return fallback != 0;
  if (!engine->prefs().hasKey(key)) return fallback != 0;
  // Lies outside the two valid values, so a read that falls back to it takes the unknown-value
  // path below.
  constexpr int kNotANumber = -1;
  const int v = engine->prefs().getInt(key, kNotANumber);
  if (v != 0 && v != 1) {
    // Said once: the switches are read every frame. The stored value stays
    // until the player flips the switch.
    static std::set<std::string> told;
    if (told.insert(key).second)
      plat::Log::warn(std::string("Unknown value of ") + key + ", using " + (fallback ? "on" : "off"));
    return fallback != 0;
  }
  return v == 1;
}

void PlaySettings::set(plat::Scene& scene, const char* key, bool value) {
  plat::Engine* engine = scene.engine();
  if (!engine) return;
  engine->prefs().setInt(key, value ? 1 : 0);
  engine->prefs().save();
}

void SettingSwitch::start() {
  if (auto* b = node().getComponent<plat::Button>()) {
    plat::Ref<SettingSwitch> self = ref<SettingSwitch>();
    b->addOnClick([self] {
      SettingSwitch* s = self.get();
      if (!s) return;
      playSfx(s->scene(), "SFX_ButtonClick");
      // The flip starts from what on() reports, so an unknown stored value counts as its default:
      // a 7 under KeyLegend reads as on, and the click stores 0.
      PlaySettings::set(s->scene(), s->key.c_str(), !PlaySettings::on(s->scene(), s->key.c_str()));
      s->show();
    });
  }
  show();
}

bool SettingSwitch::isOn() const { return PlaySettings::on(scene(), key.c_str()); }

void SettingSwitch::show() {
  const bool on = isOn();
  if (plat::Text* t = text.get()) t->text = label;
  if (plat::Node* t = track.get())
    if (auto* img = t->getComponent<plat::Image>()) img->color = on ? kOnColor : kOffColor;
  if (plat::Node* k = knob.get(); k && track.get()) {
    // Half the free width, less a margin of 7% of the track's height: a 100 by 50 track with a
    // knob 40 wide gives 30 - 3.5, so the knob sits at 26.5 or -26.5.
    const float room = (track->rectSize().x - k->rectSize().x) / 2 - track->rectSize().y * 0.07f;
    k->setAnchoredPosition({on ? room : -room, 0});
  }
}

void KeyLegend::setLines(int lines) {
  // Without a text the count stays as it was, so a later call with the same number still writes
  // the words.
  if (lines == lines_ || !text) return;
  lines_ = lines;
  text->text = lines > 1 ? twoLines : oneLine;
}

void KeyLegend::setKeys(const plat::Msg& one, const plat::Msg& two) {
  oneLine = one;
  twoLines = two;
  const int lines = lines_;
  // Differs from the count passed below, which is at least 1, so setLines doesn't return early and
  // the new words reach the text.
  lines_ = 0;
  setLines(lines < 1 ? 1 : lines);
}

void KeyLegend::update() {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  const plat::Input& in = engine->input();
  if (!in.keys().empty()) keysLast_ = true;
  // The pointer took over, or the pad played with last was unplugged.
  if (in.padGone()) keysLast_ = false;
  // Checked after the keys, so a frame with both a key and a press hides the legend.
  for (const auto& e : in.pointerEvents())
    if (e.kind == plat::PointerEventRaw::Kind::Down) keysLast_ = false;
  const bool show = keysLast_ && PlaySettings::on(scene(), PlaySettings::kKeyLegend);
  for (std::size_t i = 0; i < node().childCount(); ++i)
    if (plat::Node* c = node().child(i); c->activeSelf() != show) c->setActive(show);
}

plat::Color CellLook::outlineColor(bool dark) {
  return dark ? plat::Color{0.03f, 0.04f, 0.10f, 1} : plat::Color{0.42f, 0.47f, 0.60f, 1};
}

float CellLook::cellScale(bool filled, bool highContrast, bool largeGems) {
  // With both switches on, an empty cell gets 0.84 and a gem 0.84 * 1.14 = 0.9576.
  return (highContrast ? kContrastScale : 1.0f) * (filled && largeGems ? kLargeGemScale : 1.0f);
}

// Keeps no state: the colour shown now is the only sign that contrast was on. Both themes'
// outlines are recognised, so a theme change in the same frame as contrast going off still
// restores the slot.
plat::Color CellLook::slotColor(bool boardSlot, plat::Color now, bool dark, bool highContrast) {
  if (highContrast) return outlineColor(dark);
  // A tray piece's slot is see-through without high contrast.
  if (!boardSlot) return plat::Color::clear();
  // A board slot is the empty look: it takes the theme's empty colour back,
  // only from the outline colour, never from another one.
  if (now == outlineColor(true) || now == outlineColor(false)) return BlockManager::kThemeColors[dark ? 0 : 1];
  return now;
}

namespace {

bool startsWith(const std::string& s, const char* stem) { return s.rfind(stem, 0) == 0; }

// The one writer of a gem's look under the switches, on the board and in the
// tray alike: its slot's colour and its scale.
void lookOver(plat::Node& n, bool dark, bool contrast, bool large) {
  if (!n.activeSelf()) return;
  if (auto* img = n.getComponent<plat::Image>()) {
    // Only the case of the first letter tells a board slot from a tray piece's slot.
    const bool boardSlot = startsWith(n.name(), "Slot_"), pieceSlot = startsWith(n.name(), "slot_");
    if (boardSlot || pieceSlot) {
      img->color = CellLook::slotColor(boardSlot, img->color, dark, contrast);
      return;
    }
    const bool boardCell = startsWith(img->emptySprite, "cell");
    const bool filled = startsWith(img->sprite, "Gem");
    if (boardCell || filled) {
      // Worked out afresh rather than multiplied onto the present scale, so repeated walks don't
      // add up.
      float k = CellLook::cellScale(filled, contrast, large);
      // A board cell's bounce or pop rides on its look's scale.
      if (boardCell)
        if (const BlockManager* board = BlockManager::instance()) k *= board->motionScale(n);
      const plat::Vec3 s = n.localScale();
      if (s.x != k || s.y != k) n.setLocalScale({k, k, s.z});
      return;
    }
  }
  // Reached only when this node is neither a slot nor a cell; a match ends the descent, leaving
  // its children untouched.
  for (std::size_t i = 0; i < n.childCount(); ++i) lookOver(*n.child(i), dark, contrast, large);
}

}  // namespace

void CellLook::update() {
  const bool dark = currentThemeIsDark();
  const bool contrast = PlaySettings::on(scene(), PlaySettings::kHighContrast);
  const bool large = PlaySettings::on(scene(), PlaySettings::kLargeGems);
  const BlockManager* board = BlockManager::instance();
  const bool plain = !contrast && !large && !(board && board->moving());
  // The walk before must have been plain too. When contrast goes off or a bounce ends, plain is
  // true but plain_ still false, so one last walk restores colours and scales before the rest
  // begins.
  if (plain && plain_ && dark == plainDark_) return;
  lookOver(node(), dark, contrast, large);
  plain_ = plain;
  plainDark_ = dark;
}

}  // namespace varnel
