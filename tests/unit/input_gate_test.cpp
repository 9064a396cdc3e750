// The input gate: the first tap passes and closes all input for a moment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "shell/input_manager.h"

namespace varnel {
namespace {

// A gated button in the middle of the screen and a clock to tap it by.
class InputGate : public ::testing::Test {
 protected:
  InputGate() {
    plat::Scene& s = engine.scene();
    plat::Node* canvas = s.createNode("Canvas");
    canvas->addComponent<plat::Canvas>();
    gate = s.createNode("Managers")->addComponent<InputManager>();
    button = s.createNode("Button", canvas);
    button->setSizeDelta({200, 100});
    button->addComponent<plat::Image>();
    button->addComponent<plat::Button>()->addOnClick([this] { accepted.push_back(InputManager::gate(0.5f)); });
    frame();
  }

  void frame() { engine.step(1.0 / 60.0); }
  double now() { return engine.scene().time(); }
  void until(double t) {
    while (now() + 1e-9 < t) frame();
  }
  // The click lands on the release frame, which is the frame at time t.
  void tapAt(double t) {
    until(t - 1.0 / 60.0);
    engine.input().pushPointerDown({360, 640});
    frame();
    engine.input().pushPointerUp({360, 640});
    frame();
  }

  plat::Engine engine{plat::Engine::Config{720, 1280, {}}};
  InputManager* gate = nullptr;
  plat::Node* button = nullptr;
  std::vector<bool> accepted;  // what the gate answered, per click
};

struct Step {
  double at;             // seconds after the first tap
  bool disable = false;  // DisableTouchForDelay(0.5) instead of a tap
};
struct TimingCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<bool> answers;  // per tap that reached the button
};

class GateTiming : public InputGate, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(GateTiming, TapsPassOrAreSwallowed) {
  const TimingCase& c = GetParam();
  const double t0 = 1.0;
  for (const Step& s : c.steps) {
    if (s.disable) {
      until(t0 + s.at);
      gate->DisableTouchForDelay(0.5f);
    } else {
      tapAt(t0 + s.at);
    }
  }
  EXPECT_EQ(accepted, c.answers);
}

// A tap while input is closed never reaches the button: the event system is
// off, so only accepted taps show up in `answers`.
INSTANTIATE_TEST_SUITE_P(
    Table, GateTiming,
    ::testing::Values(TimingCase{"SecondTapAfter0_2sIsIgnored", {{0}, {0.2}}, {true}},
                      TimingCase{"SecondTapAfter0_6sPasses", {{0}, {0.6}}, {true, true}},
                      TimingCase{"IgnoredTapsDoNotLengthenTheClosing", {{0}, {0.2}, {0.4}, {0.55}}, {true, true}},
                      TimingCase{
                          "DisableAt0_3sReopensAt0_8s", {{0}, {0.3, true}, {0.6}, {0.75}, {0.85}}, {true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputGate, TheGateClosesAndReopensTheEventSystem) {
  EXPECT_TRUE(InputManager::isTouchAvailable);
  EXPECT_TRUE(gate->canInput(0.5f, true));
  EXPECT_FALSE(InputManager::isTouchAvailable);
  EXPECT_FALSE(engine.events().enabled);
  EXPECT_FALSE(gate->canInput(0.5f, true)) << "closed: refused";
  until(now() + 0.45);
  EXPECT_FALSE(engine.events().enabled);
  until(now() + 0.1);
  EXPECT_TRUE(InputManager::isTouchAvailable);
  EXPECT_TRUE(engine.events().enabled);
}

TEST_F(InputGate, AskingWithoutClosingLeavesInputOpen) {
  EXPECT_TRUE(gate->canInput(0.5f, false));
  EXPECT_TRUE(InputManager::isTouchAvailable);
  EXPECT_TRUE(engine.events().enabled);
  gate->DisableTouchForDelay(0.5f);
  EXPECT_FALSE(gate->canInput(0.5f, false));
  gate->EnableTouch();
  EXPECT_TRUE(engine.events().enabled);
}

TEST_F(InputGate, TouchAndBackEventsAreRaisedEvenWhileClosed) {
  std::vector<std::string> seen;
  const int down = InputManager::OnTouchDownEvent.add(
      [&](plat::Vec2 p) { seen.push_back("down " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y))); });
  const int up = InputManager::OnTouchUpEvent.add(
      [&](plat::Vec2 p) { seen.push_back("up " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y))); });
  const int back = InputManager::OnBackButtonPressedEvent.add([&] { seen.push_back("back"); });
  gate->DisableTouchForDelay(5.0f);
  engine.input().pushPointerDown({10, 20});
  engine.input().pushPointerUp({30, 40});
  engine.input().pushBackKey();
  frame();
  engine.input().pushPointerDown({50, 60});
  frame();
  frame();  // held: nothing
  InputManager::OnTouchDownEvent.remove(down);
  InputManager::OnTouchUpEvent.remove(up);
  InputManager::OnBackButtonPressedEvent.remove(back);
  EXPECT_EQ(seen, (std::vector<std::string>{"down 10,20", "up 30,40", "back", "down 50,60"}));
  EXPECT_TRUE(accepted.empty()) << "the button heard nothing while closed";
}

TEST_F(InputGate, ASecondInstanceDestroysItsOwnObject) {
  plat::Node* other = engine.scene().createNode("Other");
  other->addComponent<InputManager>();
  EXPECT_TRUE(other->isDestroyed());
  EXPECT_EQ(InputManager::instance(), gate);
}

}  // namespace
}  // namespace varnel
