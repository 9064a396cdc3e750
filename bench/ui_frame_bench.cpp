/*
 * Times one frame of a UI scene with a pointer press in it, and one hit test by itself. Both
 * benchmarks build the same scene, whose hooks process input before the update and lay the canvas
 * out after it, so a single scene step covers the whole frame.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/button.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

using namespace plat;

namespace {

// A screen-sized user interface of 300 objects: 30 panels of 9 images and a
// label each, one row of buttons, laid out and hit-tested every frame.
struct UiScene {
  Scene scene;
  Camera camera;
  Input input;
  EventSystem events;
  Canvas* canvas = nullptr;
  int clicks = 0;

  UiScene() {
    Node* root = scene.createNode("Canvas");
    canvas = root->addComponent<Canvas>();
    for (int p = 0; p < 30; ++p) {
      Node* panel = scene.createNode("Panel" + std::to_string(p), root);
      // Panel 12 (column 2, row 2) lands at (0, -100), which puts its cell 0 at (-40, -140), the
      // point the press benchmark aims at.
      panel->setAnchoredPosition({float(p % 5) * 140 - 280, float(p / 5) * 200 - 500});
      panel->setSizeDelta({130, 190});
      panel->addComponent<Image>();
      for (int i = 0; i < 8; ++i) {
        Node* cell = scene.createNode("Block_" + std::to_string(i), panel);
        cell->setAnchoredPosition({float(i % 3) * 40 - 40, float(i / 3) * 40 - 40});
        cell->setSizeDelta({36, 36});
        auto* img = cell->addComponent<Image>();
        img->sprite = "GemBlue";
        if (i == 0) cell->addComponent<Button>()->addOnClick([this] { ++clicks; });
      }
      Node* label = scene.createNode("Label", panel);
      label->setSizeDelta({120, 30});
      label->addComponent<Text>()->text = plat::Label::verbatim("<b>Score</b> 120");
    }
    // The hooks capture this, so a UiScene must stay at the address where it was built.
    scene.onBeforeUpdate = [this] { events.process(scene, camera, input); };
    scene.onAfterLateUpdate = [this] { canvas->layout(camera); };
    // One step up front runs the layout before a benchmark asks the canvas for screen positions.
    scene.step(1.0 / 60);
  }
};

void BM_UiFrameWithPress(benchmark::State& state) {
  UiScene ui;
  // The first cell of the middle panel: every press lands on a button.
  Vec2 at = ui.canvas->canvasToScreen({-280 + 2 * 140 - 40, 2 * 200 - 500 - 40});
  bool down = false;
  for (auto _ : state) {
    if (down)
      ui.input.pushPointerUp(at);
    else
      ui.input.pushPointerDown(at);
    // Down and up alternate, so a full press spans two iterations.
    down = !down;
    ui.input.beginFrame();
    ui.scene.step(1.0 / 60);
  }
  benchmark::DoNotOptimize(ui.clicks);
  // A single iteration sends only the down, so zero clicks counts as a miss from two on.
  if (ui.clicks == 0 && state.iterations() > 1) state.SkipWithError("the press missed the button");
}
BENCHMARK(BM_UiFrameWithPress);

void BM_UiRaycast(benchmark::State& state) {
  UiScene ui;
  Vec2 at = ui.canvas->canvasToScreen({0, 0});
  for (auto _ : state) benchmark::DoNotOptimize(ui.events.raycast(ui.scene, ui.camera, at));
}
BENCHMARK(BM_UiRaycast);

}  // namespace
