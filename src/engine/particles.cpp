/*
 * Simulates short-lived particles in the local space of their object. emit() draws each particle's
 * launch values from the configured ranges, and update() passes the scene's frame time to
 * advance(), which moves them and removes the expired ones. Colour and size are computed from a
 * particle's age on request.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene.h"

namespace plat {

float ParticleSystem::between(float lo, float hi) { return lo + (hi - lo) * random_.value(); }

void ParticleSystem::emit(int count) {
  // Only the free places are filled: with 505 alive of 512, a burst of 12 adds 7. Lowering the
  // limit below the live count gives no room, not a negative count.
  int room = std::max(0, maxParticles - int(particles_.size()));
  count = std::min(count, room);
  constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
  for (int i = 0; i < count; ++i) {
    Particle p;
    float dir = between(directionMin, directionMax) * kRadians;
    float speed = between(speedMin, speedMax);
    p.velocity = {std::cos(dir) * speed, std::sin(dir) * speed};
    p.rotation = between(0, 360);
    p.spin = between(spinMin, spinMax);
    p.size = startSize;
    p.lifetime = std::max(between(lifetimeMin, lifetimeMax), 0.001f);
    p.color = color;
    particles_.push_back(p);
  }
}

void ParticleSystem::advance(float dt) {
  // Written this way round so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0)) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = p.velocity + gravity * dt;
    p.position = p.position + p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

Color ParticleSystem::colorOf(const Particle& p) const {
  Color c = p.color;
  if (fadeOut) c.a *= std::clamp(1 - p.progress(), 0.0f, 1.0f);
  return c;
}

float ParticleSystem::sizeOf(const Particle& p) const {
  return p.size * lerp(1, endScale, std::clamp(p.progress(), 0.0f, 1.0f));
}

void ParticleSystem::onEnable() {
  if (playOnEnable) play();
}

// A pooled effect that is switched off shows nothing left over when reused.
void ParticleSystem::onDisable() { particles_.clear(); }

void ParticleSystem::update() { advance(float(scene().deltaTime())); }

}  // namespace plat
