#pragma once
#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"

#include <optional>

namespace plat {

class Camera;

// Root of a user-interface tree, on a top-level object. Canvas units are the
// reference layout's pixels: the whole reference area stays visible on any
// screen, and the longer side gets the extra room.
class Canvas : public Component {
 public:
  static constexpr std::uint32_t kRole = kRoleCanvas;
  using RoleClass = Canvas;
  Canvas() : Component(kRole) {}
  static constexpr Vec2 kDefaultReference{720, 1280};

  Vec2 referenceResolution() const { return reference_; }
  void setReferenceResolution(Vec2 r);
  // A second reference for screens wider than tall; without one every
  // screen uses the first.
  void setLandscapeReference(Vec2 r);
  // The last layout was for a screen wider than tall, with a landscape reference.
  bool landscape() const { return landscape_; }

  // Screen pixels per canvas unit, from the screen size of the last layout.
  float scaleFactor() const { return scaleFactor_; }
  // The canvas in canvas units.
  Vec2 size() const { return size_; }
  // What the next layout gives a screen of that many pixels: the canvas's
  // size in canvas units and the pixels per canvas unit.
  Vec2 sizeFor(Vec2 screenPx) const;
  float scaleFor(Vec2 screenPx) const;

  // Fits the canvas to the camera's screen and view: the object's rectangle
  // gets the canvas size, its scale maps canvas units to world units and it
  // sits at the camera centre. The engine calls it every frame after late update.
  void layout(const Camera& camera);

  // Lengths.
  float pixelsToUnits(float px) const { return px / scaleFactor_; }
  float unitsToPixels(float units) const { return units * scaleFactor_; }
  // Points: screen pixels (top left, y down) to canvas space (centre origin,
  // y up) and back.
  Vec2 screenToCanvas(Vec2 px) const;
  Vec2 canvasToScreen(Vec2 p) const;

 protected:
  void awake() override;

 private:
  void applyRect();
  Vec2 reference_ = kDefaultReference;
  Vec2 landscapeReference_{};
  bool landscape_ = false;
  Vec2 screen_ = kDefaultReference;
  float scaleFactor_ = 1;
  Vec2 size_ = kDefaultReference;
};

// Two placements of one object, for the two orientations of its canvas:
// the portrait one is the object's own as its template made it, the
// landscape one is set beside it. The placement follows the canvas as soon
// as the object is enabled and in every late update, so a resized window
// switches at once.
class OrientationLayout : public Component {
 public:
  // Without a rectangle only the scale changes, so a placement can leave
  // the position to whatever animates it.
  struct Placement {
    std::optional<RectLayout> rect;
    float scale = 1;
  };
  Placement landscape;

  // The placement for this orientation.
  const Placement& placementFor(bool landscape) const { return landscape ? this->landscape : portrait_; }
  bool appliedLandscape() const { return applied_ == 1; }

 protected:
  void awake() override;
  void onEnable() override { apply(); }
  void lateUpdate() override { apply(); }

 private:
  void apply();
  Placement portrait_;
  int applied_ = -1;  // -1 nothing yet, 0 portrait, 1 landscape
};

// Gives `node` a landscape placement: centre anchors at `pos`, of `size`
// (its own size when empty), drawn at `scale`.
OrientationLayout* placeInLandscape(Node* node, Vec2 pos, std::optional<Vec2> size = std::nullopt, float scale = 1);
// Only a landscape scale; the object keeps its place.
OrientationLayout* scaleInLandscape(Node* node, float scale);

}  // namespace plat
