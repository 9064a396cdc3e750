#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/focus_ring.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "engine/services.h"
#include "rules/game_mode.h"

namespace plat {
class Node;
}

namespace varnel {

// The application controller: turns screen names into live screens and keeps
// the window stack; handles the back key.
class GameController : public plat::Component {
 public:
  static GameController* instance();
  static bool isGameplayScreen(const std::string& name);

  plat::Ref<plat::Node> UICanvas;
  // A held piece's scale in its slot is 0.96 (0.93 on the hexagon) times
  // this: the open game screen's layout sets it so its cells match the board's.
  float scaleBlock = 1.0f;
  bool isGameOver = false;
  std::vector<plat::Ref<plat::Node>> WindowStack;

  plat::Node* SpawnUIScreen(const std::string& name, bool doAddToStack);
  void PushWindow(plat::Node* window);
  plat::Node* PopWindow();
  plat::Node* PeekWindow() const;
  // The keys' focus ring over the buttons of the screen, dialog or panel on
  // top; none on a game board in play, where the keys play.
  plat::FocusRing* focusRing() const { return focusRing_.get(); }
  // Pops without the log line, as the other screens do.
  plat::Node* popTop();
  // Takes `window` off the stack wherever it is; for screens that close
  // themselves while another may have opened over them.
  void RemoveWindow(plat::Node* window);
  void OnBackButtonPressed();
  void OnCloseButtonPressed() { OnBackButtonPressed(); }
  void RestartGamePlay();
  void UpdateLaunchFrequency();
  int getLaunchCount() const;

  // The confirmation dialogs' yes buttons.
  void OnQuitGameConfirmed();
  void OnQuitPlayConfirmed();
  void OnBoardSwitchConfirmed();
  // Sharing and the leaderboard (game_controller_social.cpp).
  plat::ShareResult AndroidShare(const plat::Label& ShareMsg);
  // What a share button tells the player after it: nothing when a share
  // sheet showed.
  static plat::Label shareNotice(plat::ShareResult result);
  // `then` hears the answer once it has been handled.
  void AuthenticateToGameCenter(std::function<void(bool ok)> then = {});
  // Signed out it only signs in; `onSignIn` hears that answer.
  void ShowLeaderboard(std::function<void(bool ok)> onSignIn = {});
  void ReportScore();
  // The board a mode reports to: hexa's own, every other mode the classic one.
  static const char* leaderboardOfMode(GameMode mode);

  // Names of the open screens, bottom first; destroyed ones are left out.
  std::vector<std::string> stackNames() const;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  // Where the keys move the focus: the top window, or what is open over a board.
  plat::Node* focusRoot() const;
  plat::Ref<plat::FocusRing> focusRing_;
  // The run's first screen comes up without the fade between screens.
  bool screenShown_ = false;
};

}  // namespace varnel
