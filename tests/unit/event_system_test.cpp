#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

using namespace plat;

namespace {

using Log = std::vector<std::string>;

// Writes every pointer event it gets as "kind:object".
struct Recorder : Component,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IDragHandler,
                  IBeginDragHandler,
                  IEndDragHandler {
  explicit Recorder(Log* log) : log(log) {}
  Log* log;
  std::function<void(PointerEvent&)> onDown;
  PointerEvent last;
  void note(const char* kind, PointerEvent& e) {
    last = e;
    log->push_back(std::string(kind) + ":" + node().name());
  }
  void onPointerDown(PointerEvent& e) override {
    note("down", e);
    if (onDown) onDown(e);
  }
  void onPointerUp(PointerEvent& e) override { note("up", e); }
  void onPointerClick(PointerEvent& e) override { note("click", e); }
  void onDrag(PointerEvent& e) override { note("drag", e); }
  void onBeginDrag(PointerEvent& e) override { note("begin", e); }
  void onEndDrag(PointerEvent& e) override { note("end", e); }
};

// Takes presses and clicks only, like a button.
struct Clicker : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
  explicit Clicker(Log* log) : log(log) {}
  Log* log;
  void onPointerDown(PointerEvent&) override { log->push_back("down:" + node().name()); }
  void onPointerUp(PointerEvent&) override { log->push_back("up:" + node().name()); }
  void onPointerClick(PointerEvent&) override { log->push_back("click:" + node().name()); }
};

// A 720x1280 screen on the default canvas: one canvas unit is one pixel and
// canvas (0, 0) is the screen centre (360, 640).
class EventSystemTest : public ::testing::Test {
 protected:
  EventSystemTest() {
    canvasNode = scene.createNode("Canvas");
    canvas = canvasNode->addComponent<Canvas>();
  }

  Node* box(const char* name, Vec2 pos, Vec2 size, Node* parent = nullptr) {
    Node* n = scene.createNode(name, parent ? parent : canvasNode);
    n->setAnchoredPosition(pos);
    n->setSizeDelta(size);
    n->addComponent<Image>();
    return n;
  }
  static Vec2 px(Vec2 canvasPoint) { return {360 + canvasPoint.x, 640 - canvasPoint.y}; }

  void frame() {
    canvas->layout(camera);
    input.beginFrame();
    events.process(scene, camera, input);
  }
  void tap(Vec2 canvasPoint) {
    input.pushPointerDown(px(canvasPoint));
    input.pushPointerUp(px(canvasPoint));
    frame();
  }
  Node* hitAt(Vec2 canvasPoint) {
    canvas->layout(camera);
    return events.raycast(scene, camera, px(canvasPoint));
  }

  Scene scene;
  Camera camera;
  Input input;
  EventSystem events;
  Node* canvasNode;
  Canvas* canvas;
  Log log;
};

TEST_F(EventSystemTest, RaycastFindsTheTopmostTarget) {
  Node* back = box("Back", {0, 0}, {400, 400});
  Node* front = box("Front", {100, 0}, {200, 200});      // later sibling draws over
  Node* inner = box("Inner", {-50, 0}, {50, 50}, back);  // child over its parent, under Front
  EXPECT_EQ(hitAt({-150, 150}), back);
  EXPECT_EQ(hitAt({150, 0}), front);
  EXPECT_EQ(hitAt({-50, 0}), inner);
  EXPECT_EQ(hitAt({50, 0}), front);  // Front comes after Back's whole subtree
  EXPECT_EQ(hitAt({300, 300}), nullptr);

  // A later top-level object is over everything of an earlier one.
  Node* overlay = scene.createNode("Overlay");
  overlay->addComponent<Canvas>()->layout(camera);
  Node* popup = box("Popup", {0, 0}, {100, 100}, overlay);
  EXPECT_EQ(hitAt({20, 0}), popup);
}

TEST_F(EventSystemTest, RaycastSkipsWhatCannotTakePresses) {
  Node* back = box("Back", {0, 0}, {400, 400});
  Node* front = box("Front", {0, 0}, {100, 100});
  auto* img = front->getComponent<Image>();

  img->color = Color::clear();  // transparent still takes presses
  EXPECT_EQ(hitAt({0, 0}), front);
  img->raycastTarget = false;
  EXPECT_EQ(hitAt({0, 0}), back);
  img->raycastTarget = true;
  img->setEnabled(false);
  EXPECT_EQ(hitAt({0, 0}), back);
  img->setEnabled(true);
  front->setActive(false);
  EXPECT_EQ(hitAt({0, 0}), back);
  front->setActive(true);

  // Labels take presses only when asked to.
  Node* label = scene.createNode("Label", canvasNode);
  label->setSizeDelta({50, 50});
  auto* text = label->addComponent<Text>();
  EXPECT_EQ(hitAt({0, 0}), front);
  text->raycastTarget = true;
  EXPECT_EQ(hitAt({0, 0}), label);

  // Inactive parents hide their children.
  back->setActive(false);
  Node* child = box("Child", {150, 0}, {20, 20}, back);
  EXPECT_EQ(hitAt({150, 0}), nullptr);
  (void)child;
}

TEST_F(EventSystemTest, RaycastUsesTheWorldTransform) {
  // A 200x20 bar turned upright and doubled: it covers x in [-20, 20], y in [-200, 200].
  Node* bar = box("Bar", {0, 0}, {200, 20});
  bar->setLocalRotationZ(90);
  bar->setLocalScale({2, 2, 1});
  EXPECT_EQ(hitAt({0, 190}), bar);
  EXPECT_EQ(hitAt({15, -190}), bar);
  EXPECT_EQ(hitAt({30, 0}), nullptr);
  EXPECT_EQ(hitAt({150, 0}), nullptr);  // where the unturned bar would be

  // A zero scale covers nothing.
  bar->setLocalScale({0, 0, 1});
  EXPECT_EQ(hitAt({0, 0}), nullptr);

  // The canvas follows the screen: on a screen of twice the pixels a canvas
  // unit is two pixels.
  bar->setLocalScale({1, 1, 1});
  bar->setLocalRotationZ(0);
  camera.setScreenSize(1440, 2560);
  canvas->layout(camera);
  EXPECT_EQ(events.raycast(scene, camera, {720 + 190, 1280}), bar);
  EXPECT_EQ(events.raycast(scene, camera, {720 + 210, 1280}), nullptr);
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandler) {
  Node* panel = box("Panel", {0, 0}, {400, 400});
  Node* icon = box("Icon", {0, 0}, {50, 50}, panel);
  Node* deep = box("Deep", {0, 0}, {10, 10}, icon);
  auto* rec = panel->addComponent<Recorder>(&log);
  tap({0, 0});
  EXPECT_EQ(log, (Log{"down:Panel", "up:Panel", "click:Panel"}));
  EXPECT_EQ(rec->last.hitObject, deep);
  EXPECT_EQ(rec->last.pressObject, panel);
  EXPECT_EQ(rec->last.position, px({0, 0}));
  EXPECT_NEAR(rec->last.worldPosition.x, 0, 1e-4);

  // Each event finds its own handler: here the icon takes the press, the panel the drag.
  log.clear();
  icon->addComponent<Clicker>(&log);
  input.pushPointerDown(px({0, 0}));
  input.pushPointerMove(px({0, 40}));
  input.pushPointerUp(px({0, 40}));
  frame();
  EXPECT_EQ(log, (Log{"down:Icon", "up:Icon", "begin:Panel", "drag:Panel", "end:Panel"}));
}

TEST_F(EventSystemTest, EveryLiveHandlerOnTheObjectIsCalled) {
  Node* a = box("A", {0, 0}, {100, 100});
  Log second;
  a->addComponent<Clicker>(&log);
  auto* off = a->addComponent<Clicker>(&second);
  a->addComponent<Clicker>(&log);
  off->setEnabled(false);
  tap({0, 0});
  EXPECT_EQ(log, (Log{"down:A", "down:A", "up:A", "up:A", "click:A", "click:A"}));
  EXPECT_TRUE(second.empty());
}

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOverTheSameObject) {
  Node* a = box("A", {-100, 0}, {100, 100});
  Node* b = box("B", {100, 0}, {100, 100});
  a->addComponent<Clicker>(&log);
  b->addComponent<Clicker>(&log);

  input.pushPointerDown(px({-100, 0}));
  frame();
  input.pushPointerMove(px({100, 0}));
  frame();
  EXPECT_EQ(log, (Log{"down:A"}));
  input.pushPointerUp(px({100, 0}));
  frame();
  EXPECT_EQ(log, (Log{"down:A", "up:A"}));  // released over B: no click for anyone

  // Leaving and coming back still clicks; a press on nothing clicks nothing.
  log.clear();
  input.pushPointerDown(px({-100, 0}));
  input.pushPointerMove(px({300, 0}));
  input.pushPointerMove(px({-100, 10}));
  input.pushPointerUp(px({-100, 10}));
  input.pushPointerDown(px({0, 300}));
  input.pushPointerMove(px({-100, 0}));
  input.pushPointerUp(px({-100, 0}));
  frame();
  EXPECT_EQ(log, (Log{"down:A", "up:A", "click:A"}));
}

TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndEndsAfterTheRelease) {
  Node* board = box("Board", {0, 0}, {600, 600});
  auto* rec = board->addComponent<Recorder>(&log);

  input.pushPointerDown(px({0, 0}));
  input.pushPointerMove(px({6, 0}));  // within the threshold: a shaky tap
  frame();
  EXPECT_EQ(log, (Log{"down:Board"}));
  EXPECT_TRUE(events.pressActive());
  EXPECT_EQ(events.pressObject(), board);

  input.pushPointerMove(px({12, 0}));
  input.pushPointerMove(px({20, 5}));
  frame();
  EXPECT_EQ(log, (Log{"down:Board", "begin:Board", "drag:Board", "drag:Board"}));
  EXPECT_TRUE(rec->last.dragging);
  EXPECT_EQ(rec->last.delta, (Vec2{8, -5}));  // pixels, y down
  EXPECT_EQ(rec->last.pressPosition, px({0, 0}));

  input.pushPointerUp(px({20, 5}));
  frame();
  // The drag owner is also the press owner, so the release still clicks.
  EXPECT_EQ(log,
            (Log{"down:Board", "begin:Board", "drag:Board", "drag:Board", "up:Board", "click:Board", "end:Board"}));
  EXPECT_FALSE(events.pressActive());
}

TEST_F(EventSystemTest, ThresholdZeroDragsOnTheFirstMove) {
  Node* board = box("Board", {0, 0}, {600, 600});
  board->addComponent<Recorder>(&log);
  events.dragThreshold = 0;
  input.pushPointerDown(px({0, 0}));
  input.pushPointerMove(px({1, 0}));
  frame();
  EXPECT_EQ(log, (Log{"down:Board", "begin:Board", "drag:Board"}));
}

TEST_F(EventSystemTest, SwitchedOffDispatchesNothingAndForgetsThePress) {
  Node* a = box("A", {0, 0}, {100, 100});
  a->addComponent<Recorder>(&log);
  input.pushPointerDown(px({0, 0}));
  frame();
  ASSERT_TRUE(events.pressActive());

  events.enabled = false;
  input.pushPointerMove(px({0, 40}));
  frame();
  EXPECT_FALSE(events.pressActive());
  events.enabled = true;
  input.pushPointerUp(px({0, 40}));
  frame();
  EXPECT_EQ(log, (Log{"down:A"}));  // the forgotten press sends no release

  // A handler that switches the system off drops the rest of that frame.
  log.clear();
  a->getComponent<Recorder>()->onDown = [&](PointerEvent&) { events.enabled = false; };
  tap({0, 0});
  EXPECT_EQ(log, (Log{"down:A"}));
  EXPECT_FALSE(events.pressActive());
}

TEST_F(EventSystemTest, SurvivesHandlersThatDestroyObjects) {
  Node* a = box("A", {0, 0}, {100, 100});
  auto* rec = a->addComponent<Recorder>(&log);
  rec->onDown = [&](PointerEvent&) { scene.destroy(a); };
  tap({0, 0});
  EXPECT_EQ(log, (Log{"down:A"}));

  // The press owner destroyed between frames hears nothing more.
  log.clear();
  Node* b = box("B", {0, 0}, {100, 100});
  b->addComponent<Recorder>(&log);
  input.pushPointerDown(px({0, 0}));
  frame();
  scene.destroy(b);
  input.pushPointerMove(px({0, 50}));
  input.pushPointerUp(px({0, 50}));
  frame();
  EXPECT_EQ(log, (Log{"down:B"}));
}

}  // namespace
