#include "presentation/score_popup.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_text.h"

namespace varnel {

ScorePopup* ScorePopup::show(plat::Scene& scene, plat::Node* parent, plat::Vec3 at, int points, bool still) {
  if (points <= 0) return nullptr;
  ScorePopup* p =
      make(scene, parent, kName, at, plat::Label(plat::tr("+%d")).arg(points), 52, {1.0f, 0.93f, 0.45f, 1}, still);
  if (p) p->startSequence(p->Run());
  return p;
}

ScorePopup* ScorePopup::showStreak(plat::Scene& scene, plat::Node* parent, plat::Vec3 at, int streak, bool still) {
  if (streak < 2) return nullptr;
  ScorePopup* p = make(scene, parent, kStreakName, at, plat::Label(plat::tr("Streak x%d")).arg(streak), 40,
                       {1.0f, 0.62f, 0.25f, 1}, still);
  if (!p) return nullptr;
  // Above the points, and held a little longer: it is the news of the move.
  const plat::Vec3 from = p->node().localPosition();
  p->node().setLocalPosition({from.x, from.y + 70, from.z});
  p->lifeTime = 1.3f;
  p->startSequence(p->Run());
  return p;
}

void ScorePopup::clearAll(plat::Node* parent) {
  if (!parent) return;
  for (plat::Node* child : parent->children())
    if (child->getComponent<ScorePopup>()) child->scene().destroy(child);
}

ScorePopup* ScorePopup::make(plat::Scene& scene, plat::Node* parent, const char* name, plat::Vec3 at,
                             const plat::Label& words, float size, plat::Color color, bool still) {
  if (!parent) return nullptr;
  plat::Node* n = scene.createNode(name, parent);
  n->setSizeDelta({320, 70});
  n->setWorldPosition(at);
  // A dark copy just below keeps the digits readable over any gem colour.
  auto label = [&](plat::Node* on, plat::Color color) {
    auto* t = on->addComponent<plat::Text>();
    t->text = words;
    t->fontSize = size;
    t->bold = true;
    t->color = color;
    t->hAlign = plat::HAlign::Center;
    t->vAlign = plat::VAlign::Middle;
    t->richText = false;
  };
  label(n, {0.12f, 0.08f, 0.22f, 0.85f});
  plat::Node* face = scene.createNode("Text", n);
  face->setSizeDelta({320, 70});
  face->setLocalPosition({-2, 3, 0});
  label(face, color);
  auto* p = n->addComponent<ScorePopup>();
  p->still = still;
  return p;
}

plat::Sequence ScorePopup::Run() {
  const plat::Vec3 start = node().localPosition();
  double elapsed = 0;
  while (elapsed < lifeTime) {
    const float k = float(std::min(1.0, elapsed / lifeTime));
    if (!still) node().setLocalPosition({start.x, start.y + rise * (1 - (1 - k) * (1 - k)), start.z});
    // Full for the first half, then fading out.
    const float fade = k < 0.5f ? 1.0f : 1.0f - (k - 0.5f) * 2.0f;
    for (plat::Text* t : node().getComponentsInChildren<plat::Text>()) t->color.a = std::min(t->color.a, fade);
    co_await plat::NextFrame{};
    elapsed += scene().deltaTime();
  }
  scene().destroy(&node());
}

}  // namespace varnel
