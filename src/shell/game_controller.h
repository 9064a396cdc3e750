#pragma once
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"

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
  float scaleBlock = 1.0f;
  bool isGameOver = false;
  std::vector<plat::Ref<plat::Node>> WindowStack;

  plat::Node* SpawnUIScreen(const std::string& name, bool doAddToStack);
  void PushWindow(plat::Node* window);
  plat::Node* PopWindow();
  plat::Node* PeekWindow() const;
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
  // Names of the open screens, bottom first; destroyed ones are left out.
  std::vector<std::string> stackNames() const;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;
};

}  // namespace varnel
