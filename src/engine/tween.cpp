/*
 * Creates animations and steps them by frame time. The factory methods share add() and install two
 * closures: begin_ reads the start value and apply_ writes the interpolated one. update() spends
 * the delay, runs begin_ once, then calls apply_ with eased progress and finally the completion
 * call. Stopping only marks a tween dead; update() erases marked ones after its loop, so callbacks
 * can stop tweens without shifting the list being walked.
 */
#include "engine/tween.h"

#include <algorithm>

#include "engine/node.h"

namespace plat {

Tween& Tweens::add(Node* target, double duration) {
  auto t = std::make_unique<Tween>();
  t->id_ = nextId_++;
  if (target) {
    t->target_ = target->ref();
    // Tells a tween that never had a target from one whose target has since gone; only the latter
    // is dropped in update().
    t->hasTarget_ = true;
  }
  // A negative duration becomes zero, which finishes on the first step after the delay.
  t->duration_ = std::max(0.0, duration);
  tweens_.push_back(std::move(t));
  return *tweens_.back();
}

// n must not be null here, since ref() is called on it; the same holds for the other methods that
// animate a node directly.
Tween& Tweens::move(Node* n, Vec3 worldTo, double duration) {
  auto& t = add(n, duration);
  // Shared by the two closures: begin_ fills it once the delay is over and apply_ reads it on each
  // step. A delayed move therefore starts from where the node is then, not where it was when the
  // tween was made.
  auto from = std::make_shared<Vec3>();
  Ref<Node> r = n->ref();
  t.begin_ = [r, from] {
    if (auto* x = r.get()) *from = x->worldPosition();
  };
  t.apply_ = [r, from, worldTo](float k) {
    if (auto* x = r.get()) x->setWorldPosition(lerp(*from, worldTo, k));
  };
  return t;
}

Tween& Tweens::moveLocal(Node* n, Vec3 localTo, double duration) {
  auto& t = add(n, duration);
  auto from = std::make_shared<Vec3>();
  Ref<Node> r = n->ref();
  t.begin_ = [r, from] {
    if (auto* x = r.get()) *from = x->localPosition();
  };
  t.apply_ = [r, from, localTo](float k) {
    if (auto* x = r.get()) x->setLocalPosition(lerp(*from, localTo, k));
  };
  return t;
}

Tween& Tweens::moveLocalX(Node* n, float toX, double duration) {
  auto& t = add(n, duration);
  auto from = std::make_shared<float>();
  Ref<Node> r = n->ref();
  t.begin_ = [r, from] {
    if (auto* x = r.get()) *from = x->localPosition().x;
  };
  t.apply_ = [r, from, toX](float k) {
    if (auto* x = r.get()) {
      // Reads the position afresh each step and replaces only x, so y and z can be changed by
      // something else meanwhile.
      Vec3 p = x->localPosition();
      p.x = lerp(*from, toX, k);
      x->setLocalPosition(p);
    }
  };
  return t;
}

Tween& Tweens::moveAnchored(Node* n, Vec2 to, double duration) {
  auto& t = add(n, duration);
  auto from = std::make_shared<Vec2>();
  Ref<Node> r = n->ref();
  t.begin_ = [r, from] {
    if (auto* x = r.get()) *from = x->anchoredPosition();
  };
  t.apply_ = [r, from, to](float k) {
    if (auto* x = r.get()) x->setAnchoredPosition({lerp(from->x, to.x, k), lerp(from->y, to.y, k)});
  };
  return t;
}

Tween& Tweens::scale(Node* n, Vec3 to, double duration) {
  auto& t = add(n, duration);
  auto from = std::make_shared<Vec3>();
  Ref<Node> r = n->ref();
  t.begin_ = [r, from] {
    if (auto* x = r.get()) *from = x->localScale();
  };
  t.apply_ = [r, from, to](float k) {
    if (auto* x = r.get()) x->setLocalScale(lerp(*from, to, k));
  };
  return t;
}

// Degrees are interpolated as plain numbers, without seeking the shorter way round: from 350 to 10
// the halfway value is 180, not 0.
Tween& Tweens::rotateZ(Node* n, float degrees, double duration) {
  auto& t = add(n, duration);
  auto from = std::make_shared<float>();
  Ref<Node> r = n->ref();
  t.begin_ = [r, from] {
    if (auto* x = r.get()) *from = x->localRotationZ();
  };
  t.apply_ = [r, from, degrees](float k) {
    if (auto* x = r.get()) x->setLocalRotationZ(lerp(*from, degrees, k));
  };
  return t;
}

Tween& Tweens::value(Node* owner, float from, float to, double duration, std::function<void(float)> onUpdate) {
  auto& t = add(owner, duration);
  // The start value is given by the caller, so there is no begin_ to capture one.
  t.apply_ = [from, to, fn = std::move(onUpdate)](float k) {
    if (fn) fn(lerp(from, to, k));
  };
  return t;
}

Tween& Tweens::color(Node* owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
                     double duration) {
  auto& t = add(owner, duration);
  auto from = std::make_shared<Color>();
  // The getter runs when the delay is over; without one, the start is a default Color.
  t.begin_ = [from, get = std::move(get)] {
    if (get) *from = get();
  };
  t.apply_ = [from, to, set = std::move(set)](float k) {
    if (set) set(lerp(*from, to, k));
  };
  return t;
}

void Tweens::stopAll(Node* n, bool includeChildren) {
  if (!n) return;
  for (auto& t : tweens_) {
    // Tweens without an owner are passed over here; stop() reaches them by id.
    if (t->dead_ || !t->hasTarget_) continue;
    Node* x = t->target_.get();
    if (!x) continue;
    if (x == n || (includeChildren && x->isChildOf(n))) t->dead_ = true;
  }
}

void Tweens::stop(int id) {
  for (auto& t : tweens_)
    if (t->id_ == id) t->dead_ = true;
}

bool Tweens::isTweening(const Node* n) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](auto& t) { return !t->dead_ && t->hasTarget_ && t->target_.get() == n; });
}

size_t Tweens::activeCount() const {
  // Dead tweens can stay in the list until the next update() has run, so the list's size would
  // count too many.
  return size_t(std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->dead_; }));
}

void Tweens::update(double dt) {
  size_t n = tweens_.size();  // tweens started by callbacks begin next frame
  for (size_t i = 0; i < n; ++i) {
    // A callback may add tweens and make the vector reallocate; the Tween itself is on the heap,
    // so this pointer still holds.
    Tween* t = tweens_[i].get();
    if (t->dead_) continue;
    if (t->hasTarget_ && !t->target_.get()) {
      t->dead_ = true;  // its object is gone: drop quietly
      continue;
    }
    double step = dt;
    if (t->delay_ > 0) {
      t->delay_ -= dt;
      if (t->delay_ > 1e-9) continue;
      // With 0.05 s of delay left and a 0.1 s frame, delay_ becomes -0.05 and the tween advances
      // by 0.05 s, so frame length does not push its end back.
      step = -t->delay_;  // the part of the frame left after the delay
      t->delay_ = 0;
    }
    if (!t->begun_) {
      t->begun_ = true;
      if (t->begin_) t->begin_();
    }
    t->elapsed_ += step;
    // The tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to slightly
    // less than 1.0. Zero durations count as finished, which also keeps them out of the division
    // below.
    bool finished = t->duration_ <= 0 || t->elapsed_ + 1e-9 >= t->duration_;
    float k = finished ? 1.0f : float(t->elapsed_ / t->duration_);
    if (t->apply_) t->apply_(applyEase(t->ease_, k));
    if (finished) {
      // Marked before the completion call, so isTweening() no longer counts this tween when the
      // callback asks.
      t->dead_ = true;
      if (t->onComplete_) {
        auto fn = std::move(t->onComplete_);
        fn();
      }
    }
  }
  std::erase_if(tweens_, [](auto& t) { return t->dead_; });
}

}  // namespace plat
