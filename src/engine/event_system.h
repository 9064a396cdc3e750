#pragma once
#include "engine/math.h"
#include "engine/ref.h"

namespace plat {

class Camera;
class Input;
class Node;
class Scene;

struct PointerEvent {
  Vec2 position;                // screen pixels, top left origin, y down
  Vec3 worldPosition;           // the same point in world units
  Vec2 delta;                   // pixels moved since the previous event of this press
  Vec2 pressPosition;           // where the press began
  Node* hitObject = nullptr;    // topmost touch target under the pointer now
  Node* pressObject = nullptr;  // the object that took the press
  bool dragging = false;        // a drag has begun in this press
};

// Pointer handler interfaces; any component may implement several.
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void onPointerDown(PointerEvent& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void onPointerUp(PointerEvent& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void onPointerClick(PointerEvent& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void onDrag(PointerEvent& e) = 0;
};
// Sent to the drag target's object before its first drag step and after
// the release, when that object has them.
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void onBeginDrag(PointerEvent& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void onEndDrag(PointerEvent& e) = 0;
};

// Routes this frame's pointer events to the handlers of the touch targets
// under the pointer. The rules are in docs/platform-ui.md.
class EventSystem {
 public:
  // Off: nothing is dispatched and a press in progress is forgotten.
  bool enabled = true;
  // Screen pixels the pointer must travel from the press before a drag
  // begins, so a shaky tap is still a tap.
  float dragThreshold = 10;

  void process(Scene& scene, const Camera& camera, Input& input);

  // Topmost touch target under a screen point: the last object in draw order
  // with a raycast image or text whose rectangle contains the point.
  Node* raycast(Scene& scene, const Camera& camera, Vec2 px) const;

  bool pressActive() const { return press_.active; }
  // The object that took the press in progress; nullptr without one.
  Node* pressObject() const { return press_.active ? press_.receiver.get() : nullptr; }
  // Forgets the press in progress without sending anything.
  void cancelPress() { press_ = {}; }

 private:
  struct Press {
    bool active = false;
    Ref<Node> hit, receiver, drag;
    Vec2 pressPosition, lastPosition;
    bool dragging = false;
  };
  void pointerDown(Scene& scene, const Camera& camera, Vec2 px);
  void pointerMove(Scene& scene, const Camera& camera, Vec2 px);
  void pointerUp(Scene& scene, const Camera& camera, Vec2 px);
  PointerEvent makeEvent(Scene& scene, const Camera& camera, Vec2 px, Vec2 delta) const;

  Press press_;
};

}  // namespace plat
