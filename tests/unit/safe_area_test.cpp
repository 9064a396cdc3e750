// The two safe-area layout components against a reported safe area.
#include <gtest/gtest.h>

#include <string>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "shell/screen_safe_helper.h"
#include "shell/space_ipx.h"

namespace varnel {
namespace {

// One row of the safe-area table: the screen, the area reported safe within it, the helper's
// settings and the place the bar must end at. The name becomes part of the test's name, so gtest
// needs it unique and made of letters, digits or underscores.
struct SafeCase {
  const char* name;
  int screenW, screenH;
  plat::Rect safe;
  bool tall, wide;
  float ratio, addDistanceAndroid;
  plat::Vec2 expected;  // anchored position; the template put it at (10, 20)
};

class SafeHelper : public ::testing::TestWithParam<SafeCase> {};

// The safe area and the helper's fields are set before the first step, because that step is where
// the shift is expected. The second step then proves that the shift does not add up frame by
// frame.
TEST_P(SafeHelper, ShiftsOnceFromTheTemplatePlace) {
  const SafeCase& c = GetParam();
  plat::Engine engine{plat::Engine::Config{c.screenW, c.screenH, {}}};
  engine.screen().setSafeArea(c.safe);
  plat::Node* canvas = engine.scene().createNode("Canvas");
  canvas->addComponent<plat::Canvas>();
  plat::Node* bar = engine.scene().createNode("Bar", canvas);
  bar->setAnchoredPosition({10, 20});
  auto* h = bar->addComponent<ScreenSafeHelper>();
  h->tallScreen = c.tall;
  h->wideScreen = c.wide;
  h->ratio = c.ratio;
  h->addDistanceAndroid = c.addDistanceAndroid;
  h->testInEditor = true;
  // Must exist before the step, or the two size lines would be logged without being captured.
  plat::LogCapture log;
  engine.step(1.0 / 60);
  EXPECT_NEAR(bar->anchoredPosition().x, c.expected.x, 1e-4);
  EXPECT_NEAR(bar->anchoredPosition().y, c.expected.y, 1e-4);
  EXPECT_EQ(h->originPosition.x, 10);
  EXPECT_EQ(h->originPosition.y, 20);
  EXPECT_TRUE(log.contains("Width : " + std::to_string(c.screenW) + " - Height: " + std::to_string(c.screenH)));
  // The cast to int keeps std::to_string from writing a float's decimals, "1080.000000" instead of
  // "1080".
  EXPECT_TRUE(log.contains("Safe Area Width : " + std::to_string(int(c.safe.w)) +
                           " - Height: " + std::to_string(int(c.safe.h))));
  // With either flag set the helper clears the switch even when the shift comes to 0, as in
  // NoCutOut; with neither flag it stays set.
  EXPECT_EQ(h->testInEditor, !(c.tall || c.wide)) << "a computed shift clears it";
  engine.step(1.0 / 60);
  EXPECT_NEAR(bar->anchoredPosition().y, c.expected.y, 1e-4) << "once only";
}

// Tall rows lower y by the safe area's y over the divisor: 20 - 90 = -70, and with ratio 2, 20 -
// 45 = -25. Wide rows lower x by the width lost: 2340 - 2220 = 120, so 10 - 120 = -110. With both
// flags only x moves: 1080 - 1000 = 80 gives -70, and y stays 20.
INSTANTIATE_TEST_SUITE_P(
    Table, SafeHelper,
    ::testing::Values(
        SafeCase{"NoCutOut", 1080, 2340, {0, 0, 1080, 2340}, true, true, 1, 0, {10, 20}},
        SafeCase{"NotchMovesATallElementDown90", 1080, 2340, {0, 90, 1080, 2250}, true, false, 1, 0, {10, -70}},
        SafeCase{"AHomeBarBelowMovesNothing", 1080, 2340, {0, 0, 1080, 2250}, true, false, 1, 0, {10, 20}},
        SafeCase{"NotchAndHomeBarMoveByTheNotch", 1080, 2340, {0, 90, 1080, 2160}, true, false, 1, 0, {10, -70}},
        SafeCase{"RatioDividesTheShift", 1080, 2340, {0, 90, 1080, 2250}, true, false, 2, 0, {10, -25}},
        SafeCase{"ADivisorOf0Becomes1", 1080, 2340, {0, 90, 1080, 2250}, true, false, 1, 1, {10, -70}},
        SafeCase{"WideMovesLeft", 2340, 1080, {60, 0, 2220, 1080}, false, true, 1, 0, {-110, 20}},
        SafeCase{
            "BothFlagsTheWideShiftReplacesTheTallOne", 1080, 2340, {40, 90, 1000, 2250}, true, true, 1, 0, {-70, 20}},
        SafeCase{"NoFlagsNoShift", 1080, 2340, {0, 90, 1080, 2250}, false, false, 1, 0, {10, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

struct IpxCase {
  const char* name;
  bool device, editor, wide, tall;
  plat::Vec2 expected;  // from (10, 20), distance 30
};

class SpaceIpx : public ::testing::TestWithParam<IpxCase> {};

// Two steps make 0.033 s, still inside the wait of 0.05 s; six more make 0.133 s, well past it.
// Whole-number positions let the results be compared exactly.
TEST_P(SpaceIpx, MovesByTheDistanceAfterAShortWaitOnlyWhenMarked) {
  const IpxCase& c = GetParam();
  plat::Engine engine{plat::Engine::Config{720, 1280, {}}};
  plat::Node* canvas = engine.scene().createNode("Canvas");
  canvas->addComponent<plat::Canvas>();
  plat::Node* row = engine.scene().createNode("Row", canvas);
  row->setAnchoredPosition({10, 20});
  auto* s = row->addComponent<SpaceIPX>();
  s->distance = 30;
  s->deviceIsIphoneX = c.device;
  s->testInEditor = c.editor;
  s->wideScreen = c.wide;
  s->tallScreen = c.tall;
  engine.step(1.0 / 60);
  engine.step(1.0 / 60);
  EXPECT_EQ(row->anchoredPosition().x, 10) << "not before 0.05 s";
  EXPECT_EQ(row->anchoredPosition().y, 20);
  for (int i = 0; i < 6; ++i) engine.step(1.0 / 60);
  EXPECT_EQ(row->anchoredPosition().x, c.expected.x);
  EXPECT_EQ(row->anchoredPosition().y, c.expected.y);
}

// Either mark, device or editor, is enough to move the row. Wide adds 30 to x (10 to 40), tall
// adds 30 to y (20 to 50), and both together change y alone.
INSTANTIATE_TEST_SUITE_P(Table, SpaceIpx,
                         ::testing::Values(IpxCase{"UnmarkedStays", false, false, true, true, {10, 20}},
                                           IpxCase{"DeviceTall", true, false, false, true, {10, 50}},
                                           IpxCase{"EditorWide", false, true, true, false, {40, 20}},
                                           IpxCase{"BothFlagsTallReplacesWide", true, false, true, true, {10, 50}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnel
