/*
 * Drives a UI button with queued pointer events and checks its clicks, its tints and its list of
 * handlers. The fixture's press and release each queue one event and run one frame, in which the
 * canvas is laid out and the event system turns the input into button state. Handlers append names
 * to one shared list, so the tests can compare both how often and in what order they ran. The last
 * test steps a whole Engine instead, to see a lost press recover within ordinary frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui_image.h"

using namespace plat;

namespace {

// One 200x100 button in the middle of a 720x1280 screen, with an icon child.
class ButtonTest : public ::testing::Test {
 protected:
  ButtonTest() {
    Node* canvasNode = scene.createNode("Canvas");
    canvas = canvasNode->addComponent<Canvas>();
    node = scene.createNode("PlayButton", canvasNode);
    node->setSizeDelta({200, 100});
    image = node->addComponent<Image>();
    image->color = {0.2f, 0.6f, 1.0f, 1};
    button = node->addComponent<Button>();
    Node* icon = scene.createNode("Icon", node);
    icon->setSizeDelta({40, 40});
    icon->addComponent<Image>();
    // Present in each test that uses the fixture, so "play" comes first in the expected lists.
    button->addOnClick([this] { clicks.push_back("play"); });
  }

  void frame() {
    // The order matters: layout gives the rectangles their current places, beginFrame takes up the
    // events queued before this call, and process then hit-tests them.
    canvas->layout(camera);
    input.beginFrame();
    events.process(scene, camera, input);
  }
  // Runs a frame of its own, so a test can look at the held button before the release is queued.
  void press(Vec2 p) {
    input.pushPointerDown(p);
    frame();
  }
  void release(Vec2 p) {
    input.pushPointerUp(p);
    frame();
  }

  static constexpr Vec2 kCentre{360, 640};
  // The button spans x 260 to 460 and y 590 to 690. This point, (450, 680), lies 10 units inside
  // both edges and clear of the icon, while kOutside at x 510 is 50 units past the right edge.
  static constexpr Vec2 kEdge{360 + 90, 640 + 40};
  static constexpr Vec2 kOutside{360 + 150, 640};

  Scene scene;
  Camera camera;
  Input input;
  EventSystem events;
  Canvas* canvas;
  Node* node;
  Image* image;
  Button* button;
  std::vector<std::string> clicks;
};

TEST_F(ButtonTest, PressDarkensAndReleaseClicks) {
  const Color set = image->color;
  press(kCentre);  // on the icon: the press reaches the button
  EXPECT_TRUE(button->pressed());
  EXPECT_EQ(image->tint, button->pressedTint);
  EXPECT_TRUE(clicks.empty());
  // Press and release hit different objects, first the icon and then the button's own image, and
  // still make one click.
  release(kEdge);
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(image->tint, button->normalTint);
  EXPECT_EQ(clicks, (std::vector<std::string>{"play"}));
  EXPECT_EQ(image->color, set);  // feedback never touches the colour
}

TEST_F(ButtonTest, ReleaseOutsideDoesNotClick) {
  press(kCentre);
  // Only queues the move; release then runs the frame, so the move and the release are handled
  // together, in that order.
  input.pushPointerMove(kOutside);
  release(kOutside);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(image->tint, button->normalTint);

  // Nor does a press that began outside and ends on the button.
  press(kOutside);
  input.pushPointerMove(kCentre);
  release(kCentre);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ButtonTest, NonInteractableIsGreyedAndIgnoresTaps) {
  const Color set = image->color;
  button->setInteractable(false);
  // No frame has run yet: setInteractable applies the tint itself.
  EXPECT_EQ(image->tint, button->disabledTint);
  press(kCentre);
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(image->tint, button->disabledTint);
  release(kCentre);
  // The direct call is refused too, so the check does not sit only in the pointer path.
  button->click();
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(image->color, set);

  button->setInteractable(true);
  EXPECT_EQ(image->tint, button->normalTint);
  press(kCentre);
  release(kCentre);
  // Exactly one: the taps made while it was off are not kept for later.
  EXPECT_EQ(clicks.size(), 1u);

  // Switched off mid-press: greyed at once, and the release does not click.
  press(kCentre);
  button->setInteractable(false);
  EXPECT_EQ(image->tint, button->disabledTint);
  release(kCentre);
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ButtonTest, HandlersRunInOrderAndCanBeRemoved) {
  int second = button->addOnClick([this] { clicks.push_back("second"); });
  // Declared before the handler because the id exists only once addOnClick returns. The lambda
  // holds a reference and reads the value at click time.
  int once = 0;
  once = button->addOnClick([this, &once] {
    clicks.push_back("once");
    button->removeOnClick(once);  // removing itself mid-click is safe
  });
  button->click();
  // The first click adds play, second and once. By then the third handler has removed itself, so
  // this one adds only play and second.
  button->click();
  EXPECT_EQ(clicks, (std::vector<std::string>{"play", "second", "once", "play", "second"}));

  clicks.clear();
  button->removeOnClick(second);
  button->removeOnClick(12345);  // unknown ids are ignored
  button->click();
  EXPECT_EQ(clicks, (std::vector<std::string>{"play"}));
  button->clearOnClick();
  EXPECT_EQ(button->onClickCount(), 0u);
  button->click();
  EXPECT_EQ(clicks.size(), 1u);
}

// Destroying is deferred: the handlers after the destroying one still run in the same click, which
// is why "after" is recorded. Once the scene has stepped, node and button must not be used any
// more, so the second tap is judged by the click list alone.
TEST_F(ButtonTest, HandlerMayDestroyTheButton) {
  button->addOnClick([this] { scene.destroy(node); });
  button->addOnClick([this] { clicks.push_back("after"); });
  press(kCentre);
  release(kCentre);
  EXPECT_EQ(clicks, (std::vector<std::string>{"play", "after"}));
  scene.step(0.016);  // the graveyard empties
  press(kCentre);
  release(kCentre);
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ButtonTest, InactiveButtonDoesNotClick) {
  node->setActive(false);
  button->click();
  EXPECT_TRUE(clicks.empty());
  node->setActive(true);
  // A disabled component differs from a non-interactable button: it ignores taps as well, but
  // keeps the normal tint instead of the greyed one.
  button->setEnabled(false);
  press(kCentre);
  release(kCentre);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(image->tint, button->normalTint);
}

TEST_F(ButtonTest, TargetImageCanBeAnotherObject) {
  Node* frameNode = scene.createNode("Frame", node);
  auto* frameImage = frameNode->addComponent<Image>();
  frameImage->raycastTarget = false;
  // Set before the state changes, so the tint goes to the frame's image and the button's own image
  // stays white.
  button->setTargetImage(frameImage);
  button->setInteractable(false);
  EXPECT_EQ(frameImage->tint, button->disabledTint);
  EXPECT_EQ(image->tint, Color::white());
}

TEST(ButtonEngineTest, ForgottenPressLetsGoOfThePressedLook) {
  Engine engine({});
  Scene& scene = engine.scene();
  Node* canvasNode = scene.createNode("Canvas");
  canvasNode->addComponent<Canvas>();
  Node* node = scene.createNode("Button", canvasNode);
  node->setSizeDelta({200, 100});
  auto* image = node->addComponent<Image>();
  auto* button = node->addComponent<Button>();
  int clicks = 0;
  button->addOnClick([&] { ++clicks; });
  // One frame before any input, so the press meets a scene that has already been stepped.
  engine.step(0.016);

  engine.input().pushPointerDown({360, 640});
  engine.step(0.016);
  EXPECT_EQ(image->tint, button->pressedTint);
  engine.step(0.016);  // held: stays pressed
  EXPECT_EQ(image->tint, button->pressedTint);

  // Input closes mid-press: the release is never sent, yet the look recovers.
  engine.events().enabled = false;
  engine.step(0.016);
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(image->tint, button->normalTint);
  engine.events().enabled = true;
  // This release comes after the press was forgotten, so it has no press to complete and the count
  // stays at 0.
  engine.input().pushPointerUp({360, 640});
  engine.step(0.016);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
