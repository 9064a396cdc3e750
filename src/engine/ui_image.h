#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace plat {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Where the filled part starts. Horizontal fills use Left/Right, vertical
// fills Bottom/Top, radial fills all four (the direction of the start ray).
enum class FillOrigin { Bottom, Right, Top, Left };

// A tinted picture on a layout rectangle, drawn over the object's rectangle.
class Image : public Component {
 public:
  static constexpr std::uint32_t kRole = kRoleImage;
  using RoleClass = Image;
  Image() : Component(kRole) {}
  Color color = Color::white();
  // Sprite name such as "GemBlue"; empty draws a solid quad in `color`.
  std::string sprite;
  // Drawn instead when `sprite` is empty (for example a cell's empty look).
  std::string emptySprite;
  const std::string& shownSprite() const { return sprite.empty() ? emptySprite : sprite; }
  FillMethod fillMethod = FillMethod::None;
  FillOrigin fillOrigin = FillOrigin::Bottom;
  bool fillClockwise = true;
  // Kept within 0..1 by setFillAmount.
  float fillAmount = 1;
  // Takes presses in the event system, even when fully transparent.
  bool raycastTarget = true;
  bool preserveAspect = false;
  // Nine-slice: a border of this many of the picture's own units on each
  // side keeps its size (drawn `sliceScale` local units a picture unit)
  // while the edges stretch along and the middle fills, so a frame's
  // corners stay round at any shape. 0 stretches the whole picture.
  float sliceBorder = 0;
  float sliceScale = 1;
  // Multiplied into `color` when drawn; buttons use it for press and
  // disabled feedback so they never overwrite the colour the game set.
  Color tint = Color::white();

  void setFillAmount(float f);
  Color drawColor() const;
  // Active, enabled and something to draw.
  bool visible() const;

  // The filled part of `rect` (the object's local rectangle) as a polygon.
  // Empty when nothing is filled; four corners when all is. A radial fill
  // starts with the rectangle's centre and is a fan around that first point.
  std::vector<Vec2> fillPolygon(Rect rect) const;
};

}  // namespace plat
