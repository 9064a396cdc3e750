/*
 * Runs the main menu: choosing a mode, switching the board size, starting a game, and the buttons
 * for share, leaderboard, rating and settings. The mode is kept in GamePlay::GamePlayMode and the
 * board size in the static isboardFill, so both outlast one instance of this screen. A mode press
 * goes through SelectGameMode, which sets the mode and then refreshes the highlight, the Play
 * label, the size button and the best score from it. Play goes through firstPlay or straight to
 * OpenScreen, depending on the mode. Messages from any of these paths share one notice box and one
 * timer.
 */
#include "shell/main_screen.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "persistence/constants.h"
#include "persistence/game_data_manager.h"
#include "shell/common_dialog.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"

namespace varnel {

namespace {

const char* const kStoreLink = Constants::OneLinkURL;
constexpr double kNoticeSeconds = 2.0;
const char* const kBoardConfirm = "Board-Confirm";

// The order is a stored format as well as the button order: SwitchButton saves the index, and the
// next launch maps it back through this table. Moving an entry would make a saved 2 select
// something other than time.
const GameMode kButtonModes[MainScreen::kModeButtons] = {GameMode::classic, GameMode::boom, GameMode::time,
                                                         GameMode::hexa};

}  // namespace

// ButtonSwitchMainScreen ----------------------------------------------------

void ButtonSwitchMainScreen::VisibleHighlight(bool visible) {
  for (auto& h : HighLight)
    if (plat::Node* n = h.get()) n->setActive(visible);
}

// The range check comes before any change, so a bad index leaves the highlight, currentButton and
// the stored mode as they were. With four highlights, 0 to 3 are accepted and 4 is not.
void ButtonSwitchMainScreen::SwitchButton(int position) {
  if (position < 0 || position >= int(HighLight.size())) return;
  currentButton = position;
  VisibleHighlight(false);
  if (plat::Node* n = HighLight[size_t(position)].get()) n->setActive(true);
  if (plat::Engine* e = scene().engine()) e->prefs().setInt(kGameModeKey, position);
}

// Both arguments are ignored: the highlight is drawn again from currentButton, and nothing is
// stored.
void ButtonSwitchMainScreen::ActiveButtonModeFollowBoard(int, int) {
  VisibleHighlight(false);
  if (currentButton >= 0 && currentButton < int(HighLight.size()))
    if (plat::Node* n = HighLight[size_t(currentButton)].get()) n->setActive(true);
}

// MainScreen ----------------------------------------------------------------

bool MainScreen::isboardFill = false;

std::optional<GameMode> MainScreen::modeOfButton(int index) {
  if (index < 0 || index >= kModeButtons) return std::nullopt;
  return kButtonModes[index];
}

// The inverse of modeOfButton; a mode that has no button gives nullopt.
std::optional<int> MainScreen::buttonOfMode(GameMode mode) {
  for (int i = 0; i < kModeButtons; ++i)
    if (kButtonModes[i] == mode) return i;
  return std::nullopt;
}

plat::Label MainScreen::boardLabel(bool large, bool atStart) {
  // TRANSLATORS: the board-size button; %s is the size, 8x8 or 10x10. Keep
  // the <color> tags around the word for "board".
  plat::Label label = plat::tr("<color=#FFD54D>Board</color> %s");
  // `atStart` makes no difference to the large board; the trailing blanks belong to 8x8 alone.
  if (large) return label.arg("10x10");
  return label.arg(atStart ? "8x8  " : "8x8");
}

plat::Label MainScreen::shareText() {
  // TRANSLATORS: the text a share sends; %s is the game's store link.
  return plat::Label(plat::tr("Hey! Varnel is a great game! Would you like to play?\n%s")).arg(kStoreLink);
}

std::string MainScreen::boardLabelText() const {
  plat::Text* t = _text.get();
  return t ? t->text.str() : std::string();
}

std::string MainScreen::playLabelText() const {
  plat::Text* t = txtPlay.get();
  return t ? t->text.str() : std::string();
}

// Keeps `atStart` so that followSelectedMode can write the label again in the same form. It stays
// true until switchBoard writes the label with false.
void MainScreen::setLabel(bool atStart) {
  labelAtStart_ = atStart;
  if (plat::Text* t = _text.get()) t->text = boardLabel(isboardFill, atStart);
}

// Hexa returns before the board size is touched, so isboardFill keeps the square modes' size. With
// 10x10 set, choosing hexa and then a square mode without a stored game still shows 10x10; a
// stored game's own size would replace it.
void MainScreen::followSelectedMode() {
  const bool hexa = GamePlay::GamePlayMode == GameMode::hexa;
  auto* data = GameDataManager::instance();
  if (plat::Text* t = txtPlay.get())
    t->text = data && data->hasStoredGame(GamePlay::GamePlayMode) ? plat::tr("Continue") : plat::tr("Play");
  if (plat::Node* b = sizeButton.get()) b->setActive(!hexa);
  if (hexa) return;
  if (data)
    if (auto large = data->storedBoardOf(GamePlay::GamePlayMode)) isboardFill = *large;
  setLabel(labelAtStart_);
}

void MainScreen::start() {
  if (auto* gc = GameController::instance()) gc->PushWindow(&node());
  setLabel(true);
  // Must be filled before SelectGameMode below, which skips the highlight while this reference is
  // empty.
  if (auto* sw = node().getComponent<ButtonSwitchMainScreen>()) buttonSwitch = sw->ref<ButtonSwitchMainScreen>();
  plat::Engine* e = scene().engine();
  // A first launch has no stored index and gets 0, classic. A stored index outside the table
  // leaves GamePlayMode as it was, but the labels are still refreshed.
  SelectGameMode(e ? e->prefs().getInt(ButtonSwitchMainScreen::kGameModeKey, 0) : 0);
  if (e && !e->prefs().notice().empty()) showNotice(e->prefs().notice());
}

// The mode is set first because followSelectedMode and showBestScore both read GamePlayMode;
// called earlier, they would show the previous mode's values.
void MainScreen::SelectGameMode(int IndexButtonSwitch) {
  playButtonClick(scene());
  if (auto mode = modeOfButton(IndexButtonSwitch)) GamePlay::GamePlayMode = *mode;
  if (ButtonSwitchMainScreen* sw = buttonSwitch.get()) sw->SwitchButton(IndexButtonSwitch);
  followSelectedMode();
  showBestScore();
}

void MainScreen::showBestScore() {
  plat::Text* t = txtBestScore.get();
  plat::Engine* e = scene().engine();
  if (!t || !e) return;
  // The key is built from the mode alone, so the 8x8 and 10x10 boards of a mode share one best
  // score. A mode without one shows 0.
  t->text = plat::Label::number(e->prefs().getInt("bestscore" + modeName(GamePlay::GamePlayMode), 0));
}

void MainScreen::OnNextButton() {
  // Hexa has one board; its stored game is not the switch's to drop.
  if (GamePlay::GamePlayMode == GameMode::hexa) return;
  auto* data = GameDataManager::instance();
  auto* gc = GameController::instance();
  // A stored game is on the board shown (the switch follows it), so a
  // switch would lose it: the player is asked first.
  if (data && data->storedBoardOf(GamePlay::GamePlayMode) && gc && hasScreen(kBoardConfirm)) {
    // The question is already on top: another press must not stack a second copy over it.
    if (plat::Node* top = gc->PeekWindow(); top && top->name() == kBoardConfirm) return;
    // The board in use now, so the message names the opposite size first. On 10x10 it reads
    // "Switching to 8x8 ends your 10x10 game."
    const bool large = isboardFill;
    if (plat::Node* dialog = gc->SpawnUIScreen(kBoardConfirm, true))
      if (auto* d = dialog->getComponent<CommonDialog>())
        if (plat::Text* t = d->MessageText.get())
          // TRANSLATORS: the first %s is the new board's size, the second the size of the game in progress.
          t->text = plat::Label(plat::tr("Switching to %s ends your %s game."))
                        .arg(large ? "8x8" : "10x10")
                        .arg(large ? "10x10" : "8x8");
    // Nothing has changed yet: isboardFill and the stored game stay as they are unless switchBoard
    // is called later.
    return;
  }
  switchBoard(false);
}

void MainScreen::switchBoard(bool dropStoredGame) {
  if (GamePlay::GamePlayMode == GameMode::hexa) return;
  isboardFill = !isboardFill;
  if (auto* data = GameDataManager::instance(); data && dropStoredGame) {
    plat::Log::info("The stored " + modeName(GamePlay::GamePlayMode) + " game was dropped for a new board");
    data->ResetGameData();
    // Written here by hand because only the size label is refreshed below; with the game dropped,
    // "Continue" would no longer be true.
    if (plat::Text* t = txtPlay.get()) t->text = plat::tr("Play");
  }
  setLabel(false);
}

bool MainScreen::hasScreen(const std::string& name) const {
  plat::Engine* e = scene().engine();
  return e && e->resources().has("UIScreens/" + name);
}

// Classic and hexa pass through firstPlay, which may open a guided game; boom and time have none
// and open directly.
void MainScreen::OnPlayGamePressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  switch (GamePlay::GamePlayMode) {
    case GameMode::classic: firstPlay("Classic_playedBefore", "GamePlay_help", "GamePlay"); break;
    case GameMode::hexa: firstPlay("Hex_playedBefore", "GamePlay_hex_help", "GamePlay_hex"); break;
    case GameMode::boom: OpenScreen("GamePlayBoom"); break;
    case GameMode::time: OpenScreen("GamePlayTime"); break;
  }
}

void MainScreen::firstPlay(const char* playedKey, const std::string& helpScreen, const std::string& gameScreen) {
  plat::Engine* e = scene().engine();
  auto* gc = GameController::instance();
  if (!e || !gc) return;
  // Any value but 0 means the mode has been played, so from the second time on the normal path
  // with its check for a stored game is taken.
  if (e->prefs().getInt(playedKey, 0) != 0) {
    OpenScreen(gameScreen);
    return;
  }
  // Marked and saved before the guided game opens, so a player who leaves it half way, or closes
  // the app, isn't sent through it again.
  e->prefs().setInt(playedKey, 1);
  e->prefs().save();
  auto* data = GameDataManager::instance();
  // The first game starts fresh, without looking for a stored one.
  if (hasScreen(helpScreen)) {
    if (data) {
      // Set before the screen is spawned, so the flag and the new document are in place by the
      // time the guided game is created.
      data->isHelpRunning = 1;
      data->newDocument();
    }
    plat::Node* help = gc->SpawnUIScreen(helpScreen, true);
    // The hexa guided game takes the classic one's node name, so a lookup by that name finds
    // either.
    if (help && helpScreen == "GamePlay_hex_help") help->setName("GamePlay_help");
    return;
  }
  if (data) data->newDocument();
  gc->SpawnUIScreen(gameScreen, true);
}

void MainScreen::OpenScreen(const std::string& nameScene) {
  auto* gc = GameController::instance();
  if (!gc) return;
  // Opening a game replaces this screen; a mode without its screen yet must
  // not leave the player on an empty stack.
  if (!hasScreen(nameScene)) {
    showNotice(plat::tr("This mode is coming soon"));
    return;
  }
  auto* data = GameDataManager::instance();
  // True ends the opening here, before newDocument. The order matters: a new document made first
  // would be in place before the last game had been looked at.
  if (data && data->CheckForLastStatus()) return;
  if (data) data->newDocument();
  gc->SpawnUIScreen(nameScene, true);
}

void MainScreen::OnShareButtonPressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  auto* gc = GameController::instance();
  if (!gc) return;
  // An empty label means the share has nothing to tell the player, so no notice is shown.
  if (const plat::Label notice = GameController::shareNotice(gc->AndroidShare(shareText())); !notice.empty())
    showNotice(notice);
}

void MainScreen::OnLeaderboardButtonPressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  auto* gc = GameController::instance();
  if (!gc) return;
  // The board covers this screen: a notice left from the sign-in goes.
  hideNotice();
  // Signed out this only signs in; a second press opens the board.
  gc->ShowLeaderboard([self = ref<MainScreen>()](bool ok) {
    if (MainScreen* ms = self.get())
      ms->showNotice(ok ? plat::tr("Signed in: tap again for the leaderboard")
                        : plat::tr("No leaderboard on this device"));
  });
}

void MainScreen::OnRateButtonPressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  plat::Engine* e = scene().engine();
  if (!e) return;
  if (!e->services().openLink(kStoreLink)) showNotice(plat::tr("The store can't be opened here"));
}

void MainScreen::OnSettingsButtonPressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  if (auto* gc = GameController::instance()) gc->SpawnUIScreen("Settings", true);
}

// The timer is cancelled along with hiding the box, so no old hide is left waiting for a later
// notice.
void MainScreen::hideNotice() {
  cancelInvoke("HideNotice");
  if (plat::Node* box = Notice.get()) box->setActive(false);
}

void MainScreen::showNotice(const plat::Label& message) {
  plat::Log::debug("Notice: " + message.str());
  plat::Node* box = Notice.get();
  if (plat::Text* t = txtNotice.get()) t->text = message;
  if (!box) return;
  box->setActive(true);
  // Drops the hide still waiting from an earlier notice, so each message gets its full time. With
  // one shown at 0 s and another at 1.5 s, the box closes at 3.5 s and not at 2 s.
  cancelInvoke("HideNotice");
  invoke("HideNotice", kNoticeSeconds, [r = Notice] {
    if (plat::Node* n = r.get()) n->setActive(false);
  });
}

}  // namespace varnel
