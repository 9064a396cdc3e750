/*
 * Runs the settings screen's language and statistics buttons, and the statistics pages themselves.
 * Each way of choosing a page ends in show, which keeps the index in `page`, reads that board's
 * totals from the preferences and fills the texts and bars. board() turns the page back into the
 * mode and board that the records and the replay list are asked for.
 */
#include "shell/settings_screens.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "persistence/game_history.h"
#include "presentation/play_settings.h"
#include "replay/replay_list.h"
#include "shell/common_dialog.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"
#include "shell/language_screen.h"
#include "shell/main_screen.h"

namespace varnel {

// SettingsScreen ------------------------------------------------------------

void SettingsScreen::update() {
  plat::Engine* e = scene().engine();
  // Polled on each update, but the text is only written again when the setting differs from the
  // one last shown.
  if (!e || e->languages().setting() == languageShown_) return;
  languageShown_ = e->languages().setting();
  if (plat::Text* t = txtLanguage.get()) t->text = LanguageSetting::buttonLabel(*e);
}

void SettingsScreen::OnLanguagePressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  if (auto* gc = GameController::instance()) gc->SpawnUIScreen("Language", true);
}

void SettingsScreen::OnStatisticsPressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  if (auto* gc = GameController::instance()) gc->SpawnUIScreen("Statistics", true);
}

// StatisticsScreen ----------------------------------------------------------

const StatisticsScreen::Page StatisticsScreen::kPageList[kPages] = {
    {GameMode::classic, false, plat::trc("statistics page", "Classic 8x8")},
    {GameMode::classic, true, plat::trc("statistics page", "Classic 10x10")},
    {GameMode::boom, false, plat::trc("statistics page", "Boom 8x8")},
    {GameMode::boom, true, plat::trc("statistics page", "Boom 10x10")},
    {GameMode::time, false, plat::trc("statistics page", "Time 8x8")},
    {GameMode::time, true, plat::trc("statistics page", "Time 10x10")},
    {GameMode::hexa, false, plat::trc("statistics page", "Hexa")}};

// `large` is ignored for hexa, so either value gives page 6, while time with `large` gives 5. A
// pair that isn't in the list falls back to page 0.
int StatisticsScreen::pageOf(GameMode mode, bool large) {
  for (int i = 0; i < kPages; ++i)
    if (kPageList[i].mode == mode && (mode == GameMode::hexa || kPageList[i].large == large)) return i;
  return 0;
}

// Opens on the mode and board the main screen has selected.
void StatisticsScreen::start() {
  // A page already picked through showBoard is left alone.
  if (!chosen_) show(pageOf(GamePlay::GamePlayMode, MainScreen::isboardFill));
}

void StatisticsScreen::showBoard(const history::Board& b) {
  // Set so that start, if it runs after this call, doesn't put the main screen's selection in
  // place of the requested page.
  chosen_ = true;
  show(pageOf(b.mode, b.board == BoardKind::square10));
}

history::Board StatisticsScreen::board() const {
  const Page& p = kPageList[page];
  // Hexa is answered first: its entry has `large` false and would otherwise come out as the 8x8
  // square board.
  if (p.mode == GameMode::hexa) return {p.mode, BoardKind::hex};
  return {p.mode, p.large ? BoardKind::square10 : BoardKind::square8};
}

void StatisticsScreen::OnWatchPressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  GameController* gc = GameController::instance();
  // The list is spawned first and then told which board to show; without a controller or a spawned
  // screen, nothing more happens.
  plat::Node* list = gc ? gc->SpawnUIScreen("Replays", true) : nullptr;
  if (auto* l = list ? list->getComponent<ReplayList>() : nullptr) l->showBoard(board(), kPageList[page].title);
}

void StatisticsScreen::show(int index) {
  // Has to be set before board() is called below, since that reads `page`. The clamp keeps the
  // index inside kPageList for any caller.
  page = std::clamp(index, 0, kPages - 1);
  plat::Engine* e = scene().engine();
  if (!e) return;
  const Page& p = kPageList[page];
  const StatTotals s = history::totals(e->prefs(), board());
  if (plat::Text* t = txtPage.get()) t->text = p.title;
  // The order here is the order of the rows in `values`; changing one without the other puts
  // numbers beside the wrong captions.
  const long long shown[kRows] = {s.games, s.best, s.average(), s.lines, s.longestStreak};
  for (int i = 0; i < kRows && i < int(values.size()); ++i)
    if (plat::Text* t = values[size_t(i)].get()) t->text = plat::Label::number(shown[i]);
  // Bars are scaled to the highest recent score, not to the best ever. With a top of 200, a score
  // of 50 is 150 * 50 / 200 = 37.5 high, and a score of 2 comes to 1.5 and is raised to 4. A top
  // of 0 skips the division.
  const int top = s.recent.empty() ? 0 : *std::max_element(s.recent.begin(), s.recent.end());
  for (int i = 0; i < int(bars.size()); ++i) {
    plat::Node* bar = bars[size_t(i)].get();
    if (!bar) continue;
    const bool used = i < int(s.recent.size());
    // Set both ways, because the same bars serve all the pages: one hidden for a page with few
    // games must come back on a fuller one.
    bar->setActive(used);
    if (!used) continue;
    // A score of 0 still shows a sliver, so the game is seen in the chart.
    const float h = top > 0 ? std::max(4.0f, kChartHeight * float(s.recent[size_t(i)]) / float(top)) : 4.0f;
    bar->setSizeDelta({bar->rectSize().x, h});
  }
  // The text's node is switched, not its wording, so the message shows exactly when the page has
  // no recent scores.
  if (plat::Node* n = txtEmpty.get() ? &txtEmpty->node() : nullptr) n->setActive(s.recent.empty());
}

}  // namespace varnel
