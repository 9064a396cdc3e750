#include "engine/event_system.h"

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

namespace plat {

namespace {

// Asked only of objects the walk reached, active with all their parents: a
// component's own switch is all that is left to ask.
bool isTouchTarget(const Node& n) {
  for (auto& c : n.components()) {
    if (c->isDestroyed() || !c->enabled()) continue;
    if (auto* img = componentCast<const Image>(c.get()); img && img->raycastTarget) return true;
    if (auto* txt = componentCast<const Text>(c.get()); txt && txt->raycastTarget) return true;
  }
  return false;
}

bool rectContains(const Node::Frame& frame, Vec3 point) {
  if (!frame.rect) return false;
  const Affine& world = frame.world;
  Rect r = frame.localRect();
  if (!(r.w > 0 && r.h > 0)) return false;
  // A collapsed transform covers no area.
  if (std::fabs(world.a * world.d - world.b * world.c) < 1e-12f) return false;
  Vec3 local = world.inverse().apply(point);
  return r.contains(local.xy());
}

// Draw order is depth-first tree order, so the last hit is the topmost.
// The frame (world matrix and layout size) comes down the walk.
void raycastTree(Node* n, const Node::Frame& parent, Vec3 point, Node*& best) {
  if (!n->activeSelf() || n->isDestroyed()) return;
  const Node::Frame frame = n->frameIn(parent);
  if (isTouchTarget(*n) && rectContains(frame, point)) best = n;
  for (size_t i = 0; i < n->childCount(); ++i) raycastTree(n->child(i), frame, point, best);
}

template <class H>
constexpr std::uint32_t roleOf() {
  if constexpr (std::is_same_v<H, IPointerDownHandler>)
    return kRolePointerDown;
  else if constexpr (std::is_same_v<H, IPointerUpHandler>)
    return kRolePointerUp;
  else if constexpr (std::is_same_v<H, IPointerClickHandler>)
    return kRolePointerClick;
  else if constexpr (std::is_same_v<H, IDragHandler>)
    return kRoleDrag;
  else if constexpr (std::is_same_v<H, IBeginDragHandler>)
    return kRoleBeginDrag;
  else
    return kRoleEndDrag;
}

template <class H>
bool hasHandler(const Node& n) {
  for (auto& c : n.components())
    if (!c->isDestroyed() && c->hasRole(roleOf<H>()) && c->isActiveAndEnabled()) return true;
  return false;
}

// The nearest object at or above `from` with a live component implementing H.
template <class H>
Node* handlerObject(Node* from) {
  for (Node* n = from; n; n = n->parent())
    if (!n->isDestroyed() && hasHandler<H>(*n)) return n;
  return nullptr;
}

// Calls every live H on the object, in component order. The list is copied
// so handlers may add, remove or destroy components while it runs.
template <class H, class F>
void send(Node* n, F&& call) {
  if (!n || n->isDestroyed()) return;
  std::vector<std::shared_ptr<Component>> comps = n->components();
  for (auto& c : comps) {
    if (c->isDestroyed() || !c->hasRole(roleOf<H>()) || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c.get())) call(*h);
  }
}

Ref<Node> refOf(Node* n) { return n ? n->ref() : Ref<Node>(); }

}  // namespace

Node* EventSystem::raycast(Scene& scene, const Camera& camera, Vec2 px) const {
  Vec3 point = camera.screenToWorld(px);
  Node* best = nullptr;
  Node* root = scene.root();
  if (!root->activeSelf()) return nullptr;
  for (size_t i = 0; i < root->childCount(); ++i) raycastTree(root->child(i), Node::Frame{}, point, best);
  return best;
}

PointerEvent EventSystem::makeEvent(Scene& scene, const Camera& camera, Vec2 px, Vec2 delta) const {
  PointerEvent e;
  e.position = px;
  e.worldPosition = camera.screenToWorld(px);
  e.delta = delta;
  e.pressPosition = press_.pressPosition;
  e.hitObject = raycast(scene, camera, px);
  e.pressObject = press_.receiver.get();
  e.dragging = press_.dragging;
  return e;
}

void EventSystem::process(Scene& scene, const Camera& camera, Input& input) {
  // Handlers only queue input for later frames, but copy in case one feeds
  // this frame's list through a driver.
  std::vector<PointerEventRaw> events = input.pointerEvents();
  for (auto& raw : events) {
    // A handler may switch the system off; the rest of the frame is dropped.
    if (!enabled) break;
    switch (raw.kind) {
      case PointerEventRaw::Kind::Down: pointerDown(scene, camera, raw.position); break;
      case PointerEventRaw::Kind::Move: pointerMove(scene, camera, raw.position); break;
      case PointerEventRaw::Kind::Up: pointerUp(scene, camera, raw.position); break;
    }
  }
  if (!enabled) cancelPress();
}

void EventSystem::pointerDown(Scene& scene, const Camera& camera, Vec2 px) {
  if (press_.active) pointerUp(scene, camera, press_.lastPosition);
  press_ = {};
  press_.active = true;
  press_.pressPosition = px;
  press_.lastPosition = px;

  PointerEvent e = makeEvent(scene, camera, px, {});
  Node* hit = e.hitObject;
  if (!hit) return;  // the press goes on, but nothing takes it
  Node* receiver = handlerObject<IPointerDownHandler>(hit);
  // An object that only clicks still owns the press, or its click could never match.
  if (!receiver) receiver = handlerObject<IPointerClickHandler>(hit);
  press_.hit = hit->ref();
  press_.receiver = refOf(receiver);
  press_.drag = refOf(handlerObject<IDragHandler>(hit));
  e.pressObject = receiver;
  send<IPointerDownHandler>(receiver, [&](IPointerDownHandler& h) { h.onPointerDown(e); });
}

void EventSystem::pointerMove(Scene& scene, const Camera& camera, Vec2 px) {
  if (!press_.active) return;
  Vec2 delta = px - press_.lastPosition;
  press_.lastPosition = px;
  if (!press_.drag) return;

  if (!press_.dragging) {
    Vec2 travel = px - press_.pressPosition;
    if (travel.x * travel.x + travel.y * travel.y < dragThreshold * dragThreshold) return;
    press_.dragging = true;
    // A drag taken by another object ends the press: its owner is released
    // now and gets no click.
    Node* receiver = press_.receiver.get();
    if (receiver && receiver != press_.drag.get()) {
      PointerEvent up = makeEvent(scene, camera, px, delta);
      press_.receiver.reset();
      send<IPointerUpHandler>(receiver, [&](IPointerUpHandler& h) { h.onPointerUp(up); });
    }
    PointerEvent begin = makeEvent(scene, camera, px, delta);
    send<IBeginDragHandler>(press_.drag.get(), [&](IBeginDragHandler& h) { h.onBeginDrag(begin); });
  }
  if (!press_.active) return;  // a handler cancelled the press
  PointerEvent e = makeEvent(scene, camera, px, delta);
  send<IDragHandler>(press_.drag.get(), [&](IDragHandler& h) { h.onDrag(e); });
}

void EventSystem::pointerUp(Scene& scene, const Camera& camera, Vec2 px) {
  if (!press_.active) return;
  PointerEvent e = makeEvent(scene, camera, px, px - press_.lastPosition);
  // The press is over before any handler runs, so handlers see no press.
  Press p = press_;
  press_ = {};
  Ref<Node> hitNow = refOf(e.hitObject);

  Node* receiver = p.receiver.get();
  send<IPointerUpHandler>(receiver, [&](IPointerUpHandler& h) { h.onPointerUp(e); });

  receiver = p.receiver.get();  // the release may have destroyed it
  if (receiver && hitNow) {
    e.hitObject = hitNow.get();
    if (handlerObject<IPointerClickHandler>(hitNow.get()) == receiver)
      send<IPointerClickHandler>(receiver, [&](IPointerClickHandler& h) { h.onPointerClick(e); });
  }

  if (p.dragging) {
    e.hitObject = hitNow.get();
    send<IEndDragHandler>(p.drag.get(), [&](IEndDragHandler& h) { h.onEndDrag(e); });
  }
}

}  // namespace plat
