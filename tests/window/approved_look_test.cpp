// Every screen at the four sizes the game is looked at in (a phone, the
// tall reference, a wide window, a full HD screen), in both themes, against
// the pictures approved for it: each drawn offscreen by the software
// renderer, shrunk to a thumbnail (its longer side 96 pixels, each a mean
// of the pixels it covers) and compared with a tolerance, so a region that
// moves, grows or changes colour fails while a pixel's rounding does not.
//
// To approve a new look: run with VARNEL_APPROVE_LOOK=1 (the thumbnails are
// written to tests/window/approved) and VARNEL_SHOT_DIR=folder, and look at
// every full picture in that folder before committing the thumbnails.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/png_file.h"
#include "engine/renderer.h"
#include "persistence/game_history.h"
#include "presentation/theme_manager.h"
#include "shell/game_controller.h"
#include "support/seeded_play.h"
#include "window/look_fixture.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::shotDir;

constexpr int kThumbSide = 96;

struct Size {
  int w, h;
};
const Size kSizes[] = {{390, 844}, {720, 1280}, {1280, 720}, {1920, 1080}};

// The thumbnail of a surface: its longer side kThumbSide pixels, each the
// mean colour of the block of pixels it stands for.
plat::SurfacePtr thumbnail(SDL_Surface* full) {
  plat::SurfacePtr src(SDL_ConvertSurfaceFormat(full, SDL_PIXELFORMAT_RGB888, 0));
  if (!src) return nullptr;
  const float k = float(kThumbSide) / float(std::max(src->w, src->h));
  const int tw = std::max(1, int(std::lround(float(src->w) * k))),
            th = std::max(1, int(std::lround(float(src->h) * k)));
  plat::SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_RGB888));
  if (!out) return nullptr;
  for (int ty = 0; ty < th; ++ty)
    for (int tx = 0; tx < tw; ++tx) {
      const int x0 = tx * src->w / tw, x1 = std::max(x0 + 1, (tx + 1) * src->w / tw);
      const int y0 = ty * src->h / th, y1 = std::max(y0 + 1, (ty + 1) * src->h / th);
      double sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const Uint32 p = static_cast<const Uint32*>(src->pixels)[y * src->pitch / 4 + x];
          sum[0] += (p >> 16) & 0xff, sum[1] += (p >> 8) & 0xff, sum[2] += p & 0xff;
        }
      const double n = double((x1 - x0) * (y1 - y0));
      const Uint32 r = Uint32(sum[0] / n + 0.5), g = Uint32(sum[1] / n + 0.5), b = Uint32(sum[2] / n + 0.5);
      static_cast<Uint32*>(out->pixels)[ty * out->pitch / 4 + tx] = (r << 16) | (g << 8) | b;
    }
  return out;
}

struct Difference {
  bool sameSize = false;
  double mean = 0;   // over every channel of every pixel, 0..255
  double worst = 0;  // the 99th percentile of a pixel's largest channel difference
};

Difference compare(SDL_Surface* a, SDL_Surface* b) {
  Difference d;
  plat::SurfacePtr x(SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGB888, 0));
  plat::SurfacePtr y(SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGB888, 0));
  if (!x || !y || x->w != y->w || x->h != y->h) return d;
  d.sameSize = true;
  std::vector<int> largest;
  double sum = 0;
  for (int r = 0; r < x->h; ++r)
    for (int c = 0; c < x->w; ++c) {
      const Uint32 p = static_cast<const Uint32*>(x->pixels)[r * x->pitch / 4 + c];
      const Uint32 q = static_cast<const Uint32*>(y->pixels)[r * y->pitch / 4 + c];
      int most = 0;
      for (int shift : {16, 8, 0}) {
        const int delta = std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff));
        sum += delta;
        most = std::max(most, delta);
      }
      largest.push_back(most);
    }
  std::sort(largest.begin(), largest.end());
  d.mean = sum / double(3 * largest.size());
  d.worst = largest[largest.size() * 99 / 100];
  return d;
}

class ApprovedLook : public testing_support::LookFixture {
 protected:
  void frame(const Size& s, bool dark) {
    size_ = s;
    dark_ = dark;
    run("resize " + std::to_string(s.w) + " " + std::to_string(s.h));
    if (ThemeManager::instance()->isDarkTheme != dark) ThemeManager::instance()->ToggleThemeStatus(dark);
    run("frames 2");
  }
  void boot2(const Boot& b, const Size& s, bool dark) {
    // The renderer draws with the engine's pictures: one per engine.
    renderer_.reset();
    boot(b);
    frame(s, dark);
  }

  // Draws the frame, shrinks it and holds it to its approved thumbnail.
  void shot(const std::string& screen) {
    const std::string name =
        screen + "_" + std::to_string(size_.w) + "x" + std::to_string(size_.h) + "_" + (dark_ ? "dark" : "light");
    SCOPED_TRACE(name);
    ++shots_;
    if (!renderer_ || renderer_->outputWidth() != size_.w || renderer_->outputHeight() != size_.h) {
      plat::Renderer::Options options;
      options.fontsDir = engine->assets().path("fonts");
      renderer_ = plat::Renderer::offscreen(size_.w, size_.h, engine->sprites(), options);
    }
    ASSERT_TRUE(renderer_);
    renderer_->draw(engine->scene(), engine->camera());
    plat::SurfacePtr full = renderer_->capture();
    ASSERT_TRUE(full);
    plat::SurfacePtr thumb = thumbnail(full.get());
    ASSERT_TRUE(thumb);
    std::string why;
    if (std::getenv("VARNEL_SHOT_DIR")) plat::savePng(full.get(), shotDir() / (name + ".png"), why);
    const fs::path approved = fs::path(VARNEL_APPROVED_DIR) / (name + ".png");
    if (std::getenv("VARNEL_APPROVE_LOOK")) {
      fs::create_directories(approved.parent_path());
      ASSERT_TRUE(plat::savePng(thumb.get(), approved, why)) << why;
      return;
    }
    plat::SurfacePtr want(plat::loadPng(approved, why));
    ASSERT_TRUE(want) << "no approved picture " << approved << " (" << why
                      << "): approve one with VARNEL_APPROVE_LOOK=1, after looking at it";
    const Difference d = compare(thumb.get(), want.get());
    ASSERT_TRUE(d.sameSize) << "the thumbnail's size changed";
    const bool same = d.mean <= 2.5 && d.worst <= 40;
    if (!same) plat::savePng(thumb.get(), shotDir() / (name + "_now.png"), why);
    EXPECT_TRUE(same) << "differs from the approved picture: mean " << d.mean << ", 99th percentile " << d.worst
                      << " (this run's thumbnail is in " << shotDir() << ")";
  }

  // The moves every square game screen shows: two pieces down, no line.
  void someMoves(int side) {
    putPiece(0, "Square2");
    putPiece(1, "BarV3");
    run("place 0 " + std::to_string(side - 2) + " 1");
    run("place 1 " + std::to_string(side - 1) + " 4");
    run("wait 1.5");
  }

  std::unique_ptr<plat::Renderer> renderer_;
  Size size_{};
  bool dark_ = true;
  int shots_ = 0;
};

TEST_F(ApprovedLook, EveryScreenAtFourSizesInBothThemes) {
  const auto scores = [](plat::PrefStore& p) {
    p.setString("LocalLeaderboard_varnel.leaderboard.classic", "1250,980,410");
    p.setString("LocalLeaderboard_varnel.leaderboard.hexa", "720");
    p.setString("Stats_classic_8", "12,1250,4800,96,6,30;410;980;1250;120;300");
    p.setInt("bestscoreclassic", 1250);
    // Finished games kept to watch.
    for (std::uint64_t seed = 1; seed <= 3; ++seed)
      history::addFinishedGame(p, testing_support::seededPlay(GameMode::classic, BoardKind::square8, seed, 60).record);
  };
  for (const Size& s : kSizes)
    for (bool dark : {true, false}) {
      // The main screen and its dialogs.
      boot2(Boot{std::nullopt, 8, 7, false, {}, scores}, s, dark);
      run("frames 30");
      shot("main");
      run("tap SettingsButton");
      run("wait 0.8");
      shot("settings");
      run("tap StatisticsButton");
      run("wait 0.8");
      shot("statistics");
      // Its kept games, and one of them in the viewer, paused mid-game.
      run("tap WatchButton");
      run("wait 0.8");
      shot("replays");
      run("tap Replay1");
      run("wait 6");
      run("key b");
      run("wait 1.5");
      shot("replay");
      run("tap ReplayBackButton");
      run("wait 0.8");
      run("key back");
      run("wait 0.8");
      // A record that cannot be watched says why.
      run("dropfile " + (fs::temp_directory_path() / "no-such-record.json").string());
      run("wait 0.8");
      shot("replayproblem");
      run("key back");
      run("wait 0.8");
      run("tap LeaderboardButton");
      run("wait 0.8");
      run("tap LeaderboardButton");
      run("wait 0.8");
      shot("leaderboard");
      run("key back");
      run("wait 0.8");
      run("key back");
      run("wait 0.8");
      shot("quit");

      // A game and what opens over it.
      boot2(Boot{"classic", 8, 7, false, {}, scores}, s, dark);
      someMoves(8);
      shot("classic");
      // The last piece held by the keys, its outline over the board.
      run("key tab");
      run("key up");
      run("frames 2");
      shot("keys");
      run("key escape");
      run("wait 0.6");
      run("tap PauseButton");
      run("wait 0.8");
      shot("pause");
      run("key back");
      run("wait 0.8");
      run("key back");
      run("wait 0.8");
      shot("leave");
      run("key back");
      run("wait 0.8");
      // A clear of three lines at once: the banner, the streak, the points.
      for (int r = 0; r < 3; ++r)
        for (int c = 1; c < 8; ++c) fill(r, c, 1 + (r + c) % 6);
      putPiece(0, "BarV3");
      run("place 0 2 0");
      run("frames 20");
      shot("clear");
      run("wait 2");
      // The end of that game: its board fades and the game over screen opens.
      GamePlay::instance()->startSequence(GamePlay::instance()->LoadGameOver());
      run("wait 4");
      ASSERT_EQ(dump().at("stack").back(), "GameOver");
      shot("gameover");

      boot2(Boot{"classic", 10, 7}, s, dark);
      someMoves(10);
      shot("classic10");
      boot2(Boot{"hexa", 8, 7}, s, dark);
      run("place 0 6 3");
      run("wait 1.5");
      shot("hexa");
      boot2(Boot{"boom", 8, 7}, s, dark);
      someMoves(8);
      shot("boom");
      ASSERT_TRUE(GameController::instance()->SpawnUIScreen("SecondChance", true));
      run("wait 0.8");
      shot("secondchance");
      boot2(Boot{"time", 8, 7}, s, dark);
      someMoves(8);
      shot("time");
      boot2(Boot{"classic", 8, 7, true}, s, dark);
      run("wait 2");
      shot("guided");
      // No bombs left: the booster offers a video, the house's.
      boot2(Boot{"classic", 8, 7, false, {}, [](plat::PrefStore& p) { p.setInt("Boomclassic", 0); }}, s, dark);
      run("tap btnBoom");
      run("wait 0.8");
      shot("offer");
      run("tap VideoButton");
      run("wait 1");
      shot("video");
      TearDown();
      renderer_.reset();
      if (HasFatalFailure()) return;
    }
  EXPECT_EQ(shots_, 4 * 2 * 22);
}

}  // namespace
}  // namespace varnel
