// The window's renderer (the graphics driver's, not the software one) keeps
// the last frame and draws only what changed: every frame must equal the
// same frame drawn whole into a second window, but for single rows at the
// edges of pictures that end between pixels, which the driver fills
// differently in a texture than in the window (well under 0.1 % of the
// frame; a piece left behind or not drawn would be thousands of pixels).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/renderer.h"
#include "integration/game_fixture.h"

namespace varnel {
namespace {

using testing_support::GameFixture;

class WindowPartialRedraw : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      GTEST_SKIP() << "no display: " << SDL_GetError();
  }
  void TearDown() override {
    parts.reset();
    whole.reset();
    for (SDL_Window* w : windows) SDL_DestroyWindow(w);
    GameFixture::TearDown();
  }
  std::unique_ptr<plat::Renderer> open(bool partial) {
    SDL_Window* w = SDL_CreateWindow("partial redraw", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 360, 640, 0);
    if (!w) return nullptr;
    windows.push_back(w);
    plat::Renderer::Options options;
    options.fontsDir = engine->assets().path("fonts");
    options.layerCache = partial;
    options.partialRedraw = partial;
    return plat::Renderer::forWindow(w, engine->sprites(), options);
  }
  ::testing::AssertionResult sameFrame() {
    // Drawn twice: the second time nothing changed and the kept picture is
    // shown as it is, as when a window is uncovered (the other window's
    // renderer in between would hide a stale state of this one's).
    parts->draw(engine->scene(), engine->camera());
    parts->present();
    parts->draw(engine->scene(), engine->camera());
    whole->draw(engine->scene(), engine->camera());
    plat::SurfacePtr a = parts->capture(), b = whole->capture();
    parts->present();
    whole->present();
    if (!a || !b) return ::testing::AssertionFailure() << "no capture";
    if (a->w != b->w || a->h != b->h) return ::testing::AssertionFailure() << "sizes differ";
    long differ = 0;
    for (int y = 0; y < a->h; ++y) {
      const auto* ra = static_cast<const Uint32*>(a->pixels) + y * (a->pitch / 4);
      const auto* rb = static_cast<const Uint32*>(b->pixels) + y * (b->pitch / 4);
      if (std::memcmp(ra, rb, size_t(a->w) * 4) == 0) continue;
      for (int x = 0; x < a->w; ++x) differ += (ra[x] & 0xffffff) != (rb[x] & 0xffffff);
    }
    if (differ * 1000 > long(a->w) * a->h) return ::testing::AssertionFailure() << differ << " pixels differ";
    return ::testing::AssertionSuccess();
  }
  std::vector<SDL_Window*> windows;
  std::unique_ptr<plat::Renderer> parts, whole;
};

TEST_F(WindowPartialRedraw, FramesDrawnInPartsEqualFramesDrawnWhole) {
  boot("classic", 8);
  // The dragged piece is the test's own, not the deal's: the driver's edge
  // rows depend on what is drawn where.
  putPiece(0, "Square2");
  parts = open(true);
  whole = open(false);
  ASSERT_TRUE(parts && whole) << SDL_GetError();
  for (int i = 0; i < 35; ++i) {
    run("frames 1");
    ASSERT_TRUE(sameFrame()) << "still frame " << i;
  }
  EXPECT_EQ(parts->redrawnPixels(), 0) << "a still frame draws nothing again";
  const plat::Vec2 from = driver->screenPointOf(*BlockTrayManager::instance()->slots()[0]);
  run("press " + std::to_string(from.x) + " " + std::to_string(from.y));
  long drawn = 0;
  for (int i = 0; i < 40; ++i) {
    const float x = 360 + 220 * std::sin(0.12f * float(i)), y = 600 + 200 * std::cos(0.09f * float(i));
    run("move " + std::to_string(x) + " " + std::to_string(y));
    ASSERT_TRUE(sameFrame()) << "drag frame " << i;
    drawn += parts->redrawnPixels();
  }
  const long everything = long(parts->outputWidth()) * parts->outputHeight();
  EXPECT_LT(drawn, 40 * everything / 4) << "a drag draws a small part again";
  run("release 360 600");
  for (int i = 0; i < 30; ++i) {
    run("frames 1");
    ASSERT_TRUE(sameFrame()) << "frame after the drop " << i;
  }
}

}  // namespace
}  // namespace varnel
