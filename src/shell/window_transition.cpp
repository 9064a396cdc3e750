/*
 * Moves a screen's content panel and fades its backdrop on the way in and out, then destroys the
 * screen. OnWindowAdded and OnWindowRemove start the two halves; both move the panel through the
 * engine's tweens, while fades go through fade(), which keeps one tween id in fadeTween_ so that a
 * new fade replaces the old. The exit ends in OnRemoveTransitionComplete, called at once or after
 * a delay. Without an engine the entry does nothing, but a removal still completes.
 */
#include "shell/window_transition.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/ui_image.h"
#include "presentation/play_settings.h"

namespace varnel {

namespace {

// The content's place in its parent, which the entry slides back to; a
// slide still running when the next one starts is stopped first.
void slide(plat::Tweens& tweens, plat::Node* content, float fromX, plat::Vec3 to, double seconds, plat::Ease ease) {
  tweens.stopAll(content, false);
  // Only x differs between start and end: with fromX -600 and a target of (0, 30), the panel jumps
  // to (-600, 30) and travels level.
  plat::Vec3 p = to;
  p.x = fromX;
  content->setLocalPosition(p);
  tweens.moveLocal(content, to, seconds).setEase(ease);
}

}  // namespace

WindowTransition* WindowTransition::attach(plat::Node* screen, plat::Image* backLay, plat::Node* content) {
  auto* t = screen->addComponent<WindowTransition>();
  if (backLay) t->BackLay = backLay->ref<plat::Image>();
  if (content) t->WindowContent = content->ref();
  return t;
}

float WindowTransition::backLayOpacity() const {
  plat::Image* img = BackLay.get();
  return img ? img->color.a : 0.0f;
}

void WindowTransition::OnOpacityUpdate(float Opacity) {
  if (plat::Image* img = BackLay.get()) img->color.a = Opacity;
}

void WindowTransition::stopFade() {
  if (plat::Engine* e = scene().engine(); e && fadeTween_) e->tweens().stop(fadeTween_);
  // Zero stands for no fade, so the id is cleared even when there is no engine to stop it on.
  fadeTween_ = 0;
}

void WindowTransition::fade(float from, float to) {
  plat::Engine* e = scene().engine();
  if (!e) return;
  stopFade();
  // Applied before the tween's first step, so the backdrop does not linger at its old opacity.
  OnOpacityUpdate(from);
  // The callback holds a ref, not `this`, and tests it at each step, so a late step does nothing
  // once the component is gone.
  plat::Ref<WindowTransition> self = ref<WindowTransition>();
  fadeTween_ = e->tweens()
                   .value(&node(), from, to, TransitionDuration,
                          [self](float v) {
                            if (self) self->OnOpacityUpdate(v);
                          })
                   .setEase(plat::Ease::Linear)
                   .id();
}

void WindowTransition::OnWindowAdded() {
  plat::Engine* e = scene().engine();
  if (!e) return;
  // With reduce motion the panel is simply there; the backdrop still fades.
  if (doAnimateOnLoad && !PlaySettings::on(scene(), PlaySettings::kReduceMotion)) {
    if (plat::Node* content = WindowContent.get())
      slide(e->tweens(), content, -kOffscreenX, content->localPosition(), TransitionDuration, plat::Ease::OutBack);
  }
  if (doFadeInBackLayOnLoad) fade(0.0f, kBackLayOpacity);
}

void WindowTransition::OnWindowRemove() {
  plat::Engine* e = scene().engine();
  plat::Node* content = WindowContent.get();
  const bool animate = doAnimateOnDestroy && content && !PlaySettings::on(scene(), PlaySettings::kReduceMotion);
  // With neither a slide nor a fade to wait for, the screen goes at once.
  if (!e || (!animate && !doFadeOutBacklayOnDestroy)) {
    OnRemoveTransitionComplete();
    return;
  }
  if (animate) {
    e->tweens().stopAll(content, false);
    // Lasts kRemoveDelay, not TransitionDuration, so the slide fills the whole wait before the
    // screen is destroyed; the fade by default takes 0.35 of those 0.5 seconds.
    e->tweens().moveLocalX(content, kOffscreenX, kRemoveDelay).setEase(plat::Ease::InBack);
  }
  // From wherever the backdrop is now, so an exit never jumps.
  if (doFadeOutBacklayOnDestroy) fade(backLayOpacity(), 0.0f);
  // A second removal during the exit restarts the wait instead of queuing another call.
  cancelInvoke("OnRemoveTransitionComplete");
  invoke("OnRemoveTransitionComplete", kRemoveDelay, [this] { OnRemoveTransitionComplete(); });
}

void WindowTransition::OnRemoveTransitionComplete() {
  if (!node().isDestroyed()) scene().destroy(&node());
}

void WindowTransition::AnimateWindowOnLoad() {
  plat::Engine* e = scene().engine();
  if (!e) return;
  // With reduce motion the panel is simply there; the backdrop still fades.
  if (doAnimateOnLoad && !PlaySettings::on(scene(), PlaySettings::kReduceMotion)) {
    if (plat::Node* content = WindowContent.get())
      slide(e->tweens(), content, kOffscreenX, content->localPosition(), TransitionDuration, plat::Ease::OutBack);
  }
  FadeInBackLayOnLoad();
}

void WindowTransition::FadeInBackLayOnLoad() { fade(0.0f, 0.5f); }

void WindowTransition::AnimateWindowOnDestroy() {
  plat::Engine* e = scene().engine();
  if (!e) return;
  if (doAnimateOnDestroy) {
    if (plat::Node* content = WindowContent.get()) {
      e->tweens().stopAll(content, false);
      e->tweens().moveLocalX(content, -kOffscreenX, TransitionDuration).setEase(plat::Ease::InBack);
    }
  }
  FadeOutBacklayOnDestroy();
}

void WindowTransition::FadeOutBacklayOnDestroy() { fade(0.5f, 0.0f); }

}  // namespace varnel
