/*
 * Folds what is visible into one 64-bit number, so two states can be compared without keeping
 * either. The whole-scene path hashes the camera, then walks the tree from the root, passing each
 * node's frame down to its children. The single-component path uses the same look and place
 * helpers with a world matrix given by the caller. The order of the fields is part of the result.
 */
#include "engine/draw_signature.h"

#include <cstring>
#include <string_view>

#include "engine/camera.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

namespace plat {

namespace {

// FNV-1a over raw bytes.
struct Hasher {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
  }
  void f(float v) { bytes(&v, sizeof v); }
  void i(long v) { bytes(&v, sizeof v); }
  void s(std::string_view v) {
    // The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a",
    // "bc" hash differently.
    i(long(v.size()));
    bytes(v.data(), v.size());
  }
  void color(Color c) { f(c.r), f(c.g), f(c.b), f(c.a); }
};

// What a drawing component shows, without where; false when it draws nothing.
bool hashLook(const Component& c, Hasher& h) {
  if (auto* img = componentCast<const Image>(&c)) {
    h.s(img->shownSprite());
    h.color(img->drawColor());
    h.i(int(img->fillMethod)), h.i(int(img->fillOrigin)), h.i(img->fillClockwise), h.f(img->fillAmount);
    h.i(img->preserveAspect);
    h.f(img->sliceBorder), h.f(img->sliceScale);
  } else if (auto* t = componentCast<const Text>(&c)) {
    h.s(t->text.str()), h.s(t->font);
    h.color(t->color);
    h.f(t->fontSize), h.i(t->bold), h.i(int(t->hAlign)), h.i(int(t->vAlign)), h.i(t->richText), h.i(t->wrap);
  } else if (auto* ps = componentCast<const ParticleSystem>(&c)) {
    for (const Particle& p : ps->particles()) h.f(p.position.x), h.f(p.position.y), h.f(p.age);
    h.i(long(ps->particles().size()));
  } else {
    return false;
  }
  return true;
}

void hashPlace(const Affine& m, Rect r, Hasher& h) {
  h.f(m.a), h.f(m.b), h.f(m.c), h.f(m.d), h.f(m.tx), h.f(m.ty);
  h.f(r.x), h.f(r.y), h.f(r.w), h.f(r.h);
}

// The world matrix comes down from the parent, as the renderer draws.
void visit(const Node& node, const Node::Frame& parent, Hasher& h) {
  // An inactive or destroyed node hides its whole subtree, though its parent's child count still
  // includes it.
  if (!node.activeSelf() || node.isDestroyed()) return;
  const Node::Frame frame = node.frameIn(parent);
  bool drawsSomething = false;
  for (const auto& c : node.components()) {
    if (c->isDestroyed() || !c->enabled()) continue;
    // hashLook stands on the left of || so that it runs for every live component; the other way
    // round, the first hit would skip the rest.
    drawsSomething = hashLook(*c, h) || drawsSomething;
  }
  if (drawsSomething) hashPlace(frame.world, frame.localRect(), h);
  // The same drawings in another order are another picture.
  h.i(node.drawnOnTop());
  h.i(long(node.childCount()));
  for (size_t k = 0; k < node.childCount(); ++k) visit(*node.child(k), frame, h);
}

}  // namespace

std::uint64_t drawnLook(const Component& c, const Node& node, const Affine& world) {
  Hasher h;
  if (!hashLook(c, h)) return 0;
  hashPlace(world, node.localRect(), h);
  // Setting the lowest bit keeps 0 free to mean "draws nothing".
  return h.h | 1;  // never 0
}

std::uint64_t drawSignature(const Scene& scene, const Camera& camera) {
  Hasher h;
  h.i(camera.screenWidth()), h.i(camera.screenHeight()), h.f(camera.orthoSize());
  h.f(camera.position().x), h.f(camera.position().y);
  visit(*scene.root(), Node::Frame{}, h);
  return h.h;
}

}  // namespace plat
