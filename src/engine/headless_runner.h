#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace plat {

class Engine;
class GamePads;
class Renderer;

// Steps the engine without a window or audio device: every frame is exactly
// 1/60 s and physics steps are 0.02 s, so runs repeat. Screenshots draw the
// scene with the same renderer into an offscreen surface.
class HeadlessRunner {
 public:
  static constexpr double kFrameTime = 1.0 / 60.0;

  explicit HeadlessRunner(Engine& engine);
  ~HeadlessRunner();

  // Each frame first takes the game controllers' events from SDL, as the
  // window loop does; false without SDL's controller subsystem.
  bool openPads();
  const GamePads* pads() const { return pads_.get(); }

  void frame();
  void frames(int n);
  // An error text, or "" when the PNG was written.
  std::string screenshot(const std::filesystem::path& file);

 private:
  Engine& engine_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<GamePads> pads_;
};

}  // namespace plat
