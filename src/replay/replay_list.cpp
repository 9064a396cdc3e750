/*
 * Shows a board's kept games in a fixed set of rows and starts the viewer for the one pressed.
 * showBoard loads the games once; paging then only moves a window over that loaded list. Row
 * numbers are turned into game indexes by the same sum when drawing and when pressed, so the two
 * must stay in step.
 */
#include "replay/replay_list.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_text.h"
#include "replay/replay_opening.h"
#include "replay/replay_viewer.h"
#include "shell/common_dialog.h"
#include "shell/input_manager.h"

namespace varnel {

// Needs 16 characters with "T" at index 10; a text of another shape comes back unchanged.
std::string shownStart(const std::string& started) {
  // Date and minute of the record's UTC time, as written.
  if (started.size() >= 16 && started[10] == 'T') return started.substr(0, 10) + " " + started.substr(11, 5);
  return started;
}

void ReplayList::showBoard(const history::Board& board, const plat::Msg& title) {
  board_ = board;
  if (plat::Text* t = txtBoard.get()) t->text = title;
  plat::Engine* e = scene().engine();
  games_ = e ? history::watchable(e->prefs(), board) : std::vector<history::KeptGame>{};
  showPage(0);
}

// Rounds up, and an empty list still has one page: 0 games give 1, 5 give 1, 6 give 2.
int ReplayList::pages() const { return std::max(1, (int(games_.size()) + kRows - 1) / kRows); }

void ReplayList::showPage(int index) {
  page = std::clamp(index, 0, pages() - 1);
  for (int i = 0; i < int(rows.size()); ++i) {
    // On page 1 (the second), row 2 shows game 1 * 5 + 2 = 7.
    const int at = page * kRows + i;
    plat::Node* button = rows[size_t(i)].button.get();
    if (!button) continue;
    button->setActive(at < int(games_.size()));
    if (at >= int(games_.size())) continue;
    const history::KeptGame& g = games_[size_t(at)];
    const std::string when = shownStart(g.started);
    if (plat::Node* crown = rows[size_t(i)].crown.get()) crown->setActive(g.best);
    if (plat::Text* t = rows[size_t(i)].when.get()) t->text = plat::Label::verbatim(when);
    if (plat::Text* t = rows[size_t(i)].score.get()) t->text = plat::Label::number(g.score);
  }
  if (plat::Text* t = txtEmpty.get()) t->node().setActive(games_.empty());
  const bool paged = pages() > 1;
  if (plat::Node* n = previous.get()) n->setActive(paged);
  if (plat::Node* n = next.get()) n->setActive(paged);
  if (plat::Text* t = txtPage.get()) {
    t->node().setActive(paged);
    t->text = plat::Label(countOf()).arg(page + 1).arg(pages());
  }
}

void ReplayList::OnRowPressed(int row) {
  const int at = page * kRows + row;
  // The gate is asked last, so a press on a row without a game never reaches it.
  if (at < 0 || at >= int(games_.size()) || !InputManager::gate()) return;
  playButtonClick(scene());
  // The list and what lies under it go: the game screen takes their place.
  watchFromStatistics(scene(), games_[size_t(at)].record, board_);
}

}  // namespace varnel
