#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "persistence/constants.h"
#include "rules/game_mode.h"

namespace plat {
class Node;
class Text;
}  // namespace plat

namespace varnel {

// Shows which mode button is selected and remembers it in "GameMode".
class ButtonSwitchMainScreen : public plat::Component {
 public:
  static constexpr const char* kGameModeKey = Constants::gameModeKey;

  std::vector<plat::Ref<plat::Node>> HighLight;  // one per mode button, in button order
  int currentButton = 0;
  // Filled in by the template; nothing reads them.
  std::vector<plat::Ref<plat::Node>> button;
  std::vector<std::string> SpriteOn, SpriteOff;

  void VisibleHighlight(bool visible);
  // Highlights button `position` and stores it; other indexes do nothing.
  void SwitchButton(int position);
  void ActiveButtonModeFollowBoard(int position, int length);
};

// The menu the game opens on: four mode buttons, the board-size switch,
// play, share, leaderboard and rate.
class MainScreen : public plat::Component {
 public:
  // The board size of the square modes: true for 10x10. Not stored; a
  // launch starts on 8x8, or on the size of the selected mode's stored game.
  static bool isboardFill;
  static constexpr int kModeButtons = 4;

  plat::Ref<plat::Text> _text;       // the board-size label
  plat::Ref<plat::Node> sizeButton;  // hidden while hexa is selected
  plat::Ref<plat::Text> txtPlay;     // "Continue" while the mode has a stored game
  plat::Ref<ButtonSwitchMainScreen> buttonSwitch;
  plat::Ref<plat::Text> txtBestScore;  // best score of the selected mode
  // A short message, such as a service being unavailable; hides itself.
  plat::Ref<plat::Node> Notice;
  plat::Ref<plat::Text> txtNotice;

  // Mode of a mode button: 0 classic, 1 boom, 2 time, 3 hexa.
  static std::optional<GameMode> modeOfButton(int index);
  static std::optional<int> buttonOfMode(GameMode mode);
  // The label text; the start of the screen writes 8x8 with two trailing blanks.
  static plat::Label boardLabel(bool large, bool atStart);
  static plat::Label shareText();

  void SelectGameMode(int IndexButtonSwitch);
  void OnPlayClassicButtonPressed() { SelectGameMode(0); }
  void OnPlayBoomButtonPressed() { SelectGameMode(1); }
  void OnPlayTimeButtonPressed() { SelectGameMode(2); }
  void OnPlayHexaButtonPressed() { SelectGameMode(3); }
  void OnNextButton();
  // Flips the board size; with `dropStoredGame` the selected mode's stored
  // game goes too (the player said yes to losing it).
  void switchBoard(bool dropStoredGame);
  void OnPlayGamePressed();
  void OpenScreen(const std::string& nameScene);
  void OnShareButtonPressed();
  void OnLeaderboardButtonPressed();
  void OnRateButtonPressed();
  void OnSettingsButtonPressed();

  void showNotice(const plat::Label& message);
  void hideNotice();
  std::string boardLabelText() const;
  std::string playLabelText() const;

 protected:
  void start() override;

 private:
  void setLabel(bool atStart);
  // The switch follows the selected mode: hidden for hexa, and on the size
  // of the mode's stored game so that the label says what Play resumes.
  void followSelectedMode();
  bool labelAtStart_ = true;
  void showBestScore();
  // The first game of classic or hexa: the guided game when there is one.
  void firstPlay(const char* playedKey, const std::string& helpScreen, const std::string& gameScreen);
  bool hasScreen(const std::string& name) const;
};

}  // namespace varnel
