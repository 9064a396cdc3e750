// The scene keeps lists of what needs a call each frame and an index of
// names and tags. Random edits of a tree, checked after every frame against
// what a full walk of the tree says should have happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics2d.h"
#include "engine/scene.h"

using namespace plat;

namespace {

// "n0".."n5"; built by append, as GCC 12 warns falsely on "n" + to_string.
std::string nameOf(int k) { return std::string(1, 'n').append(std::to_string(k)); }

// The defaulted comparison covers both fields, so two lists match only if ids, hooks and order
// agree. The stream operator lets gtest print a mismatch as, say, 7u instead of raw bytes.
struct Call {
  int id;
  char hook;  // 's'tart, 'f'ixed, 'u'pdate, 'l'ate, 'i'nvoke
  friend bool operator==(const Call&, const Call&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Call& c) { return os << c.id << c.hook; }
};
// Shared by the probes of all tests here. Nothing empties it between tests, so each test that
// reads it clears it first.
std::vector<Call> calls;

// Three shapes of component: every frame hook, only update, none.
struct Probe : Component {
  // Stays 0 until addProbe numbers the probe after addComponent returns. The numbering works
  // because start() is logged during a later step, not while the component is being added.
  int id = 0;
  bool started = false;
  void start() override {
    started = true;
    calls.push_back({id, 's'});
  }
  // These three tell expectedFrame which hooks a subclass logs. They must agree with the
  // subclass's overrides: a probe that overrides update() but answers false here would make a
  // correct frame look wrong.
  virtual bool fixed() const { return true; }
  virtual bool updates() const { return true; }
  virtual bool late() const { return true; }
};
struct Full : Probe {
  void fixedUpdate() override { calls.push_back({id, 'f'}); }
  void update() override { calls.push_back({id, 'u'}); }
  void lateUpdate() override { calls.push_back({id, 'l'}); }
};
struct UpdateOnly : Probe {
  bool fixed() const override { return false; }
  bool late() const override { return false; }
  void update() override { calls.push_back({id, 'u'}); }
};
struct Quiet : Probe {
  bool fixed() const override { return false; }
  bool updates() const override { return false; }
  bool late() const override { return false; }
};

// Visits parents before their children and siblings in order. The node passed in is not itself
// handed to f, so a walk from the root skips the root.
void walk(Node* n, const std::function<void(Node*)>& f) {
  for (Node* c : n->children()) {
    f(c);
    walk(c, f);
  }
}

// Drives a scene with random edits and keeps its own record of nodes and probes, from which the
// expected calls and lookups are worked out without asking the scene's lists.
class SceneLists : public ::testing::TestWithParam<unsigned> {
 protected:
  Scene scene;
  std::mt19937 rng{GetParam()};
  // Entries stay after their node is destroyed. The Ref then reads as null, and anyNode filters it
  // out, so edit() needs no bookkeeping when a whole subtree goes.
  std::vector<Ref<Node>> nodes;
  std::vector<Ref<Probe>> probes;  // registration order
  int nextId = 1;

  // Gives 0 to n - 1. n must be above zero, as the modulo would otherwise divide by zero; anyNode
  // and anyProbe therefore test for an empty list first.
  int pick(int n) { return int(rng() % unsigned(n)); }
  Node* anyNode() {
    std::vector<Node*> live;
    for (auto& r : nodes)
      if (Node* n = r.get()) live.push_back(n);
    return live.empty() ? nullptr : live[size_t(pick(int(live.size())))];
  }
  Probe* anyProbe() {
    std::vector<Probe*> live;
    for (auto& r : probes)
      if (Probe* p = r.get()) live.push_back(p);
    return live.empty() ? nullptr : live[size_t(pick(int(live.size())))];
  }
  void addProbe(Node* n) {
    Probe* p = nullptr;
    switch (pick(3)) {
      case 0: p = n->addComponent<Full>(); break;
      case 1: p = n->addComponent<UpdateOnly>(); break;
      default: p = n->addComponent<Quiet>(); break;
    }
    p->id = nextId++;
    probes.push_back(p->ref<Probe>());
  }

  void edit() {
    Node* n = anyNode();
    // With no live node the range shrinks to 1, so pick gives 0 and a node is created. The other
    // cases may use n without a null check because of this.
    switch (pick(n ? 11 : 1)) {
      case 0: {
        // Three times in four the new node goes under n, otherwise to the top level. With only six
        // names duplicates are common, which tests that find() returns the first match in tree
        // order.
        Node* made = scene.createNode(nameOf(pick(6)), pick(4) ? n : nullptr);
        nodes.push_back(made->ref());
        // Done before addProbe, so some components are added to a node that is already inactive
        // and must not start until it is switched on.
        if (pick(2)) made->setActive(false);
        addProbe(made);
        break;
      }
      case 1: addProbe(n); break;
      case 2: n->setActive(!n->activeSelf()); break;
      case 3:
        if (Probe* p = anyProbe()) p->setEnabled(!p->enabled());
        break;
      case 4: scene.destroy(n); break;
      case 5:
        if (Probe* p = anyProbe()) scene.destroyComponent(p);
        break;
      case 6: n->setName(nameOf(pick(6))); break;
      case 7: n->setTag(pick(2) ? "tag" : ""); break;
      case 8:
        // The other node may lie below n. setParent refuses such a move, so the tree gains no
        // cycle and the walks still end.
        if (Node* other = anyNode(); other && other != n) n->setParent(pick(3) ? other : nullptr);
        break;
      case 9: n->setSiblingIndex(pick(4)); break;
      default:
        if (Probe* p = anyProbe()) {
          // The id is copied so that the callback holds no pointer to the probe, which a later
          // edit may destroy.
          const int id = p->id;
          if (pick(4) == 0)
            p->cancelInvoke("later");
          else
            p->invoke("later", 0.01 * pick(5), [id] { calls.push_back({id, 'i'}); });
        }
        break;
    }
  }

  // What a frame of dt must call, from a walk over every live component.
  std::vector<Call> expectedFrame(bool fixedStep) {
    std::vector<Call> out;
    std::vector<Probe*> live;
    for (auto& r : probes)
      if (Probe* p = r.get()) live.push_back(p);
    // Holds whether each probe will have started once this frame's start pass is over. A probe
    // that is active for the first time gets its 's' and also takes part in the later passes: a
    // new Full logs s, f, u, l in one fixed frame.
    std::vector<bool> started;
    for (Probe* p : live) {
      started.push_back(p->started || p->isActiveAndEnabled());
      if (!p->started && p->isActiveAndEnabled()) out.push_back({p->id, 's'});
    }
    // Each hook goes over all live probes before the next hook begins, so two Full probes give 1u
    // 2u 1l 2l, not 1u 1l 2u 2l. Activity can be read ahead of the step because no hook or delayed
    // call here changes it.
    auto pass = [&](char hook, bool (Probe::*has)() const) {
      for (size_t i = 0; i < live.size(); ++i)
        if (started[i] && live[i]->isActiveAndEnabled() && (live[i]->*has)()) out.push_back({live[i]->id, hook});
    };
    if (fixedStep) pass('f', &Probe::fixed);
    pass('u', &Probe::updates);
    pass('l', &Probe::late);
    return out;
  }

  void expectLookupsMatchTheTree() {
    for (int k = 0; k < 6; ++k) {
      const std::string name = nameOf(k);
      Node* first = nullptr;
      // A std::function held by reference, so that the lambda can call itself. An inactive child
      // is passed over with its whole subtree, since nothing below it is active in the hierarchy;
      // the true result ends the search at every level, keeping the first match.
      std::function<bool(Node*)> search = [&](Node* x) {
        for (Node* c : x->children()) {
          if (!c->activeSelf()) continue;
          if (c->name() == name) {
            first = c;
            return true;
          }
          if (search(c)) return true;
        }
        return false;
      };
      search(scene.root());
      EXPECT_EQ(scene.find(name), first) << name;
    }
    std::vector<Node*> tagged;
    walk(scene.root(), [&](Node* x) {
      if (x->activeInHierarchy() && x->tag() == "tag") tagged.push_back(x);
    });
    // Compared as ordered lists, so the right nodes in another order than the tree's also fail.
    EXPECT_EQ(scene.findWithTag("tag"), tagged);
  }
};

TEST_P(SceneLists, FrameCallsAndLookupsMatchAWalkOfTheTree) {
  calls.clear();
  for (int frame = 0; frame < 300; ++frame) {
    for (int e = pick(4); e > 0; --e) edit();
    // Runs before the step, so the index has to be right straight after the edits and cannot rely
    // on the next frame to bring it up to date.
    expectLookupsMatchTheTree();
    // Every third frame is a fixed step long (0.02 s); the others are not.
    const bool fixedStep = frame % 3 == 0;
    // Must come before the step: start() sets the flag that expectedFrame reads, and afterwards
    // the expected starts would be missing.
    std::vector<Call> expected = expectedFrame(fixedStep);
    calls.clear();
    // A step of 0.0 adds no time, so no fixed update is due, yet starts, updates and late updates
    // are still expected.
    scene.step(fixedStep ? 0.02 : 0.0);
    std::vector<Call> got;
    // Delayed calls are left out because expectedFrame does not model them; they are there to run
    // among the other edits.
    for (const Call& c : calls)
      if (c.hook != 'i') got.push_back(c);
    ASSERT_EQ(got, expected) << "frame " << frame;
    ASSERT_EQ(scene.componentCount(),
              size_t(std::count_if(probes.begin(), probes.end(), [](auto& r) { return bool(r); })));
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SceneLists, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

TEST(SceneListsOrder, DelayedCallsFireOnceWhenDueInDueThenRegistrationOrder) {
  calls.clear();
  Scene scene;
  Node* a = scene.createNode("a");
  Node* b = scene.createNode("b");
  auto* pa = a->addComponent<Quiet>();
  auto* pb = b->addComponent<Quiet>();
  pa->id = 1, pb->id = 2;
  // Registered later but invoked first: with equal due times the component's registration order
  // must decide, not the order of the invoke calls.
  pb->invoke("x", 0.05, [] { calls.push_back({2, 'i'}); });
  pa->invoke("x", 0.05, [] { calls.push_back({1, 'i'}); });
  pa->invoke("y", 0.02, [] { calls.push_back({10, 'i'}); });
  b->setActive(false);  // delayed calls run on inactive objects too
  // Steps of 0.01 make y due at the second and both x calls at the fifth. The remaining five would
  // show a call that fired twice. Probe 2 has no start entry because its node is inactive from
  // before the first step.
  for (int i = 0; i < 10; ++i) scene.step(0.01);
  EXPECT_EQ(calls, (std::vector<Call>{{1, 's'}, {10, 'i'}, {1, 'i'}, {2, 'i'}}));
}

// Overrides no handler method: having the interface is enough to be counted.
struct Listener : Component, ITriggerHandler {};

TEST(SceneListsOrder, TriggerHandlersAreCountedWhileEnabledAndActive) {
  Scene scene;
  Node* n = scene.createNode("n");
  auto* l = n->addComponent<Listener>();
  n->addComponent<Quiet>();
  EXPECT_EQ(scene.triggerHandlerCount(), 1);
  l->setEnabled(false);
  EXPECT_EQ(scene.triggerHandlerCount(), 0);
  l->setEnabled(true);
  n->setActive(false);
  EXPECT_EQ(scene.triggerHandlerCount(), 0);
  n->setActive(true);
  EXPECT_EQ(scene.triggerHandlerCount(), 1);
  scene.destroy(n);
  EXPECT_EQ(scene.triggerHandlerCount(), 0);
}

// The engine works contacts out only while someone listens: a listener
// added to two overlapping areas hears them meet at the next fixed step; a
// contact still open when the listener goes off is followed to its end.
TEST(SceneListsOrder, TheEngineStepsContactsOnlyWhileAHandlerListens) {
  struct Heard : Component, ITriggerHandler {
    // Must be set before the next step, as both handlers use it unchecked.
    std::vector<std::string>* log = nullptr;
    void onTriggerEnter2D(Collider2D& other) override { log->push_back("enter " + other.node().name()); }
    void onTriggerExit2D(Collider2D& other) override { log->push_back("exit " + other.node().name()); }
  };
  Engine engine(Engine::Config{});
  Scene& scene = engine.scene();
  Node* a = scene.createNode("a");
  a->addComponent<BoxCollider2D>()->isTrigger = true;
  a->addComponent<Rigidbody2D>();
  Node* b = scene.createNode("b");
  b->addComponent<BoxCollider2D>();
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) engine.step(0.02);
  };
  step(3);
  EXPECT_EQ(engine.physics().contactCount(), 0u) << "nobody listens";
  std::vector<std::string> log;
  auto* heard = a->addComponent<Heard>();
  heard->log = &log;
  step(1);
  EXPECT_EQ(log, std::vector<std::string>{"enter b"});
  EXPECT_EQ(engine.physics().contactCount(), 1u);
  b->setActive(false);
  step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"enter b", "exit b"}));
  b->setActive(true);
  // With b back, this step logs a second "enter b", the third and last entry. The exit caused
  // further down falls while the handler is disabled, so the size stays 3.
  step(1);
  heard->setEnabled(false);
  step(1);
  EXPECT_EQ(engine.physics().contactCount(), 1u) << "the open contact is still tracked";
  b->setActive(false);
  step(1);
  EXPECT_EQ(engine.physics().contactCount(), 0u) << "and ends";
  step(3);
  EXPECT_EQ(log.size(), 3u) << "no handler heard anything while switched off";
}

}  // namespace
