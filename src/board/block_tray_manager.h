#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/sequence.h"
#include "rules/shape.h"

namespace plat {
class Node;
}

namespace varnel {

class Block;
struct MoveEvents;

// The tray: three slots "objcontainer..." under blockContainer, showing the
// pieces the game state holds (the rule core deals them).
class BlockTrayManager : public plat::Component {
 public:
  static BlockTrayManager* instance();

  plat::Ref<plat::Node> blockContainer;
  // The catalogue of the rule core (builtinCatalogue); a kind is its index here.
  std::vector<Shape> blockList;
  // Resource folder of this catalogue's piece templates ("Pieces/square/").
  std::string templateFolder = "Pieces/square/";
  float blockTransitionTime = 0.5f;

  // The first update: the game begins (resumed or new) and the tray shows it.
  void startGame();
  void CheckForRestObjectPlacing();
  void ResetGame();
  // The second chance: the tray is emptied and shows the fresh one 0.5 s later.
  void ResetBlockSecondChance();
  void swapObject(plat::Node* parentBlock, plat::Node* blockToTansit);

  // The three slots in order (fewer when the template lacks some).
  std::vector<plat::Node*> slots() const;
  // The piece in a slot, or nullptr.
  static plat::Node* pieceIn(plat::Node* slot);
  plat::Node* pieceInSlot(int slot) const;
  // Creates the object of the state's piece in a slot, coloured and active,
  // in place of what the slot showed.
  plat::Node* showPiece(int slot);
  // The tray's objects as the game state has them: every slot rebuilt;
  // `arriving`: they are dealt, and slide in.
  void showTray(bool arriving = false);
  // An undone drop's piece, already back in its slot, flies there from the
  // board, where its anchor cell is at `anchorAt` at the board's scale.
  void flyBack(int slot, plat::Vec3 anchorAt, float boardScale);
  // A dropped piece, out of its slot, glides the last bit onto the cells it
  // filled (its anchor onto `anchorAt`) and fades as they take its place;
  // with less motion asked for it goes at once.
  void settleOnto(plat::Node* piece, plat::Vec3 anchorAt);
  // A piece back in its slot that cannot be followed from anywhere pops up.
  void popIn(int slot);
  // A piece an undone drop's close-up had moved to slot `from` slides back
  // from there to its own slot.
  void slideBack(int slot, int from);
  static constexpr double kFlySeconds = 0.3;
  // The piece in the slot is still flying home from the board.
  bool flyingHome(int slot) const;
  // After a drop: the pieces left close up to the left at once.
  void showCloseUp(const MoveEvents& events);
  // Once the drop has settled: the new pieces come in.
  void showRefill(const MoveEvents& events);

 protected:
  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  // A dealt piece slides in from beside its place, the `order`th of its
  // deal a little later; with "ReduceMotion" it is simply there. It is at
  // rest within blockTransitionTime, before the fit test.
  void arrive(plat::Node* piece, int order);
  bool started_ = false;
  // The pieces flyBack sent, while their flight lasts.
  std::array<plat::Ref<plat::Node>, 3> flying_;
};

}  // namespace varnel
