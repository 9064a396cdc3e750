// Screen transitions and the integer parser of ExtentionMethods.
#include "shell/window_transition.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "shell/extention_methods.h"

namespace varnel {
namespace {

// A dialog: a backdrop image on the root and a panel at x = 40.
class Transition : public ::testing::Test {
 protected:
  void build(bool withTransition) {
    plat::Scene& s = engine.scene();
    plat::Node* canvas = s.createNode("Canvas");
    canvas->addComponent<plat::Canvas>();
    screen = s.createNode("Dialog", canvas);
    backdrop = screen->addComponent<plat::Image>();
    // The opacity of 0.5 is neither 0 nor the 0.7 the entry fades to, so a backdrop that was never
    // touched can be told apart.
    backdrop->color = {0, 0, 0, 0.5f};
    panel = s.createNode("Panel", screen);
    panel->setSizeDelta({400, 300});
    panel->setAnchoredPosition({40, 30});
    if (withTransition) transition = WindowTransition::attach(screen, backdrop, panel);
    // Lets a test ask whether the dialog still exists without following the plain pointer, which
    // dangles once the dialog is destroyed.
    ref = screen->ref();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(1.0 / 60.0);
  }
  // Rounds to the nearest whole frame, as a product such as 0.35 * 60 may come out just below 21
  // and would be cut to 20.
  void seconds(double s) { frames(int(s * 60 + 0.5)); }
  float x() const { return panel->anchoredPosition().x; }
  float alpha() const { return backdrop->color.a; }

  plat::Engine engine{plat::Engine::Config{720, 1280, {}}};
  plat::Node* screen = nullptr;
  plat::Node* panel = nullptr;
  plat::Image* backdrop = nullptr;
  WindowTransition* transition = nullptr;
  plat::Ref<plat::Node> ref;
};

// The false result tells the caller that no transition has taken charge of the dialog.
TEST_F(Transition, WithoutTheComponentNothingHappensAndTheCallerDestroys) {
  build(false);
  EXPECT_FALSE(ExtentionMethods::OnWindowLoad(screen));
  EXPECT_EQ(x(), 40);
  EXPECT_FALSE(ExtentionMethods::OnWindowRemove(screen));
  seconds(1);
  EXPECT_TRUE(ref) << "still there: destroying it is the caller's job";
  EXPECT_EQ(alpha(), 0.5f);
}

TEST_F(Transition, EntrySlidesInFromTheLeftWithOvershootAndFadesTo0_7) {
  build(true);
  EXPECT_TRUE(ExtentionMethods::OnWindowLoad(screen));
  // Checked before any frame has run: the starting position and opacity are set by the call
  // itself, so the dialog does not flash at its final place.
  EXPECT_EQ(x(), -600) << "the slide starts off screen";
  EXPECT_EQ(alpha(), 0);
  float maxX = x();
  // 21 frames are 0.35 s, enough for the whole entry. The furthest position is sampled on each
  // frame, because the overshoot is over by the end.
  for (int i = 0; i < 21; ++i) {
    frames(1);
    maxX = std::max(maxX, x());
  }
  EXPECT_GT(maxX, 40.5f) << "the back curve overshoots the panel's place";
  EXPECT_NEAR(x(), 40, 1e-3);
  EXPECT_NEAR(panel->anchoredPosition().y, 30, 1e-4) << "only x moves";
  EXPECT_NEAR(alpha(), 0.7f, 1e-4);
}

TEST_F(Transition, ExitFadesFromTheCurrentOpacityAndDestroysAfterHalfASecond) {
  build(true);
  ExtentionMethods::OnWindowLoad(screen);
  seconds(1);
  ASSERT_NEAR(alpha(), 0.7f, 1e-4);
  EXPECT_TRUE(ExtentionMethods::OnWindowRemove(screen));
  // The exit is followed over 30 frames: this one, 21 more until the fade is done, and 8 until the
  // dialog is gone, which makes 0.5 s.
  frames(1);
  EXPECT_GT(alpha(), 0.65f) << "no jump down to 0.35";
  EXPECT_LE(alpha(), 0.7f);
  EXPECT_LT(x(), 40) << "the back curve first pulls to the left";
  seconds(0.35);
  EXPECT_NEAR(alpha(), 0, 1e-4);
  EXPECT_TRUE(ref) << "alive, and visible, until 0.5 s";
  EXPECT_GT(x(), 100) << "on its way out to the right";
  frames(8);
  EXPECT_FALSE(ref);
}

TEST_F(Transition, AnExitDuringTheEntryStartsFromWhereTheFadeIs) {
  build(true);
  ExtentionMethods::OnWindowLoad(screen);
  // Six frames, which leaves the fade partway. Were the entry fade left running, both would set
  // the same opacity and it could rise again.
  seconds(0.1);
  const float mid = alpha();
  ASSERT_GT(mid, 0.1f);
  ASSERT_LT(mid, 0.4f);
  ExtentionMethods::OnWindowRemove(screen);
  frames(1);
  EXPECT_LT(alpha(), mid) << "the entry fade is stopped, the exit fades down from there";
  EXPECT_GT(alpha(), mid - 0.1f);
}

TEST_F(Transition, ALongFadeIsCutOffByTheDestruction) {
  build(true);
  // The fade would need 2 s, but the dialog is destroyed after half a second regardless: it is
  // there after 27 frames and gone after 31.
  transition->TransitionDuration = 2.0f;
  transition->doAnimateOnDestroy = false;
  backdrop->color.a = 0.7f;
  ExtentionMethods::OnWindowRemove(screen);
  seconds(0.45);
  EXPECT_TRUE(ref);
  EXPECT_GT(alpha(), 0.5f);
  EXPECT_EQ(x(), 40) << "no slide without doAnimateOnDestroy";
  frames(4);
  EXPECT_FALSE(ref);
}

TEST_F(Transition, AllFlagsOffDestroysAtOnce) {
  build(true);
  transition->doAnimateOnLoad = transition->doAnimateOnDestroy = false;
  transition->doFadeInBackLayOnLoad = transition->doFadeOutBacklayOnDestroy = false;
  EXPECT_TRUE(ExtentionMethods::OnWindowLoad(screen));
  EXPECT_EQ(x(), 40);
  EXPECT_EQ(alpha(), 0.5f);
  // The result is true even though nothing is animated, since the transition did the destroying.
  // The dialog is gone before any frame runs, so the caller must not touch it again.
  EXPECT_TRUE(ExtentionMethods::OnWindowRemove(screen));
  EXPECT_FALSE(ref);
}

// The fade may change only the alpha; red, green and blue stay as the dialog set them.
TEST_F(Transition, OpacityUpdateKeepsTheColour) {
  build(true);
  backdrop->color = {0.2f, 0.3f, 0.4f, 1};
  transition->OnOpacityUpdate(0.25f);
  EXPECT_EQ(backdrop->color, (plat::Color{0.2f, 0.3f, 0.4f, 0.25f}));
}

struct ParseCase {
  const char* text;
  int expected;
};

class TryParseInt : public ::testing::TestWithParam<ParseCase> {};

// The default is -1, which no valid case here yields, so a refusal cannot be mistaken for a parsed
// number. The whole text must be one integer with at most one sign: a leading space, a trailing
// letter, a sign alone or a number too large for an int gives the default.
TEST_P(TryParseInt, ReadsWholeIntegersOrGivesTheDefault) {
  EXPECT_EQ(ExtentionMethods::TryParseInt(GetParam().text, -1), GetParam().expected) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Texts, TryParseInt,
                         ::testing::Values(ParseCase{"12", 12}, ParseCase{"-7", -7}, ParseCase{"+5", 5},
                                           ParseCase{"0", 0}, ParseCase{"a", -1}, ParseCase{"", -1},
                                           ParseCase{"3x", -1}, ParseCase{" 4", -1}, ParseCase{"+", -1},
                                           ParseCase{"+-3", -1}, ParseCase{"99999999999", -1}));

}  // namespace
}  // namespace varnel
