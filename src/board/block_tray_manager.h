#pragma once
#include <string>
#include <vector>

#include "board/shape.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/sequence.h"
#include "platform/xml.h"

namespace plat {
class Node;
}

namespace varnel {

class Block;

// The tray: three slots "objcontainer..." under blockContainer, dealt from a
// weighted pool over the screen's piece catalogue.
class BlockTrayManager : public plat::Component {
 public:
  static BlockTrayManager* instance();

  plat::Ref<plat::Node> blockContainer;
  // The catalogue in deal order; a kind is its index here.
  std::vector<Shape> blockList;
  // Resource folder of this catalogue's piece templates ("Pieces/square/").
  std::string templateFolder = "Pieces/square/";
  std::vector<int> ProbabilityPool;
  float blockTransitionTime = 0.5f;

  void FillProbabilityPool();
  void startGame();
  void OnPlacingBlock();
  void CheckForRestObjectPlacing();
  void ResetGame();
  // The second chance: the tray is emptied and dealt anew 0.5 s later.
  void ResetBlockSecondChance();
  void swapObject(plat::Node* parentBlock, plat::Node* blockToTansit);
  plat::Sequence UpdateBlocksInCurrentMoveData();
  // Replaces the tray's pieces by those the undo snapshot names, in new colours.
  void SpawnSuggetedBlocks();

  // The three slots in order (fewer when the template lacks some).
  std::vector<plat::Node*> slots() const;
  // The piece in a slot, or nullptr.
  static plat::Node* pieceIn(plat::Node* slot);
  // Creates template `kind` in the slot, coloured and active.
  plat::Node* deal(int slot, int kind);
  // A kind by pool draw.
  int drawKind() const;
  // Writes the names of the pieces in the slots into a document.
  void writeTrayNames(plat::XmlDocument& doc) const;
  // Writes the tray into the latest move snapshot; with `onlyUnnamed`, only
  // into one that names no piece yet.
  void recordTrayInSnapshot(bool onlyUnnamed);

 protected:
  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  int kindForNewPiece(int k) const;  // k: 1-based, from the document while resuming
  bool started_ = false;
};

}  // namespace varnel
