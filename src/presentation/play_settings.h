#pragma once
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/translation.h"

namespace plat {
class Scene;
class Text;
}  // namespace plat

namespace varnel {

// The switches for players who need them, kept in the preference store as
// 0 or 1: "ReduceMotion" (no shake, bounce, slide or flight), "KeyLegend"
// (the keys' legend along the bottom, on unless switched off),
// "HighContrast" (cells outlined) and "LargeGems" (bigger gem emblems).
struct PlaySettings {
  static constexpr const char* kReduceMotion = "ReduceMotion";
  static constexpr const char* kKeyLegend = "KeyLegend";
  static constexpr const char* kHighContrast = "HighContrast";
  static constexpr const char* kLargeGems = "LargeGems";
  // The switch's value; a missing or unreadable one is its default.
  static bool on(plat::Scene& scene, const char* key);
  // Stores the switch at once (the one writer of these keys).
  static void set(plat::Scene& scene, const char* key, bool value);
  static bool defaultOf(const std::string& key) { return key == kKeyLegend; }
};

// A button that flips one of those switches and shows its state: its label
// names the setting, and a drawn switch shows it on (the knob to the right,
// the track lit) or off (the knob to the left, the track grey).
class SettingSwitch : public plat::Component {
 public:
  std::string key;
  plat::Msg label;
  plat::Ref<plat::Text> text;
  plat::Ref<plat::Node> track, knob;
  static constexpr plat::Color kOnColor{0.32f, 0.80f, 0.46f, 1};
  static constexpr plat::Color kOffColor{0.42f, 0.45f, 0.58f, 1};
  bool isOn() const;
  void show();

 protected:
  void start() override;
  void onEnable() override { show(); }
};

// The keys' legend: shown while the switch is on and the keys or a pad were
// used last; the pointer hides it.
class KeyLegend : public plat::Component {
 public:
  // Its words on one line, and the same broken onto two where the screen has
  // the room (two messages, so each translates whole).
  plat::Msg oneLine, twoLines;
  plat::Ref<plat::Text> text;
  void setLines(int lines);
  // Other keys to tell (a screen that takes other keys than the game's).
  void setKeys(const plat::Msg& one, const plat::Msg& two);

 protected:
  void start() override { setLines(lines_ < 1 ? 1 : lines_); }
  void update() override;

 private:
  bool keysLast_ = false;
  int lines_ = 0;
};

// Keeps the board's and the tray's cells in the look the switches ask for,
// live: with high contrast the empty cells stand out from the board (their
// slots drawn in a colour far from the panel's) and every gem is a little
// smaller, so the slot rings it as an outline; a tray piece's cells have
// slots of their own ("slot_k", see-through otherwise), so its gems are
// outlined the same way. With large gems a filled cell's emblem grows.
// Pieces come and go, so it looks every frame.
class CellLook : public plat::Component {
 public:
  static constexpr float kContrastScale = 0.84f;
  static constexpr float kLargeGemScale = 1.14f;
  // The slots' colour of a theme with high contrast: their empty look and
  // the gems' outline.
  static plat::Color outlineColor(bool dark);
  // The scale a cell shows: empty cells only take the contrast's.
  static float cellScale(bool filled, bool highContrast, bool largeGems);
  // The colour a slot shows (a board cell's, or a tray piece cell's), given
  // the one it shows now.
  static plat::Color slotColor(bool boardSlot, plat::Color now, bool dark, bool highContrast);

 protected:
  void update() override;

 private:
  // The last look walked was the plain one (both switches off, nothing
  // moving) in this theme: every cell shows it, and new cells and pieces
  // are made that way, so the walk can rest until something changes.
  bool plain_ = false;
  bool plainDark_ = false;
};

}  // namespace varnel
