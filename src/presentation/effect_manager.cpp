/*
 * Shows short-lived effects from pools filled at wake-up, and holds the small components that
 * colour, shake, darken or end objects. Showing an effect takes the first inactive copy of its
 * pool; the copy is free again once it is switched off, as DestroyByTime does with hideObject set.
 * SetTexture is meant to follow the opening of a break effect in the same frame, since it can
 * recolour only a burst that has not aged yet.
 */
#include "presentation/effect_manager.h"

#include "presentation/play_settings.h"

#include <algorithm>
#include <cmath>

#include "board/block_manager.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/ui_image.h"
#include "gameplay/game_play.h"
#include "modes/boom_mode.h"

namespace varnel {

namespace {
plat::Ref<EffectManager> g_instance;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

EffectManager* EffectManager::instance() { return g_instance.get(); }

// Gives each effect a holder node and fills it with copies. A template the resources lack leaves
// its pool empty, and opening that effect then shows nothing.
void EffectManager::awake() {
  g_instance = ref<EffectManager>();
  plat::Engine* engine = scene().engine();
  for (EffectDetail& d : effectDetails) {
    d.particles.clear();
    std::string holderName(1, '_');
    // The part after the last slash, so "Effects/Bee" gives "_Bee"; without a slash, npos + 1
    // wraps to 0 and the whole name is used.
    holderName.append(d.effectTemplate, d.effectTemplate.rfind('/') + 1);
    plat::Node* holder = scene().createNode(holderName, &node());
    holder->setWorldPosition({0, 0, 0});
    if (!engine || !engine->resources().has(d.effectTemplate)) continue;
    for (int i = 0; i < d.pool; ++i) {
      plat::Node* copy = engine->resources().instantiate(d.effectTemplate, scene(), holder);
      if (!copy) break;
      // Inactive is the mark of a free copy, so each one must start switched off.
      copy->setActive(false);
      d.particles.push_back(copy->ref());
    }
  }
}

void EffectManager::onDestroy() {
  // Only the current instance clears the pointer; an older manager going away must not unregister
  // a newer one.
  if (g_instance.get() == this) g_instance.reset();
}

plat::Node* EffectManager::OpenBlockBreak(plat::Vec3 position) {
  if (effectDetails.size() < 2) return nullptr;
  plat::Node* last = nullptr;
  for (auto& r : effectDetails[1].particles) {
    plat::Node* copy = r.get();
    if (!copy) continue;
    last = copy;
    if (copy->activeSelf()) continue;
    copy->setActive(true);
    copy->setWorldPosition(position);
    const bool still = PlaySettings::on(scene(), PlaySettings::kReduceMotion);
    for (plat::ParticleSystem* ps : copy->getComponentsInChildren<plat::ParticleSystem>()) {
      // Particles from the copy's last use go first; with less motion the systems stay cleared and
      // are not started.
      ps->clear();
      if (!still) ps->play();
    }
    fadeInPlace(copy, still);
    return copy;
  }
  return last;
}

void EffectManager::fadeInPlace(plat::Node* copy, bool still) {
  plat::Node* fade = copy->findChild("Fade");
  if (!fade) return;
  plat::Engine* engine = scene().engine();
  // A reused copy may still have its last fade running, which would fight the new one over the
  // alpha.
  if (engine) engine->tweens().stopAll(fade, false);
  fade->setActive(still);
  if (!still) return;
  // A cell's size on the board, in this effect's units.
  if (const BlockManager* board = BlockManager::instance(); board && !board->BlockList.empty())
    if (const plat::Image* cell = board->BlockList.front().block.get()) {
      // Rectangle size times world scale gives the cell's world size; dividing by the copy's own
      // scale turns it into local units. A cell 80 wide at scale 0.01 is 0.8, which under a copy
      // at scale 0.5 becomes 1.6.
      const plat::Vec2 world{cell->node().rectSize().x * std::fabs(cell->node().worldScale().x),
                             cell->node().rectSize().y * std::fabs(cell->node().worldScale().y)};
      const plat::Vec2 own = copy->worldScale();
      if (own.x != 0 && own.y != 0) fade->setSizeDelta({world.x / std::fabs(own.x), world.y / std::fabs(own.y)});
    }
  auto* img = fade->getComponent<plat::Image>();
  if (!img || !engine) return;
  // The previous fade ended at alpha 0, so the colour is reset before the next one.
  img->color = plat::Color::white();
  plat::Ref<plat::Image> r = img->ref<plat::Image>();
  engine->tweens().value(fade, 1.0f, 0.0f, 0.25, [r](float a) {
    if (r) r->color.a = a;
  });
}

void EffectManager::BeeFly(plat::Vec3 position) {
  if (effectDetails.size() < 3) return;
  for (auto& r : effectDetails[2].particles) {
    plat::Node* copy = r.get();
    if (!copy || copy->activeSelf()) continue;
    copy->setActive(true);
    copy->setWorldPosition(position);
    // Each axis draws its own sign, so the vector handed on is one of four, such as (-40, 40, 0).
    const float sx = plat::Random::range(0, 2) == 0 ? -1.0f : 1.0f;
    const float sy = plat::Random::range(0, 2) == 0 ? -1.0f : 1.0f;
    if (auto* fly = copy->getComponent<BeeFlyOutScreen>()) fly->ActiveFly({sx * 40, sy * 40, 0});
    return;
  }
}

void EffectManager::CallBackBees() {
  if (effectDetails.size() < 3) return;
  plat::Engine* engine = scene().engine();
  for (auto& r : effectDetails[2].particles) {
    plat::Node* copy = r.get();
    if (!copy || !copy->activeSelf()) continue;
    // Tweens stop before the copy is freed, so none goes on acting on a bee back in the pool.
    if (engine) engine->tweens().stopAll(copy, false);
    copy->setActive(false);
  }
}

// ---- ChangeEffectModeGame -----------------------------------------------------

void ChangeEffectModeGame::update() {
  // Runs on enabling as well as each frame, so a reused copy has the right variant at once; a node
  // is switched only when its state differs.
  const bool hexa = GamePlay::GamePlayMode == GameMode::hexa;
  if (plat::Node* h = hexa3D.get(); h && h->activeSelf() != hexa) h->setActive(hexa);
  if (plat::Node* b = box3D.get(); b && b->activeSelf() == hexa) b->setActive(!hexa);
}

void ChangeEffectModeGame::SetTexture(const std::string& sprite) {
  if (!rendererBox3D)
    if (plat::Node* b = box3D.get())
      if (auto* ps = b->getComponent<plat::ParticleSystem>()) rendererBox3D = ps->ref<plat::ParticleSystem>();
  // The whole name must match here, while fragmentColor goes by prefix: "GemYellow" takes entry 1,
  // "GemYellowHex" entry 0.
  const bool light = std::find(spritesLight.begin(), spritesLight.end(), sprite) != spritesLight.end();
  if (plat::ParticleSystem* ps = rendererBox3D.get()) ps->sprite = texturesBox3D[light ? 1 : 0];
  // The fragments and the flash take the gem's colour in both variants.
  // The gem that fades in place of the fragments, when they are left out.
  if (plat::Node* fade = node().findChild("Fade"))
    if (auto* img = fade->getComponent<plat::Image>()) img->sprite = sprite;
  const plat::Color c = fragmentColor(sprite);
  for (plat::Node* variant : {box3D.get(), hexa3D.get()}) {
    if (!variant) continue;
    // A burst takes its colour when it is emitted: one that began this
    // frame is sent again in the new colour. An older one (the busy copy an
    // exhausted pool hands back) flies on as it is.
    auto recolour = [](plat::ParticleSystem* ps, plat::Color col) {
      if (!ps) return;
      ps->color = col;
      const auto& flying = ps->particles();
      // An empty system does not count as fresh, so one that OpenBlockBreak left cleared for less
      // motion is not started here.
      const bool fresh = !flying.empty() &&
                         std::all_of(flying.begin(), flying.end(), [](const plat::Particle& p) { return p.age == 0; });
      if (fresh) {
        ps->clear();
        ps->play();
      }
    };
    recolour(variant->getComponent<plat::ParticleSystem>(), c);
    if (plat::Node* flash = variant->findChild("Flash"))
      recolour(flash->getComponent<plat::ParticleSystem>(), {c.r, c.g, c.b, 0.75f});
  }
}

// The first matching prefix wins, so "GemBlueHex" gets the colour of "GemBlue"; an unknown or
// empty name falls through to a pale neutral.
plat::Color fragmentColor(const std::string& gem) {
  struct Entry {
    const char* prefix;
    plat::Color color;
  };
  static const Entry kColors[] = {
      {"GemBlue", {0.30f, 0.62f, 1.00f, 1}},   {"GemDark", {0.66f, 0.42f, 0.98f, 1}},
      {"GemGreen", {0.30f, 0.88f, 0.42f, 1}},  {"GemPink", {1.00f, 0.46f, 0.78f, 1}},
      {"GemYellow", {1.00f, 0.86f, 0.28f, 1}}, {"GemRed", {1.00f, 0.36f, 0.32f, 1}},
  };
  for (const Entry& e : kColors)
    if (startsWith(gem, e.prefix)) return e.color;
  return {0.85f, 0.88f, 0.96f, 1};
}

// ---- CameraShake --------------------------------------------------------------

void CameraShake::ShakeHandler() {
  // A player who asked for less motion sees no shake.
  if (PlaySettings::on(scene(), PlaySettings::kReduceMotion)) return;
  startSequence(Shake(duration, magnitude));
}

plat::Sequence CameraShake::Shake(float length, float strength) {
  const plat::Vec3 original = node().localPosition();
  float elapsed = 0;
  while (elapsed < length) {
    const float r1 = plat::Random::range(-1.0f, 1.0f);
    const float r2 = plat::Random::range(-1.0f, 1.0f);
    // Time is added before the wait: with frames of 0.25 s, a length of 1 gives four offsets. A
    // length of zero goes straight to the reset.
    elapsed += float(scene().deltaTime());
    node().setLocalPosition({r1 * strength, r2 * strength, original.z});
    co_await plat::NextFrame{};
  }
  node().setLocalPosition({0, 0, 0});
}

// ---- ColorTransition ------------------------------------------------------------

void ColorTransition::MakeTransition() {
  I = node().getComponent<plat::Image>() ? node().getComponent<plat::Image>()->ref<plat::Image>()
                                         : plat::Ref<plat::Image>();
  // Must be set before the call below, as update returns at once while it is false.
  CanTransit = true;
  update();
  invoke("Remove", 1.1, [this] { scene().destroyComponent(this); });
}

void ColorTransition::update() {
  if (!CanTransit) return;
  // A factor of 1 reaches the target in a single step; later frames hold the image there until the
  // component is removed.
  if (plat::Image* img = I.get()) img->color = plat::lerp(img->color, kTarget, 1.0f);
}

// ---- Timed ends -------------------------------------------------------------------

void HitParticle::start() { scene().destroy(&node(), time); }

void DestroyBlock::onEnable() { scene().destroy(&node(), 1.0); }

// The two modes split here: without hideObject the scene's delayed destroy does the timing,
// otherwise fixedUpdate counts.
void DestroyByTime::start() {
  if (!hideObject) scene().destroy(&node(), destroyTime);
}

void DestroyByTime::fixedUpdate() {
  if (!hideObject) return;
  elapsedTime += float(plat::Scene::kFixedStep);
  // The small tolerance absorbs rounding in the summed steps, which could otherwise fall just
  // short of destroyTime and cost one more step.
  if (elapsedTime + 1e-4f >= destroyTime) {
    node().setActive(false);
    // Back to zero so that the copy's next use gets its full time.
    elapsedTime = 0;
  }
}

}  // namespace varnel
