#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class PrefStore;

// A share request in the shape of a phone's send intent: a plain text for
// whatever application the player picks.
struct ShareIntent {
  std::string action = "android.intent.action.SEND";
  std::string type = "text/plain";
  std::string text;  // the intent's EXTRA_TEXT
};

enum class ShareResult {
  Shown,   // a share sheet took the text
  Copied,  // no share sheet: the text is on the clipboard
  Failed,
};

// Reported scores by board, best first.
using LeaderboardScores = std::map<std::string, std::vector<std::int64_t>>;

// The store listing, the share sheet and the leaderboard service. Answers
// reach the caller on the main thread.
class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  // Opens a web address (the store listing); false when nothing opened it.
  virtual bool openLink(const std::string& url) = 0;
  virtual ShareResult share(const ShareIntent& intent) = 0;

  virtual void signIn(std::function<void(bool ok)> done) = 0;
  virtual bool isSignedIn() const = 0;
  virtual void reportScore(const std::string& board, std::int64_t score, std::function<void(bool ok)> done) = 0;
  // The service's own view of its boards.
  virtual void showLeaderboard() = 0;

  // A service without a view of its own hands its scores to this handler,
  // which the game sets to draw them.
  using LeaderboardView = std::function<void(const LeaderboardScores&)>;
  void setLeaderboardView(LeaderboardView view) { view_ = std::move(view); }

 protected:
  LeaderboardView view_;
};

// What the desktop offers for links and sharing: the browser and the
// clipboard, or a recorder of both for headless runs and tests.
class SystemAccess {
 public:
  virtual ~SystemAccess() = default;
  virtual bool openUrl(const std::string& url) = 0;
  virtual bool setClipboardText(const std::string& text) = 0;
  // The system's share sheet with the text; false where there is none (the
  // desktop), and the text goes on the clipboard instead.
  virtual bool showShareSheet(const std::string& text) {
    (void)text;
    return false;
  }
};

// SDL's browser and clipboard; the clipboard needs the video subsystem.
class DesktopSystemAccess : public SystemAccess {
 public:
  bool openUrl(const std::string& url) override;
  bool setClipboardText(const std::string& text) override;
};

// Opens nothing and touches no clipboard: remembers what it was asked.
class RecordingSystemAccess : public SystemAccess {
 public:
  bool openUrl(const std::string& url) override;
  bool setClipboardText(const std::string& text) override;

  std::vector<std::string> urls;         // every link opened, in order
  std::optional<std::string> clipboard;  // the text last copied
};

// The desktop's providers: links and sharing through a SystemAccess, and a
// leaderboard of this machine. Signing in always succeeds (for this run);
// each board keeps its best distinct reported scores, at most kKept, in the
// preference store under kKeyStem + board, as decimals joined by ','.
class LocalServices : public PlatformServices {
 public:
  static constexpr const char* kKeyStem = "LocalLeaderboard_";
  static constexpr std::size_t kKept = 5;

  // The system access is asked for at every call, so it can be replaced.
  LocalServices(PrefStore& prefs, std::function<SystemAccess&()> system);

  bool openLink(const std::string& url) override;
  ShareResult share(const ShareIntent& intent) override;
  void signIn(std::function<void(bool ok)> done) override;
  bool isSignedIn() const override { return signedIn_; }
  void reportScore(const std::string& board, std::int64_t score, std::function<void(bool ok)> done) override;
  void showLeaderboard() override;

  // A board's kept scores, best first; unreadable entries are logged and
  // left out.
  std::vector<std::int64_t> scoresOf(const std::string& board) const;
  // Every board that has a stored entry.
  LeaderboardScores scores() const;

  // Pure list handling, for the store's text.
  static std::vector<std::int64_t> parseScores(const std::string& text, std::vector<std::string>* bad = nullptr);
  static std::string formatScores(const std::vector<std::int64_t>& scores);
  // The kept list after a report: distinct, best first, at most kKept.
  static std::vector<std::int64_t> withScore(std::vector<std::int64_t> scores, std::int64_t score);

 private:
  PrefStore& prefs_;
  std::function<SystemAccess&()> system_;
  bool signedIn_ = false;
};

}  // namespace plat
