/*
 * Plays a timed slideshow in place of a video and reports through one callback how it ended. play
 * stores the callback and resets the clock; update then moves the ring, the seconds and the slide
 * until the time is up. The stored callback doubles as the running flag: while it is empty, update
 * and the close button do nothing. finish and onDestroy both take it out before using it, so
 * whichever comes first reports and the other finds none.
 */
#include "rewards/house_video.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "presentation/play_settings.h"
#include "presentation/sfx.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"

namespace varnel {

void HouseVideo::play(std::function<void(ShowResult)> done) {
  done_ = std::move(done);
  elapsed_ = 0;
  // No valid index, so the showSlide(0) that follows is not dismissed as already showing.
  slide_ = -1;
  showSlide(0);
  if (plat::Image* r = ring.get()) r->setFillAmount(1);
  if (plat::Text* t = txtSeconds.get()) t->text = plat::Label::number(int(std::ceil(duration)));
}

float HouseVideo::secondsLeft() const { return std::max(0.0f, duration - elapsed_); }

void HouseVideo::update() {
  if (!done_) return;
  elapsed_ += float(scene().deltaTime());
  const float left = secondsLeft();
  if (plat::Image* r = ring.get()) r->setFillAmount(duration > 0 ? left / duration : 0);
  if (plat::Text* t = txtSeconds.get()) t->text = plat::Label::number(int(std::ceil(left)));
  if (!slides.empty()) {
    const float each = duration / float(slides.size());
    // With 5 s and four slides each gets 1.25 s: at 3 s the index is 2. At 5 s the division gives
    // 4, which the minimum holds at the last slide, 3.
    showSlide(std::min(int(slides.size()) - 1, int(elapsed_ / each)));
  }
  if (left <= 0) finish(ShowResult::Finished);
}

void HouseVideo::showSlide(int index) {
  if (index == slide_) return;
  slide_ = index;
  plat::Engine* engine = scene().engine();
  for (int i = 0; i < int(slides.size()); ++i) {
    plat::Node* n = slides[size_t(i)].get();
    if (!n) continue;
    n->setActive(i == index);
    if (i != index || !engine || PlaySettings::on(scene(), PlaySettings::kReduceMotion)) continue;
    // Each card pops in, as a trailer's cut would.
    n->setLocalScale({0.85f, 0.85f, 1});
    engine->tweens().stopAll(n);
    engine->tweens().scale(n, {1, 1, 1}, 0.35).setEase(plat::Ease::OutBack);
  }
}

void HouseVideo::OnCloseButtonPressed() {
  if (!done_ || !InputManager::gate()) return;
  playSfx(scene(), "SFX_ButtonClick");
  finish(ShowResult::Skipped);
}

void HouseVideo::finish(ShowResult result) {
  // Taken out before the node is destroyed, or onDestroy would report a skip as well. The call
  // comes last, when the card has left the stack.
  auto done = std::move(done_);
  done_ = nullptr;
  if (GameController* gc = GameController::instance()) gc->RemoveWindow(&node());
  if (!node().isDestroyed()) scene().destroy(&node());
  if (done) done(result);
}

void HouseVideo::onDestroy() {
  // Closed from outside (the back key): not watched to its end. Reported a
  // moment later, once whoever closed it has finished with the stack.
  auto done = std::move(done_);
  done_ = nullptr;
  if (!done) return;
  if (GameController* gc = GameController::instance())
    gc->invoke("HouseVideoClosed", 0, [done] { done(ShowResult::Skipped); });
  else
    done(ShowResult::Skipped);
}

}  // namespace varnel
