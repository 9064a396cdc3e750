#include "presentation/play_settings.h"

#include <set>

#include "platform/button.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui_text.h"

namespace varnel {

bool PlaySettings::on(plat::Scene& scene, const char* key) {
  plat::Engine* engine = scene.engine();
  const int fallback = defaultOf(key) ? 1 : 0;
  if (!engine) return fallback != 0;
  if (!engine->prefs().hasKey(key)) return fallback != 0;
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

void SettingSwitch::start() {
  if (auto* b = node().getComponent<plat::Button>()) {
    plat::Ref<SettingSwitch> self = ref<SettingSwitch>();
    b->addOnClick([self] {
      SettingSwitch* s = self.get();
      plat::Engine* engine = s ? s->scene().engine() : nullptr;
      if (!engine) return;
      const bool now = !PlaySettings::on(s->scene(), s->key.c_str());
      engine->prefs().setInt(s->key, now ? 1 : 0);
      engine->prefs().save();
      s->show();
    });
  }
  show();
}

void SettingSwitch::show() {
  if (plat::Text* t = text.get()) t->text = label + (PlaySettings::on(scene(), key.c_str()) ? " on" : " off");
}

void KeyLegend::update() {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  const plat::Input& in = engine->input();
  if (!in.keys().empty()) keysLast_ = true;
  for (const auto& e : in.pointerEvents())
    if (e.kind == plat::PointerEventRaw::Kind::Down) keysLast_ = false;
  const bool show = keysLast_ && PlaySettings::on(scene(), PlaySettings::kKeyLegend);
  for (std::size_t i = 0; i < node().childCount(); ++i)
    if (plat::Node* c = node().child(i); c->activeSelf() != show) c->setActive(show);
}

}  // namespace varnel
