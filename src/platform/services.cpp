/*
 * Stands in for link, share and leaderboard services by logging each request. Links and shares
 * report false, and scores go no further than the log.
 */
#include "platform/services.h"

#include "platform/log.h"

namespace plat {

bool PlatformServices::openLink(const std::string& url) {
  Log::info("Open link: " + url);
  return false;
}

bool PlatformServices::shareText(const std::string& subject, const std::string& text) {
  Log::info("Share: " + subject + ": " + text);
  return false;
}

void PlatformServices::signIn(std::function<void(bool)> done) {
  Log::info("Leaderboard sign-in is not available on this platform");
  signedIn_ = false;
  // Runs before signIn returns, so a caller must be ready for the answer inside its own call; an
  // empty callback is allowed.
  if (done) done(false);
}

void PlatformServices::reportScore(const std::string& board, long score) {
  Log::info("Leaderboard " + board + ": score " + std::to_string(score));
}

void PlatformServices::showLeaderboard(const std::string& board) {
  Log::info("Leaderboard " + board + " is not available on this platform");
}

}  // namespace plat
