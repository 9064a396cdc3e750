// The desktop's leaderboard: what a board keeps of the reported scores, and
// what it makes of a stored list it cannot read.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/services.h"

namespace plat {
namespace {

using Scores = std::vector<std::int64_t>;

// services is declared last, so prefs and system are built before it and outlive it. The lambda
// hands out system by reference on request.
class LocalBoard : public ::testing::Test {
 protected:
  PrefStore prefs;
  RecordingSystemAccess system;
  LocalServices services{prefs, [this]() -> SystemAccess& { return system; }};

  // The answer of one report.
  bool report(const std::string& board, std::int64_t score) {
    // The callback writes to these locals by reference, so reportScore() has to call it before
    // returning; called tells a refusal from no answer.
    bool answer = false, called = false;
    services.reportScore(board, score, [&](bool ok) {
      answer = ok;
      called = true;
    });
    EXPECT_TRUE(called);
    return answer;
  }
};

TEST_F(LocalBoard, KeepsTheBestDistinctScoresPerBoard) {
  EXPECT_FALSE(report("a", 10)) << "signed out: nothing is kept";
  EXPECT_TRUE(services.scores().empty());
  services.signIn({});
  ASSERT_TRUE(services.isSignedIn());
  // The eight reports hold seven distinct scores. The best five stay, 70 down to 20, while 10 and
  // 5 fall off although their reports still answer true.
  for (std::int64_t s : {50, 20, 50, 70, 10, 30, 40, 5}) EXPECT_TRUE(report("a", s));
  // 3000000000 is above 2147483647, the largest 32-bit signed value.
  EXPECT_TRUE(report("b", 3000000000LL)) << "scores are 64-bit";
  EXPECT_EQ(services.scoresOf("a"), (Scores{70, 50, 40, 30, 20}));
  EXPECT_EQ(prefs.getString("LocalLeaderboard_a"), "70,50,40,30,20");
  EXPECT_EQ(services.scores(), (LeaderboardScores{{"a", {70, 50, 40, 30, 20}}, {"b", {3000000000LL}}}));
  EXPECT_FALSE(report("a", -1)) << "a negative score is refused";
  EXPECT_FALSE(prefs.hasUnsavedChanges()) << "every kept score is flushed";
}

TEST_F(LocalBoard, UnreadableStoredEntriesAreLoggedAndIgnored) {
  services.signIn({});
  struct Case {
    const char* stored;
    Scores read;
    int errors;
  };
  // The third row has four bad entries: an empty one, a negative one, one with a plus sign and one
  // too large for 64 bits. Unsorted, surplus or repeated scores are no error: 1 to 7 reads as the
  // best five, 7 to 3.
  for (const Case& c : {Case{"", {}, 0}, Case{"12,x,7", {12, 7}, 1}, Case{"9,,-4,+3,99999999999999999999", {9}, 4},
                        Case{"1,2,3,4,5,6,7", {7, 6, 5, 4, 3}, 0}, Case{"3,3,1", {3, 1}, 0}}) {
    SCOPED_TRACE(c.stored);
    prefs.setString("LocalLeaderboard_a", c.stored);
    LogCapture log;
    EXPECT_EQ(services.scoresOf("a"), c.read);
    int errors = 0;
    for (const std::string& line : log.lines())
      if (line.find("unreadable score") != std::string::npos) ++errors;
    EXPECT_EQ(errors, c.errors);
  }
  // A stored number where a list belongs: ignored, and the next report
  // writes a clean list.
  prefs.setInt("LocalLeaderboard_a", 77);
  LogCapture log;
  EXPECT_TRUE(services.scoresOf("a").empty());
  EXPECT_TRUE(log.contains("not a list"));
  EXPECT_TRUE(report("a", 8));
  EXPECT_EQ(prefs.getString("LocalLeaderboard_a"), "8");
}

TEST_F(LocalBoard, LinksAndSharingGoToTheSystemAccess) {
  EXPECT_TRUE(services.openLink("https://example.org/x"));
  EXPECT_EQ(system.urls, (std::vector<std::string>{"https://example.org/x"}));
  ShareIntent intent;
  // The line break must reach the clipboard unchanged, and the type is text/plain unless the
  // caller sets another.
  intent.text = "hello\nthere";
  EXPECT_EQ(intent.type, "text/plain");
  EXPECT_EQ(services.share(intent), ShareResult::Copied);
  EXPECT_EQ(system.clipboard, "hello\nthere");
}

TEST_F(LocalBoard, ShowingTheBoardHandsItsScoresToTheView) {
  services.showLeaderboard();  // no view yet: only a log line
  services.signIn({});
  report("a", 4);
  // Collects each call, so the size check also catches a view that is called twice or as soon as
  // it is set.
  std::vector<LeaderboardScores> shown;
  services.setLeaderboardView([&](const LeaderboardScores& s) { shown.push_back(s); });
  services.showLeaderboard();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (LeaderboardScores{{"a", {4}}}));
}

}  // namespace
}  // namespace plat
