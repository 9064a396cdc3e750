// Offscreen drawing: a software renderer on a surface of its own, so these
// run without a display.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite_cache.h"
#include "engine/sprites.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// Channels run from 0 to 255. Alpha is left out, because the checks look at the finished frame,
// where blending has already happened.
struct Rgb {
  int r, g, b;
};

// The tolerance applies to each channel on its own and includes its limit: with 10, (245, 10, 0)
// still counts as red and (244, 0, 0) does not.
bool close(Rgb got, Rgb want, int tolerance) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 10) {
  // Returning an AssertionResult instead of a bool lets a failed EXPECT_TRUE print both colours.
  if (close(got, want, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                       << "," << want.g << "," << want.b << ")";
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// Pictures with one colour per quarter, so a flipped or rotated mapping shows.
constexpr const char* kQuartersSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
<rect x="0" y="0" width="32" height="32" fill="#ff0000"/><rect x="32" y="0" width="32" height="32" fill="#00ff00"/>
<rect x="0" y="32" width="32" height="32" fill="#0000ff"/><rect x="32" y="32" width="32" height="32" fill="#ffffff"/>
</svg>)";
// Twice as wide as high, for the aspect checks, and of one colour, so putting it in place of the
// quarters picture visibly changes the frame.
constexpr const char* kWideSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="64">
<rect x="0" y="0" width="128" height="64" fill="#ff0000"/></svg>)";

// Tests build objects with quad() or by hand, call draw(), then read the result through at(),
// world(), ink() and count(), which all look at the one captured frame. A change to the scene
// shows up in them only after another draw(). world() assumes the camera set in SetUp: world (30,
// 10) is pixel (130, 90), since screen y grows downwards.
class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 200;

  void SetUp() override {
    // Process id and test name keep tests that run at the same time in folders of their own. The
    // pictures must be written before scan(), which has to find exactly these three.
    dir = fs::temp_directory_path() / ("varnel-render-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    std::ofstream(dir / "Quarters.svg") << kQuartersSvg;
    std::ofstream(dir / "Wide.svg") << kWideSvg;
    writeQuartersPng(dir / "QuartersPng.png");
    ASSERT_EQ(sprites.scan(dir), 3);
    // One world unit per pixel, origin at the centre of the output.
    camera.setScreenSize(kSize, kSize);
    // The ortho size is half the visible height: 100 units above the centre for 100 pixels. The
    // pixel arithmetic in world() depends on it.
    camera.setOrthoSize(kSize / 2.0f);
    renderer = Renderer::offscreen(kSize, kSize, sprites, {});
    ASSERT_TRUE(renderer);
  }
  void TearDown() override {
    // The renderer goes first, while its picture and cache folder still exists. Removal reports
    // through an error code, so a file that cannot be deleted does not throw out of TearDown.
    renderer.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Paints the same four quarters as the SVG, so one set of checks serves both formats.
  // SDL_MapRGBA packs the colour for the surface's own format, which keeps the channel order right
  // on any byte order.
  static void writeQuartersPng(const fs::path& file) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    auto fill = [&](int x, int y, Uint8 r, Uint8 g, Uint8 b) {
      SDL_Rect q{x, y, 32, 32};
      SDL_FillRect(s, &q, SDL_MapRGBA(s->format, r, g, b, 255));
    };
    fill(0, 0, 255, 0, 0);
    fill(32, 0, 0, 255, 0);
    fill(0, 32, 0, 0, 255);
    fill(32, 32, 255, 255, 255);
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
  }

  // A rectangle centred on `pos` (world units, y up).
  Image* quad(Vec2 pos, Vec2 size, Color color, Node* parent = nullptr, std::string sprite = "") {
    // A null parent makes a top-level object. The anchors stay at their defaults, under which
    // sizeDelta is the full size: {40, 20} at {30, 10} covers x 10..50 and y 0..20. The returned
    // component belongs to its node, so the pointer ends when the node is destroyed.
    Node* n = scene.createNode("quad", parent);
    n->rect().sizeDelta = size;
    n->setAnchoredPosition(pos);
    auto* img = n->addComponent<Image>();
    img->color = color;
    img->sprite = std::move(sprite);
    return img;
  }

  // Has to return void, because ASSERT_TRUE returns from the function it stands in. That leaves
  // this helper and not the calling test.
  void draw() {
    renderer->draw(scene, camera);
    frame = renderer->capture();
    ASSERT_TRUE(frame);
  }
  // Pixel at screen coordinates of the last frame.
  Rgb at(int x, int y) const {
    // Rows are pitch bytes apart, which may be more than width x 4, so the row offset is taken in
    // bytes before the cast. Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xFF8000
    // reads as (255, 128, 0). The coordinates must lie inside the frame.
    Uint32 p = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(frame->pixels) + y * frame->pitch + x * 4);
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
  }
  // Pixel under a world point.
  Rgb world(float x, float y) const { return at(int(kSize / 2 + x), int(kSize / 2 - y)); }
  // Bounding box of pixels that differ from the background (black).
  SDL_Rect ink() const {
    // The box starts inside out, so the first inked pixel sets all four sides, and x1 still at -1
    // means that nothing was drawn.
    int x0 = frame->w, y0 = frame->h, x1 = -1, y1 = -1;
    for (int y = 0; y < frame->h; ++y)
      for (int x = 0; x < frame->w; ++x) {
        Rgb c = at(x, y);
        // A channel sum of 60 or less is taken for background, which drops the faintest
        // antialiased edges from the box.
        if (c.r + c.g + c.b > 60) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
      }
    // Both ends are inclusive, hence the + 1: ink from x 10 to x 14 is 5 wide.
    return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  // The default tolerance is wider than the 10 of near(), so that slightly blended glyph pixels
  // count as well.
  int count(Rgb want, int tolerance = 40) const {
    int n = 0;
    for (int y = 0; y < frame->h; ++y)
      for (int x = 0; x < frame->w; ++x)
        if (close(at(x, y), want, tolerance)) ++n;
    return n;
  }

  fs::path dir;
  SpriteRegistry sprites;
  Scene scene;
  Camera camera;
  std::unique_ptr<Renderer> renderer;
  // Replaced by draw() alone. A test that calls the renderer directly leaves the previous capture
  // here, or null if there was none.
  SurfacePtr frame;
};

// The inner points lie 2 pixels inside the edges and the outer ones 4 pixels beyond, so an offset
// or a wrong size of a few pixels fails while edge smoothing does not.
TEST_F(RenderTest, QuadCoversItsRectangleAndNothingElse) {
  renderer->setBackground({0, 0, 0, 1});
  quad({30, 10}, {40, 20}, {1, 0, 0, 1});  // x 10..50, y 0..20
  draw();
  EXPECT_TRUE(near(world(30, 10), kRed));
  EXPECT_TRUE(near(world(12, 2), kRed));
  EXPECT_TRUE(near(world(48, 18), kRed));
  EXPECT_TRUE(near(world(6, 10), kBlack));
  EXPECT_TRUE(near(world(54, 10), kBlack));
  EXPECT_TRUE(near(world(30, 24), kBlack));
  EXPECT_TRUE(near(world(30, -4), kBlack));
  EXPECT_EQ(renderer->stats().images, 1);
}

// The parent's scale of 2 has to reach the child. At 90 degrees the bar spans y -50..50 and x
// -5..5, so (0, 45) is inside it and (45, 0) is not; without the scale it would end at y 25.
TEST_F(RenderTest, RotationAndScaleOfTheObjectAndItsParents) {
  Node* parent = scene.createNode("parent");
  parent->setLocalScale({2, 2, 1});
  Image* bar = quad({0, 0}, {50, 5}, {0, 1, 0, 1}, parent);  // 100 x 10 on screen
  bar->node().setLocalRotationZ(90);                         // now upright
  draw();
  EXPECT_TRUE(near(world(0, 45), kGreen));
  EXPECT_TRUE(near(world(0, -45), kGreen));
  EXPECT_TRUE(near(world(45, 0), kBlack));
  EXPECT_TRUE(near(world(-45, 0), kBlack));

  // Positive angles turn anticlockwise, so the bar now runs from lower left to upper right. (30,
  // 30) is about 42 units from the centre, within the half length of 50; turned the other way, the
  // bar would cover (30, -30) instead.
  bar->node().setLocalRotationZ(45);
  draw();
  EXPECT_TRUE(near(world(30, 30), kGreen));
  EXPECT_TRUE(near(world(-30, -30), kGreen));
  EXPECT_TRUE(near(world(30, -30), kBlack));
}

TEST_F(RenderTest, TreeOrderDecidesWhatIsOnTop) {
  Image* back = quad({0, 0}, {100, 100}, {1, 0, 0, 1});
  quad({-20, 0}, {20, 20}, {0, 1, 0, 1}, &back->node());  // child over its parent
  Image* later = quad({20, 0}, {20, 20}, {0, 0, 1, 1});   // later top-level object over earlier
  Image* hidden = quad({0, 30}, {20, 20}, {1, 1, 1, 1}, &back->node());
  Image* off = quad({0, -30}, {20, 20}, {1, 1, 1, 1}, &back->node());
  // Two ways of hiding: one switches off the whole object, the other just its image component.
  // Either way the red parent shows through at that point.
  hidden->node().setActive(false);
  off->setEnabled(false);
  draw();
  EXPECT_TRUE(near(world(-20, 0), kGreen));
  EXPECT_TRUE(near(world(20, 0), kBlue));
  EXPECT_TRUE(near(world(0, 30), kRed));
  EXPECT_TRUE(near(world(0, -30), kRed));

  later->node().setActive(false);
  back->node().setAsLastSibling();
  draw();
  EXPECT_TRUE(near(world(20, 0), kRed));
}

// An object drawn on top comes after everything else, with its children,
// wherever it sits in the tree; several such keep their tree order.
TEST_F(RenderTest, ObjectsDrawnOnTopComeAfterTheRest) {
  Node* tray = scene.createNode("tray");
  // The piece covers x -20..20 and so the place of its blue sibling at x -20..-10. The sibling
  // comes later in the tray and would normally be drawn over the piece; the check at (-15, 0)
  // turns red because the piece moves to the top alone.
  Image* piece = quad({0, 0}, {40, 40}, {1, 0, 0, 1}, tray);
  quad({10, 0}, {10, 10}, {1, 1, 1, 1}, &piece->node());
  Image* other = quad({-15, 0}, {10, 10}, {0, 0, 1, 1}, tray);
  Image* bar = quad({0, 0}, {100, 20}, {0, 1, 0, 1});  // later in the tree: over the tray
  draw();
  EXPECT_TRUE(near(world(0, 0), kGreen));
  piece->node().setDrawnOnTop(true);
  draw();
  EXPECT_TRUE(near(world(0, 0), kRed)) << "the piece is over the later bar";
  EXPECT_TRUE(near(world(10, 0), kWhite)) << "and its children with it, in their order";
  EXPECT_TRUE(near(world(-15, 0), kRed)) << "its sibling stays where it was";
  // With piece, sibling and bar all on top, their tree order decides again. The bar is the last of
  // them, so its green covers (-15, 0).
  other->node().setDrawnOnTop(true);
  bar->node().setDrawnOnTop(true);
  draw();
  EXPECT_TRUE(near(world(-15, 0), kGreen)) << "among those on top the tree order holds";
}

TEST_F(RenderTest, FillAmountDrawsThePartThatIsFilled) {
  struct Case {
    FillMethod method;
    FillOrigin origin;
    bool clockwise;
    float amount;
    Vec2 filled, empty;  // world points inside the 100 x 100 square
  };
  // Each point pair has one point on either side of the fill edge. A quarter from the top of the
  // 100 x 100 square fills y 25..50, so (0, 40) is white and (0, 10) stays black. Radial fills
  // sweep round the centre from the given side, and the direction picks which half comes first.
  const Case cases[] = {
      {FillMethod::Horizontal, FillOrigin::Left, true, 0.5f, {-25, 0}, {25, 0}},
      {FillMethod::Horizontal, FillOrigin::Right, true, 0.5f, {25, 0}, {-25, 0}},
      {FillMethod::Vertical, FillOrigin::Bottom, true, 0.5f, {0, -25}, {0, 25}},
      {FillMethod::Vertical, FillOrigin::Top, true, 0.25f, {0, 40}, {0, 10}},
      // From the bottom, clockwise: the left half first.
      {FillMethod::Radial360, FillOrigin::Bottom, true, 0.5f, {-30, 0}, {30, 0}},
      {FillMethod::Radial360, FillOrigin::Bottom, false, 0.5f, {30, 0}, {-30, 0}},
      // Three quarters from the top, clockwise: all but the upper left.
      {FillMethod::Radial360, FillOrigin::Top, true, 0.75f, {-30, -30}, {-30, 30}},
  };
  Image* img = quad({0, 0}, {100, 100}, {1, 1, 1, 1});
  for (const Case& c : cases) {
    // The trace is the index of the case in the table, starting at 0.
    SCOPED_TRACE(int(&c - cases));
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->setFillAmount(c.amount);
    draw();
    EXPECT_TRUE(near(world(c.filled.x, c.filled.y), kWhite));
    EXPECT_TRUE(near(world(c.empty.x, c.empty.y), kBlack));
  }
  // Nothing to fill means that no image is drawn at all, so the image count must be 0 and not just
  // the pixels black.
  img->setFillAmount(0);
  draw();
  EXPECT_TRUE(near(world(0, 0), kBlack));
  EXPECT_EQ(renderer->stats().images, 0);
}

TEST_F(RenderTest, TintAndAlphaMultiply) {
  // A white background makes transparency visible: whatever lets light through moves towards
  // white, and an image that is not drawn leaves pure white.
  renderer->setBackground({1, 1, 1, 1});
  Image* a = quad({-50, 0}, {40, 40}, {1, 1, 0, 1});
  a->tint = {0, 1, 1, 1};  // yellow times cyan
  // Colour and tint multiply to red at alpha 0.5. Over white, red stays 255 while green and blue
  // become half of 255, about 128.
  Image* b = quad({50, 0}, {40, 40}, {1, 0, 0, 1});
  b->tint = {1, 1, 1, 0.5f};  // half-transparent red over white
  Image* c = quad({0, 50}, {40, 40}, {0, 0, 1, 0.5f}, nullptr, "Quarters");
  c->tint = {1, 1, 1, 0};  // fully transparent: nothing at all
  draw();
  EXPECT_TRUE(near(world(-50, 0), kGreen));
  EXPECT_TRUE(near(world(50, 0), {255, 128, 128}));
  EXPECT_TRUE(near(world(0, 50), kWhite));
}

TEST_F(RenderTest, SpritesDrawUprightAndTinted) {
  for (const char* name : {"Quarters", "QuartersPng"}) {
    SCOPED_TRACE(name);
    Image* img = quad({0, 0}, {100, 100}, {1, 1, 1, 1}, nullptr, name);
    draw();
    EXPECT_TRUE(near(world(-25, 25), kRed));
    EXPECT_TRUE(near(world(25, 25), kGreen));
    EXPECT_TRUE(near(world(-25, -25), kBlue));
    EXPECT_TRUE(near(world(25, -25), kWhite));
    // Tinting multiplies channel by channel: white becomes (255, 128, 0), but the red quarter has
    // no green to lose and stays as it was.
    img->color = {1, 0.5f, 0, 1};  // the white quarter takes the colour
    draw();
    EXPECT_TRUE(near(world(25, -25), {255, 128, 0}));
    EXPECT_TRUE(near(world(-25, 25), kRed));
    // Turned half round, with its own colour again.
    img->color = {1, 1, 1, 1};
    // Half a turn swaps the quarters diagonally, so the upper left now shows the white of the
    // lower right. A mirrored picture would swap them along one axis only.
    img->node().setLocalRotationZ(180);
    draw();
    EXPECT_TRUE(near(world(-25, 25), kWhite));
    EXPECT_TRUE(near(world(25, 25), kBlue));
    EXPECT_TRUE(near(world(-25, -25), kGreen));
    EXPECT_TRUE(near(world(25, -25), kRed));
    // Each format gets the scene to itself. img must not be used after this line.
    scene.destroy(&img->node());
  }
}

TEST_F(RenderTest, PreserveAspectKeepsThePictureProportions) {
  Image* img = quad({0, 0}, {100, 100}, {1, 1, 1, 1}, nullptr, "Wide");
  draw();
  EXPECT_TRUE(near(world(0, 40), kRed));  // stretched over the square
  // The picture is 2:1, so in a 100 x 100 box it shrinks to 100 x 50 and covers y -25..25. (45,
  // 20) near its corner is still inside, while (0, 40) falls into the empty strip above.
  img->preserveAspect = true;
  draw();
  EXPECT_TRUE(near(world(0, 0), kRed));
  EXPECT_TRUE(near(world(45, 20), kRed));
  EXPECT_TRUE(near(world(0, 40), kBlack));  // 100 x 50, centred
  EXPECT_TRUE(near(world(0, -40), kBlack));
}

TEST_F(RenderTest, MissingSpriteIsLoggedOnceAndDrawnSolid) {
  // Two images drawn in two frames ask for the missing picture four times, yet it may be logged
  // just once. The solid that replaces it takes the image's own colour.
  LogCapture log;
  quad({-40, 0}, {30, 30}, {0, 0, 1, 1}, nullptr, "NoSuchPicture");
  quad({40, 0}, {30, 30}, {0, 0, 1, 1}, nullptr, "NoSuchPicture");
  draw();
  draw();
  EXPECT_TRUE(near(world(-40, 0), kBlue));
  EXPECT_TRUE(near(world(40, 0), kBlue));
  int lines = 0;
  for (auto& l : log.lines()) lines += l.find("NoSuchPicture") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

// The cache count shows how many rasters exist. Going from 20 to 180 pixels has to add one, and
// the small raster stays in the cache beside it.
TEST_F(RenderTest, VectorSpritesFollowTheirDrawnSize) {
  Image* img = quad({0, 0}, {20, 20}, {1, 1, 1, 1}, nullptr, "Quarters");
  draw();
  draw();
  EXPECT_EQ(renderer->spriteCache().count(), 1u);  // redrawing reuses the raster
  img->node().setSizeDelta({180, 180});
  draw();
  EXPECT_EQ(renderer->spriteCache().count(), 2u);  // a larger raster, not a stretched small one
  EXPECT_TRUE(near(world(-80, 80), kRed));
  EXPECT_TRUE(near(world(80, -80), kWhite));
}

// Rasters kept on the disk: a later renderer reads them instead of
// rasterizing and draws the same pixels; a damaged or foreign file is
// logged, ignored and written again; another picture text is another file.
TEST_F(RenderTest, RastersKeptOnDiskComeBackAsTheSamePixels) {
  const fs::path cacheDir = dir / "cache";
  quad({-40, 0}, {90, 90}, {1, 1, 1, 1}, nullptr, "Quarters");
  quad({50, 0}, {80, 40}, {1, 1, 1, 1}, nullptr, "Wide");
  Renderer::Options options;
  options.spriteCacheDir = cacheDir;
  // A new renderer starts with an empty memory cache and its counters at zero, so whatever it does
  // not rasterize must have come from the folder.
  auto drawWithCache = [&] {
    renderer = Renderer::offscreen(kSize, kSize, sprites, options);
    ASSERT_TRUE(renderer);
    draw();
  };
  // Raw bytes of the whole frame, for exact comparison: unlike near(), this allows no tolerance.
  auto pixels = [&] {
    return std::string(static_cast<const char*>(frame->pixels), size_t(frame->pitch) * size_t(frame->h));
  };
  draw();  // no folder: nothing kept
  const std::string uncached = pixels();
  EXPECT_FALSE(fs::exists(cacheDir));

  // The first run with a folder finds it empty, so both pictures are rasterized and each leaves
  // one file.
  drawWithCache();
  EXPECT_EQ(renderer->spriteCache().rasterized(), 2);
  EXPECT_EQ(pixels(), uncached);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(cacheDir)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 2u);

  drawWithCache();
  EXPECT_EQ(renderer->spriteCache().rasterized(), 0);
  EXPECT_EQ(renderer->spriteCache().readFromDisk(), 2);
  EXPECT_EQ(pixels(), uncached);

  struct Damage {
    const char* what;
    std::function<void(const fs::path&)> apply;
  };
  // These damage the length, the content at an unchanged length, the whole file, and the end after
  // otherwise intact data.
  const Damage damages[] = {
      {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
      {"a pixel changed",
       [](const fs::path& f) {
         // Opening for both reading and writing keeps the contents. One byte is overwritten in
         // place, so the file keeps its length and a size check alone would not notice.
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(-3, std::ios::end);
         io.put('\x5a');
       }},
      {"not a raster", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "hello"; }},
      {"longer", [](const fs::path& f) { std::ofstream(f, std::ios::app) << "tail"; }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // One of the two files is damaged, so one picture is rasterized and the other still read. It
    // does not matter which file the directory listing put first.
    d.apply(files[0]);
    LogCapture log;
    drawWithCache();
    EXPECT_TRUE(log.contains("damaged"));
    EXPECT_EQ(renderer->spriteCache().rasterized(), 1);
    EXPECT_EQ(renderer->spriteCache().readFromDisk(), 1);
    EXPECT_EQ(pixels(), uncached);
    // The previous draw must have replaced the damaged file, so both are read now. This also gives
    // the next case two good files to start from.
    drawWithCache();  // written again
    EXPECT_EQ(renderer->spriteCache().readFromDisk(), 2);
  }

  // The same name with another picture is another raster.
  std::ofstream(dir / "Quarters.svg", std::ios::trunc) << kWideSvg;
  // The file name depends on the picture's text as well as its size, so changed art cannot pick up
  // the raster of the old art.
  EXPECT_NE(SpriteTextureCache::diskFile(cacheDir, kQuartersSvg, 64, 64),
            SpriteTextureCache::diskFile(cacheDir, kWideSvg, 64, 64));
  // Only Quarters has new text and needs rasterizing; the file for Wide still matches and is read.
  drawWithCache();
  EXPECT_EQ(renderer->spriteCache().rasterized(), 1);
  EXPECT_NE(pixels(), uncached);
}

// The pictures a frame is worked out to need ahead of its renderer (the
// window's first frame) are the very ones it draws: handed to a renderer,
// they leave its draw nothing to read or rasterize, and the picture is the
// one a renderer that made them itself draws. What the frame does not draw
// (a see-through image, an inactive object, a solid) is not made.
TEST_F(RenderTest, PicturesMadeAheadAreTheOnesTheFrameDraws) {
  // Five textures are expected. Quarters is drawn at 60 and, through the scale of 1.7, at 68
  // pixels, which need separate rasters. Wide is drawn once at its own proportions (60 x 30 inside
  // 80 x 30) and once stretched to 50 x 50. The bitmap is the fifth.
  quad({-50, 50}, {60, 60}, {1, 1, 1, 1}, nullptr, "Quarters");
  Image* kept = quad({50, 50}, {80, 30}, {1, 1, 1, 1}, nullptr, "Wide");
  kept->preserveAspect = true;
  quad({-50, -50}, {40, 40}, {1, 1, 1, 1}, nullptr, "Quarters")->node().setLocalScale({1.7f, 1.7f, 1});
  quad({50, -50}, {50, 50}, {1, 1, 1, 1}, nullptr, "Wide")->node().setLocalRotationZ(30);
  quad({0, 0}, {20, 20}, {1, 1, 1, 0}, nullptr, "Wide");  // see-through
  Node* hidden = &quad({0, 0}, {120, 120}, {1, 1, 1, 1}, nullptr, "Quarters")->node();
  hidden->setActive(false);
  quad({0, 80}, {30, 10}, {0, 1, 0, 1});                           // a solid
  quad({0, -80}, {30, 10}, {1, 1, 1, 1}, nullptr, "QuartersPng");  // a bitmap, loaded as drawn

  draw();  // made as drawn
  const std::string madeAsDrawn(static_cast<const char*>(frame->pixels), size_t(frame->pitch) * size_t(frame->h));
  const size_t textures = renderer->spriteCache().count();
  ASSERT_EQ(textures, 5u);

  Renderer::Options options;
  options.spriteCacheDir = dir / "cache";
  // Both passes run the same steps. The first finds no cache folder and has to rasterize the four
  // vector pictures; the second finds the files that the first one left.
  for (const char* start : {"first start", "rasters on the disk"}) {
    SCOPED_TRACE(start);
    const auto wanted = Renderer::picturesOf(scene, camera, kSize, kSize, sprites);
    EXPECT_EQ(wanted.size(), 5u);
    auto batch = SpriteTextureCache::makeAhead(sprites, options.spriteCacheDir, wanted);
    renderer = Renderer::offscreen(kSize, kSize, sprites, options);
    ASSERT_TRUE(renderer);
    // The batch must be handed over before the draw, or the draw would make the pictures itself.
    renderer->spriteCache().adopt(std::move(batch));
    // Adding both counters lets one check serve both passes: four made on the first, four read on
    // the second. Unchanged after the draw, the sum shows that nothing was made twice.
    const int made = renderer->spriteCache().rasterized() + renderer->spriteCache().readFromDisk();
    EXPECT_EQ(made, 4);  // the vector pictures; the bitmap is left to the draw
    draw();
    EXPECT_EQ(renderer->spriteCache().rasterized() + renderer->spriteCache().readFromDisk(), made);
    EXPECT_EQ(renderer->spriteCache().count(), textures);
    EXPECT_EQ(std::string(static_cast<const char*>(frame->pixels), size_t(frame->pitch) * size_t(frame->h)),
              madeAsDrawn);
  }
  // This is the renderer of the second pass, so all four vector pictures came from the folder.
  EXPECT_EQ(renderer->spriteCache().readFromDisk(), 4);
}

// Every shipped picture, at sizes its rasterizer rounds, comes back from the
// disk on the next start: none is rasterized twice.
TEST_F(RenderTest, EveryShippedPictureIsReadBackFromTheDisk) {
  SpriteRegistry art;
  ASSERT_GT(art.scan(fs::path(VARNEL_SOURCE_ASSETS) / "art"), 0);
  Node* root = scene.createNode("root");
  int n = 0;
  for (const std::string& name : art.names()) {
    Node* q = scene.createNode(name, root);
    // Sides cycle through 37, 50.3, 63.6, 76.9 and 90.2, and the width is 1.37 times that, so most
    // sizes are not whole pixels. The objects all lie on top of each other, which is fine because
    // only the counters are checked.
    const float side = 37.0f + float(n++ % 5) * 13.3f;
    q->rect().sizeDelta = {side * 1.37f, side};
    q->addComponent<Image>()->sprite = name;
  }
  Renderer::Options options;
  options.spriteCacheDir = dir / "cache";
  int svgs = 0;
  // Bitmaps are not rasterized, so the expected counts cover the SVG pictures alone. Each name is
  // drawn once and therefore needs exactly one raster.
  for (const std::string& name : art.names()) svgs += art.find(name)->format == SpriteFormat::Svg;
  for (int run = 0; run < 2; ++run) {
    renderer = Renderer::offscreen(kSize, kSize, art, options);
    ASSERT_TRUE(renderer);
    LogCapture log;
    draw();
    EXPECT_FALSE(log.contains("damaged")) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_EQ(renderer->spriteCache().rasterized(), run == 0 ? svgs : 0);
    EXPECT_EQ(renderer->spriteCache().readFromDisk(), run == 0 ? 0 : svgs);
  }
}

TEST(SpriteBucket, NeverBelowTheDrawnSizeAndNeverFarAbove) {
  EXPECT_EQ(SpriteTextureCache::bucket(0), SpriteTextureCache::kMinSide);
  EXPECT_EQ(SpriteTextureCache::bucket(1e6f), SpriteTextureCache::kMaxSide);
  int distinct = 0, last = 0;
  for (int px = 1; px <= SpriteTextureCache::kMaxSide; ++px) {
    int b = SpriteTextureCache::bucket(float(px));
    ASSERT_GE(b, px);
    // A bucket may exceed the drawn size by about a tenth: for 100 pixels, at most 111. Very small
    // sizes are raised to kMinSide instead, where the tenth would not hold.
    ASSERT_LE(b, std::max(SpriteTextureCache::kMinSide, int(px * 1.1f) + 1)) << px;
    // Counts the changes of bucket as the size grows. Starting last at 0 makes the first bucket
    // count too.
    if (b != last) ++distinct, last = b;
  }
  EXPECT_LT(distinct, 70);  // a grow animation rasterizes a few dozen times, not per pixel
}

TEST_F(RenderTest, TextDrawsInItsColoursAndAlignment) {
  if (!renderer->hasFont()) GTEST_SKIP() << "no font installed";
  Node* n = scene.createNode("label");
  n->rect().sizeDelta = {180, 60};
  auto* t = n->addComponent<Text>();
  // RED has its own colour from the tag, while GREEN is only bold and takes the component's
  // colour, so both sources appear in one line.
  t->text = plat::Label::verbatim("<color=#FF0000>RED</color> <b>GREEN</b>");
  t->color = {0, 1, 0, 1};
  t->fontSize = 24;
  t->vAlign = VAlign::Middle;
  draw();
  SDL_Rect box = ink();
  EXPECT_GT(count({255, 0, 0}), 20);
  EXPECT_GT(count({0, 255, 0}), 20);
  // Neither run may come out in plain white, which would mean that its colour had been lost.
  EXPECT_EQ(count({255, 255, 255}, 60), 0);
  // Left aligned inside the 180 x 60 rectangle (x 10..190, y 70..130), centred vertically.
  EXPECT_GE(box.x, 10);
  EXPECT_LE(box.x, 14);
  EXPECT_GE(box.y, 72);
  EXPECT_LE(box.y + box.h, 128);
  EXPECT_NEAR(box.y + box.h / 2.0, 100, 6);
  // Red comes first.
  int firstRed = kSize, firstGreen = kSize;
  for (int x = 0; x < kSize; ++x)
    for (int y = 70; y < 130; ++y) {
      if (close(at(x, y), kRed, 40)) firstRed = std::min(firstRed, x);
      if (close(at(x, y), kGreen, 40)) firstGreen = std::min(firstGreen, x);
    }
  // Both colours are known to be present from the counts above, so neither search can still be at
  // its starting value of kSize here.
  EXPECT_LT(firstRed, firstGreen);

  t->hAlign = HAlign::Right;
  draw();
  SDL_Rect right = ink();
  EXPECT_NEAR(right.x + right.w, 190, 4);
  // Alignment moves the line without changing its width.
  EXPECT_EQ(right.w, box.w);
  t->hAlign = HAlign::Center;
  draw();
  SDL_Rect mid = ink();
  EXPECT_NEAR(mid.x + mid.w / 2.0, 100, 3);

  // Recolouring keeps the rendered glyphs; the tagged run keeps its own colour.
  size_t textures = renderer->textTextureCount();
  t->color = {0, 0, 1, 1};
  draw();
  EXPECT_EQ(count(kGreen), 0);
  EXPECT_GT(count(kBlue), 20);
  EXPECT_GT(count(kRed), 20);
  EXPECT_EQ(renderer->textTextureCount(), textures);
}

TEST_F(RenderTest, TextWrapsAtSpacesWithinItsWidth) {
  if (!renderer->hasFont()) GTEST_SKIP() << "no font installed";
  Node* n = scene.createNode("label");
  n->rect().sizeDelta = {190, 190};
  auto* t = n->addComponent<Text>();
  t->text = plat::Label::verbatim("WIDE");
  t->fontSize = 20;
  draw();
  // The height of a single line of capitals. The later texts are capitals too, so letters that
  // hang below the line do not disturb the comparison.
  int oneLine = ink().h;
  ASSERT_GT(oneLine, 8);
  t->text = plat::Label::verbatim("WIDE WORDS WRAP ONTO LINES");
  draw();
  SDL_Rect box = ink();
  EXPECT_LE(box.w, 190);
  EXPECT_GT(box.h, 2 * oneLine);  // three lines or more
  // Both words would fit on one line; the line break has to split them all the same.
  t->text = plat::Label::verbatim("ONE\nTWO");
  draw();
  EXPECT_GT(ink().h, oneLine + 10);
}

TEST_F(RenderTest, TextTooBigForItsBoxIsSetSmallerUntilItFits) {
  if (!renderer->hasFont()) GTEST_SKIP() << "no font installed";
  Node* n = scene.createNode("label");
  n->rect().sizeDelta = {120, 40};
  auto* t = n->addComponent<Text>();
  t->fontSize = 30;
  t->hAlign = HAlign::Center;
  // Makes the renderer keep a list of the texts it draws, which the checks below read through
  // drawnTexts().
  renderer->recordTexts(true);
  struct Case {
    const char* text;
    bool shrink;
    bool fitsAtFullSize;
  };
  // A ten-digit score (one word, too wide) and a title that would wrap onto
  // a second line its box has no room for.
  for (const Case& c : {Case{"9999999999", true, false}, Case{"Leave the game?", true, false}, Case{"42", true, true},
                        Case{"9999999999", false, false}}) {
    SCOPED_TRACE(c.text);
    t->text = plat::Label::verbatim(c.text);
    t->shrinkToFit = c.shrink;
    draw();
    // The scene has one text, so one entry also shows that the list holds the last frame and does
    // not grow from case to case.
    ASSERT_EQ(renderer->drawnTexts().size(), 1u);
    const Renderer::DrawnText& d = renderer->drawnTexts()[0];
    const SDL_Rect drawn = ink();
    if (c.shrink || c.fitsAtFullSize) {
      EXPECT_TRUE(d.fits);
      // The box is 120 wide; the extra pixel allows for rounding at the edges.
      EXPECT_LE(drawn.w, 121);
      EXPECT_LE(d.ink.h, 40 * 1.3f) << "one line, not two";
    } else {
      // Without shrinking, the text keeps its size and runs past the box instead of being cut off.
      // The frame is 200 wide and the text centred, so the overflow can be measured.
      EXPECT_FALSE(d.fits);
      EXPECT_GT(drawn.w, 121);
    }
  }
  // What fits is drawn at its own size.
  t->text = plat::Label::verbatim("42");
  t->shrinkToFit = true;
  draw();
  const int shrinkable = ink().h;
  t->shrinkToFit = false;
  draw();
  EXPECT_EQ(ink().h, shrinkable);
}

TEST_F(RenderTest, TextIsRenderedAtTheOutputResolution) {
  if (!renderer->hasFont()) GTEST_SKIP() << "no font installed";
  Node* n = scene.createNode("label");
  n->rect().sizeDelta = {160, 60};
  auto* t = n->addComponent<Text>();
  t->text = plat::Label::verbatim("Hg");
  t->fontSize = 30;
  draw();
  SDL_Rect small = ink();
  // Twice the pixels for the same logical screen, as on a high-density display.
  ASSERT_TRUE(renderer->resizeOffscreen(2 * kSize, 2 * kSize));
  draw();
  SDL_Rect big = ink();
  EXPECT_NEAR(big.h, 2 * small.h, 3);
  EXPECT_NEAR(big.w, 2 * small.w, 3);
  EXPECT_GE(renderer->textTextureCount(), 1u);
}

TEST_F(RenderTest, TextWithoutAFontIsLoggedOnceAndNotDrawn) {
  Renderer::Options none;
  // Points the system font search at a folder that does not exist, so the outcome does not depend
  // on the machine.
  none.systemFontsDir = dir / "no-fonts";
  renderer = Renderer::offscreen(kSize, kSize, sprites, none);
  ASSERT_TRUE(renderer);
  EXPECT_FALSE(renderer->hasFont());
  Node* n = scene.createNode("label");
  n->rect().sizeDelta = {180, 60};
  n->addComponent<Text>()->text = plat::Label::verbatim("SCORE");
  quad({0, -60}, {20, 20}, {1, 0, 0, 1});  // the rest of the frame still draws
  // Starts after the renderer is made, so the single expected line comes from the two draws and
  // not from setting up.
  LogCapture log;
  draw();
  draw();
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(count(kWhite), 0);
  EXPECT_TRUE(near(world(0, -60), kRed));

  // A fonts folder of the game's own is enough.
  Renderer::Options own = none;
  // The copied options still name the missing system folder, so a font that is found now must come
  // from fontsDir.
  own.fontsDir = dir / "fonts";
  fs::create_directories(own.fontsDir);
  std::error_code ec;
  // A default Options tells where the system fonts are. If the copy fails, the rest is skipped,
  // because it says nothing about the renderer.
  fs::copy_file(Renderer::Options{}.systemFontsDir / "DejaVuSans.ttf", own.fontsDir / "DejaVuSans.ttf", ec);
  if (ec) GTEST_SKIP() << "no system font to copy";
  renderer = Renderer::offscreen(kSize, kSize, sprites, own);
  EXPECT_TRUE(renderer->hasFont());
  draw();
  EXPECT_GT(count(kWhite), 20);
}

TEST_F(RenderTest, CanvasMapsReferencePixelsOntoTheScreen) {
  // The reference layout on a screen half its size: everything at half scale.
  camera.setOrthoSize(Camera::kDefaultOrthoSize);
  camera.setScreenSize(kSize, kSize);
  Node* root = scene.createNode("Canvas");
  auto* canvas = root->addComponent<Canvas>();
  canvas->setReferenceResolution({400, 400});
  // The scene is never stepped here, so the layout is run by hand, after the reference resolution
  // it depends on has been set.
  canvas->layout(camera);
  Node* full = scene.createNode("background", root);
  // Anchors at opposite corners with no extra size stretch the object over its whole parent, which
  // is why both far corners of the screen are checked for blue.
  full->rect().anchorMin = {0, 0};
  full->rect().anchorMax = {1, 1};
  full->rect().sizeDelta = {0, 0};
  full->addComponent<Image>()->color = {0, 0, 1, 1};
  Image* box = quad({100, 100}, {100, 100}, {1, 0, 0, 1}, root);  // reference x 50..150 right of centre
  (void)box;
  draw();
  EXPECT_TRUE(near(at(1, 1), kBlue));
  EXPECT_TRUE(near(at(kSize - 2, kSize - 2), kBlue));
  // 100 reference pixels right and up become 50 on the screen, from the centre (100, 100) to (150,
  // 50). The box covers y 25..75, so y 110 is background.
  EXPECT_TRUE(near(at(150, 50), kRed));  // centre (100, 100) of the box at half scale
  EXPECT_TRUE(near(at(150, 110), kBlue));
}

TEST_F(RenderTest, ScreenshotWritesThePixelsOfTheLastFrame) {
  quad({-50, 50}, {100, 100}, {1, 0, 0, 1});
  // The fixture's draw() is not needed: the screenshot is taken from the renderer and not from the
  // captured frame. The red square fills the upper left quarter of the output.
  renderer->draw(scene, camera);
  fs::path file = dir / "shot.png";
  ASSERT_TRUE(renderer->screenshot(file));
  SDL_Surface* png = IMG_Load(file.string().c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, kSize);
  EXPECT_EQ(png->h, kSize);
  // The PNG may load in another pixel layout, so it is converted to a known 32-bit one before
  // pixels are read. The mask below drops the byte that holds no colour.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGB888, 0);
  auto px = [&](int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(rgb->pixels) + y * rgb->pitch)[x];
  };
  EXPECT_EQ(px(50, 50) & 0xffffff, 0xff0000u);
  EXPECT_EQ(px(150, 150) & 0xffffff, 0x000000u);
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(png);

  LogCapture log;
  // A target that cannot be written is reported through the return value and the log, not by an
  // exception.
  EXPECT_FALSE(renderer->screenshot(dir / "no-such-folder" / "shot.png"));
  EXPECT_TRUE(log.contains("Screenshot"));
}

TEST(RendererCreation, RejectsAnEmptyOffscreenTarget) {
  SpriteRegistry sprites;
  LogCapture log;
  // One side of zero is enough to be refused: the result is null, and the reason goes to the log.
  EXPECT_EQ(Renderer::offscreen(0, 10, sprites, {}), nullptr);
  EXPECT_FALSE(log.lines().empty());
}

// ---------------------------------------------------------------------------
// Particles

class ParticleTest : public ::testing::Test {
 protected:
  // The order of these members matters: the node is made from the scene and the particle system
  // from the node. No renderer is needed, as these tests look at the simulation alone.
  Scene scene;
  Node* node = scene.createNode("burst");
  ParticleSystem* ps = node->addComponent<ParticleSystem>();
};

TEST_F(ParticleTest, EmitsUpToTheLimitAndExpires) {
  // Equal minimum and maximum take the chance out of a value. The tests below do the same wherever
  // they check numbers.
  ps->lifetimeMin = ps->lifetimeMax = 1;
  ps->maxParticles = 10;
  ps->emit(4);
  // 4 and 20 make 24, but the limit cuts the second burst to the 6 places left. After 0.5 + 0.6
  // seconds the lifetime of 1 has passed for all of them.
  ps->emit(20);
  EXPECT_EQ(ps->particles().size(), 10u);
  ps->advance(0.5f);
  EXPECT_TRUE(ps->isAlive());
  ps->advance(0.6f);
  EXPECT_FALSE(ps->isAlive());
}

TEST_F(ParticleTest, MovesUnderGravitySpinsFadesAndShrinks) {
  ps->seed(7);
  ps->speedMin = ps->speedMax = 100;
  ps->directionMin = ps->directionMax = 0;  // along +x
  ps->spinMin = ps->spinMax = 90;
  ps->gravity = {0, -10};
  ps->lifetimeMin = ps->lifetimeMax = 2;
  ps->startSize = 10;
  ps->endScale = 0;
  ps->emit(1);
  // Copied before advancing, so that the check measures the turn and does not depend on the angle
  // the particle started at.
  float startRotation = ps->particles()[0].rotation;
  for (int i = 0; i < 10; ++i) ps->advance(0.1f);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.position.x, 100, 1e-3);
  // Ten steps that change the speed before the position give -0.1 x (1 + 2 + ... + 10) = -5.5,
  // while the exact curve gives -5. The tolerance admits both.
  EXPECT_NEAR(p.position.y, -5.5f, 0.6f);  // about -g t^2 / 2 with t = 1
  EXPECT_NEAR(p.rotation - startRotation, 90, 1e-3);
  // One second is half the lifetime of 2, so alpha has gone from 1 to 0.5 and the size from 10 to
  // 5 on its way to an end scale of 0.
  EXPECT_NEAR(ps->colorOf(p).a, 0.5f, 1e-4);
  EXPECT_NEAR(ps->sizeOf(p), 5, 1e-4);
}

TEST_F(ParticleTest, PlaysOnEnableAndClearsOnDisable) {
  ps->playOnEnable = true;
  ps->burstCount = 5;
  // The node was already active when the settings were made, so it is switched off and on again to
  // trigger the enabling. Switching it off clears the particles at once, without waiting for them
  // to expire.
  node->setActive(false);
  node->setActive(true);
  EXPECT_EQ(ps->particles().size(), 5u);
  node->setActive(false);
  EXPECT_FALSE(ps->isAlive());
}

TEST_F(ParticleTest, SceneFramesAdvanceTheParticles) {
  ps->lifetimeMin = ps->lifetimeMax = 0.05f;
  scene.step(0.01);  // starts the component
  ps->emit(3);
  // Ten frames of 0.01 seconds are twice the lifetime. Nothing calls advance() here, so the
  // particles can only age through the scene.
  for (int i = 0; i < 10; ++i) scene.step(0.01);
  EXPECT_FALSE(ps->isAlive());
}

TEST_F(RenderTest, ParticlesAreDrawnAsQuadsAtTheirPositions) {
  Node* n = scene.createNode("burst");
  n->setLocalPosition({-40, 40, 0});
  auto* ps = n->addComponent<ParticleSystem>();
  ps->speedMin = ps->speedMax = 0;
  ps->spinMin = ps->spinMax = 0;
  ps->lifetimeMin = ps->lifetimeMax = 10;
  ps->color = {1, 0, 0, 1};
  ps->startSize = 20;
  ps->emit(1);
  auto* ps2 = n->addComponent<ParticleSystem>();
  ps2->sprite = "Quarters";
  ps2->speedMin = ps2->speedMax = 80;
  ps2->directionMin = ps2->directionMax = -90;  // straight down
  ps2->gravity = {0, 0};
  ps2->spinMin = ps2->spinMax = 0;
  ps2->lifetimeMin = ps2->lifetimeMax = 10;
  ps2->startSize = 40;
  // With fading on, one second out of ten would leave alpha 0.9 and red near 229, outside the
  // tolerance of near().
  ps2->fadeOut = false;
  ps2->emit(1);
  ps2->advance(1);  // 80 units below the object
  // The quarters are checked at fixed places, so the sprite must stand upright whatever angle it
  // started with. It is centred at (-40, -40) and covers 20 units to each side.
  const_cast<Particle&>(ps2->particles()[0]).rotation = 0;
  draw();
  EXPECT_TRUE(near(world(-40, 40), kRed));
  EXPECT_TRUE(near(world(-40, 56), kBlack));  // beyond the half diagonal at any rotation
  EXPECT_TRUE(near(world(-50, -30), kRed));   // upper left quarter of the sprite
  EXPECT_TRUE(near(world(-30, -50), kWhite));
  // The two systems on this node have one particle each, and the count covers both.
  EXPECT_EQ(renderer->stats().particles, 2);
}

TEST_F(RenderTest, EveryArtPictureRasterizes) {
  SpriteRegistry art;
  ASSERT_GT(art.scan(fs::path(VARNEL_SOURCE_ASSETS) / "art"), 0);
  // A renderer of its own, because the fixture's one knows just the three test pictures.
  auto r = Renderer::offscreen(kSize, kSize, art, {});
  Image* img = quad({0, 0}, {160, 160}, {1, 1, 1, 1});
  LogCapture log;
  for (const std::string& name : art.names()) {
    SCOPED_TRACE(name);
    img->sprite = name;
    r->draw(scene, camera);
    SurfacePtr f = r->capture();
    ASSERT_TRUE(f);
    // Some ink somewhere in the picture.
    bool drawn = false;
    // The picture covers pixels 20 to 180. Every second pixel is looked at, and the search stops
    // at the first one that is not black.
    for (int y = 20; y < kSize - 20 && !drawn; y += 2)
      for (int x = 20; x < kSize - 20 && !drawn; x += 2) {
        Uint32 p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(f->pixels) + y * f->pitch)[x];
        drawn = (p & 0xffffff) != 0;
      }
    EXPECT_TRUE(drawn);
  }
  // Ink alone is not enough: a picture that cannot be found is drawn as a solid and would pass the
  // check above, but it leaves a line in the log.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

}  // namespace
