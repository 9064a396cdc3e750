#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "persistence/game_history.h"
#include "rules/game_mode.h"

namespace plat {
class Engine;
class Node;
class Text;
}  // namespace plat

namespace varnel {

// The main screen's settings: sound, music and theme (their own buttons),
// reduce motion, high contrast and large gems (SettingSwitch rows), the
// language and the way to the statistics.
class SettingsScreen : public plat::Component {
 public:
  plat::Ref<plat::Text> txtLanguage;

  void OnStatisticsPressed();
  void OnLanguagePressed();

 protected:
  // The language's label follows a switch made on the language list.
  void update() override;

 private:
  std::string languageShown_;
};

// One page per mode and board: games played, best, average, lines cleared,
// longest streak and a bar chart of the recent scores, read from the
// finished games' records (game_history.h), and the way to watch the kept
// games.
class StatisticsScreen : public plat::Component {
 public:
  struct Page {
    GameMode mode;
    bool large;
    plat::Msg title;
  };
  static constexpr int kPages = 7;
  static const Page kPageList[kPages];
  static constexpr int kRows = 5;
  static constexpr int kBars = 10;
  static constexpr float kChartHeight = 150;

  plat::Ref<plat::Text> txtPage;
  std::vector<plat::Ref<plat::Text>> values;  // kRows, in the order above
  std::vector<plat::Ref<plat::Node>> bars;    // kBars, oldest score first
  plat::Ref<plat::Text> txtEmpty;
  int page = 0;

  // The page of a mode and board (hexa has one).
  static int pageOf(GameMode mode, bool large);
  void show(int index);
  // Opens on the page of `board` (not the main screen's choice).
  void showBoard(const history::Board& board);
  history::Board board() const;
  // The list of the page's kept games, to watch.
  void OnWatchPressed();
  void OnNextPressed() { show((page + 1) % kPages); }
  void OnPreviousPressed() { show((page + kPages - 1) % kPages); }

 protected:
  void start() override;

 private:
  bool chosen_ = false;
};

}  // namespace varnel
