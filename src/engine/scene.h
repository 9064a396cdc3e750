#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/node.h"

namespace plat {

class Engine;

// The tree of objects and the lifecycle of their components, stepped one
// frame at a time by its owner. See docs/architecture.md for the order.
class Scene {
 public:
  static constexpr double kFixedStep = 0.02;

  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Objects. New objects are active and top-level unless given a parent.
  Node* createNode(std::string name, Node* parent = nullptr);
  Node* root() const { return root_.get(); }
  std::vector<Node*> roots() const { return root_->children(); }
  // First active object with this name, depth first.
  Node* find(std::string_view name) const;
  // Active objects with this tag, in tree order.
  std::vector<Node*> findWithTag(std::string_view tag) const;
  // Destroys the object and its children now: hooks run, handles report absent,
  // memory is released at the end of the frame.
  void destroy(Node* node);
  void destroy(Node* node, double delaySeconds);
  void destroyComponent(Component* c);

  // Time.
  double time() const { return time_; }
  double deltaTime() const { return delta_; }
  long frameCount() const { return frame_; }
  bool paused() const { return false; }

  // One frame: advances time by dt, runs fixed steps, frame updates, sequences,
  // delayed calls and late updates. The hooks below let the engine put input,
  // tweens, physics and layout in their places.
  void step(double dt);
  std::function<void()> onFixedStep;             // after fixedUpdate of components
  std::function<void()> onBeforeUpdate;          // input and event dispatch
  std::function<void(double)> onAfterSequences;  // tweens
  std::function<void()> onAfterLateUpdate;       // layout

  // Engine that owns the scene, when there is one.
  Engine* engine() const { return engine_; }
  void setEngine(Engine* e) { engine_ = e; }

  // For tests: every live component in the order updates visit them.
  size_t componentCount() const;
  // Enabled components that take trigger contacts; physics runs while there are any.
  int triggerHandlerCount() const { return triggerHandlers_; }

 private:
  friend class Node;
  friend class Component;
  void registerComponent(Component* c);
  void activate(Node* n);    // subtree became active in hierarchy
  void deactivate(Node* n);  // subtree became inactive
  void wakeComponent(Component* c);
  void enableComponent(Component* c);
  void disableComponent(Component* c);
  void destroyNow(Node* n);
  void runSequences();
  void runDelayedCalls();
  void runDelayedDestroys();
  void collectGarbage();
  void addSequence(const std::shared_ptr<SequenceState>& s);
  // Components in registration order that need a call: pending starts, each
  // frame hook's started and enabled components, and those with delayed calls.
  using List = std::vector<Component*>;
  void listInsert(List& list, Component* c);
  void listErase(List& list, Component* c);
  // Visits the list in order as it changes during the visit; components
  // registered at or after `limit` wait for the next pass.
  template <class F>
  void forEachListed(List& list, std::uint64_t limit, F&& f);
  void startPending();
  void runHook(int hook);
  void listRunning(Component* c);
  void unlistRunning(Component* c);
  void dropHook(Component* c, std::uint8_t hook);
  void addInvoker(Component* c);
  void forget(Component* c);  // destroyed: off every list

  // Names and tags to objects, for the global lookups.
  using Index = std::map<std::string, std::vector<Node*>, std::less<>>;
  void index(Index& idx, const std::string& key, Node* n);
  void unindex(Index& idx, const std::string& key, Node* n);
  // The objects under the key that are active in the hierarchy, depth first.
  std::vector<Node*> activeInTreeOrder(const Index& idx, std::string_view key) const;

  std::shared_ptr<Node> root_;
  std::vector<std::weak_ptr<Component>> components_;
  std::vector<std::weak_ptr<SequenceState>> sequences_;
  struct PendingDestroy {
    Ref<Node> node;
    double due;
  };
  std::vector<PendingDestroy> pendingDestroys_;
  std::vector<std::shared_ptr<Node>> graveyard_;
  std::vector<std::shared_ptr<Component>> componentGraveyard_;
  List starting_;
  List running_[3];  // fixedUpdate, update, lateUpdate
  List invokers_;
  std::uint64_t nextOrder_ = 1;
  std::uint64_t listVersion_ = 0;
  bool componentsDirty_ = false;
  int triggerHandlers_ = 0;
  Index byName_, byTag_;
  double time_ = 0;
  double delta_ = 0;
  double fixedAccumulator_ = 0;
  long frame_ = 0;
  Engine* engine_ = nullptr;
};

}  // namespace plat
