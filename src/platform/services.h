#pragma once
#include <functional>
#include <string>

namespace plat {

// What the desktop offers in place of a phone's store, share sheet and
// leaderboard service. The default answers with log lines, so the game can
// call every operation on any machine.
class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  // Opens a web address in the desktop's browser.
  virtual bool openLink(const std::string& url);
  // Shares a text; the desktop has no share sheet, so it is logged.
  virtual bool shareText(const std::string& subject, const std::string& text);

  // Leaderboard. The callback gets the sign-in result on the main thread.
  virtual void signIn(std::function<void(bool)> done);
  virtual bool isSignedIn() const { return signedIn_; }
  virtual void reportScore(const std::string& board, long score);
  virtual void showLeaderboard(const std::string& board);

 protected:
  bool signedIn_ = false;
};

}  // namespace plat
