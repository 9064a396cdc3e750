// The pooled effects and the small components that end or move effect objects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/ui_image.h"
#include "gameplay/game_play.h"
#include "modes/boom_mode.h"
#include "presentation/effect_manager.h"
#include "support/scene_count.h"

namespace varnel {
namespace {

constexpr double kFrame = 1.0 / 60;

// Each test gets its own engine with a break template registered; manager builds the pools from it
// and run advances the time in fixed frames.
class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<plat::Engine>(plat::Engine::Config{720, 1280, {}});
    // A break effect that hides itself after 3 s, with both variants.
    engine->resources().registerTemplate("Test/Break", [](plat::Scene& s, plat::Node* parent) {
      plat::Node* root = s.createNode("Break", parent);
      // Copies start hidden, because a pooled copy counts as free while it is inactive.
      root->setActive(false);
      auto* look = root->addComponent<ChangeEffectModeGame>();
      plat::Node* box = s.createNode("box3D", root);
      box->addComponent<plat::ParticleSystem>();
      look->box3D = box->ref();
      look->hexa3D = s.createNode("hexa3D", root)->ref();
      auto* end = root->addComponent<DestroyByTime>();
      // Hiding instead of destroying is what returns the copy to its pool when the time is up.
      end->hideObject = true;
      end->destroyTime = 3.0f;
      return root;
    });
  }
  void TearDown() override {
    // The mode is static and outlives the engine, so it is put back for the tests that follow.
    GamePlay::GamePlayMode = GameMode::classic;
    engine.reset();
  }

  EffectManager* manager(int breakPool) {
    plat::Node* n = engine->scene().createNode("Effects");
    n->setActive(false);  // the pools are made when it wakes
    auto* m = n->addComponent<EffectManager>();
    // Position in this list decides the use: OpenBlockBreak draws on entry 1 and BeeFly on entry
    // 2. Each entry names a template and its number of copies; the last part starts empty and is
    // filled on waking.
    m->effectDetails = {{"Test/Break", 1, {}}, {"Test/Break", breakPool, {}}, {"Test/Break", 1, {}}};
    n->setActive(true);
    return m;
  }
  int nodeCount() { return testing_support::nodesBelow(engine->scene().root()); }
  void run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 3.1 s gives 186 frames.
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) engine->step(kFrame);
  }
  std::unique_ptr<plat::Engine> engine;
};

// Ten requests meet five copies. Cells 0 to 4 get different ones at x 0, 10, 20, 30 and 40; cells
// 5 to 9 all get the fifth back, still at 40.
TEST_F(Effects, AnExhaustedPoolShowsNothingNewAndReturnsTheLastCopy) {
  EffectManager* m = manager(5);
  ASSERT_EQ(m->effectDetails[1].particles.size(), 5u);
  const int before = nodeCount();
  std::set<plat::Node*> shown;
  plat::Node* fifth = nullptr;
  for (int cell = 0; cell < 10; ++cell) {
    plat::Node* e = m->OpenBlockBreak({float(cell * 10), 0, 0});
    ASSERT_NE(e, nullptr);
    if (cell < 5) {
      EXPECT_TRUE(shown.insert(e).second) << "cell " << cell << " gets a free copy";
      fifth = e;
    } else {
      EXPECT_EQ(e, fifth) << "cell " << cell << " finds no free copy";
      EXPECT_NEAR(e->worldPosition().x, 40, 1e-3) << "the busy copy is not moved";
    }
    EXPECT_TRUE(e->activeSelf());
  }
  EXPECT_EQ(nodeCount(), before) << "showing effects creates no objects";

  // Just past the template's 3 s, when each copy has hidden itself and can be handed out again.
  run(3.1);
  for (auto& r : m->effectDetails[1].particles) EXPECT_FALSE(r->activeSelf()) << "back in the pool after 3 s";
  EXPECT_NE(m->OpenBlockBreak({}), nullptr);
  EXPECT_EQ(nodeCount(), before);
}

TEST_F(Effects, ABusyCopyHandedBackKeepsItsBurstWhenItsTextureChanges) {
  EffectManager* m = manager(1);
  plat::Node* e = m->OpenBlockBreak({});
  auto* look = e->getComponent<ChangeEffectModeGame>();
  auto* ps = e->findChild("box3D")->getComponent<plat::ParticleSystem>();
  // No frame has passed since the copy was opened, so its burst still has age 0 and may be
  // restarted with the new texture.
  look->SetTexture("GemBlue");
  ASSERT_TRUE(ps->isAlive());
  EXPECT_EQ(ps->particles().front().age, 0) << "a burst of this frame is sent again in the gem's colour";
  run(0.2);
  // The later comparison can be exact because no frame runs between this reading and that one.
  const float age = ps->particles().front().age;
  ASSERT_GT(age, 0);

  ASSERT_EQ(m->OpenBlockBreak({50, 0, 0}), e) << "the pool is exhausted";
  look->SetTexture("GemYellow");
  EXPECT_EQ(ps->sprite, look->texturesBox3D[1]) << "its texture changes";
  EXPECT_EQ(ps->particles().front().age, age) << "but nothing new is shown";
}

TEST_F(Effects, BeesFlyFromTheBombTowardsAFarCornerFacingTheirWay) {
  engine->resources().registerTemplate("Test/Bee", [](plat::Scene& s, plat::Node* parent) {
    plat::Node* root = s.createNode("Bee", parent);
    root->setActive(false);
    root->addComponent<BeeFlyOutScreen>();
    return root;
  });
  // Built by hand because manager fills entry 2 with the break template, while this test needs
  // bees there.
  plat::Node* n = engine->scene().createNode("Effects");
  n->setActive(false);
  auto* m = n->addComponent<EffectManager>();
  m->effectDetails = {{"Test/Break", 1, {}}, {"Test/Break", 1, {}}, {"Test/Bee", 8, {}}};
  n->setActive(true);
  const plat::Vec3 from{1.5f, -0.5f, 0};
  // Takes all eight bees, so the ninth call below finds none free.
  for (int i = 0; i < 8; ++i) m->BeeFly(from);
  const int before = nodeCount();
  m->BeeFly(from);
  EXPECT_EQ(nodeCount(), before) << "with every bee busy nothing happens";
  // Three frames are enough to leave the start; the side a bee is on then tells which of the four
  // corners, 40 units out on both axes, it is heading for.
  run(0.05);
  std::set<std::pair<bool, bool>> corners;
  for (auto& r : m->effectDetails[2].particles) {
    plat::Node* bee = r.get();
    ASSERT_TRUE(bee->activeSelf());
    const plat::Vec3 p = bee->worldPosition();
    const bool right = p.x > from.x, up = p.y > from.y;
    const plat::Vec3 corner{right ? 40.0f : -40.0f, up ? 40.0f : -40.0f, 0};
    // On the straight line to that corner.
    EXPECT_NEAR((p.x - from.x) * (corner.y - from.y), (p.y - from.y) * (corner.x - from.x), 1e-2f);
    EXPECT_EQ(bee->localScale().x < 0, right) << "mirrored when flying right";
    corners.insert({right, up});
  }
  EXPECT_GT(corners.size(), 1u) << "the corner is drawn for each bee";
  // Long enough to arrive: each bee must stop at its corner and not fly past it.
  run(40);
  for (auto& r : m->effectDetails[2].particles) {
    const plat::Vec3 p = r->worldPosition();
    EXPECT_NEAR(std::abs(p.x), 40, 1e-3);
    EXPECT_NEAR(std::abs(p.y), 40, 1e-3);
  }
}

// With no copies there is no last one to hand back, so callers must be ready for null.
TEST_F(Effects, AnEmptyPoolReturnsNothing) {
  EffectManager* m = manager(0);
  EXPECT_EQ(m->OpenBlockBreak({}), nullptr);
}

TEST_F(Effects, OpeningStartsEveryParticleSystemOfTheCopy) {
  EffectManager* m = manager(1);
  plat::Node* e = m->OpenBlockBreak({});
  engine->step(kFrame);
  auto* ps = e->findChild("box3D")->getComponent<plat::ParticleSystem>();
  EXPECT_TRUE(ps->isAlive());
}

// Pairs a sprite name with the index expected in texturesBox3D.
struct TextureCase {
  const char* sprite;
  int texture;
};

TEST_F(Effects, LightSpritesGetTextureOneEverythingElseTextureZero) {
  EffectManager* m = manager(1);
  plat::Node* e = m->OpenBlockBreak({});
  auto* look = e->getComponent<ChangeEffectModeGame>();
  auto* ps = e->findChild("box3D")->getComponent<plat::ParticleSystem>();
  const TextureCase cases[] = {{"GemYellow", 1}, {"GemGreen", 1}, {"GemPink", 1}, {"GemBlue", 0},
                               {"GemRed", 0},    {"GemDark", 0},  {"", 0},        {"GemYellowHex", 0}};
  // Names must match in full: "GemYellowHex" begins like a light gem but gets texture 0, as does
  // the empty name. One copy serves all cases since each call replaces the sprite.
  for (const TextureCase& c : cases) {
    look->SetTexture(c.sprite);
    EXPECT_EQ(ps->sprite, look->texturesBox3D[size_t(c.texture)]) << "sprite '" << c.sprite << "'";
  }
}

TEST_F(Effects, TheVariantFollowsTheMode) {
  EffectManager* m = manager(2);
  for (GameMode mode : {GameMode::hexa, GameMode::classic, GameMode::boom}) {
    // Set before the copy is opened, so that the variant shown is the one for this mode.
    GamePlay::GamePlayMode = mode;
    plat::Node* e = m->OpenBlockBreak({});
    engine->step(kFrame);
    const bool hexa = mode == GameMode::hexa;
    EXPECT_EQ(e->findChild("hexa3D")->activeSelf(), hexa) << modeName(mode);
    EXPECT_EQ(e->findChild("box3D")->activeSelf(), !hexa) << modeName(mode);
    // Gives the copy back by hand. It may be handed out again for the next mode, and then has to
    // switch from hexa to box or back.
    e->setActive(false);
  }
}

TEST_F(Effects, AShakeEndsAtTheOriginWhereverItStarted) {
  plat::Node* n = engine->scene().createNode("Screen");
  // Far outside the shake's reach of 8, so the limits below also prove that the shake moves around
  // the origin and not around this place.
  n->setLocalPosition({30, -20, 5});
  auto* shake = n->addComponent<CameraShake>();
  shake->duration = 0.5f;
  shake->magnitude = 8;
  shake->ShakeHandler();
  bool moved = false;
  // 20 frames are a third of a second, still within the duration of 0.5 s.
  for (int i = 0; i < 20; ++i) {
    engine->step(kFrame);
    const plat::Vec3 p = n->localPosition();
    EXPECT_LE(std::abs(p.x), 8.0f);
    EXPECT_LE(std::abs(p.y), 8.0f);
    moved = moved || p.x != 0 || p.y != 0;
  }
  EXPECT_TRUE(moved);
  // Ends the shake well past its duration; all three coordinates must be exactly 0, including z,
  // which began at 5.
  run(0.5);
  EXPECT_EQ(n->localPosition().x, 0);
  EXPECT_EQ(n->localPosition().y, 0);
  EXPECT_EQ(n->localPosition().z, 0);
}

TEST_F(Effects, ColorTransitionGreysAtOnceAndLeavesAfterAFewFrames) {
  plat::Node* cell = engine->scene().createNode("Block_0_0");
  auto* img = cell->addComponent<plat::Image>();
  img->color = {0.3f, 0.9f, 0.4f, 1};
  cell->addComponent<ColorTransition>()->MakeTransition();
  const plat::Color grey = ColorTransition::kTarget;
  // Checked before any frame has run: MakeTransition itself sets the grey.
  EXPECT_FLOAT_EQ(img->color.r, grey.r);
  run(1.2);
  // Only the component leaves; the cell and its image remain.
  EXPECT_EQ(cell->getComponent<ColorTransition>(), nullptr) << "gone after 1.1 s";
  EXPECT_FLOAT_EQ(img->color.g, grey.g) << "the grey stays";
}

TEST_F(Effects, TimedEndsDestroyOrHide) {
  plat::Node* n = engine->scene().createNode("Hit");
  n->addComponent<HitParticle>()->time = 0.5f;
  // A Ref turns false once its node is destroyed, while the plain pointer could not tell and is
  // reused for the next object.
  plat::Ref<plat::Node> hit = n->ref();
  n = engine->scene().createNode("Block");
  n->addComponent<DestroyBlock>();
  plat::Ref<plat::Node> block = n->ref();
  n = engine->scene().createNode("Timed");
  n->addComponent<DestroyByTime>()->destroyTime = 2.0f;
  plat::Ref<plat::Node> timed = n->ref();
  // The checks fall at 0.6, 1.1 and 2.1 s. The hit ends at 0.5 s, the block between the first two
  // checks, and the timed object at 2 s, destroyed because hideObject was not set.
  run(0.6);
  EXPECT_FALSE(hit);
  EXPECT_TRUE(block);
  run(0.5);
  EXPECT_FALSE(block);
  EXPECT_TRUE(timed);
  run(1.0);
  EXPECT_FALSE(timed);
}

}  // namespace
}  // namespace varnel
