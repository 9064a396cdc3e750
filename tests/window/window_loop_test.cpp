// The window loop's first frame, which is stepped on a worker thread while the
// renderer opens: stepped once, at the size the window really got (not the
// one guessed ahead), and shown even when that step asks to quit. Needs a
// display (run under xvfb-run).
#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/window_loop.h"

using namespace plat;

namespace {

// Notes the screen size of every step and asks to quit at the quitAt'th.
struct StepLog : Component {
  std::vector<std::pair<int, int>> sizes;
  size_t quitAt = 1;
  void update() override {
    Engine& engine = *scene().engine();
    sizes.emplace_back(engine.screen().width(), engine.screen().height());
    if (sizes.size() >= quitAt) engine.requestQuit();
  }
};

TEST(WindowLoop, TheFirstFrameIsSteppedOnceAtTheWindowsOwnSizeAndShown) {
  // Video stays up for the process, as in the other window tests.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    GTEST_SKIP() << "no display: " << SDL_GetError();
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &display), 0) << SDL_GetError();
  struct Case {
    const char* what;
    std::optional<std::pair<int, int>> size;
    std::optional<WindowGeometry> restore;
    size_t quitAt;
    std::optional<std::pair<int, int>> got;  // the window's size, when known
  };
  const Case cases[] = {
      {"asked for, quits in its first step", std::pair{400, 500}, std::nullopt, 1, std::pair{400, 500}},
      {"asked for, three frames", std::pair{400, 500}, std::nullopt, 3, std::pair{400, 500}},
      // Guessed ahead, and the window comes out otherwise.
      {"asked narrower than the window may be", std::pair{300, 500}, std::nullopt, 2, std::pair{320, 500}},
      {"remembered larger than the display", std::nullopt, WindowGeometry{0, 0, 5000, 5000, false, false}, 2,
       std::nullopt},
      {"the display's default", std::nullopt, std::nullopt, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log::setStderr(false);
    Engine engine(Engine::Config{});
    auto* steps = engine.scene().createNode("Steps")->addComponent<StepLog>();
    steps->quitAt = c.quitAt;
    WindowOptions wo;
    wo.size = c.size;
    wo.restore = c.restore;
    int shown = 0;
    size_t stepsBeforeShown = 0;
    wo.afterFirstPresent = [&] {
      ++shown;
      stepsBeforeShown = steps->sizes.size();
    };
    ASSERT_EQ(runWindow(engine, wo), 0);
    Log::setStderr(true);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(stepsBeforeShown, 1u);
    ASSERT_EQ(steps->sizes.size(), c.quitAt);
    const std::pair<int, int> first = steps->sizes.front();
    for (const auto& s : steps->sizes) EXPECT_EQ(s, first);
    if (c.got) {
      EXPECT_EQ(first, *c.got);
    }
    EXPECT_LE(first.first, display.w);
    EXPECT_LE(first.second, display.h);
  }
}

}  // namespace
