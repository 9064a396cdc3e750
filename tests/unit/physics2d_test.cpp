#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/physics2d.h"
#include "engine/scene.h"

using namespace plat;

namespace {

using Log = std::vector<std::string>;

// Writes "enter:self<-other" and "exit:self<-other".
struct Contacts : Component, ITriggerHandler {
  explicit Contacts(Log* log) : log(log) {}
  Log* log;
  std::function<void(Collider2D&)> onEnter;
  void onTriggerEnter2D(Collider2D& other) override {
    log->push_back("enter:" + node().name() + "<-" + other.node().name());
    if (onEnter) onEnter(other);
  }
  void onTriggerExit2D(Collider2D& other) override {
    log->push_back("exit:" + node().name() + "<-" + other.node().name());
  }
};

class Physics2DTest : public ::testing::Test {
 protected:
  BoxCollider2D* boxAt(const char* name, Vec2 pos, Vec2 size = {1, 1}, Node* parent = nullptr) {
    Node* n = scene.createNode(name, parent);
    n->setLocalPosition({pos.x, pos.y, 0});
    auto* c = n->addComponent<BoxCollider2D>();
    c->size = size;
    return c;
  }
  static std::vector<Vec2> hexagon(float r) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 6; ++i) {
      float a = float(i) * 3.14159265f / 3;
      pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
  }

  Scene scene;
  Physics2D physics;
  Log log;
};

TEST_F(Physics2DTest, BoxFollowsOffsetRotationAndScale) {
  Node* parent = scene.createNode("Board");
  parent->setLocalPosition({10, 0, 0});
  parent->setLocalScale({2, 2, 1});
  auto* box = boxAt("Cell", {1, 0}, {2, 1}, parent);  // local 2x1 around the offset
  box->offset = {0, 1};
  box->node().setLocalRotationZ(90);
  // World: centre (12, 0) + rotated offset (-2, 0) = (10, 0); 2 wide and 4 tall after the turn.
  struct Case {
    Vec2 p;
    bool inside;
  };
  for (Case c : {Case{{10, 0}, true}, Case{{10.9f, 1.9f}, true}, Case{{9.1f, -1.9f}, true}, Case{{11.2f, 0}, false},
                 Case{{10, 2.2f}, false}, Case{{12, 0}, false}})
    EXPECT_EQ(box->overlapPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST_F(Physics2DTest, PolygonHitsInsideItsOutline) {
  Node* n = scene.createNode("Hex");
  n->setLocalPosition({5, 5, 0});
  auto* hex = n->addComponent<PolygonCollider2D>();
  hex->points = hexagon(1);
  EXPECT_TRUE(hex->overlapPoint({5, 5}));
  EXPECT_TRUE(hex->overlapPoint({5.9f, 5}));
  EXPECT_FALSE(hex->overlapPoint({5, 5.95f}));  // above the flat top at sin(60°)
  EXPECT_FALSE(hex->overlapPoint({5.9f, 5.8f}));
  hex->points.resize(2);  // no area
  EXPECT_FALSE(hex->overlapPoint({5, 5}));
}

TEST_F(Physics2DTest, OverlapPointFindsTheFirstActiveColliderInTreeOrder) {
  auto* first = boxAt("First", {0, 0}, {4, 4});
  Node* group = scene.createNode("Group");
  auto* nested = boxAt("Nested", {0, 0}, {2, 2}, group);
  auto* last = boxAt("Last", {0, 0}, {2, 2});
  EXPECT_EQ(Physics2D::overlapPoint(scene, {0, 0}), first);
  first->setEnabled(false);  // a hit area switched off
  EXPECT_EQ(Physics2D::overlapPoint(scene, {0, 0}), nested);
  group->setActive(false);
  EXPECT_EQ(Physics2D::overlapPoint(scene, {0, 0}), last);
  last->isTrigger = true;  // triggers answer point queries too
  EXPECT_EQ(Physics2D::overlapPoint(scene, {0, 0}), last);
  EXPECT_EQ(Physics2D::overlapPoint(scene, {5, 5}), nullptr);
  EXPECT_EQ(Physics2D::colliders(scene).size(), 1u);
}

// The scene's point query carries the world matrices down the tree; it must
// find what asking each collider for its own outline finds, in nested, moved,
// turned, scaled and laid-out objects.
TEST_F(Physics2DTest, OverlapPointAgreesWithEachCollidersOwnOutline) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> span(-20, 20), unit(0, 1);
  std::vector<Node*> nodes;
  for (int i = 0; i < 60; ++i) {
    Node* parent = nodes.empty() || rng() % 3 == 0 ? nullptr : nodes[rng() % nodes.size()];
    std::string name{"n"};
    name += std::to_string(i);
    Node* n = scene.createNode(name, parent);
    if (rng() % 2) {
      n->rect().sizeDelta = {1 + 10 * unit(rng), 1 + 10 * unit(rng)};
      n->rect().anchorMin = {unit(rng), unit(rng)};
      n->rect().anchorMax = n->rect().anchorMin;
      n->rect().pivot = {unit(rng), unit(rng)};
      n->setAnchoredPosition({span(rng), span(rng)});
    } else {
      n->setLocalPosition({span(rng), span(rng), 0});
    }
    n->setLocalRotationZ(span(rng) * 9);
    n->setLocalScale({0.5f + unit(rng), 0.5f + unit(rng), 1});
    if (rng() % 2) {
      n->addComponent<BoxCollider2D>()->size = {1 + 6 * unit(rng), 1 + 6 * unit(rng)};
    } else {
      n->addComponent<PolygonCollider2D>()->points = hexagon(1 + 3 * unit(rng));
    }
    nodes.push_back(n);
  }
  const std::vector<Collider2D*> all = Physics2D::colliders(scene);
  int hits = 0;
  for (int probe = 0; probe < 2000; ++probe) {
    const Vec2 p{span(rng) * 2, span(rng) * 2};
    Collider2D* expected = nullptr;
    for (Collider2D* c : all)
      if (c->overlapPoint(p)) {
        expected = c;
        break;
      }
    ASSERT_EQ(Physics2D::overlapPoint(scene, p), expected) << "at " << p.x << ", " << p.y;
    hits += expected != nullptr;
  }
  EXPECT_GT(hits, 100) << "the probes must land on colliders";
}

TEST_F(Physics2DTest, FitToRectCoversTheLayoutRectangle) {
  Node* n = scene.createNode("Cell");
  n->setSizeDelta({80, 40});
  n->rect().pivot = {0, 0};
  auto* box = n->addComponent<BoxCollider2D>();
  box->fitToRect();
  EXPECT_EQ(box->size, (Vec2{80, 40}));
  EXPECT_TRUE(box->overlapPoint({79, 39}));
  EXPECT_FALSE(box->overlapPoint({-1, 20}));
}

TEST_F(Physics2DTest, OverlapsBySeparatingAxes) {
  auto* a = boxAt("A", {0, 0});
  auto* b = boxAt("B", {1, 1});
  // Turned 45°, B's bounds cover A's corner but its lower edge passes outside...
  b->node().setLocalRotationZ(45);
  EXPECT_FALSE(a->overlaps(*b));
  // ...until it comes closer.
  b->node().setLocalPosition({0.8f, 0.8f, 0});
  EXPECT_TRUE(a->overlaps(*b));
  EXPECT_TRUE(b->overlaps(*a));

  // Touching edges count; polygons and boxes mix.
  auto* c = boxAt("C", {1, 0});
  EXPECT_TRUE(a->overlaps(*c));
  Node* h = scene.createNode("Hex");
  h->setLocalPosition({0, 1.8f, 0});
  auto* hex = h->addComponent<PolygonCollider2D>();
  hex->points = hexagon(1);
  EXPECT_FALSE(a->overlaps(*hex));  // flat bottom at 1.8 - 0.87, above A's top at 0.5
  h->setLocalPosition({0, 1.3f, 0});
  EXPECT_TRUE(a->overlaps(*hex));
}

class TriggerTest : public Physics2DTest {
 protected:
  TriggerTest() {
    trigger = boxAt("Bottom", {0, -5}, {10, 1});
    trigger->isTrigger = true;
    trigger->node().addComponent<Contacts>(&log);
    block = boxAt("Block", {0, 5});
    block->node().addComponent<Rigidbody2D>();
    block->node().addComponent<Contacts>(&log);
  }
  void moveBlock(float y) { block->node().setLocalPosition({0, y, 0}); }
  BoxCollider2D* trigger;
  BoxCollider2D* block;
};

TEST_F(TriggerTest, BodyEnteringAndLeavingReportsOnceEach) {
  physics.step(scene);
  EXPECT_TRUE(log.empty());
  moveBlock(-4.6f);
  physics.step(scene);
  EXPECT_EQ(log, (Log{"enter:Bottom<-Block", "enter:Block<-Bottom"}));
  physics.step(scene);
  moveBlock(-5);
  physics.step(scene);
  EXPECT_EQ(log.size(), 2u);  // still inside: nothing new
  EXPECT_EQ(physics.contactCount(), 1u);
  moveBlock(0);
  physics.step(scene);
  EXPECT_EQ(log, (Log{"enter:Bottom<-Block", "enter:Block<-Bottom", "exit:Bottom<-Block", "exit:Block<-Bottom"}));
  EXPECT_EQ(physics.contactCount(), 0u);
}

TEST_F(TriggerTest, ContactsNeedATriggerAndABody) {
  // Static against static: a trigger over plain hit areas stays quiet.
  auto* cell = boxAt("Cell", {0, -5});
  physics.step(scene);
  EXPECT_TRUE(log.empty());

  // A body against a plain hit area is no trigger contact.
  trigger->isTrigger = false;
  moveBlock(-5);
  physics.step(scene);
  EXPECT_TRUE(log.empty());
  scene.destroy(&cell->node());

  // Two parts of one body never touch each other.
  moveBlock(5);
  Node* part = scene.createNode("Part", &block->node());
  part->addComponent<BoxCollider2D>()->isTrigger = true;
  part->addComponent<Contacts>(&log);
  physics.step(scene);
  EXPECT_TRUE(log.empty());

  // A trigger on a body's child is enough, and it reports to itself and to the body's object.
  part->setLocalPosition({0, -10, 0});
  physics.step(scene);
  EXPECT_EQ(log, (Log{"enter:Bottom<-Part", "enter:Part<-Bottom", "enter:Block<-Bottom"}));
}

TEST_F(TriggerTest, SwitchingOffEndsTheContact) {
  moveBlock(-5);
  physics.step(scene);
  log.clear();
  block->setEnabled(false);
  physics.step(scene);
  EXPECT_EQ(log, (Log{"exit:Bottom<-Block", "exit:Block<-Bottom"}));
  log.clear();
  block->setEnabled(true);
  physics.step(scene);
  EXPECT_EQ(log, (Log{"enter:Bottom<-Block", "enter:Block<-Bottom"}));

  // A deactivated object ends its contacts; its own handlers are inactive too.
  log.clear();
  block->node().setActive(false);
  physics.step(scene);
  EXPECT_EQ(log, (Log{"exit:Bottom<-Block"}));
}

TEST_F(TriggerTest, TriggerMayDestroyWhatEnters) {
  trigger->node().getComponent<Contacts>()->onEnter = [&](Collider2D& other) {
    if (other.node().name().find("Block") != std::string::npos) scene.destroy(&other.node());
  };
  moveBlock(-5);
  physics.step(scene);
  EXPECT_EQ(log, (Log{"enter:Bottom<-Block"}));  // the block is gone before its own handler
  scene.step(0.001);                             // frees the block
  physics.step(scene);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(physics.contactCount(), 0u);

  // A new body in the same place is a new contact.
  auto* again = boxAt("Block2", {0, -5});
  again->node().addComponent<Rigidbody2D>();
  physics.step(scene);
  EXPECT_EQ(log.back(), "enter:Bottom<-Block2");
}

TEST_F(TriggerTest, RunsOnTheScenesFixedStep) {
  scene.onFixedStep = [&] { physics.step(scene); };
  moveBlock(-5);
  scene.step(Scene::kFixedStep / 2);  // no fixed step yet
  EXPECT_TRUE(log.empty());
  scene.step(Scene::kFixedStep / 2);
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
