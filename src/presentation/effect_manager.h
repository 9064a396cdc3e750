#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/sequence.h"

namespace plat {
class Image;
class Node;
class ParticleSystem;
}  // namespace plat

namespace varnel {

// Pooled short-lived effects. All copies are made when the manager wakes, so
// showing an effect never creates an object; a copy is in use while active.
class EffectManager : public plat::Component {
 public:
  struct EffectDetail {
    std::string effectTemplate;  // resource name of the effect
    int pool = 1;
    std::vector<plat::Ref<plat::Node>> particles;
  };

  static EffectManager* instance();

  // Fixed order: 0 explosion (never opened), 1 block break, 2 bee.
  std::vector<EffectDetail> effectDetails{
      {"Effects/Explosion", 1, {}}, {"Effects/BlockBreak", 48, {}}, {"Effects/Bee", 4, {}}};

  // The first idle break effect, shown and started at that world position.
  // With every copy busy nothing new is shown and the last copy comes back
  // as it is; with no copy at all, nullptr.
  plat::Node* OpenBlockBreak(plat::Vec3 position);
  // The first idle bee, sent from that world position off the screen
  // towards a corner drawn at random; nothing when every bee is busy.
  void BeeFly(plat::Vec3 position);
  // Every bee still flying goes back to the pool: the game it left is gone.
  void CallBackBees();

 protected:
  // With `still` the copy shows its gem fading where it is instead of
  // flying fragments.
  void fadeInPlace(plat::Node* copy, bool still);

  void awake() override;
  void onDestroy() override;
};

// On the break effect: shows the hexagonal or the square variant by mode and
// gives the square one the texture for the cell's colour.
class ChangeEffectModeGame : public plat::Component {
 public:
  plat::Ref<plat::Node> hexa3D, box3D;
  // Entry 0 for ordinary colours, 1 for light ones.
  std::array<std::string, 2> texturesBox3D{"shard", "shard_edged"};
  std::array<std::string, 3> spritesLight{"GemYellow", "GemGreen", "GemPink"};
  plat::Ref<plat::ParticleSystem> rendererBox3D;

  void SetTexture(const std::string& sprite);

 protected:
  void update() override;
  void onEnable() override { update(); }
};

// Shakes its object for `duration` seconds, then leaves it at the origin.
class CameraShake : public plat::Component {
 public:
  float duration = 1.0f;
  float magnitude = 1.0f;
  void ShakeHandler();
  plat::Sequence Shake(float duration, float magnitude);
};

// Turns its object's image dark grey for the end of a game, then removes itself.
class ColorTransition : public plat::Component {
 public:
  static constexpr plat::Color kTarget{0.20392157f, 0.20392157f, 0.20392157f, 1};
  plat::Ref<plat::Image> I;
  bool CanTransit = false;
  void MakeTransition();

 protected:
  void update() override;
};

// Destroys its object `time` seconds after it starts.
class HitParticle : public plat::Component {
 public:
  float time = 1.0f;

 protected:
  void start() override;
};

// Destroys its object a second after it is enabled.
class DestroyBlock : public plat::Component {
 protected:
  void onEnable() override;
};

// Ends its object after destroyTime seconds: destroyed, or with hideObject
// switched off (counted in physics steps while active), which returns a
// pooled copy to its pool.
class DestroyByTime : public plat::Component {
 public:
  bool hideObject = false;
  float destroyTime = 3.0f;
  float elapsedTime = 0;

 protected:
  void start() override;
  void fixedUpdate() override;
};

// The colour of a gem's fragments, by gem sprite name ("GemBlue", "GemBlueHex").
plat::Color fragmentColor(const std::string& gemSprite);

}  // namespace varnel
