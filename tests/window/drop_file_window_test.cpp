// A file dropped on the window reaches the game through the input, in the
// frame after SDL reports it, once. Needs a display (run under xvfb-run).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/window_loop.h"

using namespace plat;

namespace {

// Drops two files on the window at its second frame, as a file manager
// does, and notes what the input reports each frame after.
struct Dropper : Component {
  std::vector<std::vector<std::string>> seen;
  void update() override {
    Engine& engine = *scene().engine();
    seen.push_back(engine.input().droppedFiles());
    if (seen.size() == 2)
      for (const char* path : {"/tmp/one.json", "/tmp/two records.json"}) {
        SDL_Event ev{};
        ev.type = SDL_DROPFILE;
        ev.drop.file = SDL_strdup(path);
        ev.drop.windowID = SDL_GetWindowID(SDL_GetKeyboardFocus());
        SDL_PushEvent(&ev);
      }
    if (seen.size() >= 6) engine.requestQuit();
  }
};

TEST(WindowDrop, AFileDroppedOnTheWindowReachesTheInputOnce) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    GTEST_SKIP() << "no display: " << SDL_GetError();
  Log::setStderr(false);
  Engine engine(Engine::Config{});
  auto* dropper = engine.scene().createNode("Dropper")->addComponent<Dropper>();
  WindowOptions wo;
  wo.size = std::pair{400, 500};
  ASSERT_EQ(runWindow(engine, wo), 0);
  Log::setStderr(true);
  int frames = 0;
  std::vector<std::string> all;
  for (const auto& files : dropper->seen) {
    frames += !files.empty();
    all.insert(all.end(), files.begin(), files.end());
  }
  EXPECT_EQ(all, (std::vector<std::string>{"/tmp/one.json", "/tmp/two records.json"}));
  EXPECT_EQ(frames, 1) << "both in the one frame after they came, and never again";
}

}  // namespace
