#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/sequence.h"
#include "engine/translation.h"
#include "rules/board_model.h"
#include "tutorial/help_patterns.h"

namespace plat {
class Node;
class Text;
}  // namespace plat

namespace varnel {

struct BlockData;

// The guided first game: takes over the board and the tray of the guided
// screen, draws each step's pattern, deals three copies of the step's piece
// and slides a hand from the piece to where it belongs.
class ClassicHelp_Gameplay : public plat::Component {
 public:
  static ClassicHelp_Gameplay* instance();

  std::string helpMode;
  plat::Ref<plat::Node> blockContainer;
  plat::Ref<plat::Node> handImage;
  plat::Vec3 targetPosition{};
  plat::Vec3 blockPosition{};
  // Filled in by the screen template (see help_patterns.h).
  std::vector<std::string> Help1List, Help2List, Help3List;
  std::vector<DictionaryData> Help1ListHex, Help2ListHex, Help3ListHex;
  std::vector<std::string> Gems;
  std::string gem;
  float blockTransitionTime = 0.5f;
  // How the highlight frame lies over the gap of the first two steps on the
  // hexagonal board: turn in degrees and size in canvas units.
  struct FramePose {
    float rotation = 0;
    plat::Vec2 size{};
  };
  std::array<FramePose, 2> hexFrames{};
  // One short line of words a step, shown in `helpLine`.
  std::array<plat::Msg, 3> stepWords{};
  plat::Ref<plat::Text> helpLine;

  void PlaceObject();
  void ChangeBlockColor();
  void HandAnimation();
  void RepeatHandAnimation();
  void StophandAnimation();
  void OnRowComplete();
  void OnColumnComplete();
  void ResetBlockContainer();
  void helpComplete();
  static bool IsInArray(const std::vector<DictionaryData>& HelpListHex, const BlockData& BD);

  bool handShown() const;
  bool frameShown() const;
  // The cell the hand points at in the current step, on this board.
  std::optional<Cell> handTarget() const;

 protected:
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void showStepWords();
  // With less motion asked for the hand does not slide: it shows at the
  // piece, then at the cell.
  void stepHand(plat::Node* hand, double delay);
  bool hex() const;
  int step() const { return helpStepIndex(helpMode); }
  plat::Node* frame() const;
  plat::Node* pieceInSlot(int slot) const;
  void placeFrame();
  // A step waits 2 s after its line before moving on; further lines in that
  // wait must not move it on again.
  bool stepFinished_ = false;
};

// The short card between the guided game and the real one: it closes itself
// after a second and opens the game.
class IntroAndHelpScreen : public plat::Component {
 public:
  plat::Sequence OnhelpComplete();

 protected:
  void start() override;
};

}  // namespace varnel
