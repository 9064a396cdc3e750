/*
 * Owns the object tree and drives its components through their life cycle, one frame per call to
 * step. A frame runs due destroys, first starts, fixed steps, updates, sequences, delayed calls
 * and late updates, then frees what was destroyed. Nodes own their components, while the scene
 * keeps weak references in a flat list that the per-frame passes walk. Hooks may create or destroy
 * objects at almost any point, so loops work on copies or by index, and destroyed objects wait in
 * graveyards until the frame ends.
 */
#include "platform/scene.h"

#include <algorithm>

#include "platform/log.h"

namespace plat {

namespace {
// Absorbs rounding in summed frame times: ten steps of 0.1 add up to slightly less than 1.0, yet a
// call due at 1.0 must still run on the tenth.
constexpr double kTimeEpsilon = 1e-9;

// Depth-first visit of a subtree, parents before children.
template <class F>
void visit(Node* n, F&& f) {
  f(n);
  for (Node* c : n->children()) visit(c, f);
}
}  // namespace

Scene::Scene() : root_(std::shared_ptr<Node>(new Node(this, "<root>"))) {}

Scene::~Scene() {
  // Tear down without running hooks into a half-destroyed scene.
  for (auto& w : sequences_)
    if (auto s = w.lock()) s->stopped = true;
  for (auto& w : components_)
    if (auto c = w.lock()) {
      c->stopAllSequences();
      c->delayed_.clear();
    }
}

Node* Scene::createNode(std::string name, Node* parent) {
  auto node = std::shared_ptr<Node>(new Node(this, std::move(name)));
  Node* p = parent ? parent : root_.get();
  node->parent_ = p;
  p->children_.push_back(node);
  return node.get();
}

Node* Scene::find(std::string_view name) const {
  Node* found = nullptr;
  std::function<bool(Node*)> walk = [&](Node* n) {
    for (Node* c : n->children()) {
      // Skipping an inactive child also hides everything below it from the search.
      if (!c->activeSelf() || c->isDestroyed()) continue;
      if (c->name() == name) {
        found = c;
        return true;
      }
      if (walk(c)) return true;
    }
    return false;
  };
  walk(root_.get());
  return found;
}

std::vector<Node*> Scene::findWithTag(std::string_view tag) const {
  std::vector<Node*> out;
  std::function<void(Node*)> walk = [&](Node* n) {
    for (Node* c : n->children()) {
      if (!c->activeSelf() || c->isDestroyed()) continue;
      if (c->tag() == tag) out.push_back(c);
      walk(c);
    }
  };
  walk(root_.get());
  return out;
}

void Scene::registerComponent(Component* c) { components_.push_back(c->weak_from_this()); }

size_t Scene::componentCount() const {
  return size_t(std::count_if(components_.begin(), components_.end(), [](auto& w) {
    auto c = w.lock();
    return c && !c->destroyed_;
  }));
}

void Scene::wakeComponent(Component* c) {
  if (c->awoken_ || c->destroyed_) return;
  // Set before the hook, so an activation triggered from inside awake cannot run it a second time.
  c->awoken_ = true;
  c->awake();
}

void Scene::enableComponent(Component* c) {
  if (c->enabledCalled_ || c->destroyed_ || !c->enabled_) return;
  c->enabledCalled_ = true;
  c->onEnable();
}

void Scene::disableComponent(Component* c) {
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  c->onDisable();
}

void Scene::activate(Node* n) {
  // Children whose own flag is off stay inactive, with their subtrees.
  std::function<void(Node*)> walk = [&](Node* x) {
    if (!x->activeSelf_ || x->destroyed_) return;
    // A copy, since hooks may add or remove components; it also keeps each one alive while its
    // hook runs.
    auto comps = x->components_;
    for (auto& c : comps) {
      // Checked again for each component because an earlier hook may have switched the node off.
      if (c->destroyed_ || !x->activeInHierarchy()) continue;
      wakeComponent(c.get());
      if (c->enabled_) enableComponent(c.get());
    }
    auto kids = x->children_;
    for (auto& k : kids) walk(k.get());
  };
  walk(n);
}

void Scene::deactivate(Node* n) {
  std::function<void(Node*)> walk = [&](Node* x) {
    // The starting node is exempt, so a caller may clear its flag before calling this.
    if (!x->activeSelf_ && x != n) return;  // was inactive already
    auto comps = x->components_;
    for (auto& c : comps) {
      if (c->destroyed_) continue;
      disableComponent(c.get());
      c->stopAllSequences();
    }
    auto kids = x->children_;
    for (auto& k : kids) walk(k.get());
  };
  walk(n);
}

void Scene::destroy(Node* node) {
  if (!node || node->destroyed_ || node == root_.get()) return;
  destroyNow(node);
}

void Scene::destroy(Node* node, double delaySeconds) {
  if (!node || node->destroyed_) return;
  if (delaySeconds <= 0) {
    destroy(node);
    return;
  }
  pendingDestroys_.push_back({node->ref(), time_ + delaySeconds});
}

void Scene::destroyNow(Node* node) {
  bool wasActive = node->activeInHierarchy();
  std::vector<Node*> subtree;
  // Gathered before any hook runs. If a hook destroys a child, the graveyard keeps that node
  // alive, so these raw pointers stay valid.
  visit(node, [&](Node* x) { subtree.push_back(x); });

  if (wasActive) deactivate(node);
  for (Node* x : subtree) {
    auto comps = x->components_;
    for (auto& c : comps) {
      if (c->destroyed_) continue;
      c->stopAllSequences();
      c->delayed_.clear();
      c->destroyed_ = true;
      // Pairs with awake: a component that never woke gets no onDestroy.
      if (c->awoken_) c->onDestroy();
    }
  }
  for (Node* x : subtree) x->destroyed_ = true;

  if (Node* p = node->parent_) {
    auto& sib = p->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& s) { return s.get() == node; });
    if (it != sib.end()) {
      // Ownership moves here rather than ending, so code still running on this node keeps a valid
      // pointer until collectGarbage.
      graveyard_.push_back(*it);
      sib.erase(it);
    }
  }
}

void Scene::destroyComponent(Component* c) {
  if (!c || c->destroyed_) return;
  disableComponent(c);
  c->stopAllSequences();
  c->delayed_.clear();
  c->destroyed_ = true;
  if (c->awoken_) c->onDestroy();
  Node* n = c->node_;
  auto it = std::find_if(n->components_.begin(), n->components_.end(), [&](auto& p) { return p.get() == c; });
  if (it != n->components_.end()) {
    componentGraveyard_.push_back(*it);
    n->components_.erase(it);
  }
}

void Scene::addSequence(const std::shared_ptr<SequenceState>& s) { sequences_.push_back(s); }

// Goes by index because a hook may add components and reallocate the list. The locked pointer
// keeps the current component alive during the call.
template <class F>
void Scene::forEachLive(F&& f) {
  size_t n = components_.size();  // components added during the pass wait for the next one
  for (size_t i = 0; i < n && i < components_.size(); ++i) {
    auto c = components_[i].lock();
    if (!c || c->destroyed_) continue;
    f(c.get());
  }
}

void Scene::step(double dt) {
  ++frame_;
  delta_ = dt;
  time_ += dt;

  // Runs before the hooks, so an object whose time has come gets no further updates this frame.
  runDelayedDestroys();

  auto startPending = [&] {
    forEachLive([&](Component* c) {
      if (!c->started_ && c->isActiveAndEnabled()) {
        c->started_ = true;
        c->start();
      }
    });
  };
  startPending();

  fixedAccumulator_ += dt;
  // Left-over time carries to the next frame: a dt of 2.5 fixed steps runs the body twice and
  // keeps half a step.
  while (fixedAccumulator_ + kTimeEpsilon >= kFixedStep) {
    fixedAccumulator_ -= kFixedStep;
    forEachLive([&](Component* c) {
      if (c->started_ && c->isActiveAndEnabled()) c->fixedUpdate();
    });
    if (onFixedStep) onFixedStep();
  }

  if (onBeforeUpdate) onBeforeUpdate();
  // Catches components created since the first pass, so that start comes before their first
  // update.
  startPending();
  forEachLive([&](Component* c) {
    if (c->started_ && c->isActiveAndEnabled()) c->update();
  });

  runSequences();
  runDelayedCalls();
  if (onAfterSequences) onAfterSequences(dt);

  forEachLive([&](Component* c) {
    if (c->started_ && c->isActiveAndEnabled()) c->lateUpdate();
  });
  if (onAfterLateUpdate) onAfterLateUpdate();

  collectGarbage();
}

void Scene::runSequences() {
  auto resume = [&](const std::shared_ptr<SequenceState>& s) {
    // Cleared before resuming, as the body sets its next wait while it runs. The running flag
    // keeps a nested pass from resuming the same sequence again.
    s->wait = WaitKind::None;
    s->running = true;
    s->handle.resume();
    s->running = false;
  };
  auto ready = [&](const SequenceState& s) {
    switch (s.wait) {
      // Both conditions must hold, so even a wait of zero seconds lasts until its resume frame.
      case WaitKind::Time: return frame_ >= s.resumeFrame && time_ + kTimeEpsilon >= s.resumeAt;
      case WaitKind::Frame: return frame_ >= s.resumeFrame;
      case WaitKind::Sequence: return SequenceHandle(s.waitingOn).done();
      case WaitKind::None: return false;
    }
    return false;
  };

  size_t n = sequences_.size();
  for (size_t i = 0; i < n && i < sequences_.size(); ++i) {
    auto s = sequences_[i].lock();
    if (!s || s->finished() || s->running) continue;
    if (ready(*s)) resume(s);
  }
  // A sequence that waits for another resumes in the frame the other ends.
  for (int round = 0; round < 64; ++round) {
    bool progress = false;
    size_t m = sequences_.size();
    for (size_t i = 0; i < m && i < sequences_.size(); ++i) {
      auto s = sequences_[i].lock();
      if (!s || s->finished() || s->running || s->wait != WaitKind::Sequence) continue;
      if (ready(*s)) {
        resume(s);
        progress = true;
      }
    }
    if (!progress) break;
  }

  // Drop finished sequences from their owners.
  for (auto& w : sequences_) {
    auto s = w.lock();
    if (s && s->done && s->owner && !s->running) std::erase(s->owner->sequences_, s);
  }
  std::erase_if(sequences_, [](auto& w) {
    auto s = w.lock();
    return !s || s->finished();
  });
}

void Scene::runDelayedCalls() {
  struct Due {
    std::weak_ptr<Component> owner;
    double due;
    size_t order;
  };
  // Due calls are listed first, so a call added by one of them does not join this list, and
  // sorting runs them in time order across components.
  std::vector<Due> due;
  size_t order = 0;
  forEachLive([&](Component* c) {
    for (auto& d : c->delayed_)
      if (!d.cancelled && time_ + kTimeEpsilon >= d.due) due.push_back({c->weak_from_this(), d.due, order++});
  });
  if (due.empty()) return;
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.due < b.due; });
  // Run each component's due calls in due order; a call may add or cancel others.
  for (auto& d : due) {
    auto c = d.owner.lock();
    if (!c || c->destroyed_) continue;
    for (size_t i = 0; i < c->delayed_.size(); ++i) {
      auto& call = c->delayed_[i];
      // Looked up again by due time because earlier calls may have changed the list. Two calls due
      // at 2.0 have two entries here; each entry runs the first one not yet cancelled, then
      // breaks, so they keep the order they were added in.
      if (call.cancelled || call.due != d.due) continue;
      // Moved out and marked as spent before it runs: the function may add calls, which can
      // reallocate the list and leave this reference dangling.
      auto fn = std::move(call.fn);
      call.cancelled = true;
      if (fn) fn();
      break;
    }
  }
  forEachLive([&](Component* c) { std::erase_if(c->delayed_, [](auto& x) { return x.cancelled; }); });
}

void Scene::runDelayedDestroys() {
  if (pendingDestroys_.empty()) return;
  // Taken out of the member first, so that onDestroy hooks can queue new delayed destroys without
  // disturbing this loop.
  auto pending = std::move(pendingDestroys_);
  pendingDestroys_.clear();
  for (auto& p : pending) {
    if (time_ + kTimeEpsilon >= p.due) {
      if (Node* n = p.node.get()) destroy(n);
    } else {
      pendingDestroys_.push_back(p);
    }
  }
}

void Scene::collectGarbage() {
  graveyard_.clear();
  componentGraveyard_.clear();
  std::erase_if(components_, [](auto& w) {
    auto c = w.lock();
    return !c || c->destroyed_;
  });
}

}  // namespace plat
