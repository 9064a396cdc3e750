#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "rules/game_state.h"

namespace plat {
class Node;
class Text;
}  // namespace plat

namespace varnel {

// The picture of one bomb on the board: it sits on its cell.
class BoomDetail : public plat::Component {
 public:
  Cell cell{-1, -1};
  int maxBoomCount = 9;
  plat::Ref<plat::Text> txt_boom;

  void DownBoomCount();
  // The counter has run out.
  bool Explosion() const { return maxBoomCount <= 0; }
  void showCount();

 protected:
  void start() override { showCount(); }
  // Sits on its cell of the live board, at the cell's size, whatever the
  // screen did to the board's layout or scale.
  void lateUpdate() override;
};

// Flies a bee off the screen, mirrored to face where it goes.
class BeeFlyOutScreen : public plat::Component {
 public:
  float flyTime = 35.0f;
  void ActiveFly(plat::Vec3 destination);
};

// Boom mode's pictures: after every fifth dropped piece a bomb lands on a
// cell filled since; each further drop counts every bomb down, a cleared
// line takes its bombs with it, and a counter that runs out ends the game.
// The rules are the game state's; this only shows their bombs.
class BoomMode : public plat::Component {
 public:
  static constexpr int MaxCountPlaceBlock = 5;

  // Oldest first. An entry whose object is gone is dropped by the next walk.
  std::vector<plat::Ref<BoomDetail>> booms;
  // Parent of every bomb object.
  plat::Ref<plat::Node> placeBoom;
  // Shown when the bees fly.
  plat::Ref<plat::Node> beeTextAnimation;
  // Resource name of the bomb template.
  std::string beeTemplate = "Objects/Bee";

  plat::Node* GetPlaceBoom() const;
  // Pieces dropped since the last bomb, as the game state counts them.
  int CountPlaceBlock() const;

  // The bomb picture on that cell goes (its line was swept).
  void DestroyBoom(Cell cell);
  // A piece was dropped: every bomb shows its new count.
  void IncreaseStepShowBoom();
  // A bomb landed.
  void showBomb(const Bomb& bomb);
  // A counter ran out: every bomb leaves as a bee, its cell empties, and the
  // game ends.
  void showBang(const MoveEvents& events);
  // The bomb objects become those of the game state (an undo, a second chance).
  void showBombs();
  void ClearAllBoom();
  void Reset();
  // The second chance was taken.
  void ResetBoomMode();

 protected:
  void onDestroy() override;

 private:
  // The bees and the banner of a bang belong to the game that had it.
  void endBang();
  plat::Node* makeBomb();
  void playBeeText();
};

}  // namespace varnel
