// The streaks of the row and column clear.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "presentation/clear_row.h"

namespace varnel {
namespace {

// Each direction gets a fresh engine. At 100 units per second, 30 frames of 1/60 s move the streak
// 50 units; the tolerance of 2 leaves room for one frame's step of about 1.7.
TEST(ClearRowStreak, SlidesItsWayAtItsSpeedAndFadesOut) {
  struct Case {
    PositionMove way;
    plat::Vec2 after;  // anchored position after 0.5 s at 100 units/s
  };
  const Case cases[] = {{PositionMove::right, {50, 0}},
                        {PositionMove::left, {-50, 0}},
                        {PositionMove::up, {0, 50}},
                        {PositionMove::down, {0, -50}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.way));
    plat::Engine engine(plat::Engine::Config{720, 1280, {}});
    plat::Node* n = engine.scene().createNode("Streak");
    n->setAnchoredPosition({0, 0});
    auto* img = n->addComponent<plat::Image>();
    img->color = plat::Color{1, 1, 1, 0.8f};
    auto* streak = n->addComponent<ClearRow>();
    streak->positionMove = c.way;
    streak->speed = 100;
    streak->fadeTime = 1.0f;
    engine.step(1.0 / 60);  // starts
    // Measured after the starting frame, so it makes no difference whether that frame already
    // moved the streak.
    const plat::Vec2 start = n->anchoredPosition();
    for (int i = 0; i < 30; ++i) engine.step(1.0 / 60);
    EXPECT_NEAR(n->anchoredPosition().x - start.x, c.after.x, 2.0f);
    EXPECT_NEAR(n->anchoredPosition().y - start.y, c.after.y, 2.0f);
    // Halfway through the fade the bounds enclose 0.4, half of the initial 0.8.
    EXPECT_LT(img->color.a, 0.5f);
    EXPECT_GT(img->color.a, 0.3f);
    // Now about 1.2 s in, past fadeTime: alpha must rest at zero and not run below it.
    for (int i = 0; i < 40; ++i) engine.step(1.0 / 60);
    EXPECT_FLOAT_EQ(img->color.a, 0.0f);
  }
}

}  // namespace
}  // namespace varnel
