#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "persistence/mode_state.h"
#include "rules/game_state.h"

namespace plat {
class Node;
class Text;
}  // namespace plat

namespace varnel {

// One bomb on the board. The object carries the name of the cell it sits on
// ("Block_r_c"); that name is its only link to the cell.
class BoomDetail : public plat::Component {
 public:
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
// The rules are the game state's; this shows their bombs.
class BoomMode : public plat::Component, public BoomStateHolder {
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
  // Pieces dropped since the last bomb.
  int CountPlaceBlock() const;
  void CountPlaceBlock(int value);

  // Destroys every bomb object named `nameBlock`.
  void DestroyBoom(const std::string& nameBlock);
  // A piece was dropped: every bomb shows its new count.
  void IncreaseStepShowBoom();
  // A bomb landed.
  void showBomb(const Bomb& bomb);
  // A counter ran out: every bomb leaves as a bee, its cell empties, and the
  // game ends.
  void showBang(const MoveEvents& events);
  // The bomb objects become those of the game state (an undo, a second chance).
  void showBombs();
  BoomDetail* CreateBee(plat::Vec3 position);
  void ClearAllBoom();
  void Reset();
  // The second chance was taken.
  void ResetBoomMode();

  // What a resumed game's restore brought back, for its state.
  int restoredPlacements() const { return restoredPlacements_; }
  std::vector<Bomb> restoredBombs(const BoardModel& board) const;

  BoomState boomState() const override;
  void restoreBoomState(const BoomState& state) override;
  void replaceBoomState(const BoomState& state) override;

 protected:
  void onDestroy() override;

 private:
  // The bees and the banner of a bang belong to the game that had it.
  void endBang();
  plat::Node* makeBomb();
  void playBeeText();
  int restoredPlacements_ = 0;
};

}  // namespace varnel
