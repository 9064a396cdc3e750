// The component notification order, as docs/architecture.md writes it down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene.h"

using namespace plat;

namespace {

std::vector<std::string> calls;

class Recorder : public Component {
 public:
  explicit Recorder(std::string id) : id_(std::move(id)) {}

 protected:
  void awake() override { calls.push_back(id_ + ".awake"); }
  void onEnable() override { calls.push_back(id_ + ".onEnable"); }
  void start() override { calls.push_back(id_ + ".start"); }
  void fixedUpdate() override { calls.push_back(id_ + ".fixedUpdate"); }
  void update() override { calls.push_back(id_ + ".update"); }
  void lateUpdate() override { calls.push_back(id_ + ".lateUpdate"); }
  void onDisable() override { calls.push_back(id_ + ".onDisable"); }
  void onDestroy() override { calls.push_back(id_ + ".onDestroy"); }

 private:
  std::string id_;
};

TEST(Lifecycle, NotificationOrderOverAWholeLife) {
  calls.clear();
  Scene scene;
  Node* parent = scene.createNode("parent");
  Node* child = scene.createNode("child", parent);
  parent->addComponent<Recorder>("P");
  child->addComponent<Recorder>("C");
  Node* sleeper = scene.createNode("sleeper");
  sleeper->setActive(false);
  sleeper->addComponent<Recorder>("S");  // inactive: nothing until activated

  // Frame 1 with dt 0.02: exactly one fixed step.
  scene.step(0.02);
  sleeper->setActive(true);
  scene.step(0.01);  // no fixed step in this frame
  parent->setActive(false);
  parent->setActive(true);
  scene.destroy(parent);
  scene.step(0.01);

  std::vector<std::string> expected = {
      // Creation: awake and onEnable at once, for active objects only.
      "P.awake", "P.onEnable", "C.awake", "C.onEnable",
      // Frame 1: start before anything else, then fixed, frame and late updates.
      "P.start", "C.start", "P.fixedUpdate", "C.fixedUpdate", "P.update", "C.update", "P.lateUpdate", "C.lateUpdate",
      // Activation wakes the sleeper at once; it starts in the next frame.
      "S.awake", "S.onEnable",
      // Frame 2: 0.01 s is less than a fixed step, so no fixedUpdate.
      "S.start", "P.update", "C.update", "S.update", "P.lateUpdate", "C.lateUpdate", "S.lateUpdate",
      // Deactivation and reactivation of the parent reach the child; awake is never repeated.
      "P.onDisable", "C.onDisable", "P.onEnable", "C.onEnable",
      // Destroy: disable the subtree, then destroy it, parents first.
      "P.onDisable", "C.onDisable", "P.onDestroy", "C.onDestroy",
      // Frame 3: only the sleeper is left; the 0.02 s accumulated give a fixed step.
      "S.fixedUpdate", "S.update", "S.lateUpdate"};
  EXPECT_EQ(calls, expected);
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  calls.clear();
  Scene scene;
  struct Spawner : Component {
    bool done = false;
    void update() override {
      if (done) return;
      done = true;
      node().addComponent<Recorder>("N");
    }
  };
  Node* n = scene.createNode("n");
  n->addComponent<Spawner>();
  scene.step(0.01);
  EXPECT_EQ(calls, (std::vector<std::string>{"N.awake", "N.onEnable"}));
  scene.step(0.01);
  EXPECT_EQ(calls, (std::vector<std::string>{"N.awake", "N.onEnable", "N.start", "N.fixedUpdate", "N.update",
                                             "N.lateUpdate"}));
}

TEST(Lifecycle, DisabledComponentGetsNoUpdatesAndDelaysStart) {
  calls.clear();
  Scene scene;
  Node* n = scene.createNode("n");
  auto* r = n->addComponent<Recorder>("R");
  r->setEnabled(false);
  scene.step(0.01);
  r->setEnabled(true);
  scene.step(0.01);
  EXPECT_EQ(calls, (std::vector<std::string>{"R.awake", "R.onEnable", "R.onDisable", "R.onEnable", "R.start",
                                             "R.fixedUpdate", "R.update", "R.lateUpdate"}));
}

}  // namespace
