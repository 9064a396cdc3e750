/*
 * Checks the signature that stands for what a scene would draw: it must stay equal while nothing
 * visible changes and differ as soon as something does. Both tests build the same small scene,
 * take the signature through the camera, make a change and compare.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/camera.h"
#include "engine/draw_signature.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

using namespace plat;

namespace {

// Holds a visible image with a text child, plus an image on an inactive object, so that changes to
// undrawn things can be tried too. The scene owns the nodes and components; the pointers are only
// shortcuts.
struct Fixture {
  Scene scene;
  Camera camera;
  Node* node;
  Image* image;
  Text* text;
  Node* hidden;
  Fixture() {
    node = scene.createNode("n");
    node->rect().sizeDelta = {10, 10};
    image = node->addComponent<Image>();
    Node* label = scene.createNode("label", node);
    text = label->addComponent<Text>();
    text->text = plat::Label::verbatim("12");
    hidden = scene.createNode("hidden");
    hidden->addComponent<Image>();
    hidden->setActive(false);
  }
};

TEST(DrawSignature, StillSceneKeepsItsSignature) {
  Fixture f;
  auto before = drawSignature(f.scene, f.camera);
  // Time alone must not count, or a still scene would look changed after each step.
  f.scene.step(1.0 / 60);
  EXPECT_EQ(drawSignature(f.scene, f.camera), before);
  // Changes that are not drawn: an inactive object.
  f.hidden->setLocalPosition({3, 3, 0});
  EXPECT_EQ(drawSignature(f.scene, f.camera), before);
}

TEST(DrawSignature, EveryVisibleChangeChangesIt) {
  // Each entry alters one thing through a function, and its name is printed on failure. A newly
  // drawn property needs an entry here to be covered.
  const std::vector<std::pair<const char*, std::function<void(Fixture&)>>> changes = {
      {"position",
       [](Fixture& f) {
         // Half a unit is enough; positions may not be rounded to whole units in the signature.
         f.node->setLocalPosition({0.5f, 0, 0});
       }},
      {"scale",
       [](Fixture& f) {
         f.node->setLocalScale({2, 2, 1});
       }},
      {"rotation", [](Fixture& f) { f.node->setLocalRotationZ(15); }},
      {"size",
       [](Fixture& f) {
         f.node->rect().sizeDelta = {11, 10};
       }},
      {"colour", [](Fixture& f) { f.image->color.a = 0.5f; }},
      {"tint",
       [](Fixture& f) {
         // Tint is separate from colour, so a change to it alone has to show.
         f.image->tint = Color{0.5f, 0.5f, 0.5f, 1};
       }},
      {"sprite", [](Fixture& f) { f.image->sprite = "GemBlue"; }},
      {"fill", [](Fixture& f) { f.image->setFillAmount(0.5f); }},
      {"text", [](Fixture& f) { f.text->text = plat::Label::verbatim("17"); }},
      {"text colour",
       [](Fixture& f) {
         f.text->color = Color{1, 0, 0, 1};
       }},
      {"hidden shown", [](Fixture& f) { f.hidden->setActive(true); }},
      {"object hidden", [](Fixture& f) { f.node->setActive(false); }},
      {"drawn on top", [](Fixture& f) { f.node->setDrawnOnTop(true); }},
      {"screen size", [](Fixture& f) { f.camera.setScreenSize(540, 960); }},
  };
  for (auto& [what, change] : changes) {
    // Built anew for each entry, so one change can neither hide nor cause the effect of the next.
    Fixture f;
    auto before = drawSignature(f.scene, f.camera);
    change(f);
    EXPECT_NE(drawSignature(f.scene, f.camera), before) << what;
  }
}

}  // namespace
