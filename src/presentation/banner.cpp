/*
 * Plays a banner's appearance when it is enabled and fades it out after holdTime. The still
 * variant only changes opacity and sets the words to normal size; the other one also scales the
 * words and the glow and starts the particles. All of it is queued as tweens at once, with delays
 * deciding the order.
 */
#include "presentation/banner.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

namespace varnel {

namespace {

void fadeImage(plat::Engine& e, plat::Image* img, double delay, double length) {
  if (!img) return;
  // The tween may outlast the image, so its callbacks go through a Ref and check it. The target
  // keeps the present colour and changes only alpha.
  plat::Ref<plat::Image> r = img->ref<plat::Image>();
  plat::Color to = img->color;
  to.a = 0;
  e.tweens()
      .color(
          &img->node(), [r] { return r ? r->color : plat::Color::clear(); },
          [r](plat::Color c) {
            if (r) r->color = c;
          },
          to, length)
      .setDelay(delay)
      .setEase(plat::Ease::InQuad);
}

void fadeText(plat::Engine& e, plat::Text* t, double delay, double length) {
  if (!t) return;
  plat::Ref<plat::Text> r = t->ref<plat::Text>();
  plat::Color to = t->color;
  to.a = 0;
  e.tweens()
      .color(
          &t->node(), [r] { return r ? r->color : plat::Color::clear(); },
          [r](plat::Color c) {
            if (r) r->color = c;
          },
          to, length)
      .setDelay(delay)
      .setEase(plat::Ease::InQuad);
}

}  // namespace

void BannerFx::onEnable() {
  plat::Engine* e = scene().engine();
  if (!e) return;
  if (still) {
    // Appears and fades: every part comes in from clear in a moment.
    constexpr double kIn = 0.15;
    for (plat::Image* img : node().getComponentsInChildren<plat::Image>()) {
      // Saved before alpha is cleared, so a part with 0.6 opacity comes back to 0.6 and not to 1.
      const float a = img->color.a;
      img->color.a = 0;
      plat::Ref<plat::Image> r = img->ref<plat::Image>();
      plat::Color to = img->color;
      to.a = a;
      e->tweens().color(
          &img->node(), [r] { return r ? r->color : plat::Color::clear(); },
          [r](plat::Color c) {
            if (r) r->color = c;
          },
          to, kIn);
      // Both tweens write the same colour, so holdTime should be at least kIn, or fading in and
      // out would overlap.
      fadeImage(*e, img, holdTime, fadeTime);
    }
    if (plat::Node* words = node().findChild("Text")) {
      words->setLocalScale({1, 1, 1});
      fadeText(*e, words->getComponent<plat::Text>(), holdTime, fadeTime);
    }
    return;
  }
  if (plat::Node* words = node().findChild("Text")) {
    words->setLocalScale({1.12f, 1.12f, 1});
    e->tweens().scale(words, {1, 1, 1}, 0.35).setEase(plat::Ease::OutBack);
    fadeText(*e, words->getComponent<plat::Text>(), holdTime, fadeTime);
  }
  if (plat::Node* glow = node().findChild("Glow")) {
    glow->setLocalScale({0.5f, 0.5f, 1});
    e->tweens().scale(glow, {1.2f, 1.2f, 1}, 0.6).setEase(plat::Ease::OutQuad);
    // Starts early but ends with the other parts, since 0.7 and 0.3 of holdTime add up. With
    // holdTime 1 and fadeTime 0.5 it starts at 0.7, lasts 0.8 and ends at 1.5.
    fadeImage(*e, glow->getComponent<plat::Image>(), holdTime * 0.7, fadeTime + holdTime * 0.3);
  }
  for (const char* part : {"Rim", "Face"})
    if (plat::Node* n = node().findChild(part)) fadeImage(*e, n->getComponent<plat::Image>(), holdTime, fadeTime);
  for (plat::ParticleSystem* ps : node().getComponentsInChildren<plat::ParticleSystem>()) ps->play();
}

}  // namespace varnel
