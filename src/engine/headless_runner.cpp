/*
 * Drives the engine frame by frame at a fixed step, with controller input and an offscreen
 * renderer that are both created only on request.
 */
#include "engine/headless_runner.h"

#include <SDL_hints.h>

#include "engine/engine.h"
#include "engine/game_pads.h"
#include "engine/renderer.h"

namespace plat {

HeadlessRunner::HeadlessRunner(Engine& engine) : engine_(engine) {}
// Defined here because unique_ptr needs the full Renderer and GamePads types, which the header
// only declares.
HeadlessRunner::~HeadlessRunner() = default;

bool HeadlessRunner::openPads() {
  if (pads_) return true;
  // The run keeps its own signal handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  auto pads = std::make_unique<GamePads>();
  if (!pads->open()) return false;
  // Kept only once opened, so pads() stays null after a failure and a later call tries again.
  pads_ = std::move(pads);
  return true;
}

void HeadlessRunner::frame() {
  // Pumped before the step, so the events are queued when the engine begins the frame.
  if (pads_) pads_->pump(engine_.input());
  engine_.step(kFrameTime);
}

void HeadlessRunner::frames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

std::string HeadlessRunner::screenshot(const std::filesystem::path& file) {
  const int w = engine_.screen().width(), h = engine_.screen().height();
  if (!renderer_) {
    Renderer::Options options;
    options.fontsDir = engine_.assets().path("fonts");
    renderer_ = Renderer::offscreen(w, h, engine_.sprites(), options);
    if (!renderer_) return "no offscreen renderer (see the log)";
  } else if (renderer_->outputWidth() != w || renderer_->outputHeight() != h) {
    renderer_->resizeOffscreen(w, h);
  }
  renderer_->draw(engine_.scene(), engine_.camera());
  if (!renderer_->screenshot(file)) return "could not write " + file.string();
  return "";
}

}  // namespace plat
