#include "presentation/score_popup.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

namespace varnel {

namespace {

const char* nameOf(PopupKind kind) {
  switch (kind) {
    case PopupKind::Streak: return ScorePopup::kStreakName;
    case PopupKind::Best: return ScorePopup::kBestName;
    default: return ScorePopup::kName;
  }
}

}  // namespace

plat::Vec2 ScorePopup::sizeOf(PopupKind kind) {
  switch (kind) {
    case PopupKind::Streak: return {260, 54};
    case PopupKind::Best: return {300, 64};
    default: return {220, 70};
  }
}

ScorePopup* ScorePopup::show(plat::Scene& scene, plat::Node* parent, plat::Vec3 at, int points, bool still) {
  if (points <= 0) return nullptr;
  // TRANSLATORS: the points a move scored, over the board.
  const plat::Label text = plat::Label(plat::tr("+%d")).arg(points);
  ScorePopup* p =
      make(scene, parent, PopupKind::Score, at, text, 52, {1.0f, 0.90f, 0.36f, 1}, {0.07f, 0.08f, 0.20f, 0.82f}, still);
  if (p) p->startSequence(p->Run());
  return p;
}

ScorePopup* ScorePopup::showStreak(plat::Scene& scene, plat::Node* parent, plat::Vec3 at, int streak, bool still) {
  if (streak < 2) return nullptr;
  ScorePopup* p = make(scene, parent, PopupKind::Streak, at, plat::Label(plat::tr("Streak x%d")).arg(streak), 36,
                       {1, 1, 1, 1}, {0.86f, 0.40f, 0.10f, 0.92f}, still);
  if (!p) return nullptr;
  // Held a little longer: it is the news of the move.
  p->lifeTime = 1.3f;
  p->startSequence(p->Run());
  return p;
}

ScorePopup* ScorePopup::showBest(plat::Scene& scene, plat::Node* parent, plat::Vec3 at, bool still) {
  ScorePopup* p = make(scene, parent, PopupKind::Best, at, plat::tr("New best!"), 42, {1.0f, 0.88f, 0.30f, 1},
                       {0.40f, 0.16f, 0.56f, 0.92f}, still);
  if (!p) return nullptr;
  p->lifeTime = 1.6f;
  p->rise = 0;
  p->startSequence(p->Run());
  return p;
}

void ScorePopup::clearAll(plat::Node* parent) {
  if (!parent) return;
  for (plat::Node* child : parent->children()) {
    if (child->getComponent<ScorePopup>())
      child->scene().destroy(child);
    else
      clearAll(child);
  }
}

void ScorePopup::clearKind(plat::Node* parent, PopupKind kind) {
  if (!parent) return;
  for (plat::Node* child : parent->children())
    if (auto* p = child->getComponent<Popup>(); p && p->kind == kind && child->getComponent<ScorePopup>()) {
      // Gone from the lanes at once, though destroyed at the frame's end.
      child->setActive(false);
      child->scene().destroy(child);
    }
}

ScorePopup* ScorePopup::make(plat::Scene& scene, plat::Node* parent, PopupKind kind, plat::Vec3 at,
                             const plat::Label& words, float size, plat::Color color, plat::Color pill, bool still) {
  if (!parent) return nullptr;
  const plat::Vec2 box = sizeOf(kind);
  plat::Node* n = scene.createNode(nameOf(kind), parent);
  // Over the board, under a pause panel beside it.
  if (plat::Node* pause = parent->findChild("GamePause")) n->setSiblingIndex(pause->siblingIndex());
  n->setSizeDelta(box);
  n->setWorldPosition(at);
  // The words stand on a dark pill of their own, which fades with them.
  plat::Node* back = scene.createNode("Pill", n);
  back->setSizeDelta(box);
  auto* img = back->addComponent<plat::Image>();
  img->sprite = "badge";
  img->color = pill;
  img->raycastTarget = false;
  auto label = [&](plat::Node* on, plat::Color c) {
    auto* t = on->addComponent<plat::Text>();
    t->text = words;
    t->fontSize = size;
    t->bold = true;
    t->color = c;
    t->hAlign = plat::HAlign::Center;
    t->vAlign = plat::VAlign::Middle;
    t->richText = false;
  };
  // A dark copy just below the face gives the digits an edge.
  label(n, {0.05f, 0.04f, 0.12f, 0.9f});
  plat::Node* face = scene.createNode("Text", n);
  face->setSizeDelta(box);
  face->setLocalPosition({-1, 2, 0});
  label(face, color);
  auto* marker = n->addComponent<Popup>();
  marker->kind = kind;
  marker->area = {-box.x / 2, -box.y / 2, box.x, box.y};
  auto* p = n->addComponent<ScorePopup>();
  p->still = still;
  return p;
}

plat::Sequence ScorePopup::Run() {
  const plat::Vec3 start = node().localPosition();
  double elapsed = 0;
  std::vector<std::pair<plat::Text*, float>> texts;
  for (plat::Text* t : node().getComponentsInChildren<plat::Text>()) texts.push_back({t, t->color.a});
  std::vector<std::pair<plat::Image*, float>> images;
  for (plat::Image* i : node().getComponentsInChildren<plat::Image>()) images.push_back({i, i->color.a});
  while (elapsed < lifeTime) {
    const float k = float(std::min(1.0, elapsed / lifeTime));
    // Every popup rises on the same clock, so those of one move keep their
    // distance, however long each shows.
    const float r = float(std::min(1.0, elapsed / kRiseSeconds));
    if (!still) node().setLocalPosition({start.x, start.y + rise * (1 - (1 - r) * (1 - r)), start.z});
    // Full for most of its life, then a quick fade, words and pill together.
    const float fade = k < 0.65f ? 1.0f : std::max(0.0f, 1.0f - (k - 0.65f) / 0.35f);
    for (auto& [t, a] : texts) t->color.a = a * fade;
    for (auto& [i, a] : images) i->color.a = a * fade;
    co_await plat::NextFrame{};
    elapsed += scene().deltaTime();
  }
  scene().destroy(&node());
}

}  // namespace varnel
