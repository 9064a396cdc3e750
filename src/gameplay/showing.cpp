/*
 * Keeps the lists behind one animated move: sequence handles, node and component refs, and held
 * cells. Callers fill them through run, own and hold. Each update drops ended sequences and, once
 * nothing runs and no owned node is alive, releases the cells and destroys the showing's node.
 * onDestroy clears whatever is left, so an early end tidies up too.
 */
#include "gameplay/showing.h"

#include <algorithm>

#include "board/block_manager.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace varnel {

plat::SequenceHandle Showing::run(plat::Sequence seq, bool lingering) {
  plat::SequenceHandle h = startSequence(std::move(seq));
  if (!h.done()) (lingering ? lingering_ : running_).push_back(h);
  return h;
}

namespace {
bool anyAlive(const std::vector<plat::Ref<plat::Node>>& nodes) {
  return std::any_of(nodes.begin(), nodes.end(),
                     [](const plat::Ref<plat::Node>& n) { return n.get() && !n.get()->isDestroyed(); });
}
bool anyRunning(const std::vector<plat::SequenceHandle>& all) {
  return std::any_of(all.begin(), all.end(), [](const plat::SequenceHandle& h) { return !h.done(); });
}
}  // namespace

void Showing::ownSpark(plat::Node* n) {
  if (!n) return;
  // A spark joins both lists: nodes_ keeps the showing alive, sparks_ only answers sparksFlying.
  own(n);
  sparks_.push_back(n->ref());
}

bool Showing::sparksFlying() const { return anyAlive(sparks_); }

bool Showing::running() const { return anyRunning(running_); }

void Showing::own(plat::Node* n) {
  if (n) nodes_.push_back(n->ref());
}

void Showing::own(plat::Component* c) {
  if (c) components_.push_back(c->ref());
}

void Showing::hold(Cell c) {
  if (BlockManager* board = BlockManager::instance()) board->holdCell(c);
  // Duplicates are kept: a cell held twice needs two release calls before holds turns false.
  holds_.push_back(c);
}

void Showing::release(Cell c) {
  auto it = std::find(holds_.begin(), holds_.end(), c);
  if (it == holds_.end()) return;
  holds_.erase(it);
  if (BlockManager* board = BlockManager::instance()) board->releaseCell(c);
}

void Showing::releaseAll() {
  // Emptying the list first means the second call, from onDestroy after update, releases nothing
  // twice.
  const std::vector<Cell> held = std::move(holds_);
  holds_.clear();
  if (BlockManager* board = BlockManager::instance())
    for (Cell c : held) board->releaseCell(c);
}

bool Showing::holds(Cell c) const { return std::find(holds_.begin(), holds_.end(), c) != holds_.end(); }

bool Showing::owning() const { return anyAlive(nodes_); }

bool Showing::finished() const { return !running() && !anyRunning(lingering_) && !owning(); }

void Showing::update() {
  std::erase_if(running_, [](const plat::SequenceHandle& h) { return h.done(); });
  std::erase_if(lingering_, [](const plat::SequenceHandle& h) { return h.done(); });
  if (keepUntilReset || !finished()) return;
  releaseAll();
  scene().destroy(&node());
}

void Showing::onDestroy() {
  for (auto& n : nodes_)
    if (plat::Node* x = n.get(); x && !x->isDestroyed()) scene().destroy(x);
  for (auto& c : components_)
    if (plat::Component* x = c.get(); x && !x->isDestroyed()) scene().destroyComponent(x);
  nodes_.clear();
  sparks_.clear();
  components_.clear();
  releaseAll();
  // Callbacks run last, from a moved-out list, so one that calls atEnd cannot disturb the loop.
  const auto fns = std::move(atEnd_);
  atEnd_.clear();
  for (const auto& fn : fns) fn();
}

}  // namespace varnel
