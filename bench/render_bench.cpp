// Frame drawing cost of a full board screen in software, the slowest target
// the game draws to. The window loop has about 16 ms per frame for everything.
#include <benchmark/benchmark.h>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprites.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

using namespace plat;

namespace {

struct BoardScreen {
  SpriteRegistry sprites;
  Scene scene;
  Camera camera;
  std::unique_ptr<Renderer> renderer;

  BoardScreen(int cells, bool layers) {
    sprites.scan(std::filesystem::path(VARNEL_SOURCE_ASSETS) / "art");
    Node* root = scene.createNode("Canvas");
    root->addComponent<Canvas>()->layout(camera);
    auto image = [&](const char* sprite, Vec2 pos, Vec2 size) {
      Node* n = scene.createNode(sprite, root);
      n->rect().sizeDelta = size;
      n->setAnchoredPosition(pos);
      n->addComponent<Image>()->sprite = sprite;
    };
    image("background_dark", {0, 0}, {720, 1280});
    image("board_panel", {0, 0}, {680, 680});
    float step = 640.0f / float(cells);
    for (int r = 0; r < cells; ++r)
      for (int c = 0; c < cells; ++c) {
        Vec2 p{-320 + step * (float(c) + 0.5f), 320 - step * (float(r) + 0.5f)};
        image("cell", p, {step, step});
        if ((r + c) % 3) image("GemBlue", p, {step - 2, step - 2});
      }
    Node* label = scene.createNode("score", root);
    label->rect().sizeDelta = {400, 80};
    label->setAnchoredPosition({0, 450});
    auto* text = label->addComponent<Text>();
    text->text = plat::Label::verbatim("Score <b>12345</b>");
    text->fontSize = 48;
    Renderer::Options options;
    options.layerCache = layers;
    renderer = Renderer::offscreen(camera.screenWidth(), camera.screenHeight(), sprites, options);
    renderer->draw(scene, camera);  // rasterizes and measures once
  }
};

void BM_DrawBoardScreen(benchmark::State& state) {
  BoardScreen screen(int(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    screen.renderer->draw(screen.scene, screen.camera);
    screen.renderer->present();
  }
  state.counters["images"] = screen.renderer->stats().images;
}
// layers:0 repaints everything each time; layers:1 lets the renderer keep
// the unchanged screen in its layer, as it does for a still screen.
BENCHMARK(BM_DrawBoardScreen)
    ->Args({8, 0})
    ->Args({10, 0})
    ->Args({10, 1})
    ->ArgNames({"cells", "layers"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
