/*
 * Keeps one object of the scene tree: its names, its place among siblings, its active state and
 * its transform. The position of an object with a layout rectangle is derived, not stored: anchors
 * and the parent's rectangle give a reference point, and the anchored position is added to it.
 * World matrices are not cached either; frame() walks from the top down and applies frameIn() at
 * each level, so a change to a parent needs no update below it. When a reparenting or a flag
 * changes the effective active state, the scene is told after the tree or flag has been updated.
 */
#include "engine/node.h"

#include <algorithm>
#include <vector>

#include "engine/log.h"
#include "engine/scene.h"

namespace plat {

Node::~Node() = default;

void Node::setName(std::string n) {
  if (n == name_) return;
  // The index entry is filed under the old name, so it has to be removed before name_ is
  // overwritten and added again after. A destroyed node leaves the indexes alone.
  if (!destroyed_) scene_->unindex(scene_->byName_, name_, this);
  name_ = std::move(n);
  if (!destroyed_) scene_->index(scene_->byName_, name_, this);
}

void Node::setTag(std::string t) {
  if (t == tag_) return;
  if (!destroyed_) scene_->unindex(scene_->byTag_, tag_, this);
  tag_ = std::move(t);
  if (!destroyed_) scene_->index(scene_->byTag_, tag_, this);
}

Node* Node::parent() const {
  // Top-level objects do have a parent_, the scene's root, but it is hidden here. Loops over
  // parent() therefore stop below the root, while loops over parent_ include it.
  if (!parent_ || parent_ == scene_->root()) return nullptr;
  return parent_;
}

std::vector<Node*> Node::children() const {
  std::vector<Node*> out;
  out.reserve(children_.size());
  for (auto& c : children_) out.push_back(c.get());
  return out;
}

int Node::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return int(i);
  return 0;
}

void Node::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
  if (it == sib.end()) return;
  // This copy keeps the node owned while erase drops the list's pointer. The clamp comes after the
  // erase, when the list is one shorter: in A, B, C, moving A to 3 clamps to 2 in B, C and gives
  // B, C, A.
  auto self = *it;
  sib.erase(it);
  index = std::clamp(index, 0, int(sib.size()));
  sib.insert(sib.begin() + index, self);
}

void Node::setAsLastSibling() { setSiblingIndex(int(parent_ ? parent_->children_.size() : 0)); }

bool Node::isChildOf(const Node* ancestor) const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

void Node::setParent(Node* newParent, bool worldPositionStays) {
  if (destroyed_) return;
  if (!newParent) newParent = scene_->root();
  // A loop in the parent_ chain would keep every walk up to a null parent from ending. isChildOf()
  // starts at the parent and does not count the node itself, hence the separate equality test.
  if (newParent == this || newParent->isChildOf(this)) {
    Log::error("setParent: " + name_ + " cannot become a child of its own descendant " + newParent->name());
    return;
  }
  if (newParent == parent_) return;
  // Both values depend on the old chain of parents, so they are taken before the node is relinked.
  Affine world = worldMatrix();
  bool wasActive = activeInHierarchy();

  std::shared_ptr<Node> self;
  if (parent_) {
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
    if (it != sib.end()) {
      self = *it;
      sib.erase(it);
    }
  }
  if (!self) self = shared_from_this();
  parent_ = newParent;
  newParent->children_.push_back(self);

  if (worldPositionStays) {
    // Expresses the old world matrix in the new parent's space: under an unrotated, unscaled
    // parent at x = 100, a world x of 130 becomes a local x of 30.
    Affine local = newParent->worldMatrix().inverse() * world;
    Vec2 s = local.scale();
    float det = local.a * local.d - local.b * local.c;
    // A negative determinant means the matrix mirrors, and the mirroring is carried by the y
    // scale. The z scale is kept as it was.
    localScale_ = {s.x, det < 0 ? -s.y : s.y, localScale_.z};
    rotationZ_ = local.rotationDegrees();
    // For a layout object this goes through anchorReference(), which reads the parent's rectangle,
    // so parent_ must already be the new one.
    setLocalPosition({local.tx, local.ty, local.tz});
  }

  bool isActive = activeInHierarchy();
  if (wasActive && !isActive) scene_->deactivate(this);
  if (!wasActive && isActive) scene_->activate(this);
}

Node* Node::findChild(std::string_view name) const {
  for (auto& c : children_)
    if (!c->destroyed_ && c->name_ == name) return c.get();
  return nullptr;
}

Node* Node::find(std::string_view path) const {
  const Node* cur = this;
  // Empty parts are skipped, so "/a//b/" finds the same node as "a/b", and an empty path gives
  // this node. There is no backtracking: when two children are called "a", only the first live one
  // is searched for "b".
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty()) {
      cur = cur->findChild(part);
      if (!cur) return nullptr;
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Node*>(cur);
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->activeSelf_) return false;
  return !destroyed_;
}

void Node::setActive(bool on) {
  if (destroyed_ || activeSelf_ == on) return;
  // The flag is stored even below an inactive parent, but the scene is told only when the
  // effective state changes, which an inactive parent prevents.
  bool parentActive = !parent_ || parent_->activeInHierarchy();
  activeSelf_ = on;
  if (!parentActive) return;
  if (on)
    scene_->activate(this);
  else
    scene_->deactivate(this);
}

RectLayout& Node::rect() {
  // Creating the rectangle changes where the position comes from: from then on localPosition()
  // ignores the x and y of localPos_ and derives them from the anchors.
  if (!rect_) rect_ = std::make_unique<RectLayout>();
  return *rect_;
}

Vec2 Node::parentRectSize() const {
  if (!parent_ || !parent_->rect_) return {0, 0};
  return parent_->rectSize();
}

Rect Node::parentLocalRect() const {
  if (!parent_ || !parent_->rect_) return {};
  return parent_->localRect();
}

Vec2 Node::rectSize() const {
  if (!rect_) return {0, 0};
  Vec2 ps = parentRectSize();
  // Anchors are fractions of the parent's size: a parent 800 wide with anchors 0.25 and 0.75 and a
  // sizeDelta of 20 gives 400 + 20 = 420. With equal anchors the size is sizeDelta alone.
  return {ps.x * (rect_->anchorMax.x - rect_->anchorMin.x) + rect_->sizeDelta.x,
          ps.y * (rect_->anchorMax.y - rect_->anchorMin.y) + rect_->sizeDelta.y};
}

Rect Node::localRect() const {
  if (!rect_) return {};
  Vec2 s = rectSize();
  return {-rect_->pivot.x * s.x, -rect_->pivot.y * s.y, s.x, s.y};
}

Vec2 Node::anchorReference() const {
  Rect pr = parentLocalRect();
  float minX = pr.x + rect_->anchorMin.x * pr.w, maxX = pr.x + rect_->anchorMax.x * pr.w;
  float minY = pr.y + rect_->anchorMin.y * pr.h, maxY = pr.y + rect_->anchorMax.y * pr.h;
  return {minX + (maxX - minX) * rect_->pivot.x, minY + (maxY - minY) * rect_->pivot.y};
}

Vec3 Node::localPosition() const {
  if (!rect_) return localPos_;
  Vec2 ref = anchorReference();
  return {ref.x + rect_->anchoredPosition.x, ref.y + rect_->anchoredPosition.y, localPos_.z};
}

void Node::setLocalPosition(Vec3 p) {
  if (!rect_) {
    localPos_ = p;
    return;
  }
  Vec2 ref = anchorReference();
  rect_->anchoredPosition = {p.x - ref.x, p.y - ref.y};
  localPos_.z = p.z;
}

Affine Node::localMatrix() const { return Affine::trs(localPosition(), rotationZ_, localScale_); }

Rect Node::Frame::localRect() const {
  if (!rect) return {};
  return {-rect->pivot.x * size.x, -rect->pivot.y * size.y, size.x, size.y};
}

Node::Frame Node::frameIn(const Frame& parent) const {
  // The same arithmetic as rectSize(), localRect() and localPosition(), with
  // the parent's size handed in rather than asked up the chain again.
  Frame f;
  Vec3 position = localPos_;
  if (const RectLayout* r = rect_.get()) {
    const Vec2 ps = parent.rect ? parent.size : Vec2{0, 0};
    f.size = {ps.x * (r->anchorMax.x - r->anchorMin.x) + r->sizeDelta.x,
              ps.y * (r->anchorMax.y - r->anchorMin.y) + r->sizeDelta.y};
    Rect pr;
    if (parent.rect) pr = {-parent.rect->pivot.x * ps.x, -parent.rect->pivot.y * ps.y, ps.x, ps.y};
    const float minX = pr.x + r->anchorMin.x * pr.w, maxX = pr.x + r->anchorMax.x * pr.w;
    const float minY = pr.y + r->anchorMin.y * pr.h, maxY = pr.y + r->anchorMax.y * pr.h;
    const Vec2 ref{minX + (maxX - minX) * r->pivot.x, minY + (maxY - minY) * r->pivot.y};
    position = {ref.x + r->anchoredPosition.x, ref.y + r->anchoredPosition.y, localPos_.z};
  }
  // Points into this node, so a Frame must not outlive the node's rectangle.
  f.rect = rect_.get();
  f.world = parent.world * Affine::trs(position, rotationZ_, localScale_);
  return f;
}

Affine Node::worldMatrix() const { return frame().world; }

Node::Frame Node::frame() const {
  // Root first, each level's size from its parent's: one walk of the chain
  // (asking each level for its own matrix would size every parent again).
  constexpr int kInline = 24;
  const Node* inlineChain[kInline];
  std::vector<const Node*> deepChain;
  int depth = 0;
  for (const Node* n = this; n; n = n->parent_) {
    // Levels past the inline array are counted but not stored. A chain of 24 fits; one of 30 is
    // walked a second time into the vector.
    if (depth < kInline) inlineChain[depth] = n;
    ++depth;
  }
  const Node** chain = inlineChain;
  if (depth > kInline) {
    for (const Node* n = this; n; n = n->parent_) deepChain.push_back(n);
    chain = deepChain.data();
  }
  Frame f;
  // The chain is stored from this node upwards, so it is read backwards: the top starts from an
  // empty frame and index 0, this node, is the last result.
  for (int i = depth - 1; i >= 0; --i) f = chain[i]->frameIn(f);
  return f;
}

Vec3 Node::worldPosition() const {
  Affine m = worldMatrix();
  return {m.tx, m.ty, m.tz};
}

void Node::setWorldPosition(Vec3 p) {
  Affine parentWorld = parent_ ? parent_->worldMatrix() : Affine{};
  setLocalPosition(parentWorld.inverse().apply(p));
}

void Node::attachComponent(std::shared_ptr<Component> c) {
  c->node_ = this;
  components_.push_back(c);
  scene_->registerComponent(c.get());
  // Waking comes before enabling, and the flags are read after it, since the component may disable
  // or destroy itself while waking.
  if (activeInHierarchy()) {
    scene_->wakeComponent(c.get());
    if (c->enabled_ && !c->destroyed_) scene_->enableComponent(c.get());
  }
}

}  // namespace plat

namespace plat {

Vec3 Node::worldCentre() const { return worldCentreIn(parent_ ? parent_->frame() : Frame{}); }

Vec3 Node::worldCentreIn(const Frame& parent) const {
  const Frame f = frameIn(parent);
  if (!rect_) return {f.world.tx, f.world.ty, f.world.tz};
  const Rect r = f.localRect();
  // The origin sits at the pivot, not the centre: with a pivot of 0 and a width of 100 the local
  // centre is x = 50, which the matrix then takes to world space.
  return f.world.apply(Vec3{r.x + r.w / 2, r.y + r.h / 2, 0});
}

}  // namespace plat
