#pragma once
#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/sequence.h"
#include "rules/board_model.h"

namespace plat {
class Node;
}

namespace varnel {

// The showing of one move (or of a game's end) on the game screen: its
// sequences run on this component and end with it, the objects and
// components it makes for its pictures (a sweep, a spark, a fading cell) are
// its own and go with it, and the board cells whose pictures wait for it are
// let go with it. A reset, a restart, leaving for home or a new game
// destroys every showing, so nothing of a move shows on the game after it;
// a showing that has shown everything destroys itself.
class Showing : public plat::Component {
 public:
  // Runs a sequence as part of this showing; a lingering one (an effect
  // fading out) does not keep the move in progress.
  plat::SequenceHandle run(plat::Sequence seq, bool lingering = false);
  // An object or a component made for this showing: destroyed with it, and
  // the showing lasts while it is there. A spark is a time mode trail.
  void own(plat::Node* node);
  void own(plat::Component* component);
  void ownSpark(plat::Node* spark);
  bool sparksFlying() const;
  // Board cells whose pictures show what they had until this showing
  // reaches them.
  void hold(Cell cell);
  void release(Cell cell);
  void releaseAll();
  bool holds(Cell cell) const;
  // Whether an object it owns is still there.
  bool owning() const;
  // A sequence of the move is still running (not counting lingering ones).
  bool running() const;
  // Nothing left running and nothing owned: the showing is over.
  bool finished() const;
  // The end of a game keeps its greyed board until the next game.
  bool keepUntilReset = false;
  // A time mode collapse not shown yet: the bar shows full until its fall.
  bool barFullUntilFall = false;
  // The sweep of a drop's lines, which a collapse that follows waits for.
  plat::SequenceHandle lines;
  // Runs when the showing goes, however it ends (a shared picture it used,
  // such as the bomb booster's hammer, is put away).
  void atEnd(std::function<void()> fn) { atEnd_.push_back(std::move(fn)); }

 protected:
  void update() override;
  void onDestroy() override;

 private:
  std::vector<plat::SequenceHandle> running_, lingering_;
  std::vector<plat::Ref<plat::Node>> nodes_, sparks_;
  std::vector<plat::Ref<plat::Component>> components_;
  std::vector<Cell> holds_;
  std::vector<std::function<void()>> atEnd_;
};

}  // namespace varnel
