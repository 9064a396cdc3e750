#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/transform2d.h"

namespace plat {

class Scene;

// Layout rectangle of a user-interface object, relative to its parent's rectangle.
struct RectLayout {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};
};

// A named object of the scene tree. Owned by its parent; reach it through
// raw pointers within a frame and through Ref across frames.
class Node : public std::enable_shared_from_this<Node> {
 public:
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  Scene& scene() const { return *scene_; }
  const std::string& name() const { return name_; }
  void setName(std::string n);
  const std::string& tag() const { return tag_; }
  void setTag(std::string t);
  bool isDestroyed() const { return destroyed_; }
  Ref<Node> ref() { return Ref<Node>(weak_from_this()); }

  // Tree.
  Node* parent() const;  // nullptr for top-level objects
  size_t childCount() const { return children_.size(); }
  Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  std::vector<Node*> children() const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling();
  // nullptr makes the object top-level. worldPositionStays keeps world position, scale and rotation.
  void setParent(Node* newParent, bool worldPositionStays = true);
  bool isChildOf(const Node* ancestor) const;
  // Path of child names below this object, "a/b/c"; inactive objects are found too.
  Node* find(std::string_view path) const;
  Node* findChild(std::string_view name) const;

  // Drawn after every other object of the scene (those so marked in tree
  // order among themselves), as something carried over the rest is; where
  // touches land is not changed.
  bool drawnOnTop() const { return drawnOnTop_; }
  void setDrawnOnTop(bool on) { drawnOnTop_ = on; }

  // Activation.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool on);

  // Transform. Positions are world units; for layout objects the local
  // position follows from the layout rectangle.
  Vec3 localPosition() const;
  void setLocalPosition(Vec3 p);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }
  float localRotationZ() const { return rotationZ_; }
  void setLocalRotationZ(float degrees) { rotationZ_ = degrees; }
  Affine localMatrix() const;
  // World matrices compose from the top down (parent's world times the
  // local matrix), as the renderer and the pointer's raycast compose them
  // walking the tree, so a position asked of a node is the one drawn.
  Affine worldMatrix() const;
  // What a child's transform needs of its parent, for walks of the tree
  // that carry it down instead of asking each node's chain again.
  struct Frame {
    Affine world;
    Vec2 size{0, 0};                   // the layout rectangle's size
    const RectLayout* rect = nullptr;  // none: a plain transform (or the top)
    // The node's localRect(), from the size carried here.
    Rect localRect() const;
  };
  // This node's frame under its parent's (the top's parent frame is Frame{}).
  Frame frameIn(const Frame& parent) const;
  // This node's frame, from the top.
  Frame frame() const;
  // worldCentre() given the parent's frame: for many children of one parent.
  Vec3 worldCentreIn(const Frame& parent) const;
  Vec3 worldPosition() const;
  // Centre of the layout rectangle in world units (the position without one).
  Vec3 worldCentre() const;
  void setWorldPosition(Vec3 p);
  Vec2 worldScale() const { return worldMatrix().scale(); }

  // Layout rectangle; objects without one behave as plain transforms.
  bool hasRect() const { return rect_ != nullptr; }
  RectLayout& rect();  // creates the rectangle on first use
  const RectLayout* rectOrNull() const { return rect_.get(); }
  Vec2 rectSize() const;
  // The rectangle in this object's local space (y up, lower left corner).
  Rect localRect() const;
  Vec2 anchoredPosition() const { return rect_ ? rect_->anchoredPosition : Vec2{}; }
  void setAnchoredPosition(Vec2 p) { rect().anchoredPosition = p; }
  void setSizeDelta(Vec2 s) { rect().sizeDelta = s; }

  // Components.
  template <class T, class... Args>
  T* addComponent(Args&&... args);
  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Component;
  explicit Node(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}
  void attachComponent(std::shared_ptr<Component> c);
  Vec2 anchorReference() const;
  Vec2 parentRectSize() const;
  Rect parentLocalRect() const;

  Scene* scene_;
  std::string name_;
  std::string tag_;
  Node* parent_ = nullptr;
  std::vector<std::shared_ptr<Node>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  bool drawnOnTop_ = false;
  Vec3 localPos_{};  // for layout objects only z is used
  Vec3 localScale_{1, 1, 1};
  float rotationZ_ = 0;
  std::unique_ptr<RectLayout> rect_;
};

template <class T, class... Args>
T* Node::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_shared<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  attachComponent(std::move(c));
  return raw;
}

template <class T>
T* Node::getComponent() const {
  for (auto& c : components_)
    if (!c->isDestroyed())
      if (auto* t = componentCast<T>(c.get())) return t;
  return nullptr;
}

template <class T>
T* Node::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (auto& ch : children_)
    if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Node::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (auto& c : components_)
    if (!c->isDestroyed())
      if (auto* t = componentCast<T>(c.get())) out.push_back(t);
  for (auto& ch : children_) {
    auto more = ch->getComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

template <class T>
T* Node::getComponentInParent() const {
  for (const Node* n = this; n; n = n->parent())
    if (auto* t = n->getComponent<T>()) return t;
  return nullptr;
}

}  // namespace plat
