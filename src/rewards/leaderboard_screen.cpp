/*
 * Fills the leaderboard rows from scores handed over by the engine's service.
 * installLeaderboardView registers the callback that spawns the screen and passes the scores to
 * show, which keeps in each board the list it displays; listed returns those same lists by title.
 */
#include "rewards/leaderboard_screen.h"

#include <cctype>
#include <vector>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_text.h"
#include "shell/common_dialog.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"

namespace varnel {

void LeaderboardScreen::show(const plat::LeaderboardScores& scores) {
  for (Board& b : boards) {
    auto it = scores.find(b.id);
    // A board the service sent nothing for gets an empty list, which hides its rows and shows its
    // empty text.
    b.listed = it == scores.end() ? std::vector<std::int64_t>{} : it->second;
    // A best of 0 reported by an older build is no place on the board.
    std::erase_if(b.listed, [](std::int64_t v) { return v <= 0; });
    // Nothing is sorted here, so ranks follow the order received: 900, 0, 400 becomes 900 and 400
    // at ranks 1 and 2, with the other three rows hidden.
    if (b.listed.size() > size_t(kRows)) b.listed.resize(kRows);
    for (int i = 0; i < kRows; ++i) {
      const bool used = i < int(b.listed.size());
      if (plat::Node* r = b.row[i].get()) r->setActive(used);
      if (!used) continue;
      if (plat::Text* t = b.rank[i].get()) t->text = plat::Label::number(i + 1);
      if (plat::Text* t = b.score[i].get()) t->text = plat::Label::number(b.listed[size_t(i)]);
    }
    if (plat::Node* e = b.empty.get()) e->setActive(b.listed.empty());
  }
}

std::map<std::string, std::vector<std::int64_t>> LeaderboardScreen::listed() const {
  std::map<std::string, std::vector<std::int64_t>> out;
  for (const Board& b : boards) {
    std::string key = b.title;
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    out[key] = b.listed;
  }
  return out;
}

void LeaderboardScreen::OnCloseButtonPressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  if (auto* gc = GameController::instance()) gc->OnCloseButtonPressed();
}

void installLeaderboardView(plat::Engine& engine) {
  engine.services().setLeaderboardView([](const plat::LeaderboardScores& scores) {
    GameController* gc = GameController::instance();
    if (!gc) return;
    plat::Node* screen = gc->SpawnUIScreen("Leaderboard", true);
    if (!screen) return;
    if (auto* view = screen->getComponent<LeaderboardScreen>()) view->show(scores);
  });
}

}  // namespace varnel
