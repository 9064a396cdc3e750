/*
 * Reports in each dump what the open screens show and what the game handed to the system. Screens
 * are found by walking the controller's window stack and asking each window's node for a
 * component. Links are given as news, those recorded since the dump before, so taking a dump
 * changes what the next one lists.
 */
#include "app/social_commands.h"

#include <memory>

#include "app/driver.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/services.h"
#include "engine/ui_text.h"
#include "rewards/game_over.h"
#include "rewards/leaderboard_screen.h"
#include "rewards/rate_us.h"
#include "shell/game_controller.h"
#include "shell/main_screen.h"

namespace varnel {

namespace {

using nlohmann::json;

// The text of a notice showing on an open screen, or null.
json noticeOf() {
  auto* gc = GameController::instance();
  if (!gc) return nullptr;
  json notice = nullptr;
  // The walk does not stop at a match, so with several notices showing the one latest in the stack
  // wins.
  for (auto& w : gc->WindowStack) {
    plat::Node* n = w.get();
    if (!n) continue;
    if (auto* ms = n->getComponent<MainScreen>()) {
      plat::Node* box = ms->Notice.get();
      if (box && box->activeInHierarchy() && ms->txtNotice) notice = ms->txtNotice->text.str();
    }
    if (auto* over = n->getComponent<GameOver>()) {
      // A notice faded to alpha 0 counts as gone although its node is still active.
      plat::Text* t = over->txtNotice.get();
      if (t && t->node().activeInHierarchy() && t->color.a > 0) notice = t->text.str();
    }
  }
  return notice;
}

json leaderboardOf() {
  auto* gc = GameController::instance();
  if (!gc) return nullptr;
  for (auto& w : gc->WindowStack)
    if (plat::Node* n = w.get())
      if (auto* view = n->getComponent<LeaderboardScreen>()) return view->listed();
  return nullptr;
}

}  // namespace

void addSocialDumpFields(Driver& driver) {
  // Shared, so that copies of the callback go on with one count.
  auto linksSeen = std::make_shared<size_t>(0);
  driver.addDumpField([&driver, linksSeen](json& j) {
    plat::Engine& e = driver.engine();
    j["notice"] = noticeOf();
    j["leaderboard"] = leaderboardOf();
    j["signed_in"] = e.services().isSignedIn();
    j["rate_us_count"] = RateUs::countRateUs;
    auto* recorded = dynamic_cast<plat::RecordingSystemAccess*>(&e.system());
    if (!recorded) {
      j["clipboard"] = nullptr;
      j["links"] = nullptr;
      return;
    }
    j["clipboard"] = recorded->clipboard ? json(*recorded->clipboard) : json(nullptr);
    json links = json::array();
    // A list shorter than the count has been emptied since, so reading starts at 0 again.
    // Otherwise, with 3 seen and 5 recorded, entries 3 and 4 are listed and the count becomes 5.
    if (*linksSeen > recorded->urls.size()) *linksSeen = 0;
    for (size_t i = *linksSeen; i < recorded->urls.size(); ++i) links.push_back(recorded->urls[i]);
    *linksSeen = recorded->urls.size();
    j["links"] = links;
  });
}

}  // namespace varnel
