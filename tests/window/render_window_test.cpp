// Drawing into a real window; needs a display (run under xvfb-run).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include <unistd.h>

#include "engine/camera.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprites.h"
#include "engine/ui_image.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

class WindowRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      GTEST_SKIP() << "no display: " << SDL_GetError();
    window = SDL_CreateWindow("render test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 240, 320,
                              SDL_WINDOW_ALLOW_HIGHDPI);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    renderer = Renderer::forWindow(window, sprites, {});
    ASSERT_TRUE(renderer);
  }
  void TearDown() override {
    renderer.reset();
    if (window) SDL_DestroyWindow(window);
    // Video stays up for the process: shutting it down unloads the X
    // libraries with allocations of theirs the leak checker cannot name.
  }

  Uint32 pixel(const SDL_Surface* s, int x, int y) const {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x] & 0xffffff;
  }

  SpriteRegistry sprites;
  Scene scene;
  Camera camera;
  SDL_Window* window = nullptr;
  std::unique_ptr<Renderer> renderer;
};

TEST_F(WindowRenderTest, DrawsAtTheDrawableSizeAndReadsTheFrameBack) {
  int dw = 0, dh = 0;
  SDL_GetWindowSizeInPixels(window, &dw, &dh);
  EXPECT_EQ(renderer->outputWidth(), dw);
  EXPECT_EQ(renderer->outputHeight(), dh);

  // The camera works in logical pixels; here they are half the output's, as
  // on a display of twice the density.
  camera.setScreenSize(dw / 2, dh / 2);
  camera.setOrthoSize(float(dh / 2) / 2);  // one world unit per logical pixel
  Node* n = scene.createNode("quad");
  n->rect().sizeDelta = {20, 20};
  n->addComponent<Image>()->color = {1, 0, 0, 1};
  renderer->setBackground({0, 0, 1, 1});
  renderer->draw(scene, camera);
  SurfacePtr frame = renderer->capture();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->w, dw);
  EXPECT_EQ(pixel(frame.get(), dw / 2, dh / 2), 0xff0000u);
  EXPECT_EQ(pixel(frame.get(), dw / 2 + 16, dh / 2 - 16), 0xff0000u);  // 20 logical = 40 output pixels
  EXPECT_EQ(pixel(frame.get(), dw / 2 + 24, dh / 2), 0x0000ffu);

  fs::path file = fs::temp_directory_path() / ("varnel-window-shot-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(renderer->screenshot(file));
  renderer->present();
  SDL_Surface* png = IMG_Load(file.string().c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, dw);
  EXPECT_EQ(png->h, dh);
  SDL_FreeSurface(png);
  fs::remove(file);
}

}  // namespace
