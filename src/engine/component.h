#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/ref.h"
#include "engine/sequence.h"

namespace plat {

class Node;
class Scene;

// What the engine looks for in components on its per-frame paths, as bits
// known once, so the tree walks need no dynamic_cast.
enum ComponentRole : std::uint32_t {
  kRoleImage = 1u << 0,
  kRoleText = 1u << 1,
  kRoleParticles = 1u << 2,
  kRoleCollider = 1u << 3,
  kRoleBody = 1u << 4,
  kRoleCanvas = 1u << 5,
  // Interfaces, found when the component is added.
  kRolePointerDown = 1u << 8,
  kRolePointerUp = 1u << 9,
  kRolePointerClick = 1u << 10,
  kRoleDrag = 1u << 11,
  kRoleBeginDrag = 1u << 12,
  kRoleEndDrag = 1u << 13,
  kRoleTrigger = 1u << 14,
};

// Behaviour attached to a scene object. The scene calls the virtual hooks in
// the order written down in docs/architecture.md.
class Component : public std::enable_shared_from_this<Component> {
 public:
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Node& node() const { return *node_; }
  Scene& scene() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyed_; }
  bool hasRole(std::uint32_t role) const { return (roles_ & role) != 0; }
  template <class T = Component>
  Ref<T> ref() {
    return Ref<T>(std::weak_ptr<T>(std::static_pointer_cast<T>(shared_from_this())));
  }

  // Timed sequences: start runs the body up to its first wait, in this frame.
  SequenceHandle startSequence(Sequence seq);
  void stopSequence(const SequenceHandle& h);
  void stopAllSequences();

  // Delayed calls by name. A second call with the same name adds another.
  void invoke(const std::string& name, double delaySeconds, std::function<void()> fn);
  void cancelInvoke(const std::string& name);
  void cancelAllInvokes();
  bool isInvoking(const std::string& name) const;

 protected:
  Component() = default;
  explicit Component(std::uint32_t roles) : roles_(roles) {}
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // The first call of a frame hook a component does not override takes it
  // off the scene's lists for that hook, so only real work is visited.
  virtual void fixedUpdate();
  virtual void update();
  virtual void lateUpdate();
  virtual void onDisable() {}
  virtual void onDestroy() {}

 private:
  friend class Node;
  friend class Scene;
  struct DelayedCall {
    std::string name;
    double due;
    std::function<void()> fn;
    bool cancelled = false;
  };
  // Frame hooks, as bits: which ones the component may still override.
  enum Hook : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllHooks = 7 };
  Node* node_ = nullptr;
  std::uint32_t roles_ = 0;
  std::uint64_t order_ = 0;  // registration order, the order the scene visits
  std::uint8_t hooks_ = kAllHooks;
  std::uint8_t listed_ = 0;  // hooks whose running list holds the component
  bool pendingStart_ = false;
  bool invoker_ = false;  // on the scene's list of components with delayed calls
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable delivered without a matching onDisable
  bool destroyed_ = false;
  std::vector<std::shared_ptr<SequenceState>> sequences_;
  std::vector<DelayedCall> delayed_;
};

// A class that names itself as the owner of a role (`kRole`, `RoleClass`) is
// cast by that bit; any other type, a subclass of one included, by dynamic_cast.
template <class T>
concept RoleTagged = requires {
  T::kRole;
  typename T::RoleClass;
}
&&std::is_same_v<typename T::RoleClass, std::remove_const_t<T>>;

template <class T, class C>
T* componentCast(C* c) {
  if constexpr (RoleTagged<T>)
    return c->hasRole(T::kRole) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}

}  // namespace plat
