#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/translation.h"
#include "persistence/game_history.h"

namespace plat {
class Node;
class Text;
}  // namespace plat

namespace varnel {

// The kept games of one mode and board, to watch: the best game first,
// then the latest, newest first, a page of kRows at a time. A row opens the
// viewer; back from it comes to the statistics of the same board. Each row
// says when the game began and its score; the best game's wears a crown.
class ReplayList : public plat::Component {
 public:
  static constexpr int kRows = 5;
  struct Row {
    plat::Ref<plat::Node> button, crown;
    plat::Ref<plat::Text> when, score;
  };
  std::vector<Row> rows;
  plat::Ref<plat::Text> txtBoard, txtPage, txtEmpty;
  plat::Ref<plat::Node> previous, next;
  int page = 0;

  // Lists the board's kept games; `title` names the board ("Classic 8x8").
  void showBoard(const history::Board& board, const plat::Msg& title);
  void showPage(int index);
  void OnRowPressed(int row);
  int pages() const;
  const std::vector<history::KeptGame>& games() const { return games_; }

 private:
  history::Board board_;
  std::vector<history::KeptGame> games_;
};

// "2025-03-01T12:00:00Z" as a row shows it: "2025-03-01 12:00".
std::string shownStart(const std::string& started);

}  // namespace varnel
