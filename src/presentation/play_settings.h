#pragma once
#include <string>

#include "platform/component.h"
#include "platform/ref.h"

namespace plat {
class Scene;
class Text;
}  // namespace plat

namespace varnel {

// The switches for players who need them, kept in the preference store as
// 0 or 1: "ReduceMotion" (no shake) and "KeyLegend" (the keys' legend along
// the bottom, on unless switched off).
struct PlaySettings {
  static constexpr const char* kReduceMotion = "ReduceMotion";
  static constexpr const char* kKeyLegend = "KeyLegend";
  // The switch's value; a missing or unreadable one is its default.
  static bool on(plat::Scene& scene, const char* key);
  static bool defaultOf(const std::string& key) { return key == kKeyLegend; }
};

// A button that flips one of those switches and shows its state: its label
// reads the setting with "on" or "off".
class SettingSwitch : public plat::Component {
 public:
  std::string key;
  std::string label;
  plat::Ref<plat::Text> text;
  void show();

 protected:
  void start() override;
  void onEnable() override { show(); }
};

// The keys' legend: shown while the switch is on and the keys or a pad were
// used last; the pointer hides it.
class KeyLegend : public plat::Component {
 protected:
  void update() override;

 private:
  bool keysLast_ = false;
};

}  // namespace varnel
