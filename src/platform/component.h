#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ref.h"
#include "platform/sequence.h"

namespace plat {

class Node;
class Scene;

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
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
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
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable delivered without a matching onDisable
  bool destroyed_ = false;
  std::vector<std::shared_ptr<SequenceState>> sequences_;
  std::vector<DelayedCall> delayed_;
};

}  // namespace plat
