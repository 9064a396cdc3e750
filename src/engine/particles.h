#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/random.h"

namespace plat {

// One live fragment. Positions and lengths are in the local units of the
// system's object, so a burst follows its object when that moves.
struct Particle {
  Vec2 position;
  Vec2 velocity;       // units per second
  float rotation = 0;  // degrees, counter-clockwise
  float spin = 0;      // degrees per second
  float size = 1;      // side of the square
  float age = 0;       // seconds
  float lifetime = 1;  // seconds
  Color color;

  float progress() const { return lifetime > 0 ? age / lifetime : 1; }
};

// Bursts of short-lived fragments flying out from the object's origin under
// gravity, spinning and fading; drawn by the renderer after the object's
// own picture.
class ParticleSystem : public Component {
 public:
  static constexpr std::uint32_t kRole = kRoleParticles;
  using RoleClass = ParticleSystem;
  ParticleSystem() : Component(kRole) {}
  // Empty draws plain squares in the particle colour.
  std::string sprite;
  Color color = Color::white();
  // Alpha falls to zero over each particle's life.
  bool fadeOut = true;
  // Size at birth and the factor it reaches at the end of life.
  float startSize = 24;
  float endScale = 1;
  // Launch speed and direction (degrees from +x, counter-clockwise) are drawn
  // uniformly from these ranges.
  float speedMin = 150;
  float speedMax = 400;
  float directionMin = 0;
  float directionMax = 360;
  Vec2 gravity{0, -900};
  float spinMin = -270;
  float spinMax = 270;
  float lifetimeMin = 0.5f;
  float lifetimeMax = 0.9f;
  // How many particles play() emits, and whether enabling the object plays.
  int burstCount = 12;
  bool playOnEnable = false;
  // Emission beyond this many live particles is dropped.
  int maxParticles = 512;

  void emit(int count);
  void play() { emit(burstCount); }
  void clear() { particles_.clear(); }
  // Ages and moves every particle by dt seconds and drops the expired ones;
  // the frame update calls it with the scene's frame time.
  void advance(float dt);

  bool isAlive() const { return !particles_.empty(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Colour and size of a particle at its current age.
  Color colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;

  // Makes emission repeatable.
  void seed(unsigned long long s) { random_ = FreshRandom(s); }

 protected:
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  float between(float lo, float hi);

  std::vector<Particle> particles_;
  FreshRandom random_;
};

}  // namespace plat
