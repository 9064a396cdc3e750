/*
 * Runs a tree of nodes and the lifecycle of their components, one step() at a time. Activation
 * wakes and enables components and queues them in starting_; startPending() moves them to the
 * running_ lists, which runHook() walks for the three update hooks. These lists hold raw pointers,
 * so a component has to leave them before its memory goes. Destroyed objects leave the tree at
 * once but stay in the graveyards until collectGarbage() ends the step, which keeps pointers held
 * by running hooks valid.
 */
#include "engine/scene.h"

#include <algorithm>

#include "engine/event_system.h"
#include "engine/log.h"
#include "engine/physics2d.h"

namespace plat {

namespace {
// Slack in seconds for comparing summed times. Adding 0.1 ten times gives slightly less than 1.0;
// without the slack, something due at 1.0 would slip to the next frame.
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
  // The parent's children_ owns the node; byName_ keeps only a raw pointer, which destroyNow() has
  // to remove.
  p->children_.push_back(node);
  index(byName_, node->name_, node.get());
  return node.get();
}

Node* Scene::find(std::string_view name) const {
  auto found = activeInTreeOrder(byName_, name);
  return found.empty() ? nullptr : found.front();
}

std::vector<Node*> Scene::findWithTag(std::string_view tag) const { return activeInTreeOrder(byTag_, tag); }

void Scene::index(Index& idx, const std::string& key, Node* n) {
  if (key.empty()) return;
  idx[key].push_back(n);
}

void Scene::unindex(Index& idx, const std::string& key, Node* n) {
  auto it = idx.find(key);
  if (it == idx.end()) return;
  std::erase(it->second, n);
  if (it->second.empty()) idx.erase(it);
}

namespace {
// Depth-first (parents first) order of two distinct objects of one tree.
bool treeBefore(const Node* a, const Node* b, const Node* root) {
  auto chain = [root](const Node* n) {
    std::vector<const Node*> up;
    for (; n && n != root; n = n->parent()) up.push_back(n);
    return up;
  };
  // Compares the two paths from the top down. The first ancestors that differ are siblings, so
  // their sibling index decides: for A/B and A/C the shared A is skipped and B is compared with C.
  auto pa = chain(a), pb = chain(b);
  auto ia = pa.rbegin(), ib = pb.rbegin();
  while (ia != pa.rend() && ib != pb.rend() && *ia == *ib) ++ia, ++ib;
  if (ia == pa.rend()) return true;  // a is an ancestor of b
  if (ib == pb.rend()) return false;
  return (*ia)->siblingIndex() < (*ib)->siblingIndex();
}
}  // namespace

std::vector<Node*> Scene::activeInTreeOrder(const Index& idx, std::string_view key) const {
  std::vector<Node*> out;
  auto it = idx.find(key);
  if (it == idx.end()) return out;
  for (Node* n : it->second)
    if (n->activeInHierarchy()) out.push_back(n);
  if (out.size() > 1)
    std::sort(out.begin(), out.end(), [this](Node* a, Node* b) { return treeBefore(a, b, root_.get()); });
  return out;
}

void Scene::registerComponent(Component* c) {
  c->order_ = nextOrder_++;
  // The interfaces a component implements never change: ask once.
  if (dynamic_cast<IPointerDownHandler*>(c)) c->roles_ |= kRolePointerDown;
  if (dynamic_cast<IPointerUpHandler*>(c)) c->roles_ |= kRolePointerUp;
  if (dynamic_cast<IPointerClickHandler*>(c)) c->roles_ |= kRolePointerClick;
  if (dynamic_cast<IDragHandler*>(c)) c->roles_ |= kRoleDrag;
  if (dynamic_cast<IBeginDragHandler*>(c)) c->roles_ |= kRoleBeginDrag;
  if (dynamic_cast<IEndDragHandler*>(c)) c->roles_ |= kRoleEndDrag;
  if (dynamic_cast<ITriggerHandler*>(c)) c->roles_ |= kRoleTrigger;
  components_.push_back(c->weak_from_this());
}

// Binary search on order_ keeps the list in registration order, and a component already present is
// left alone. listVersion_ moves only on a real change, which tells a walk in progress to find its
// place again.
void Scene::listInsert(List& list, Component* c) {
  auto it = std::lower_bound(list.begin(), list.end(), c->order_,
                             [](const Component* x, std::uint64_t order) { return x->order_ < order; });
  if (it != list.end() && *it == c) return;
  list.insert(it, c);
  ++listVersion_;
}

void Scene::listErase(List& list, Component* c) {
  auto it = std::lower_bound(list.begin(), list.end(), c->order_,
                             [](const Component* x, std::uint64_t order) { return x->order_ < order; });
  if (it == list.end() || *it != c) return;
  list.erase(it);
  ++listVersion_;
}

// f may insert or erase entries, so order and version are copied before the call. If the version
// moved, the walk resumes at the first entry with a greater order: with orders 2, 5, 7, when 5
// erases itself, the search gives index 1, which is 7, so nothing is skipped or visited twice. The
// version is shared by all lists; a change to another one costs just an extra search.
template <class F>
void Scene::forEachListed(List& list, std::uint64_t limit, F&& f) {
  auto after = [&list](std::uint64_t order) {
    return size_t(std::upper_bound(list.begin(), list.end(), order,
                                   [](std::uint64_t o, const Component* x) { return o < x->order_; }) -
                  list.begin());
  };
  size_t i = 0;
  while (i < list.size()) {
    Component* c = list[i];
    if (c->order_ >= limit) break;
    const std::uint64_t order = c->order_, version = listVersion_;
    f(c);
    i = version == listVersion_ ? i + 1 : after(order);
  }
}

namespace {
constexpr std::uint8_t kHookBits[3] = {1, 2, 4};  // Component::Hook, list by list
}

// Adds c to the lists of hooks it has but is not yet on: hooks_ 6 with listed_ 2 leaves bit 4, so
// only the lateUpdate list gains it.
void Scene::listRunning(Component* c) {
  for (int h = 0; h < 3; ++h)
    if (c->hooks_ & kHookBits[h] & ~c->listed_) {
      c->listed_ |= kHookBits[h];
      listInsert(running_[h], c);
    }
}

void Scene::unlistRunning(Component* c) {
  for (int h = 0; h < 3; ++h)
    if (c->listed_ & kHookBits[h]) {
      c->listed_ &= std::uint8_t(~kHookBits[h]);
      listErase(running_[h], c);
    }
}

void Scene::dropHook(Component* c, std::uint8_t hook) {
  c->hooks_ &= std::uint8_t(~hook);
  for (int h = 0; h < 3; ++h)
    if (hook == kHookBits[h] && (c->listed_ & hook)) {
      c->listed_ &= std::uint8_t(~hook);
      listErase(running_[h], c);
    }
}

void Scene::addInvoker(Component* c) {
  if (c->invoker_) return;
  c->invoker_ = true;
  listInsert(invokers_, c);
}

// Each membership flag is tested before its list is touched, so calling this after
// disableComponent() does not lower triggerHandlers_ a second time.
void Scene::forget(Component* c) {
  if (c->pendingStart_) listErase(starting_, c);
  c->pendingStart_ = false;
  unlistRunning(c);
  if (c->invoker_) listErase(invokers_, c);
  c->invoker_ = false;
  if (c->enabledCalled_ && c->hasRole(kRoleTrigger)) --triggerHandlers_;
  c->enabledCalled_ = false;
  componentsDirty_ = true;
}

size_t Scene::componentCount() const {
  return size_t(std::count_if(components_.begin(), components_.end(), [](auto& w) {
    auto c = w.lock();
    return c && !c->destroyed_;
  }));
}

void Scene::wakeComponent(Component* c) {
  if (c->awoken_ || c->destroyed_) return;
  c->awoken_ = true;
  c->awake();
}

// Flags and lists are settled before onEnable() runs, so the hook can disable or destroy its own
// component and find consistent state. A component not yet started waits in starting_ instead of
// the running lists.
void Scene::enableComponent(Component* c) {
  if (c->enabledCalled_ || c->destroyed_ || !c->enabled_) return;
  c->enabledCalled_ = true;
  if (c->hasRole(kRoleTrigger)) ++triggerHandlers_;
  if (c->started_) {
    listRunning(c);
  } else if (!c->pendingStart_) {
    c->pendingStart_ = true;
    listInsert(starting_, c);
  }
  c->onEnable();
}

// Does nothing unless enableComponent() ran before, which keeps onEnable() and onDisable() paired.
// A component disabled before its start is queued again when next enabled.
void Scene::disableComponent(Component* c) {
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  if (c->hasRole(kRoleTrigger)) --triggerHandlers_;
  unlistRunning(c);
  if (c->pendingStart_) listErase(starting_, c);
  c->pendingStart_ = false;
  c->onDisable();
}

void Scene::activate(Node* n) {
  // Children whose own flag is off stay inactive, with their subtrees.
  std::function<void(Node*)> walk = [&](Node* x) {
    if (!x->activeSelf_ || x->destroyed_) return;
    // Copied because awake() and onEnable() may add or remove components; the copy also keeps them
    // alive during the loop.
    auto comps = x->components_;
    for (auto& c : comps) {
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
    // The starting node is let through because its own flag may already be off by now.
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

// The active state and the subtree are taken before any hook can change the tree. onDisable() runs
// across the active part first, then onDestroy() from parents to children, and only then do the
// nodes leave the indexes and count as destroyed.
void Scene::destroyNow(Node* node) {
  bool wasActive = node->activeInHierarchy();
  std::vector<Node*> subtree;
  visit(node, [&](Node* x) { subtree.push_back(x); });

  if (wasActive) deactivate(node);
  for (Node* x : subtree) {
    auto comps = x->components_;
    for (auto& c : comps) {
      if (c->destroyed_) continue;
      c->stopAllSequences();
      c->delayed_.clear();
      c->destroyed_ = true;
      forget(c.get());
      if (c->awoken_) c->onDestroy();
    }
  }
  for (Node* x : subtree) {
    unindex(byName_, x->name_, x);
    unindex(byTag_, x->tag_, x);
    x->destroyed_ = true;
  }

  if (Node* p = node->parent_) {
    auto& sib = p->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& s) { return s.get() == node; });
    // A hook above may have destroyed this node in a nested call, which has then already moved it
    // to the graveyard.
    if (it != sib.end()) {
      graveyard_.push_back(*it);
      sib.erase(it);
    }
  }
}

// Follows the order of destroyNow() for one component. The graveyard keeps its memory, so a
// component can destroy itself from its own hook.
void Scene::destroyComponent(Component* c) {
  if (!c || c->destroyed_) return;
  disableComponent(c);
  c->stopAllSequences();
  c->delayed_.clear();
  c->destroyed_ = true;
  forget(c);
  if (c->awoken_) c->onDestroy();
  Node* n = c->node_;
  auto it = std::find_if(n->components_.begin(), n->components_.end(), [&](auto& p) { return p.get() == c; });
  if (it != n->components_.end()) {
    componentGraveyard_.push_back(*it);
    n->components_.erase(it);
  }
}

void Scene::addSequence(const std::shared_ptr<SequenceState>& s) { sequences_.push_back(s); }

// The limit is read once, so components registered by a start() wait for the next call. Each one
// joins the running lists before its start(), so a start() that disables the component also takes
// it off them.
void Scene::startPending() {
  forEachListed(starting_, nextOrder_, [&](Component* c) {
    if (c->started_ || !c->isActiveAndEnabled()) return;
    c->started_ = true;
    c->pendingStart_ = false;
    listErase(starting_, c);
    listRunning(c);
    c->start();
  });
}

void Scene::runHook(int hook) {
  forEachListed(running_[hook], nextOrder_, [hook](Component* c) {
    if (!c->started_ || !c->isActiveAndEnabled()) return;
    switch (hook) {
      case 0: c->fixedUpdate(); break;
      case 1: c->update(); break;
      default: c->lateUpdate(); break;
    }
  });
}

void Scene::step(double dt) {
  ++frame_;
  delta_ = dt;
  time_ += dt;

  runDelayedDestroys();
  startPending();

  fixedAccumulator_ += dt;
  // Runs as many fixed steps as the saved time holds and carries the rest over: from an empty
  // accumulator, a dt of 0.05 gives two steps and leaves 0.01.
  while (fixedAccumulator_ + kTimeEpsilon >= kFixedStep) {
    fixedAccumulator_ -= kFixedStep;
    runHook(0);
    if (onFixedStep) onFixedStep();
  }

  if (onBeforeUpdate) onBeforeUpdate();
  // Repeated so that components enabled by the fixed steps or by onBeforeUpdate start before their
  // first update().
  startPending();
  runHook(1);

  runSequences();
  runDelayedCalls();
  if (onAfterSequences) onAfterSequences(dt);

  runHook(2);
  if (onAfterLateUpdate) onAfterLateUpdate();

  collectGarbage();
}

void Scene::runSequences() {
  auto resume = [&](const std::shared_ptr<SequenceState>& s) {
    // Cleared before resuming, because the coroutine sets its next wait while it runs.
    s->wait = WaitKind::None;
    s->running = true;
    s->handle.resume();
    s->running = false;
  };
  auto ready = [&](const SequenceState& s) {
    switch (s.wait) {
      case WaitKind::Time: return frame_ >= s.resumeFrame && time_ + kTimeEpsilon >= s.resumeAt;
      case WaitKind::Frame: return frame_ >= s.resumeFrame;
      case WaitKind::Sequence: return SequenceHandle(s.waitingOn).done();
      case WaitKind::None: return false;
    }
    return false;
  };

  // The count is fixed up front, so sequences added by a resumed one are not visited by this loop.
  // Indexes stay usable if the vector reallocates.
  size_t n = sequences_.size();
  for (size_t i = 0; i < n && i < sequences_.size(); ++i) {
    auto s = sequences_[i].lock();
    if (!s || s->finished() || s->running) continue;
    if (ready(*s)) resume(s);
  }
  // A sequence that waits for another resumes in the frame the other ends.
  for (int round = 0; round < 64; ++round) {
    // If C waits for B and B for A, the end of A frees B, whose end frees C in the same round or
    // the next, depending on their positions. After 64 rounds, whatever is still ready waits for
    // the next frame.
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
  if (invokers_.empty()) return;
  struct Due {
    std::weak_ptr<Component> owner;
    double due;
    size_t order;
  };
  std::vector<Due> due;
  size_t order = 0;
  for (Component* c : invokers_)
    for (auto& d : c->delayed_)
      if (!d.cancelled && time_ + kTimeEpsilon >= d.due) due.push_back({c->weak_from_this(), d.due, order++});
  if (!due.empty()) {
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.due < b.due; });
    // Run each component's due calls in due order; a call may add or cancel others.
    for (auto& d : due) {
      auto c = d.owner.lock();
      if (!c || c->destroyed_) continue;
      // The call is looked up again by due time, since earlier calls may have changed delayed_.
      // Exact comparison works because d.due is a copy of the same value. Two calls with equal
      // times have an entry each, and the break lets each entry run one.
      for (size_t i = 0; i < c->delayed_.size(); ++i) {
        auto& call = c->delayed_[i];
        if (call.cancelled || call.due != d.due) continue;
        // Moved out and marked first: fn may add a delayed call, and the growth could invalidate
        // the reference.
        auto fn = std::move(call.fn);
        call.cancelled = true;
        if (fn) fn();
        break;
      }
    }
  }
  const size_t before = invokers_.size();
  std::erase_if(invokers_, [](Component* c) {
    std::erase_if(c->delayed_, [](auto& x) { return x.cancelled; });
    if (!c->delayed_.empty()) return false;
    c->invoker_ = false;
    return true;
  });
  // The erase above bypasses listErase(), so the version is raised here.
  if (invokers_.size() != before) ++listVersion_;
}

void Scene::runDelayedDestroys() {
  if (pendingDestroys_.empty()) return;
  // Moved aside because destroy() runs hooks, which may queue further delayed destroys; those go
  // into the emptied list.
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
  // forget() sets this flag, so frames in which no component was destroyed skip the scan.
  if (!componentsDirty_) return;
  componentsDirty_ = false;
  std::erase_if(components_, [](auto& w) {
    auto c = w.lock();
    return !c || c->destroyed_;
  });
}

}  // namespace plat
