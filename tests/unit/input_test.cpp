/*
 * Checks how Input turns raw pushes from the pointer, keys and pads into state that a game reads
 * once per frame. The tests push input, call beginFrame() and then read the frame's view, since a
 * push stays out of sight until the next beginFrame(). Pointer event rules are table-driven: run()
 * replays a short script and InputStreamTest compares the resulting events, held flag and
 * position. The later tests drive Input directly to cover touches, the back key, a lost pad and
 * arrow keys made from sticks. Each test or table row builds its own Input, so nothing carries
 * over between them.
 */
#include <gtest/gtest.h>

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

#include <string>
#include <vector>

#include "engine/input.h"

using namespace plat;

namespace {

using Kind = PointerEventRaw::Kind;

// A compact script of pushes: 'd' down, 'm' move, 'u' up, each at (x, 0).
struct Push {
  // A letter other than these three matches none of the ifs in run(), so a mistyped script entry
  // pushes nothing and raises no error.
  char op;
  float x;
};

// Does not call beginFrame(), so a whole script lands in one frame and the caller decides when it
// becomes visible.
void run(Input& in, const std::vector<Push>& script) {
  for (auto& p : script) {
    Vec2 at{p.x, 0};
    if (p.op == 'd') in.pushPointerDown(at);
    if (p.op == 'm') in.pushPointerMove(at);
    if (p.op == 'u') in.pushPointerUp(at);
  }
}

// expected is compared in order and in full, so an extra event fails a case just as a lost one
// does.
struct StreamCase {
  // Becomes the last part of the gtest name, so it must be unique in the table and hold letters
  // and digits only.
  const char* name;
  std::vector<Push> script;
  std::vector<PointerEventRaw> expected;
  bool heldAfter;
  float positionAfter;
};

class InputStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(InputStreamTest, KeepsTheStreamWellFormed) {
  const StreamCase& c = GetParam();
  Input in;
  run(in, c.script);
  in.beginFrame();
  EXPECT_EQ(in.pointerEvents(), c.expected);
  EXPECT_EQ(in.pointerHeld(), c.heldAfter);
  EXPECT_EQ(in.pointerPosition(), (Vec2{c.positionAfter, 0}));
}

// In SecondPressReleasesTheFirst the press at 7 comes while the press from 1 is still held, so an
// Up is put in first, at 2, the last known position, and then the Down at 7. In
// ReleaseWithoutPressIsDropped the final release at 3 is dropped whole: it leaves the position at
// 2, whereas a move without a press does shift the pointer.
INSTANTIATE_TEST_SUITE_P(
    Rules, InputStreamTest,
    ::testing::Values(StreamCase{"MoveWithoutPressOnlyMovesThePointer", {{'m', 5}, {'m', 9}}, {}, false, 9},
                      StreamCase{"PressMoveRelease",
                                 {{'d', 1}, {'m', 2}, {'u', 3}},
                                 {{Kind::Down, {1, 0}}, {Kind::Move, {2, 0}}, {Kind::Up, {3, 0}}},
                                 false,
                                 3},
                      StreamCase{"SecondPressReleasesTheFirst",
                                 {{'d', 1}, {'m', 2}, {'d', 7}},
                                 {{Kind::Down, {1, 0}}, {Kind::Move, {2, 0}}, {Kind::Up, {2, 0}}, {Kind::Down, {7, 0}}},
                                 true,
                                 7},
                      StreamCase{"ReleaseWithoutPressIsDropped",
                                 {{'u', 4}, {'d', 1}, {'u', 2}, {'u', 3}},
                                 {{Kind::Down, {1, 0}}, {Kind::Up, {2, 0}}},
                                 false,
                                 2},
                      StreamCase{"MoveToTheSamePlaceIsDropped", {{'d', 1}, {'m', 1}}, {{Kind::Down, {1, 0}}}, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputTest, EventsBelongToTheFrameAfterTheyArePushed) {
  Input in;
  in.pushPointerDown({1, 1});
  EXPECT_TRUE(in.pointerEvents().empty());
  EXPECT_FALSE(in.pointerHeld());
  in.beginFrame();
  ASSERT_EQ(in.pointerEvents().size(), 1u);
  in.pushPointerUp({1, 1});  // arrives while this frame runs
  // The list read during a frame is fixed when the frame begins: the release waits for the next
  // one, and pointerHeld() stays true until then as well.
  EXPECT_EQ(in.pointerEvents().size(), 1u);
  EXPECT_TRUE(in.pointerHeld());
  in.beginFrame();
  ASSERT_EQ(in.pointerEvents().size(), 1u);
  EXPECT_EQ(in.pointerEvents()[0].kind, Kind::Up);
  // A frame with no pushes before it starts with an empty list, so the Up is delivered once.
  in.beginFrame();
  EXPECT_TRUE(in.pointerEvents().empty());
}

TEST(InputTest, TouchesFollowThePressAcrossFrames) {
  Input in;
  // A tap inside one frame shows both ends.
  in.pushPointerDown({10, 20});
  in.pushPointerUp({12, 20});
  in.beginFrame();
  auto t = in.touches();
  // Press and release in one frame give two entries instead of cancelling out, so a quick tap is
  // not lost on code that looks once per frame.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].phase, TouchPhase::Began);
  EXPECT_EQ(t[0].position, (Vec2{10, 20}));
  EXPECT_EQ(t[1].phase, TouchPhase::Ended);
  EXPECT_EQ(t[1].position, (Vec2{12, 20}));
  in.beginFrame();
  EXPECT_EQ(in.touchCount(), 0);

  // Held: Began, then Stationary, then Moved with the frame's travel, then Ended.
  in.pushPointerDown({100, 100});
  in.beginFrame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  in.beginFrame();
  t = in.touches();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(t[0].deltaPosition, (Vec2{0, 0}));
  // Two moves in one frame fold into one Moved touch: it ends at the last position (130, 90), and
  // its delta is measured from the previous frame's (100, 100), giving (30, -10), not just the
  // last hop of (20, -10).
  in.pushPointerMove({110, 100});
  in.pushPointerMove({130, 90});
  in.beginFrame();
  t = in.touches();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Moved);
  EXPECT_EQ(t[0].position, (Vec2{130, 90}));
  EXPECT_EQ(t[0].deltaPosition, (Vec2{30, -10}));
  in.pushPointerUp({130, 90});
  in.beginFrame();
  t = in.touches();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Ended);
  in.beginFrame();
  EXPECT_EQ(in.touchCount(), 0);
}

// With multi-touch off, one pressed pointer still counts as one touch; the switch starts on.
TEST(InputTest, MultiTouchSwitchLeavesTheSinglePointerAlone) {
  Input in;
  EXPECT_TRUE(in.multiTouch());
  in.setMultiTouch(false);
  EXPECT_FALSE(in.multiTouch());
  in.pushPointerDown({1, 1});
  in.beginFrame();
  EXPECT_EQ(in.touchCount(), 1);
}

TEST(InputTest, BackKeyShowsForExactlyOneFrame) {
  Input in;
  in.pushBackKey();
  in.pushBackKey();  // two in one frame are one press
  EXPECT_FALSE(in.backPressed());
  in.beginFrame();
  EXPECT_TRUE(in.backPressed());
  // Were the two pushes queued one per frame, this second frame would still show a press.
  in.beginFrame();
  EXPECT_FALSE(in.backPressed());
}

TEST(InputTest, BackKeysAreEscapeAndThePlatformBack) {
  EXPECT_TRUE(Input::isBackKey(SDL_SCANCODE_ESCAPE));
  EXPECT_TRUE(Input::isBackKey(SDL_SCANCODE_AC_BACK));
  EXPECT_FALSE(Input::isBackKey(SDL_SCANCODE_BACKSPACE));
  EXPECT_FALSE(Input::isBackKey(SDL_SCANCODE_Q));
}

// An unplugged pad is news only when it was the last thing played with: then
// what it held can go back. A key or a press after it made it old news.
TEST(InputTest, PadGoneOnlyForThePadPlayedWithLast) {
  struct Case {
    const char* name;
    std::vector<std::string> script;  // "pad N", "key", "press", "unplug N"
    bool gone;
  };
  // The rows differ in what came last before the unplugging. Playing pad 3 again after a key makes
  // it the latest once more, and a second removal of the same pad does not take the news back.
  const Case cases[] = {
      {"the pad played with", {"pad 3", "unplug 3"}, true},
      {"another pad", {"pad 3", "unplug 4"}, false},
      {"a key after it", {"pad 3", "key", "unplug 3"}, false},
      {"a press after it", {"pad 3", "press", "unplug 3"}, false},
      {"the other pad after it", {"pad 3", "pad 4", "unplug 3"}, false},
      {"played with again", {"pad 3", "key", "pad 3", "unplug 3"}, true},
      {"never played with", {"unplug 3"}, false},
      {"unplugged twice", {"pad 3", "unplug 3", "unplug 3"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input in;
    for (const std::string& step : c.script) {
      // The number follows the space: "pad 3" gives 3, while "key" and "press" have no space and
      // give -1, which they do not use. rfind(word, 0) == 0 below means "starts with word".
      const auto space = step.find(' ');
      const int pad = space == std::string::npos ? -1 : std::stoi(step.substr(space + 1));
      if (step.rfind("pad", 0) == 0) in.pushPadButton(SDL_CONTROLLER_BUTTON_A, pad);
      if (step == "key") in.pushKey(SDL_SCANCODE_LEFT);
      if (step == "press") in.pushPointerDown({1, 1});
      if (step.rfind("unplug", 0) == 0) in.padRemoved(pad);
    }
    EXPECT_FALSE(in.padGone()) << "not before the frame";
    in.beginFrame();
    EXPECT_EQ(in.padGone(), c.gone);
    in.beginFrame();
    EXPECT_FALSE(in.padGone()) << "for one frame";
  }
}

// Each pad's stick presses its arrow once when pushed over, however the
// other pads' sticks move meanwhile; a pad plugged in again starts at rest.
TEST(InputTest, EachPadsSticksKeepTheirOwnSide) {
  Input in;
  // One call is one frame: it pushes, begins the frame and returns that frame's keys. The calls
  // below depend on their order, because Input remembers each stick's side between them.
  auto keysAfter = [&](auto&& push) {
    push();
    in.beginFrame();
    return in.keys();
  };
  // The second argument picks the axis (false with 30000 gives right, true with -30000 gives up)
  // and the last one is the pad.
  EXPECT_EQ(keysAfter([&] { in.pushPadStick(0, false, 30000, 1); }), (std::vector<int>{SDL_SCANCODE_RIGHT}));
  // Pad 1 is still pushed over, so going from 30000 to 31000 is no new press. With one side shared
  // by all pads, the 0 from pad 2 would reset it and 31000 would press right again.
  EXPECT_TRUE(keysAfter([&] {
                in.pushPadStick(0, false, 0, 2);
                in.pushPadStick(0, false, 31000, 1);
              }).empty());
  EXPECT_EQ(keysAfter([&] { in.pushPadStick(0, true, -30000, 2); }), (std::vector<int>{SDL_SCANCODE_UP}));
  // Removal forgets the side pad 1 was on; without that, the same 30000 would count as still held
  // and give no key.
  in.padRemoved(1);
  EXPECT_EQ(keysAfter([&] { in.pushPadStick(0, false, 30000, 1); }), (std::vector<int>{SDL_SCANCODE_RIGHT}));
}

}  // namespace
