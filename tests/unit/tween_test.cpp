/*
 * Checks the easing curves and the tweens that move, scale and colour scene nodes over time. The
 * fixture owns a scene, a set of tweens and one node, and nothing advances by itself: a test
 * starts tweens, pushes time forward with frames(), and then reads the node's state. A frame is
 * 0.1 s unless a test says otherwise, so positions can be worked out by hand. The cases also cover
 * what happens around a tween's end, such as delays, stopping, destroyed nodes and callbacks that
 * start new tweens.
 */
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "engine/tween.h"

using namespace plat;

namespace {

class TweenTest : public ::testing::Test {
 protected:
  Scene scene;
  Tweens tweens;
  // Must stay below scene, since members are initialised in the order they are declared and this
  // one calls into the scene.
  Node* node = scene.createNode("piece");
  void frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) tweens.update(dt);
  }
};

TEST(Ease, CurvesStartAndEndWhereExpected) {
  struct Case {
    Ease ease;
    float mid;  // value at t = 0.5
  };
  // Halfway, the exponential curve gives 1 - 2^-5 = 0.96875 and the quadratic one 1 - 0.5 * 0.5 =
  // 0.75.
  for (auto c : {Case{Ease::Linear, 0.5f}, Case{Ease::OutExpo, 0.96875f}, Case{Ease::OutQuad, 0.75f}}) {
    EXPECT_FLOAT_EQ(applyEase(c.ease, 0), 0);
    EXPECT_FLOAT_EQ(applyEase(c.ease, 1), 1);
    EXPECT_NEAR(applyEase(c.ease, 0.5f), c.mid, 1e-5);
  }
  // The back curves overshoot: out-back past the end, in-back below the start.
  EXPECT_GT(applyEase(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_LT(applyEase(Ease::InBack, 0.3f), 0.0f);
  EXPECT_NEAR(applyEase(Ease::OutBack, 1), 1, 1e-5);
}

TEST_F(TweenTest, MoveReachesTheTargetExactlyAndCallsCompletionOnce) {
  int completed = 0;
  tweens.moveLocal(node, {10, 0, 0}, 0.5).setEase(Ease::Linear).onComplete([&] { ++completed; });
  // 0.2 s of 0.5 s is two fifths of the way, so x is 4.
  frames(2);
  EXPECT_NEAR(node->localPosition().x, 4, 1e-4);
  frames(3);
  EXPECT_FLOAT_EQ(node->localPosition().x, 10);
  EXPECT_EQ(completed, 1);
  frames(2);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsExponentialEaseOut) {
  tweens.scale(node, {2, 2, 2}, 1.0);
  frames(5);  // t = 0.5
  EXPECT_NEAR(node->localScale().x, 1 + applyEase(Ease::OutExpo, 0.5f), 1e-4);
}

TEST_F(TweenTest, DelayHoldsTheStartValueUntilItEnds) {
  node->setLocalPosition({1, 0, 0});
  tweens.moveLocalX(node, 3, 0.2).setDelay(0.2).setEase(Ease::Linear);
  frames(1);
  node->setLocalPosition({2, 0, 0});  // start value is taken when the delay ends
  // By now 0.3 s have passed, 0.1 s of them after the delay: half of the way from 2 to 3 is 2.5. A
  // start value taken at creation would give 2.
  frames(2);
  EXPECT_NEAR(node->localPosition().x, 2.5, 1e-4);
}

TEST_F(TweenTest, WorldMoveAndValueTweens) {
  Node* parent = scene.createNode("slot");
  parent->setLocalPosition({5, 5, 0});
  node->setParent(parent, false);
  // The slot stands at (5, 5), so writing the target as a local position would leave the node at
  // world x 5.
  tweens.move(node, {0, 0, 0}, 0.1);
  float seen = -1;
  tweens.value(node, 0, 1, 0.1, [&](float v) { seen = v; });
  frames(1);
  EXPECT_NEAR(node->worldPosition().x, 0, 1e-4);
  EXPECT_FLOAT_EQ(seen, 1);
}

TEST_F(TweenTest, StopAllReachesChildrenWithoutCompletion) {
  Node* child = scene.createNode("blocksContainer", node);
  bool completed = false;
  tweens.scale(child, {3, 3, 3}, 1).onComplete([&] { completed = true; });
  tweens.moveLocal(node, {3, 3, 3}, 1);
  Node* other = scene.createNode("other");
  tweens.moveLocal(other, {1, 1, 1}, 1);
  tweens.stopAll(node);
  // Runs for 2 s, twice the tweens' length, so a tween that survived would show.
  frames(20);
  EXPECT_FALSE(completed);
  EXPECT_FLOAT_EQ(child->localScale().x, 1);
  EXPECT_FLOAT_EQ(other->localPosition().x, 1);
}

TEST_F(TweenTest, TweenOfADestroyedObjectIsDroppedQuietly) {
  bool completed = false;
  tweens.moveLocal(node, {3, 0, 0}, 0.2).onComplete([&] { completed = true; });
  scene.destroy(node);
  frames(5);
  EXPECT_FALSE(completed);
  EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, CompletionMayStartTheNextTween) {
  tweens.moveLocalX(node, 1, 0.1).setEase(Ease::Linear).onComplete([&] {
    // Adds a tween while update() is still at work. It must not advance in that same frame, or x
    // would already be 2 at the first check.
    tweens.moveLocalX(node, 2, 0.1).setEase(Ease::Linear);
  });
  frames(1);
  EXPECT_FLOAT_EQ(node->localPosition().x, 1);
  frames(1);
  EXPECT_FLOAT_EQ(node->localPosition().x, 2);
}

TEST_F(TweenTest, AnchoredMoveAndColour) {
  node->rect().sizeDelta = {10, 10};
  tweens.moveAnchored(node, {0, -50}, 0.1);
  Color c = Color::white();
  // The colour is read and written only through the two callbacks, so any variable can be
  // animated.
  tweens.color(
      node, [&] { return c; }, [&](Color v) { c = v; }, Color{0.5f, 0.5f, 0.5f, 1}, 0.1);
  frames(1);
  EXPECT_FLOAT_EQ(node->anchoredPosition().y, -50);
  EXPECT_FLOAT_EQ(c.r, 0.5f);
}

}  // namespace
