/*
 * Detects overlapping colliders and reports to trigger handlers when a contact begins or ends; it
 * does not move objects or push them apart. step() takes the world outlines of the active
 * colliders, tests them pair by pair and compares the result with contacts_, the pairs kept from
 * the step before. Outlines are treated as convex polygons, and one with fewer than three points
 * touches nothing. Point queries use their own walk of the tree, which carries the parent's frame
 * down and stops at the first hit.
 */
#include "engine/physics2d.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/node.h"
#include "engine/scene.h"

namespace plat {

namespace {

// The sign tells the side: positive when p is left of the line from a to b with y up, zero on the
// line. For a (0,0), b (1,0) and p (0,1) it is 1.
float cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Inside or on the edge of a convex outline of either winding.
bool convexContains(const std::vector<Vec2>& poly, Vec2 p) {
  if (poly.size() < 3) return false;
  // Walking round the outline, a point inside stays on the same side of every edge. Both signs
  // together mean it is outside; zeros fit either winding, which is why edge points count as
  // inside.
  bool pos = false, neg = false;
  for (size_t i = 0; i < poly.size(); ++i) {
    float c = cross(poly[i], poly[(i + 1) % poly.size()], p);
    pos = pos || c > 0;
    neg = neg || c < 0;
    if (pos && neg) return false;
  }
  return true;
}

// Needs at least one point. The axis is not normalised, so the ranges can be compared only with
// others taken along the same axis.
void project(const std::vector<Vec2>& poly, Vec2 axis, float& lo, float& hi) {
  lo = hi = poly[0].x * axis.x + poly[0].y * axis.y;
  for (Vec2 p : poly) {
    float d = p.x * axis.x + p.y * axis.y;
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
}

// Looks for a gap between the two shapes along the normals of a's edges only, so convexOverlap()
// calls it both ways round. The comparisons are strict: shapes that just touch are not separated.
// Repeated points give a zero edge with no direction and are skipped.
bool separatedAlongEdges(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    Vec2 e = a[(i + 1) % a.size()] - a[i];
    Vec2 axis{-e.y, e.x};
    if (axis.x == 0 && axis.y == 0) continue;
    float aLo, aHi, bLo, bHi;
    project(a, axis, aLo, aHi);
    project(b, axis, bLo, bHi);
    if (aHi < bLo || bHi < aLo) return true;
  }
  return false;
}

bool convexOverlap(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  if (a.size() < 3 || b.size() < 3) return false;
  return !separatedAlongEdges(a, b) && !separatedAlongEdges(b, a);
}

Rect bounds(const std::vector<Vec2>& poly) {
  if (poly.empty()) return {};
  float x0 = poly[0].x, x1 = x0, y0 = poly[0].y, y1 = y0;
  for (Vec2 p : poly) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Touching edges count here as well, otherwise this quick test would reject pairs that
// convexOverlap() accepts.
bool boundsTouch(Rect a, Rect b) {
  return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// The nearest active body wins, starting at the collider's own object and going up, so colliders
// on child objects belong to a body above them.
Rigidbody2D* bodyOf(const Collider2D& c) {
  for (Node* n = &c.node(); n; n = n->parent())
    for (auto& comp : n->components())
      if (auto* rb = componentCast<Rigidbody2D>(comp.get()); rb && !rb->isDestroyed() && rb->isActiveAndEnabled())
        return rb;
  return nullptr;
}

// Visits parents before children. When f returns true, the rest of that node's components and its
// children are skipped.
template <class F>
void visitColliders(Node* n, F&& f) {
  if (!n->activeSelf() || n->isDestroyed()) return;
  for (auto& c : n->components())
    if (auto* col = componentCast<Collider2D>(c.get()); col && !col->isDestroyed() && col->isActiveAndEnabled())
      if (f(col)) return;
  for (size_t i = 0; i < n->childCount(); ++i) visitColliders(n->child(i), f);
}

using PairKey = std::pair<const Collider2D*, const Collider2D*>;
// Ordering by address gives a pair the same key whichever side comes first.
PairKey keyOf(const Collider2D* a, const Collider2D* b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

void deliver(Collider2D* self, Collider2D* other, bool enter) {
  Node* targets[2] = {&self->node(), nullptr};
  // A body on an object further up hears about the contacts of its child colliders too. The
  // comparison keeps handlers from being called twice when the body is on the collider's own
  // object.
  if (Rigidbody2D* body = bodyOf(*self); body && &body->node() != targets[0]) targets[1] = &body->node();
  for (Node* n : targets) {
    if (!n) continue;
    // A copy, because a handler may add or remove components while the loop runs; it also keeps
    // the listed components alive until the loop ends.
    auto comps = n->components();
    for (auto& c : comps) {
      // An earlier handler may have destroyed either side.
      if (self->isDestroyed() || other->isDestroyed()) return;
      if (c->isDestroyed() || !c->hasRole(kRoleTrigger) || !c->isActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<ITriggerHandler*>(c.get())) {
        if (enter)
          h->onTriggerEnter2D(*other);
        else
          h->onTriggerExit2D(*other);
      }
    }
  }
}

}  // namespace

bool Collider2D::overlapPoint(Vec2 world) const { return convexContains(worldPolygon(), world); }

bool Collider2D::overlaps(const Collider2D& other) const { return convexOverlap(worldPolygon(), other.worldPolygon()); }

void BoxCollider2D::fitToRect() {
  if (!node().hasRect()) return;
  // Copies the rectangle as it is now, so a later change of layout needs another call. The offset
  // follows the pivot: with a pivot of 0 and a width of 100 it is 50.
  Rect r = node().localRect();
  size = {r.w, r.h};
  offset = r.center();
}

std::vector<Vec2> Collider2D::worldPolygon() const { return worldPolygon(node().worldMatrix()); }

std::vector<Vec2> Collider2D::worldPolygon(const Affine& world) const {
  std::vector<Vec2> poly = localPolygon();
  for (Vec2& p : poly) p = world.apply({p.x, p.y, 0}).xy();
  return poly;
}

std::vector<Vec2> BoxCollider2D::localPolygon() const {
  // A size that is zero, negative or NaN gives no outline, which the overlap tests treat as
  // touching nothing.
  if (!(size.x > 0 && size.y > 0)) return {};
  float hx = size.x / 2, hy = size.y / 2;
  return {{offset.x - hx, offset.y - hy},
          {offset.x + hx, offset.y - hy},
          {offset.x + hx, offset.y + hy},
          {offset.x - hx, offset.y + hy}};
}

std::vector<Vec2> PolygonCollider2D::localPolygon() const {
  if (points.size() < 3) return {};
  std::vector<Vec2> local;
  local.reserve(points.size());
  for (Vec2 p : points) local.push_back(p + offset);
  return local;
}

namespace {

// The first collider in tree order whose outline holds the point, the world
// matrices carried down the walk (each node's asked alone would walk its
// whole parent chain again).
Collider2D* firstHolding(Node* n, const Node::Frame& parent, Vec2 world) {
  if (!n->activeSelf() || n->isDestroyed()) return nullptr;
  // Most objects are leaves without a hit area: they need no matrix.
  bool holdsColliders = false;
  for (auto& c : n->components())
    if (componentCast<Collider2D>(c.get())) holdsColliders = true;
  if (!holdsColliders && n->childCount() == 0) return nullptr;
  const Node::Frame frame = n->frameIn(parent);
  if (holdsColliders)
    for (auto& c : n->components())
      // The walk reaches only objects active with all their parents.
      if (auto* col = componentCast<Collider2D>(c.get()); col && !col->isDestroyed() && col->enabled())
        if (convexContains(col->worldPolygon(frame.world), world)) return col;
  for (size_t i = 0; i < n->childCount(); ++i)
    if (Collider2D* found = firstHolding(n->child(i), frame, world)) return found;
  return nullptr;
}

}  // namespace

Collider2D* Physics2D::overlapPoint(Scene& scene, Vec2 world) {
  Node* root = scene.root();
  if (!root->activeSelf()) return nullptr;
  // The root's own transform counts for its children, as everywhere else.
  const Node::Frame top = root->frameIn(Node::Frame{});
  for (size_t i = 0; i < root->childCount(); ++i)
    if (Collider2D* found = firstHolding(root->child(i), top, world)) return found;
  return nullptr;
}

std::vector<Collider2D*> Physics2D::colliders(Scene& scene) {
  std::vector<Collider2D*> out;
  Node* root = scene.root();
  for (size_t i = 0; i < root->childCount(); ++i)
    visitColliders(root->child(i), [&](Collider2D* c) {
      out.push_back(c);
      return false;
    });
  return out;
}

void Physics2D::step(Scene& scene) {
  struct Entry {
    Collider2D* c;
    Rigidbody2D* body;
    std::vector<Vec2> poly;
    Rect box;
  };
  std::vector<Entry> entries;
  for (Collider2D* c : colliders(scene)) {
    // The outline, its bounds and the body are worked out once per collider here, because the
    // loops below use them for many pairs.
    auto poly = c->worldPolygon();
    if (poly.size() < 3) continue;
    Rect box = bounds(poly);
    entries.push_back({c, bodyOf(*c), std::move(poly), box});
  }

  std::vector<Contact> now;
  std::set<PairKey> nowKeys;
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      const Entry& a = entries[i];
      const Entry& b = entries[j];
      // The cheap conditions come before the geometry. At least one side needs a body, colliders
      // of the same body are passed over, and one of the two must be a trigger.
      if (!a.body && !b.body) continue;
      if (a.body == b.body) continue;
      if (!a.c->isTrigger && !b.c->isTrigger) continue;
      if (!boundsTouch(a.box, b.box) || !convexOverlap(a.poly, b.poly)) continue;
      // The raw pointers serve as keys for comparing steps; the refs tell later whether each side
      // still exists.
      now.push_back({a.c, b.c, a.c->ref<Collider2D>(), b.c->ref<Collider2D>()});
      nowKeys.insert(keyOf(a.c, b.c));
    }
  }

  // Contacts with a destroyed side are dropped first, so an address reused
  // by a new collider reads as a new contact.
  std::vector<Contact> ended;
  std::set<PairKey> before;
  for (auto& k : contacts_) {
    if (!k.aRef || !k.bRef) continue;
    before.insert(keyOf(k.a, k.b));
    // If the last step had AB and AC and this one has AB and BC, then AC has ended, BC has begun,
    // and AB is reported to nobody.
    if (!nowKeys.count(keyOf(k.a, k.b))) ended.push_back(k);
  }
  std::vector<Contact> began;
  for (auto& k : now)
    if (!before.count(keyOf(k.a, k.b))) began.push_back(k);
  // Moved only after the loop above has read it, and stored before any handler runs.
  contacts_ = std::move(now);

  auto report = [](const Contact& k, bool enter) {
    Collider2D* a = k.aRef.get();
    Collider2D* b = k.bRef.get();
    if (!a || !b) return;
    deliver(a, b, enter);
    // Fetched again because a handler called for the first side may have destroyed either
    // collider; the second side is then not told.
    a = k.aRef.get();
    b = k.bRef.get();
    if (a && b) deliver(b, a, enter);
  };
  // Exits go out before enters, so a handler that tracks what it touches lets go of the old
  // contact before it gets the new one.
  for (auto& k : ended) report(k, false);
  for (auto& k : began) report(k, true);
}

}  // namespace plat
