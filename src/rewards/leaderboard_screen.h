#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/services.h"

namespace plat {
class Engine;
class Node;
class Text;
}  // namespace plat

namespace varnel {

// The leaderboard screen "Leaderboard": the kept best scores of the classic
// and the hexa board, for a leaderboard service without a view of its own.
class LeaderboardScreen : public plat::Component {
 public:
  static constexpr int kRows = 5;

  struct Board {
    std::string id;  // the leaderboard identifier
    std::string title;
    plat::Ref<plat::Text> rank[kRows], score[kRows];
    plat::Ref<plat::Node> row[kRows];
    plat::Ref<plat::Node> empty;  // "No scores yet"
    std::vector<std::int64_t> listed;
  };
  std::vector<Board> boards;  // filled in by the template, classic first

  void show(const plat::LeaderboardScores& scores);
  // Board title (lower case) to the scores the screen lists.
  std::map<std::string, std::vector<std::int64_t>> listed() const;
  void OnCloseButtonPressed();
};

// Makes the engine's leaderboard service, when it has no view of its own,
// open the leaderboard screen.
void installLeaderboardView(plat::Engine& engine);

}  // namespace varnel
