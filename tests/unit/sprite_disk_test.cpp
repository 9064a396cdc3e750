// The picture cache's folder as a damaged or hostile one may be: files that
// lie about their size, a pipe or a link in a raster's place, the folder a
// link; and the folder held to its budget, least recently used first.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite_cache.h"
#include "engine/sprites.h"
#include "engine/ui_image.h"
#include "support/test_dir.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// A picture whose rasters are large enough to show a budget at work.
constexpr const char* kCircleSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
<circle cx="32" cy="32" r="30" fill="#3080ff"/><rect x="10" y="28" width="44" height="8" fill="#ffffff"/></svg>)";

std::uintmax_t folderBytes(const fs::path& dir) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

class SpriteDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = varnel::testing_support::freshTestDir("varnel-sprite-disk");
    fs::create_directories(dir);
    std::ofstream(dir / "Circle.svg") << kCircleSvg;
    ASSERT_EQ(sprites.scan(dir), 1);
    cache = dir / "cache";
    camera.setScreenSize(kSize, kSize);
    camera.setOrthoSize(kSize / 2.0f);
    Node* n = scene.createNode("circle");
    n->rect().sizeDelta = {120, 120};
    image = n->addComponent<Image>();
    image->sprite = "Circle";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // One start of a renderer on the cache folder that draws the circle at `side` pixels.
  struct Counts {
    int rasterized = 0, fromDisk = 0;
  };
  Counts drawAt(float side, size_t diskBudget = SpriteTextureCache::kDiskBudget) {
    image->node().rect().sizeDelta = {side, side};
    Renderer::Options options;
    options.spriteCacheDir = cache;
    options.spriteDiskBudgetBytes = diskBudget;
    auto renderer = Renderer::offscreen(kSize, kSize, sprites, options);
    EXPECT_TRUE(renderer);
    if (!renderer) return {};
    renderer->draw(scene, camera);
    return {renderer->spriteCache().rasterized(), renderer->spriteCache().readFromDisk()};
  }
  // The raster file the circle at `side` pixels is kept in.
  fs::path rasterFile(int side) const {
    const int px = SpriteTextureCache::bucket(float(side));
    return SpriteTextureCache::diskFile(cache, kCircleSvg, px, px);
  }

  static constexpr int kSize = 256;
  fs::path dir, cache;
  SpriteRegistry sprites;
  Scene scene;
  Camera camera;
  Image* image = nullptr;
};

TEST_F(SpriteDisk, RastersAreKeptCompressed) {
  EXPECT_EQ(drawAt(200).rasterized, 1);
  const int px = SpriteTextureCache::bucket(200);
  ASSERT_TRUE(fs::exists(rasterFile(200)));
  EXPECT_LT(fs::file_size(rasterFile(200)), std::uintmax_t(px) * std::uintmax_t(px) * 4 / 4)
      << "a flat picture packs to a fraction of its pixels";
  EXPECT_EQ(drawAt(200).fromDisk, 1);
}

// Ten sizes, as a window resized ten times asks for: the folder stays
// within its budget, and what was used last is what stays.
TEST_F(SpriteDisk, TheFolderIsHeldToItsBudgetLeastRecentlyUsedFirst) {
  drawAt(240);
  // Room for the largest raster and about as much again.
  const std::uintmax_t budget = 2 * fs::file_size(rasterFile(240));
  fs::remove_all(cache);
  drawAt(40);
  // The first raster is used again at every start: it stays.
  for (int side : {60, 80, 100, 120, 140, 160, 180, 200, 220, 240}) {
    drawAt(float(side), size_t(budget));
    EXPECT_EQ(drawAt(40, size_t(budget)).fromDisk, 1) << "used last, kept";
  }
  EXPECT_LE(folderBytes(cache), budget);
  EXPECT_TRUE(fs::exists(rasterFile(240))) << "the newest stays";
  EXPECT_FALSE(fs::exists(rasterFile(60))) << "the oldest went";
}

TEST_F(SpriteDisk, PruningRemovesTheOldestFilesAndLeftoverPartFiles) {
  fs::create_directories(cache);
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 5; ++i) {
    const fs::path f = cache / ("f" + std::to_string(i) + ".pxz");
    std::ofstream(f) << std::string(1000, 'x');
    fs::last_write_time(f, now - std::chrono::hours(5 - i));
  }
  const fs::path part = cache / "f9.pxz.part77-1";
  std::ofstream(part) << "half";
  fs::last_write_time(part, now - std::chrono::hours(1));
  EXPECT_EQ(SpriteTextureCache::pruneDisk(cache, 2500), 2000u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fs::exists(cache / ("f" + std::to_string(i) + ".pxz")), i >= 3) << i;
  EXPECT_FALSE(fs::exists(part));
}

// What a file says is checked against what it is before memory is taken:
// a header that claims a huge raster, run under an address space limit
// that such an allocation would break, is refused as damaged. A pipe in a
// raster's place is not waited on. (Address space limits do not mix with
// the sanitizers' reservations: there only the verdict is checked.)
TEST_F(SpriteDisk, AFileThatLiesAboutItsSizeOrIsAPipeIsRefusedAtOnce) {
  drawAt(200);
  const fs::path file = rasterFile(200);
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 40u);
  // The header's pixel size (after the magic and the asked size) says 8192 x 8192.
  const std::uint32_t huge = 8192;
  std::memcpy(bytes.data() + 16, &huge, 4);
  std::memcpy(bytes.data() + 20, &huge, 4);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
    struct rlimit limit {};
    // The memory in use now and 200 MB more: an 8192 x 8192 raster is 256 MB.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (200u << 20);
    setrlimit(RLIMIT_AS, &limit);
#endif
    alarm(30);
    const Counts c = drawAt(200);
    _exit(c.rasterized == 1 && c.fromDisk == 0 ? 0 : 3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  fs::remove(file);
  ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
  const pid_t second = fork();
  ASSERT_GE(second, 0);
  if (second == 0) {
    alarm(30);  // a read that waits for a writer never returns
    const Counts c = drawAt(200);
    _exit(c.rasterized == 1 ? 0 : 3);
  }
  waitpid(second, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the pipe was replaced by a raster";
}

// Nothing is written through a link: a link in a raster's place is
// replaced by the raster, and a folder that is a link is not written into.
TEST_F(SpriteDisk, LinksAreNeverWrittenThrough) {
  const fs::path outside = dir / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "precious") << "keep me";
  fs::create_directories(cache);
  fs::create_symlink(outside / "precious", rasterFile(200));
  drawAt(200);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(rasterFile(200))));
  std::ifstream in(outside / "precious");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");

  fs::remove_all(cache);
  fs::create_directory_symlink(outside, cache);
  drawAt(100);
  drawAt(120);
  int files = 0;
  for (const auto& e : fs::directory_iterator(outside)) files += e.path().filename() != "precious";
  EXPECT_EQ(files, 0) << "rasters written outside through the linked folder";
}

}  // namespace
