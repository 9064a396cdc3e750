#pragma once
#include "platform/component.h"
#include "platform/math.h"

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

  // Screen pixels per canvas unit, from the screen size of the last layout.
  float scaleFactor() const { return scaleFactor_; }
  // The canvas in canvas units.
  Vec2 size() const { return size_; }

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
  Vec2 screen_ = kDefaultReference;
  float scaleFactor_ = 1;
  Vec2 size_ = kDefaultReference;
};

}  // namespace plat
