#pragma once
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/transform2d.h"

namespace plat {

class Scene;

// A hit area in the object's local units, moved, turned and scaled with the
// object. Switching the component off switches the hit area off.
class Collider2D : public Component {
 public:
  static constexpr std::uint32_t kRole = kRoleCollider;
  using RoleClass = Collider2D;
  Collider2D() : Component(kRole) {}
  Vec2 offset;
  // Reports contacts instead of blocking; see Physics2D::step.
  bool isTrigger = false;

  // The outline in the object's own units; empty when it has none.
  virtual std::vector<Vec2> localPolygon() const = 0;
  // The outline in world units; empty when the area has no outline.
  std::vector<Vec2> worldPolygon() const;
  // The same, given the object's world matrix (a walk of the tree has it).
  std::vector<Vec2> worldPolygon(const Affine& world) const;
  bool overlapPoint(Vec2 world) const;
  // Shared area or touching edges. Outlines are taken as convex.
  bool overlaps(const Collider2D& other) const;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  // Covers the object's layout rectangle.
  void fitToRect();
  std::vector<Vec2> localPolygon() const override;
};

// A convex outline, for example a hexagonal cell.
class PolygonCollider2D : public Collider2D {
 public:
  std::vector<Vec2> points;
  std::vector<Vec2> localPolygon() const override;
};

// Makes the colliders on its object and below it one moving body. Nothing
// is simulated: bodies are moved by code and tweens, and the kinematic flag
// is kept for the game's own use.
class Rigidbody2D : public Component {
 public:
  static constexpr std::uint32_t kRole = kRoleBody;
  using RoleClass = Rigidbody2D;
  Rigidbody2D() : Component(kRole) {}
  bool isKinematic = true;
};

// Trigger contacts, for components on a collider's object or its body's object.
struct ITriggerHandler {
  virtual ~ITriggerHandler() = default;
  virtual void onTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void onTriggerExit2D(Collider2D& /*other*/) {}
};

// Point queries and trigger contacts over the active colliders of a scene,
// in tree order. The engine calls step on every fixed step.
class Physics2D {
 public:
  // First active collider containing the point, triggers included.
  static Collider2D* overlapPoint(Scene& scene, Vec2 world);
  // Every active, enabled collider, depth first.
  static std::vector<Collider2D*> colliders(Scene& scene);

  // A pair of colliders is in contact while their outlines overlap, at least
  // one is a trigger and at least one belongs to a body (two parts of the
  // same body never are). Contacts that ended are reported first, then the
  // new ones. A collider switched off or deactivated ends its contacts; a
  // destroyed one takes them along without an exit to anyone.
  void step(Scene& scene);
  size_t contactCount() const { return contacts_.size(); }

 private:
  struct Contact {
    Collider2D* a;  // earlier in tree order when the contact began
    Collider2D* b;
    Ref<Collider2D> aRef, bRef;
  };
  std::vector<Contact> contacts_;
};

}  // namespace plat
