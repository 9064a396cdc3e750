// The dump fields that say how the game screen looks: where its regions
// are (`layout`), the popups and banners showing (`popups`) and whether the
// piece the keys hold fits where it is (`cursor_fits`).
#include "app/look_commands.h"

#include <algorithm>
#include <cmath>

#include "app/driver.h"
#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/button.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/physics2d.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "presentation/popup.h"
#include "rewards/booster_manager.h"

namespace varnel {

namespace {

using nlohmann::json;

// A rectangle of the node's own units (origin at its pivot) on the screen,
// in pixels from the top left.
json screenRect(const plat::Camera& cam, const plat::Node& n, plat::Rect r) {
  // Two opposite corners are enough to give the box, as long as the node is not turned at a slant.
  // A transform can swap which corner comes out left or on top, so the smaller coordinate and the
  // absolute difference are taken.
  const plat::Affine m = n.worldMatrix();
  const plat::Vec2 a = cam.worldToScreen(m.apply({r.x, r.y, 0}));
  const plat::Vec2 b = cam.worldToScreen(m.apply({r.x + r.w, r.y + r.h, 0}));
  // One decimal keeps the dump short and steady: 12.34 becomes 12.3.
  const auto round1 = [](float v) { return std::round(double(v) * 10) / 10; };
  return {round1(std::min(a.x, b.x)), round1(std::min(a.y, b.y)), round1(std::fabs(b.x - a.x)),
          round1(std::fabs(b.y - a.y))};
}

// A missing node and a hidden one both give null, so lookups that may fail can be passed in
// unchecked.
json boxOf(const plat::Camera& cam, const plat::Node* n) {
  if (!n || !n->activeInHierarchy()) return nullptr;
  return screenRect(cam, *n, n->localRect());
}

void fillLayout(Driver& d, json& j) {
  GamePlay* gp = GamePlay::instance();
  BlockManager* board = BlockManager::instance();
  BlockTrayManager* tray = BlockTrayManager::instance();
  // The whole field is null unless the game screen is active, so stale positions of a hidden
  // screen are not reported.
  if (!gp || !board || !tray || !gp->node().activeInHierarchy()) {
    j["layout"] = nullptr;
    return;
  }
  const plat::Camera& cam = d.engine().camera();
  plat::Node* content = gp->node().findChild("GamePlay-Content");
  json out;
  out["board"] = boxOf(cam, &board->node());
  out["tray"] = boxOf(cam, tray->blockContainer.get());
  json slots = json::array();
  for (plat::Node* slot : tray->slots()) {
    // A slot is where its hit area takes presses.
    const auto* hit = slot->getComponent<plat::BoxCollider2D>();
    // The collider's offset is its centre, while a rectangle starts at a corner, hence the half
    // size taken off: offset 0 and width 100 give x from -50 to 50. A slot without a collider
    // falls back to its own box.
    slots.push_back(
        hit ? screenRect(cam, *slot,
                         {hit->offset.x - hit->size.x / 2, hit->offset.y - hit->size.y / 2, hit->size.x, hit->size.y})
            : boxOf(cam, slot));
  }
  out["slots"] = slots;
  json boosters = json::array();
  if (BoosterManager* b = BoosterManager::instance())
    for (plat::Ref<plat::Button>* r : {&b->btnBoom, &b->btnClearRow, &b->btnClearColumn, &b->btnVideo})
      if (plat::Button* button = r->get(); button && button->node().activeInHierarchy())
        boosters.push_back(boxOf(cam, &button->node()));
  out["boosters"] = boosters;
  out["pause"] = boxOf(cam, content ? content->find("TopBar/PauseButton") : nullptr);
  plat::Text* score = gp->txtScore.get();
  out["score"] = boxOf(cam, score ? &score->node() : nullptr);
  out["best"] = boxOf(cam, content ? content->find("TopBar/Best") : nullptr);
  j["layout"] = out;
}

void fillPopups(Driver& d, json& j) {
  json list = json::array();
  const plat::Camera& cam = d.engine().camera();
  // Bounds are in the popup node's own units and go through the same conversion as the layout
  // boxes. Scale and alpha keep three decimals.
  for (const Popup* p : Popup::showing(d.engine().scene())) {
    const plat::Node& n = p->node();
    list.push_back({{"kind", Popup::kindName(p->kind)},
                    {"text", p->text()},
                    {"rect", screenRect(cam, n, p->bounds())},
                    {"scale", std::round(double(p->shownScale()) * 1000) / 1000},
                    {"alpha", std::round(double(p->alpha()) * 1000) / 1000}});
  }
  j["popups"] = list;
}

void fillCursorFits(json& j) {
  GamePlay* gp = GamePlay::instance();
  // Three outcomes: true, false, or null when there is no game or it has no answer to give.
  const std::optional<bool> fits = gp ? gp->cursorFits() : std::nullopt;
  j["cursor_fits"] = fits ? json(*fits) : json(nullptr);
}

}  // namespace

void addLookCommands(Driver& driver) {
  // The driver is captured by reference, so it must outlive the calls of these fields.
  driver.addDumpField([&driver](json& j) { fillLayout(driver, j); });
  driver.addDumpField([&driver](json& j) { fillPopups(driver, j); });
  driver.addDumpField(fillCursorFits);
}

}  // namespace varnel
