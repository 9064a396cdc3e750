/*
 * Carries out a component's enabled switch, its timed sequences and its named delayed calls,
 * leaving the scheduling to the scene reached through node_. Stopping a sequence sets a flag in
 * its state and drops it from the list here. Delayed calls are kept here with their due time, and
 * the scene is told that this component has some.
 */
#include "engine/component.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace plat {

Component::~Component() = default;

Scene& Component::scene() const { return node_->scene(); }

// An override that calls this base version takes its own hook off the scene's lists as well.
void Component::fixedUpdate() { scene().dropHook(this, kFixedUpdate); }
void Component::update() { scene().dropHook(this, kUpdate); }
void Component::lateUpdate() { scene().dropHook(this, kLateUpdate); }

bool Component::isActiveAndEnabled() const { return !destroyed_ && enabled_ && node_ && node_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
  if (destroyed_ || enabled_ == on) return;
  enabled_ = on;
  // Under an inactive node only the flag changes.
  if (!node_->activeInHierarchy()) return;
  if (on) {
    scene().wakeComponent(this);
    scene().enableComponent(this);
  } else {
    scene().disableComponent(this);
  }
}

SequenceHandle Component::startSequence(Sequence seq) {
  auto handle = seq.release();
  if (!handle) return {};
  auto state = std::make_shared<SequenceState>();
  state->handle = handle;
  state->owner = this;
  handle.promise().state = state.get();
  if (destroyed_ || !node_->activeInHierarchy()) {
    Log::error("Sequence not started: object " + node_->name() + " is inactive");
    state->done = true;
    return SequenceHandle(state);  // expires at once; reports done
  }
  // Listed before the first resume, so the body can already be stopped from within; the local
  // pointer keeps the state alive if that erases it here.
  sequences_.push_back(state);
  scene().addSequence(state);
  state->running = true;
  handle.resume();
  state->running = false;
  return SequenceHandle(state);
}

void Component::stopSequence(const SequenceHandle& h) {
  auto s = h.state().lock();
  if (!s || s->owner != this) return;
  s->stopped = true;
  std::erase(sequences_, s);
}

void Component::stopAllSequences() {
  auto all = std::move(sequences_);
  sequences_.clear();
  for (auto& s : all) s->stopped = true;
}

void Component::invoke(const std::string& name, double delaySeconds, std::function<void()> fn) {
  if (destroyed_) return;
  delayed_.push_back({name, scene().time() + delaySeconds, std::move(fn)});
  scene().addInvoker(this);
}

void Component::cancelInvoke(const std::string& name) {
  // Marked, not erased: delayed_ keeps its size, and isInvoking passes over the entry.
  for (auto& d : delayed_)
    if (d.name == name) d.cancelled = true;
}

void Component::cancelAllInvokes() {
  for (auto& d : delayed_) d.cancelled = true;
}

bool Component::isInvoking(const std::string& name) const {
  return std::any_of(delayed_.begin(), delayed_.end(), [&](auto& d) { return !d.cancelled && d.name == name; });
}

}  // namespace plat
