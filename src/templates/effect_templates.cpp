// The effect templates: the multi-line banners and the pooled break,
// explosion and bee effects.
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "modes/boom_mode.h"
#include "modes/trail_time_mode.h"
#include "presentation/banner.h"
#include "presentation/effect_manager.h"
#include "presentation/popup.h"
#include "templates/screen_templates.h"
#include "templates/ui_builder.h"

namespace varnel {

namespace {

struct BannerStyle {
  const char* name;
  plat::Msg words;
  plat::Color face;  // the badge
  plat::Color rim;   // the outline behind it
  // Colours the lettering and also the sparks, while words holds the text itself.
  plat::Color words_;
  int sparks;
};

// A banner that grows in when several lines clear at once; the bigger the
// clear, the hotter its colours and the more sparks.
plat::Node* banner(plat::Scene& s, plat::Node* parent, const BannerStyle& st) {
  // Within the middle third of the smallest board it is shown over.
  plat::Node* root = ui::box(s, parent, st.name, {540, 136}, {0, 60});
  root->setActive(false);
  plat::Node* glow = ui::box(s, root, "Glow", {700, 300});
  ui::image(glow, "glow", {st.rim.r, st.rim.g, st.rim.b, 0.7f});
  plat::Node* rim = ui::box(s, root, "Rim", {556, 152});
  ui::image(rim, "badge", st.rim);
  plat::Node* face = ui::box(s, root, "Face", {540, 136});
  ui::image(face, "badge", st.face);
  ui::text(s, root, "Text", st.words, 78, {520, 126}, {0, 2}, st.words_);
  auto* marker = root->addComponent<Popup>();
  marker->kind = PopupKind::Banner;
  marker->area = {-278, -76, 556, 152};
  auto* sparks = root->addComponent<plat::ParticleSystem>();
  sparks->sprite = "sparkle";
  sparks->color = st.words_;
  sparks->burstCount = st.sparks;
  sparks->startSize = 34;
  sparks->endScale = 0.3f;
  sparks->speedMin = 260;
  sparks->speedMax = 620;
  sparks->gravity = {0, -500};
  sparks->lifetimeMin = 0.6f;
  sparks->lifetimeMax = 1.1f;
  root->addComponent<BannerFx>();
  return root;
}

// Gives the new particle system a child node of its own and sets only the sprite. The caller gets
// the component, not the node, and sets the rest.
plat::ParticleSystem* burst(plat::Scene& s, plat::Node* parent, const std::string& name, const std::string& sprite) {
  plat::Node* n = s.createNode(name, parent);
  auto* ps = n->addComponent<plat::ParticleSystem>();
  ps->sprite = sprite;
  return ps;
}

// The fragments of one variant: shards falling under gravity, a flash in
// the gem's colour and a few white sparks.
plat::Node* breakVariant(plat::Scene& s, plat::Node* parent, const std::string& name, const std::string& shard) {
  plat::Node* v = s.createNode(name, parent);
  // The shards' system sits on the variant node itself; the flash and the sparks get child nodes,
  // so each system keeps its own settings.
  auto* shards = v->addComponent<plat::ParticleSystem>();
  shards->sprite = shard;
  shards->burstCount = 9;
  shards->startSize = 26;
  shards->endScale = 0.45f;
  shards->speedMin = 160;
  shards->speedMax = 460;
  shards->directionMin = 20;
  shards->directionMax = 160;
  // Strong enough that every shard is falling by its end: even at 460 straight up it peaks after
  // about 0.24 s, some 56 units high, and the shortest life is 0.5 s.
  shards->gravity = {0, -1900};
  shards->lifetimeMin = 0.5f;
  shards->lifetimeMax = 0.85f;
  shards->spinMin = -540;
  shards->spinMax = 540;
  plat::ParticleSystem* flash = burst(s, v, "Flash", "glow");
  flash->burstCount = 1;
  flash->startSize = 90;
  flash->endScale = 1.9f;
  // Equal minimum and maximum values take the randomness out, so the single flash stays in place
  // and grows from 90 to 171 over exactly 0.3 s.
  flash->speedMin = flash->speedMax = 0;
  flash->gravity = {0, 0};
  flash->spinMin = flash->spinMax = 0;
  flash->lifetimeMin = flash->lifetimeMax = 0.3f;
  plat::ParticleSystem* sparks = burst(s, v, "Sparks", "sparkle");
  sparks->burstCount = 3;
  sparks->startSize = 22;
  sparks->endScale = 0.2f;
  sparks->speedMin = 80;
  sparks->speedMax = 220;
  sparks->gravity = {0, -200};
  sparks->lifetimeMin = 0.35f;
  sparks->lifetimeMax = 0.6f;
  return v;
}

plat::Node* blockBreak(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = s.createNode("BlockBreak", parent);
  root->setActive(false);
  auto* mode = root->addComponent<ChangeEffectModeGame>();
  mode->box3D = breakVariant(s, root, "box3D", "shard")->ref();
  mode->hexa3D = breakVariant(s, root, "hexa3D", "shard_hex")->ref();
  // In place of the fragments, with less motion asked for: the gem fades.
  plat::Node* fade = ui::box(s, root, "Fade", {74, 74});
  ui::image(fade, "");
  fade->setActive(false);
  auto* end = root->addComponent<DestroyByTime>();
  end->hideObject = true;
  end->destroyTime = 1.0f;
  return root;
}

plat::Node* explosion(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = s.createNode("Explosion", parent);
  root->setActive(false);
  auto* ps = root->addComponent<plat::ParticleSystem>();
  ps->sprite = "glow";
  ps->color = {1.0f, 0.62f, 0.22f, 1};
  ps->burstCount = 24;
  ps->startSize = 60;
  ps->endScale = 0.2f;
  ps->speedMin = 200;
  ps->speedMax = 700;
  // Without gravity the glow spreads outwards and does not sink. No lifetimes are set here, so the
  // component's defaults apply and the delay below has to cover them.
  ps->gravity = {0, 0};
  auto* end = root->addComponent<DestroyByTime>();
  end->hideObject = true;
  end->destroyTime = 1.2f;
  return root;
}

// A bee that leaves the board where a bomb went off, flying towards a far
// corner; back to the pool once it is long off the screen.
plat::Node* bee(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = ui::box(s, parent, "Bee", {84, 84});
  root->setActive(false);
  ui::image(root, "bee");
  root->addComponent<BeeFlyOutScreen>();
  auto* end = root->addComponent<DestroyByTime>();
  end->hideObject = true;
  // Tied to the flight time: a slower bee needs a longer delay, or it would vanish while still in
  // view.
  end->destroyTime = 2.5f;
  return root;
}

}  // namespace

void registerEffects(plat::Resources& resources) {
  static const BannerStyle kTwo{
      "TwoLines", plat::tr("Double!"), {0.12f, 0.30f, 0.62f, 0.95f}, {0.45f, 0.80f, 1.0f, 1}, {1, 1, 1, 1}, 14};
  static const BannerStyle kThree{"ThreeLines",
                                  plat::tr("Triple!"),
                                  {0.42f, 0.16f, 0.62f, 0.95f},
                                  {0.95f, 0.55f, 1.0f, 1},
                                  {1.0f, 0.92f, 0.55f, 1},
                                  22};
  static const BannerStyle kFour{
      "FourLines", plat::tr("Amazing!"), {0.70f, 0.22f, 0.10f, 0.95f}, {1.0f, 0.84f, 0.30f, 1}, {1.0f, 0.96f, 0.70f, 1},
      34};
  resources.registerTemplate("Effects/TwoLines", [](plat::Scene& s, plat::Node* p) { return banner(s, p, kTwo); });
  resources.registerTemplate("Effects/ThreeLines", [](plat::Scene& s, plat::Node* p) { return banner(s, p, kThree); });
  resources.registerTemplate("Effects/FourLines", [](plat::Scene& s, plat::Node* p) { return banner(s, p, kFour); });
  resources.registerTemplate("Effects/BlockBreak", blockBreak);
  resources.registerTemplate("Effects/Explosion", explosion);
  resources.registerTemplate("Effects/Bee", bee);
  // The time mode's spark: a bright head with a tail along its right axis.
  resources.registerTemplate("Effects/Trail", [](plat::Scene& s, plat::Node* p) {
    plat::Node* root = ui::box(s, p, "Trail", {44, 44});
    root->setActive(false);
    ui::image(ui::box(s, root, "Tail", {90, 22}, {40, 0}), "glow", plat::Color{0.55f, 0.85f, 1, 0.7f});
    ui::image(ui::box(s, root, "Head", {44, 44}), "sparkle", plat::Color{1, 0.95f, 0.6f, 1});
    root->addComponent<TrailTimeMode>();
    return root;
  });
}

}  // namespace varnel
