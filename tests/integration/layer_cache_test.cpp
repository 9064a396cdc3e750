// The renderer keeps the drawings that stay put in a texture; every frame
// drawn that way must equal the same frame drawn whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game_fixture.h"
#include "platform/renderer.h"

namespace varnel {
namespace {

using testing_support::GameFixture;

class LayerCache : public GameFixture {
 protected:
  std::unique_ptr<plat::Renderer> make(bool layers) {
    plat::Renderer::Options options;
    options.fontsDir = engine->assets().path("fonts");
    options.layerCache = layers;
    return plat::Renderer::offscreen(720, 1280, engine->sprites(), options);
  }
  // Draws the frame with both renderers; false (and a message) where they differ.
  ::testing::AssertionResult sameFrame(plat::Renderer& cached, plat::Renderer& whole) {
    cached.draw(engine->scene(), engine->camera());
    whole.draw(engine->scene(), engine->camera());
    plat::SurfacePtr a = cached.capture(), b = whole.capture();
    if (!a || !b) return ::testing::AssertionFailure() << "no capture";
    for (int y = 0; y < a->h; ++y)
      if (std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                      static_cast<const char*>(b->pixels) + y * b->pitch, size_t(a->w) * 4) != 0)
        return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(LayerCache, FramesWithTheLayerEqualFramesDrawnWhole) {
  struct Case {
    const char* mode;
    int board;
  };
  for (Case c : {Case{"classic", 8}, Case{"hexa", 8}}) {
    SCOPED_TRACE(c.mode);
    boot(c.mode, c.board);
    auto cached = make(true), whole = make(false);
    ASSERT_TRUE(cached && whole);
    // Still, then a drag over the board (the hint and the preview change
    // under the piece), a drop with its line clear, and still again.
    for (int i = 0; i < 32; ++i) {
      run("frames 1");
      ASSERT_TRUE(sameFrame(*cached, *whole)) << "still frame " << i;
    }
    EXPECT_GT(cached->layerDrawings(), 0u) << "a still screen is kept in the layer";
    plat::Vec2 from = driver->screenPointOf(*BlockTrayManager::instance()->slots()[0]);
    run("press " + std::to_string(from.x) + " " + std::to_string(from.y));
    for (int i = 0; i < 50; ++i) {
      const float x = 360 + 220 * std::sin(0.12f * float(i)), y = 600 + 200 * std::cos(0.09f * float(i));
      run("move " + std::to_string(x) + " " + std::to_string(y));
      ASSERT_TRUE(sameFrame(*cached, *whole)) << "drag frame " << i;
    }
    EXPECT_GT(cached->layerDrawings(), 0u) << "the background stays in the layer during a drag";
    run("release 360 600");
    for (int i = 0; i < 30; ++i) {
      run("frames 1");
      ASSERT_TRUE(sameFrame(*cached, *whole)) << "frame after the drop " << i;
    }
  }
}

}  // namespace
}  // namespace varnel
