#pragma once
#include <optional>

#include "engine/math.h"

namespace plat {

// The window as the game sees it: size in pixels, DPI scale and the safe
// area (the part not covered by notches or rounded corners).
class Screen {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  void setSize(int w, int h);

  // Physical pixels per logical pixel of the desktop (1 on ordinary displays).
  float dpiScale() const { return dpiScale_; }
  void setDpiScale(float s) { dpiScale_ = s > 0 ? s : 1.0f; }

  // In pixels with the origin at the top left and y down (x, y is the top
  // left corner here, unlike world rectangles). Without an override it is
  // the whole screen and follows size changes.
  Rect safeArea() const;
  // Desktops have no cut-outs; tests and the automation driver set one.
  void setSafeArea(Rect area) { safeOverride_ = area; }
  void resetSafeArea() { safeOverride_.reset(); }

 private:
  int width_ = 720;
  int height_ = 1280;
  float dpiScale_ = 1.0f;
  std::optional<Rect> safeOverride_;
};

}  // namespace plat
