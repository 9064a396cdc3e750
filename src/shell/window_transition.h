#pragma once
#include "engine/component.h"
#include "engine/ref.h"

namespace plat {
class Image;
class Node;
}  // namespace plat

namespace varnel {

// Slides a screen's content panel in from the left when it opens and out to
// the right when it closes, fading the dark backdrop behind it. A screen
// with this component destroys itself when its exit is done.
class WindowTransition : public plat::Component {
 public:
  bool doAnimateOnLoad = true;
  bool doAnimateOnDestroy = true;
  bool doFadeInBackLayOnLoad = true;
  bool doFadeOutBacklayOnDestroy = true;
  plat::Ref<plat::Image> BackLay;
  plat::Ref<plat::Node> WindowContent;
  float TransitionDuration = 0.35f;

  // Puts a transition on a screen's root: `backLay` fades, `content` slides.
  static WindowTransition* attach(plat::Node* screen, plat::Image* backLay, plat::Node* content);

  static constexpr float kOffscreenX = 600.0f;
  static constexpr float kBackLayOpacity = 0.7f;
  static constexpr double kRemoveDelay = 0.5;

  void OnWindowAdded();
  void OnWindowRemove();
  void OnOpacityUpdate(float Opacity);
  void OnRemoveTransitionComplete();

  // The second pair; nothing in the game calls them.
  void AnimateWindowOnLoad();
  void FadeInBackLayOnLoad();
  void AnimateWindowOnDestroy();
  void FadeOutBacklayOnDestroy();

  float backLayOpacity() const;

 private:
  void fade(float from, float to);
  void stopFade();
  int fadeTween_ = 0;
};

}  // namespace varnel
