// The renderer keeps the drawings that stay put in a texture and draws again
// only where something changed; every frame drawn that way must equal the
// same frame drawn whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/renderer.h"
#include "game_fixture.h"

namespace varnel {
namespace {

using testing_support::GameFixture;

class LayerCache : public GameFixture {
 protected:
  std::unique_ptr<plat::Renderer> make(bool layers, bool partial) {
    plat::Renderer::Options options;
    options.fontsDir = engine->assets().path("fonts");
    options.layerCache = layers;
    options.partialRedraw = partial;
    return plat::Renderer::offscreen(720, 1280, engine->sprites(), options);
  }
  // Draws the frame with both renderers; false (and a message) where they differ.
  ::testing::AssertionResult sameFrame(plat::Renderer& cached, plat::Renderer& whole) {
    cached.draw(engine->scene(), engine->camera());
    whole.draw(engine->scene(), engine->camera());
    plat::SurfacePtr a = cached.capture(), b = whole.capture();
    if (!a || !b) return ::testing::AssertionFailure() << "no capture";
    // Where they differ, and by how much, says which drawing went wrong.
    int x0 = a->w, y0 = a->h, x1 = -1, y1 = -1, most = 0;
    for (int y = 0; y < a->h; ++y) {
      const auto* ra = static_cast<const unsigned char*>(a->pixels) + y * a->pitch;
      const auto* rb = static_cast<const unsigned char*>(b->pixels) + y * b->pitch;
      if (std::memcmp(ra, rb, size_t(a->w) * 4) == 0) continue;
      for (int x = 0; x < a->w * 4; ++x)
        if (ra[x] != rb[x]) {
          x0 = std::min(x0, x / 4), x1 = std::max(x1, x / 4), y0 = std::min(y0, y), y1 = std::max(y1, y);
          most = std::max(most, std::abs(int(ra[x]) - int(rb[x])));
        }
    }
    if (x1 >= 0)
      return ::testing::AssertionFailure()
             << "pixels differ in x " << x0 << "-" << x1 << ", y " << y0 << "-" << y1 << ", by up to " << most;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(LayerCache, FramesWithTheLayerOrDrawnInPartsEqualFramesDrawnWhole) {
  struct Case {
    const char* mode;
    int board;
    bool layers, partial;
  };
  for (Case c : {Case{"classic", 8, true, false}, Case{"hexa", 8, true, false}, Case{"classic", 8, true, true},
                 Case{"hexa", 8, true, true}, Case{"classic", 10, false, true}, Case{"boom", 8, true, true}}) {
    SCOPED_TRACE(std::string(c.mode) + (c.layers ? " layers" : "") + (c.partial ? " partial" : ""));
    boot(c.mode, c.board);
    auto cached = make(c.layers, c.partial), whole = make(false, false);
    ASSERT_TRUE(cached && whole);
    const long everything = 720L * 1280L;
    // Still, then a drag over the board (the hint and the preview change
    // under the piece), a drop with its line clear, and still again.
    for (int i = 0; i < 32; ++i) {
      run("frames 1");
      ASSERT_TRUE(sameFrame(*cached, *whole)) << "still frame " << i;
    }
    if (c.layers) {
      EXPECT_GT(cached->layerDrawings(), 0u) << "a still screen is kept in the layer";
    }
    if (c.partial) {
      EXPECT_EQ(cached->redrawnPixels(), 0) << "a still frame draws nothing again";
    }
    plat::Vec2 from = driver->screenPointOf(*BlockTrayManager::instance()->slots()[0]);
    run("press " + std::to_string(from.x) + " " + std::to_string(from.y));
    int inParts = 0;
    for (int i = 0; i < 50; ++i) {
      const float x = 360 + 220 * std::sin(0.12f * float(i)), y = 600 + 200 * std::cos(0.09f * float(i));
      run("move " + std::to_string(x) + " " + std::to_string(y));
      ASSERT_TRUE(sameFrame(*cached, *whole)) << "drag frame " << i;
      inParts += cached->redrawnPixels() < everything / 4;
    }
    if (c.layers) {
      EXPECT_GT(cached->layerDrawings(), 0u) << "the background stays in the layer during a drag";
    }
    if (c.partial) {
      EXPECT_GT(inParts, 25) << "most drag frames draw a small part again";
    }
    run("release 360 600");
    for (int i = 0; i < 30; ++i) {
      run("frames 1");
      ASSERT_TRUE(sameFrame(*cached, *whole)) << "frame after the drop " << i;
    }
  }
}

// Whatever changes between two frames (drawings that come and go, overlap,
// fade, move in the tree order, the background and the output size), the
// frame drawn in parts equals the frame drawn whole.
TEST_F(LayerCache, ScreensAndSizesThatChangeEqualFramesDrawnWhole) {
  boot("classic", 8);
  auto cached = make(true, true), whole = make(false, false);
  ASSERT_TRUE(cached && whole);
  auto frames = [&](int n, const char* what) {
    for (int i = 0; i < n; ++i) {
      run("frames 1");
      ASSERT_TRUE(sameFrame(*cached, *whole)) << what << " frame " << i;
    }
  };
  frames(35, "still");
  // The pause panel over the game, then back.
  run("tap PauseButton");
  frames(40, "pause");
  run("key escape");
  frames(40, "back from pause");
  // A piece put back into the tray on its own: it flies back over the board.
  plat::Vec2 from = driver->screenPointOf(*BlockTrayManager::instance()->slots()[1]);
  run("press " + std::to_string(from.x) + " " + std::to_string(from.y));
  run("move 300 500");
  run("release 60 60");
  frames(40, "put back");
  // A new background colour and a new output size draw everything again.
  cached->setBackground({0.2f, 0.1f, 0.3f, 1});
  whole->setBackground({0.2f, 0.1f, 0.3f, 1});
  frames(3, "background");
  ASSERT_TRUE(cached->resizeOffscreen(700, 1250) && whole->resizeOffscreen(700, 1250));
  frames(3, "resized");
  // Drops that clear a line (its cells sweep away, the score counts up)
  // and a new tray dealt.
  for (int move = 0; move < 3; ++move) {
    for (int col = 1; col < 8; ++col) fill(move, col);
    putPiece(move, "Single");
    run("place " + std::to_string(move) + " " + std::to_string(move) + " 0");
    frames(45, "after a clear");
  }
}

// Time mode's clears send sparks with trails across the screen to the bar.
TEST_F(LayerCache, SparksFlyingToTheBarEqualFramesDrawnWhole) {
  boot("time", 8);
  auto cached = make(true, true), whole = make(false, false);
  ASSERT_TRUE(cached && whole);
  for (int i = 0; i < 35; ++i) {
    run("frames 1");
    ASSERT_TRUE(sameFrame(*cached, *whole)) << "still frame " << i;
  }
  for (int col = 1; col < 8; ++col) fill(4, col);
  for (int row = 0; row < 8; ++row)
    if (row != 4) fill(row, 0);
  putPiece(0, "Single");
  run("place 0 4 0");
  for (int i = 0; i < 90; ++i) {
    run("frames 1");
    ASSERT_TRUE(sameFrame(*cached, *whole)) << "frame after the clear " << i;
  }
  EXPECT_GT(dump().at("timer").at("fill").get<double>(), 0) << "the sparks reached the bar";
}

}  // namespace
}  // namespace varnel
