#pragma once
#include <string>

#include "engine/component.h"
#include "engine/label.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "persistence/constants.h"

namespace plat {
class Text;
}

namespace varnel {

// The game over screen: score and best score, retry, home, close, watch and
// save the replay, share, rate and leaderboard.
class GameOver : public plat::Component {
 public:
  // The store listing: the same setting the main screen uses.
  static constexpr const char* kStoreLink = Constants::OneLinkURL;

  plat::Ref<plat::Text> txtScore, txtBestScore;
  // "New best!", shown with a short celebration when the game beat the best.
  plat::Ref<plat::Text> txtNewBest;
  // A short line that appears over the buttons, for answers of the platform.
  plat::Ref<plat::Text> txtNotice;
  // The notice's colour on the dark and on the light theme.
  plat::Color noticeDark = plat::Color::white(), noticeLight = plat::Color{0.40f, 0.45f, 0.62f, 1};

  void setScore(int score, int best);
  void showNewBest(bool beat);
  void OnRetryButtonPressed();
  void OnHomeButtonPressed();
  void OnCloseButtonPressed();
  void OnShareButtonPressed();
  void OnRateButtonPressed();
  // The finished game, watched in the replay viewer (back comes here) or
  // saved to a file.
  void OnWatchButtonPressed();
  void OnSaveReplayButtonPressed();
  void OnLeaderboardButtonPressed();
  void showNotice(const plat::Label& text);
  void hideNotice();
  // The share text: the best score as this screen shows it, and the mode.
  plat::Label shareText() const;

 protected:
  void onEnable() override;
  void start() override;

 private:
  bool recorded_ = false;
  // The input gate with its 0.5 s lock.
  bool canInput();
};

}  // namespace varnel
