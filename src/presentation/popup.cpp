/*
 * Tracks the popups on show and decides where a move's popups and banners go over the board.
 * Popups enter a shared list when enabled and leave it when disabled; showing() filters that list
 * by scene, and the placing code uses it to find a "New best!" or banner already up. Placement
 * works in world units on thirds of the board's rectangle, with canvas sizes converted by the
 * parent's scale.
 */
#include "presentation/popup.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_text.h"
#include "presentation/banner.h"
#include "presentation/score_popup.h"

namespace varnel {

namespace {

// Every popup showing, in the order they came; weak, so a scene that goes
// as a whole leaves nothing behind.
std::vector<plat::Ref<Popup>>& live() {
  static std::vector<plat::Ref<Popup>> all;
  return all;
}

// A score popup has a Text on its root as well, the dark copy behind the face, so the child named
// "Text" is tried first.
const plat::Text* wordsOf(const plat::Node& n) {
  if (const plat::Node* face = n.findChild("Text"))
    if (const auto* t = face->getComponent<plat::Text>()) return t;
  return n.getComponentInChildren<plat::Text>();
}

// std::clamp needs lo <= hi; when the room is too small for that, the middle is used, so 10 and 4
// give 7.
float clampIn(float v, float lo, float hi) { return lo > hi ? (lo + hi) / 2 : std::clamp(v, lo, hi); }

}  // namespace

const char* Popup::kindName(PopupKind k) {
  switch (k) {
    case PopupKind::Score: return "score";
    case PopupKind::Streak: return "streak";
    case PopupKind::Banner: return "banner";
    case PopupKind::Best: return "best";
  }
  return "score";
}

std::vector<const Popup*> Popup::showing(plat::Scene& scene) {
  std::vector<const Popup*> out;
  std::erase_if(live(), [](const plat::Ref<Popup>& r) { return !r; });
  for (const plat::Ref<Popup>& r : live())
    if (Popup* p = r.get(); p && &p->scene() == &scene && p->node().activeInHierarchy()) out.push_back(p);
  return out;
}

std::string Popup::text() const {
  const plat::Text* t = wordsOf(node());
  return t ? plat::richTextPlain(t->text.str()) : std::string();
}

// Multiplies the object's own scale by its face's, so 0.5 and 1.2 give 0.6; scales further up the
// tree don't count.
float Popup::shownScale() const {
  float k = std::fabs(node().localScale().x);
  if (const plat::Node* face = node().findChild("Text")) k *= std::fabs(face->localScale().x);
  return k;
}

float Popup::alpha() const {
  const plat::Text* t = wordsOf(node());
  return t ? t->color.a : 0;
}

void Popup::onEnable() {
  auto& all = live();
  // Dropping its own entry first keeps it from being listed twice and moves a popup enabled again
  // to the newest place.
  std::erase_if(all, [this](const plat::Ref<Popup>& r) { return !r || r.get() == this; });
  all.push_back(ref<Popup>());
}

void Popup::onDisable() {
  std::erase_if(live(), [this](const plat::Ref<Popup>& r) { return !r || r.get() == this; });
}

void Popup::onDestroy() { onDisable(); }

plat::Rect worldRectOf(const plat::Node& n) {
  const plat::Rect r = n.localRect();
  const plat::Affine m = n.worldMatrix();
  // Two opposite corners are enough while the node isn't tilted; the min and fabs below keep the
  // size positive under a mirrored scale.
  const plat::Vec3 a = m.apply({r.x, r.y, 0}), b = m.apply({r.x + r.w, r.y + r.h, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

PopupLanes PopupLanes::of(plat::Rect board) {
  // With y up, a board from 0 to 600 has its lower lane at 0 to 200, the banner at 200 to 400 and
  // the upper lane at 400 to 600.
  const float third = board.h / 3;
  return {{board.x, board.y + third, board.w, third},
          {board.x, board.y + 2 * third, board.w, third},
          {board.x, board.y, board.w, third}};
}

void showMovePopups(plat::Scene& scene, plat::Node* parent, const plat::Node& board, plat::Vec3 landing,
                    const MovePopups& what, bool still) {
  // A move without points leaves the popups already showing alone, and shows no "New best!"
  // either.
  if (!parent || what.points <= 0) return;
  const PopupLanes lanes = PopupLanes::of(worldRectOf(board));
  // World units per canvas unit, where the popups are sized.
  const float unit = std::fabs(parent->worldScale().y);
  // The move before's points and streak make way.
  ScorePopup::clearKind(parent, PopupKind::Score);
  ScorePopup::clearKind(parent, PopupKind::Streak);
  // A "New best!" still showing keeps its lane.
  const plat::Rect* bestLane = nullptr;
  for (const Popup* p : Popup::showing(scene))
    if (p->kind == PopupKind::Best) {
      // "New best!" is placed at a lane's centre and doesn't rise, so its height tells which lane
      // it holds.
      const float y = p->node().worldPosition().y;
      bestLane = y >= lanes.upper.y ? &lanes.upper : &lanes.lower;
    }
  const plat::Vec2 points = ScorePopup::sizeOf(PopupKind::Score) * unit;
  const plat::Vec2 streak = ScorePopup::sizeOf(PopupKind::Streak) * unit;
  const bool withStreak = what.clearedLines && what.streak >= 2;
  const float rise = still ? 0 : ScorePopup::kRise * unit, gap = 8 * unit, margin = 4 * unit;
  // The lane nearer the landing, unless the best holds it.
  const bool upperNearer =
      std::fabs(landing.y - lanes.upper.center().y) < std::fabs(landing.y - lanes.lower.center().y);
  const plat::Rect* lane = upperNearer ? &lanes.upper : &lanes.lower;
  // Both pointers refer into the local lanes, so comparing addresses is enough.
  if (lane == bestLane) lane = lane == &lanes.upper ? &lanes.lower : &lanes.upper;
  // The points as near the landing as the lane lets them, the streak above,
  // both with room to rise.
  const float above = rise + (withStreak ? gap + streak.y : 0) + points.y / 2 + margin;
  const float y = clampIn(landing.y, lane->y + points.y / 2 + margin, lane->y + lane->h - above);
  const float halfW = std::max(points.x, withStreak ? streak.x : 0.0f) / 2 + margin;
  const float x = clampIn(landing.x, lane->x + halfW, lane->x + lane->w - halfW);
  ScorePopup::show(scene, parent, {x, y, landing.z}, what.points, still);
  if (withStreak)
    ScorePopup::showStreak(scene, parent, {x, y + points.y / 2 + gap + streak.y / 2, landing.z}, what.streak, still);
  if (what.newBest) {
    // If an older "New best!" was up, the points have already moved off its lane, so the new one
    // takes the same place.
    const plat::Rect& other = lane == &lanes.upper ? lanes.lower : lanes.upper;
    ScorePopup::clearKind(parent, PopupKind::Best);
    ScorePopup::showBest(scene, parent, {other.center().x, other.center().y, landing.z}, still);
  }
}

void showBanner(plat::Node* copy, const plat::Node& board, bool still) {
  if (!copy) return;
  plat::Scene& scene = copy->scene();
  // One banner at a time: the newest says what just happened.
  for (const Popup* p : Popup::showing(scene))
    if (p->kind == PopupKind::Banner && &p->node() != copy) {
      plat::Node* other = const_cast<plat::Node*>(&p->node());
      // Disabling takes the popup out of the shared list; the loop is undisturbed because
      // showing() returned a copy. Only banners with a BannerFx are destroyed, others are just
      // hidden.
      other->setActive(false);
      if (other->getComponent<BannerFx>()) scene.destroy(other);
    }
  if (plat::Node* parent = copy->parent())
    if (plat::Node* pause = parent->findChild("GamePause"); pause && pause != copy)
      copy->setSiblingIndex(pause->siblingIndex());
  const plat::Vec2 c = PopupLanes::of(worldRectOf(board)).banner.center();
  copy->setWorldPosition({c.x, c.y, copy->worldPosition().z});
  // Set before the copy is activated, so whatever runs on enabling already finds the position and
  // this flag in place.
  if (auto* fx = copy->getComponent<BannerFx>()) fx->still = still;
  copy->setActive(true);
}

}  // namespace varnel
