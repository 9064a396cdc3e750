#pragma once
#include <memory>
#include <string>
#include "engine/coroutine.h"

namespace plat {

class Component;
struct SequenceState;

// Return type of a timed sequence: a C++20 coroutine that waits with
// co_await Wait{seconds}, co_await NextFrame{} or co_await <SequenceHandle>.
// A sequence does nothing until a component starts it; it then belongs to
// that component and ends with it.
class Sequence {
 public:
  struct promise_type {
    SequenceState* state = nullptr;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept;
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  ~Sequence();
  Handle release() {
    auto h = h_;
    h_ = {};
    return h;
  }

 private:
  explicit Sequence(Handle h) : h_(h) {}
  Handle h_;
};

enum class WaitKind { None, Time, Frame, Sequence };

struct SequenceState {
  Sequence::Handle handle;
  Component* owner = nullptr;
  WaitKind wait = WaitKind::None;
  double resumeAt = 0;
  long resumeFrame = 0;
  std::weak_ptr<SequenceState> waitingOn;
  bool done = false;
  bool stopped = false;
  bool running = false;
  ~SequenceState();
  bool finished() const { return done || stopped; }
  // Current game time and frame number of the owner's scene.
  double now() const;
  long frame() const;
};

class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(std::weak_ptr<SequenceState> s) : state_(std::move(s)) {}
  // True once the sequence has ended, was stopped, or its owner is gone.
  bool done() const;
  const std::weak_ptr<SequenceState>& state() const { return state_; }

  bool await_ready() const { return done(); }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const {}

 private:
  std::weak_ptr<SequenceState> state_;
};

// Waits this many seconds of game time: resumes in the first frame at or after the time.
struct Wait {
  double seconds;
  bool await_ready() const { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const {}
};

// Resumes in the next frame.
struct NextFrame {
  bool await_ready() const { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const {}
};

}  // namespace plat
