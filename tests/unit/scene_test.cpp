/*
 * Checks the scene tree through its public calls: lookup by name, path, tag and component type,
 * activity, destruction, reparenting, and positions with and without layout rectangles. Most tests
 * share a fixture with a three-level chain of nodes and change it in place, often asserting before
 * and after a single change. Edits are expected to show at once; the scene is stepped only where
 * time or the end of a frame matters. The last test stands apart and compares world matrices over
 * random trees.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/log.h"
#include "engine/scene.h"

using namespace plat;

namespace {

struct Marker : Component {
  int value = 0;
};
struct Other : Component {};

// The members depend on their order: the scene must exist before the nodes, and each node is
// passed as parent to the next. That gives screen, content and board, one below the other.
class SceneTest : public ::testing::Test {
 protected:
  Scene scene;
  Node* screen = scene.createNode("GamePlay");
  Node* content = scene.createNode("GamePlay-Content", screen);
  Node* board = scene.createNode("BlockBoard", content);
};

TEST_F(SceneTest, FindsByNameAndPath) {
  EXPECT_EQ(scene.find("BlockBoard"), board);
  EXPECT_EQ(screen->find("GamePlay-Content/BlockBoard"), board);
  EXPECT_EQ(screen->find("GamePlay-Content/Missing"), nullptr);
  EXPECT_EQ(screen->find("BlockBoard"), nullptr);  // a path starts at the direct children
  board->setActive(false);
  EXPECT_EQ(scene.find("BlockBoard"), nullptr);                   // global lookup sees active objects only
  EXPECT_EQ(screen->find("GamePlay-Content/BlockBoard"), board);  // paths find inactive ones too
}

TEST_F(SceneTest, ActiveInHierarchyFollowsParents) {
  content->setActive(false);
  EXPECT_TRUE(board->activeSelf());
  EXPECT_FALSE(board->activeInHierarchy());
  content->setActive(true);
  EXPECT_TRUE(board->activeInHierarchy());
}

TEST_F(SceneTest, TagsAreFoundInTreeOrderAndOnlyWhenActive) {
  // Created before b, though it comes after b in the tree, so a result in creation order would
  // fail.
  Node* a = scene.createNode("GameOver");
  Node* b = scene.createNode("GameOver", screen);
  a->setTag("GameOver");
  b->setTag("GameOver");
  auto found = scene.findWithTag("GameOver");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], b);  // inside the first top-level object
  EXPECT_EQ(found[1], a);
  a->setActive(false);
  EXPECT_EQ(scene.findWithTag("GameOver").size(), 1u);
}

TEST_F(SceneTest, DestroyedObjectsReportAbsentAtOnce) {
  Ref<Node> ref = board->ref();
  auto* marker = board->addComponent<Marker>();
  Ref<Marker> mref = marker->ref<Marker>();
  // Only content is named, but board and its component go with it. From here the raw marker
  // pointer must not be used; the Refs are what can still be asked.
  scene.destroy(content);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(mref);
  EXPECT_EQ(screen->childCount(), 0u);
  scene.step(0.01);  // memory goes at the end of the frame
  EXPECT_FALSE(ref);
}

TEST_F(SceneTest, DelayedDestroyHappensWhenDue) {
  Ref<Node> ref = content->ref();
  scene.destroy(content, 0.5);
  // After 29 steps the time is about 0.483, short of 0.5; the thirtieth step reaches it.
  for (int i = 0; i < 29; ++i) scene.step(1.0 / 60);
  EXPECT_TRUE(ref);
  scene.step(1.0 / 60);
  EXPECT_FALSE(ref);
}

TEST_F(SceneTest, ReparentKeepingOrMovingTheWorldPosition) {
  screen->setLocalPosition({10, 0, 0});
  screen->setLocalScale({2, 2, 1});
  Node* piece = scene.createNode("piece");
  piece->setLocalPosition({4, 6, 0});
  // Keeping the world position means undoing the parent's offset and scale: x becomes (4 - 10) / 2
  // = -3, and the local scale becomes 1 / 2.
  piece->setParent(screen, true);
  EXPECT_FLOAT_EQ(piece->worldPosition().x, 4);
  EXPECT_FLOAT_EQ(piece->worldPosition().y, 6);
  EXPECT_FLOAT_EQ(piece->localPosition().x, -3);
  EXPECT_FLOAT_EQ(piece->localScale().x, 0.5f);

  Node* other = scene.createNode("other");
  other->setLocalPosition({4, 6, 0});
  // The local position is kept instead, so the parent's transform now applies to it: x is 10 + 2 *
  // 4 = 18 and y is 2 * 6 = 12.
  other->setParent(screen, false);
  EXPECT_FLOAT_EQ(other->worldPosition().x, 18);
  EXPECT_FLOAT_EQ(other->worldPosition().y, 12);
}

// Board is a grandchild of screen, so accepting the move would close a loop, and walks up or down
// the tree would not end. The refusal leaves the old parent in place and is reported in the log.
TEST_F(SceneTest, ReparentUnderOwnDescendantIsRefused) {
  LogCapture log;
  screen->setParent(board);
  EXPECT_EQ(screen->parent(), nullptr);
  EXPECT_TRUE(log.contains("setParent"));
}

// A quarter turn carries (1, 0) to (0, 1). Setting a world position applies the inverse, so (-2,
// 0) becomes (0, 2) locally. The checks allow a tolerance because the sine and cosine of 90
// degrees are rounded.
TEST_F(SceneTest, RotationAndScaleComposeIntoWorldPositions) {
  screen->setLocalRotationZ(90);
  Node* tip = scene.createNode("tip", screen);
  tip->setLocalPosition({1, 0, 0});
  EXPECT_NEAR(tip->worldPosition().x, 0, 1e-5);
  EXPECT_NEAR(tip->worldPosition().y, 1, 1e-5);
  tip->setWorldPosition({-2, 0, 0});
  EXPECT_NEAR(tip->localPosition().y, 2, 1e-5);
}

TEST_F(SceneTest, ComponentLookupsOnSelfChildrenAndParents) {
  auto* m = board->addComponent<Marker>();
  screen->addComponent<Other>();
  EXPECT_EQ(board->getComponent<Marker>(), m);
  EXPECT_EQ(screen->getComponentInChildren<Marker>(), m);
  EXPECT_NE(board->getComponentInParent<Other>(), nullptr);
  EXPECT_EQ(screen->getComponent<Marker>(), nullptr);
  // Marker's node stays active itself, but its parent does not, so the search from screen misses
  // it unless inactive objects are asked for.
  content->setActive(false);
  EXPECT_EQ(screen->getComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(screen->getComponentInChildren<Marker>(true), m);
  EXPECT_EQ(screen->getComponentsInChildren<Marker>(true).size(), 1u);
}

TEST_F(SceneTest, LayoutRectFollowsAnchorsPivotAndParentSize) {
  screen->rect().sizeDelta = {720, 1280};
  // Stretch child with a 20-unit margin on every side.
  content->rect().anchorMin = {0, 0};
  content->rect().anchorMax = {1, 1};
  content->rect().sizeDelta = {-40, -40};
  // Anchors at 0 and 1 take the parent's full size and sizeDelta is added to it: 720 - 40 = 680
  // and 1280 - 40 = 1240.
  EXPECT_FLOAT_EQ(content->rectSize().x, 680);
  EXPECT_FLOAT_EQ(content->rectSize().y, 1240);
  // Top-left anchored child with pivot at its top-left corner.
  board->rect().anchorMin = board->rect().anchorMax = {0, 1};
  board->rect().pivot = {0, 1};
  board->rect().sizeDelta = {100, 50};
  board->setAnchoredPosition({10, -10});
  // Content is 680 by 1240 around its centre, so its top-left corner is at (-340, 620). The
  // anchored position counts from that corner.
  EXPECT_FLOAT_EQ(board->localPosition().x, -340 + 10);
  EXPECT_FLOAT_EQ(board->localPosition().y, 620 - 10);
  // Setting a local position writes the anchored position back.
  board->setLocalPosition({0, 0, 0});
  // Local x is 0 and the anchor lies at -340, so the offset from the anchor is 340.
  EXPECT_FLOAT_EQ(board->anchoredPosition().x, 340);
  // Resizing the parent moves an anchored child with its anchor.
  screen->rect().sizeDelta = {800, 1280};
  // Content is now 800 - 40 = 760 wide and its left edge lies at -380. The stored offset of 340 is
  // kept, which puts board at -40.
  EXPECT_FLOAT_EQ(board->localPosition().x, -380 + 340);
}

// A node's world matrix is the one the renderer and the pointer's raycast
// compose walking down the tree (parent's world times each level's local
// matrix), bit for bit, for chains with and without layout rectangles and
// past the walk's inline depth; a frame carried down the tree gives it too.
TEST(NodeWorldMatrix, IsTheMatrixTheTreeWalkComposes) {
  // A fixed seed, so each run builds the same forty trees and a failing tree number can be found
  // again.
  std::mt19937 rng(20261224);
  std::uniform_real_distribution<float> unit(0, 1), span(-300, 300);
  for (int tree = 0; tree < 40; ++tree) {
    Scene scene;
    Node* n = scene.createNode("root");
    const int depth = 1 + int(rng() % 40);
    for (int level = 0; level < depth; ++level) {
      if (rng() % 4 != 0) {
        RectLayout& r = n->rect();
        r.anchorMin = {unit(rng), unit(rng)};
        // Picks a point between anchorMin and 1, so the maximum does not fall below the minimum.
        r.anchorMax = {r.anchorMin.x + unit(rng) * (1 - r.anchorMin.x),
                       r.anchorMin.y + unit(rng) * (1 - r.anchorMin.y)};
        r.pivot = {unit(rng), unit(rng)};
        r.sizeDelta = {span(rng), span(rng)};
        r.anchoredPosition = {span(rng), span(rng)};
      } else {
        n->setLocalPosition({span(rng), span(rng), unit(rng)});
      }
      n->setLocalScale({0.5f + unit(rng), 0.5f + unit(rng), 1});
      n->setLocalRotationZ(rng() % 3 == 0 ? span(rng) : 0);
      n = scene.createNode("child", n);
    }
    std::vector<const Node*> chain;
    // Goes up from the deepest node and inserts at the front, which leaves the root first. That
    // node is the child made in the last round and keeps its default transform.
    for (const Node* p = n; p; p = p->parent()) chain.insert(chain.begin(), p);
    Affine expected;
    Node::Frame frame;
    for (const Node* p : chain) {
      // The order of multiplication matters: float products grouped differently can round
      // differently, and the comparison below is by bytes.
      expected = expected * p->localMatrix();
      frame = p->frameIn(frame);
    }
    const Affine got = n->worldMatrix();
    // Stricter than comparing floats with ==: a 0 against a -0 already fails.
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof(Affine)), 0) << "tree " << tree << ", depth " << depth;
    EXPECT_EQ(std::memcmp(&frame.world, &expected, sizeof(Affine)), 0) << "tree " << tree;
  }
}

}  // namespace
