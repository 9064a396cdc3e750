#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace plat {

struct PointerEventRaw {
  enum class Kind { Down, Move, Up };
  Kind kind;
  Vec2 position;  // screen pixels, top left origin, y down
  friend bool operator==(const PointerEventRaw&, const PointerEventRaw&) = default;
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Stationary;
  Vec2 position;
  Vec2 deltaPosition;
};

// Touch input and the back key. The mouse is the single touch. The window
// loop and the automation driver feed it alike; the engine calls beginFrame
// once per frame before anything reads it.
class Input {
 public:
  // The desktop has one pointer anyway; the switch is kept for the game.
  void setMultiTouch(bool on) { multiTouch_ = on; }
  bool multiTouch() const { return multiTouch_; }

  // Queued for the next frame. The stream is kept well formed: a move
  // without a press only updates the position, a second press releases the
  // first one, a release without a press is dropped.
  void pushPointerDown(Vec2 px);
  void pushPointerMove(Vec2 px);
  void pushPointerUp(Vec2 px);
  void pushBackKey();
  // A key press (an SDL scancode), for the frame after. Escape and the
  // platform's back key are the back key as well.
  void pushKey(int scancode);
  // A game controller's button (an SDL_GameControllerButton), played as the
  // key it stands for: the d-pad as the arrows, A as Enter, B as Escape, X
  // as Tab, Y as U, the shoulders as R and C, back as B, start as Escape.
  // False for a button that stands for nothing. `pad` is the controller's
  // SDL instance id (kAnyPad when the sender does not know it).
  static constexpr int kAnyPad = -1;
  bool pushPadButton(int button, int pad = kAnyPad);
  // The key a pad button stands for, or -1.
  static int keyOfPadButton(int button);
  // A stick's axis value (SDL's -32768..32767) along x or y: past half way
  // it presses the arrow of its side once, until it comes back.
  // Each pad's sticks keep their own side.
  void pushPadStick(int stick, bool vertical, int value, int pad = kAnyPad);
  // A pad was unplugged: when it was the last thing played with, the next
  // frame reports padGone(), so what it held can go back.
  void padRemoved(int pad);
  // A file dropped on the window, by its path, for the frame after.
  void pushDroppedFile(std::string path) { filesQueued_.push_back(std::move(path)); }
  // Keys the window loop turns into pushBackKey: Escape on the desktop and
  // the platform's own back key. Takes an SDL scancode.
  static bool isBackKey(int scancode);

  void beginFrame();

  // This frame's pointer events in the order they happened.
  const std::vector<PointerEventRaw>& pointerEvents() const { return frameEvents_; }
  // This frame's touches: one Began per press and one Ended per release, so
  // a tap inside one frame shows both; otherwise one Moved or Stationary
  // entry while the pointer is held, and none while it is up.
  std::vector<Touch> touches() const;
  int touchCount() const { return int(touches().size()); }
  bool backPressed() const { return backFrame_; }
  // This frame's key presses in order, as SDL scancodes.
  const std::vector<int>& keys() const { return keysFrame_; }
  bool keyPressed(int scancode) const;
  // This frame's dropped files, in the order they came.
  const std::vector<std::string>& droppedFiles() const { return filesFrame_; }
  // Whether the pointer is down after this frame's events.
  bool pointerHeld() const { return heldFrame_; }
  Vec2 pointerPosition() const { return positionFrame_; }
  // The pad last played with (pressed after every key and pointer press)
  // was unplugged before this frame.
  bool padGone() const { return padGoneFrame_; }

 private:
  bool multiTouch_ = true;
  // Queue side: state as of the last pushed event.
  std::vector<PointerEventRaw> queue_;
  bool heldQueued_ = false;
  Vec2 positionQueued_{};
  bool backQueued_ = false;
  // Frame side.
  std::vector<PointerEventRaw> frameEvents_;
  bool heldAtFrameStart_ = false;
  bool heldFrame_ = false;
  Vec2 positionAtFrameStart_{};
  Vec2 positionFrame_{};
  bool backFrame_ = false;
  std::vector<int> keysQueued_, keysFrame_;
  std::vector<std::string> filesQueued_, filesFrame_;
  struct Sticks {
    int side[2][2] = {{0, 0}, {0, 0}};  // per stick and axis: -1, 0, 1
  };
  std::map<int, Sticks> sticks_;  // per pad
  // What was played with last, as of the queue: a pad's id, or none for the
  // keyboard and the pointer.
  std::optional<int> lastPad_;
  bool padGoneQueued_ = false, padGoneFrame_ = false;
  void queueKey(int scancode);
};

}  // namespace plat
