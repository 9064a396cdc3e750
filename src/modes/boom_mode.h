#pragma once
#include <string>
#include <vector>

#include "persistence/mode_state.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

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

// Boom mode: after every fifth dropped piece a bomb lands on a cell filled
// since; each further drop counts every bomb down, a cleared line takes its
// bombs with it, and a counter that runs out ends the game.
class BoomMode : public plat::Component, public BoomStateHolder {
 public:
  static constexpr int MaxCountPlaceBlock = 5;

  // Cells filled by dropped pieces and not cleared since: where a bomb may land.
  std::vector<plat::Ref<plat::Node>> blocksPlaceInBoard;
  // Oldest first. An entry whose object is gone is dropped by the next walk.
  std::vector<plat::Ref<BoomDetail>> booms;
  // Parent of every bomb object.
  plat::Ref<plat::Node> placeBoom;
  // Shown when the bees fly.
  plat::Ref<plat::Node> beeTextAnimation;
  // Resource name of the bomb template.
  std::string beeTemplate = "Objects/Bee";

  plat::Node* GetPlaceBoom() const;
  int CountPlaceBlock() const { return countPlaceBlock; }
  void CountPlaceBlock(int value) { countPlaceBlock = value; }

  void AddBlock(plat::Node* cell);
  void RemoveBlock(plat::Node* cell);
  void ClearBoard() { blocksPlaceInBoard.clear(); }
  // Destroys every bomb named `nameBlock`.
  void DestroyBoom(const std::string& nameBlock);
  // A piece was dropped: count it, let the tray write its names, count every bomb down.
  void IncreaseStepShowBoom();
  // After the drop's line check: a bomb lands when one is due.
  void CheckPlaceBoom();
  void PlaceBoomInBoard();
  // The end of every line check: the first bomb that ran out ends the game.
  void Explosion();
  // Every bomb leaves as a bee and empties its cell.
  void CreateBeeFly();
  BoomDetail* CreateBee(plat::Vec3 position);
  void ClearAllBoom();
  void Reset();
  // The second chance was taken: the count starts again and a nearly full
  // board loses ten cells.
  void ResetBoomMode();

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
  int countPlaceBlock = 0;
};

}  // namespace varnel
