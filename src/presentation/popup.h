#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace plat {
class Node;
class Scene;
}  // namespace plat

namespace varnel {

// What a move shows over the board for a moment: the points ("+N"), the
// streak, a banner for several lines at once (or boom's "Boom!") and "New
// best!". Each kind has its lane over the board (PopupLanes), so none
// covers another or the screen's controls.
enum class PopupKind { Score, Streak, Banner, Best };

// Marks a popup or banner while it shows, with the part of its object it
// takes (its own units), for the lanes and the driver's `dump popups`.
class Popup : public plat::Component {
 public:
  PopupKind kind = PopupKind::Score;
  // The part it takes, in its object's units (origin at its pivot).
  plat::Rect area{};

  static const char* kindName(PopupKind k);
  // Those showing now (active and enabled), oldest first.
  static std::vector<const Popup*> showing(plat::Scene& scene);
  std::string text() const;
  plat::Rect bounds() const { return area; }
  // How large it is drawn against its resting size, and its words' opacity.
  float shownScale() const;
  float alpha() const;

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
};

// The lanes over a board's rectangle (world units): the middle third for a
// banner, the upper and the lower thirds for the points with the streak
// above them and for "New best!".
struct PopupLanes {
  plat::Rect banner, upper, lower;
  static PopupLanes of(plat::Rect board);
};

// The popups of one scoring move, over `board` (its object), under
// `parent`: the points near `landing` (world), the streak from the second
// clearing move in a row, and "New best!" when the move passed the best.
// A move's popups replace those of the move before. `still`: they appear
// and fade without moving.
struct MovePopups {
  int points = 0;
  int streak = 0;
  bool clearedLines = false;
  bool newBest = false;
};
void showMovePopups(plat::Scene& scene, plat::Node* parent, const plat::Node& board, plat::Vec3 landing,
                    const MovePopups& what, bool still);

// A multi-line banner's copy made by the caller: placed in the banner lane,
// replacing any other banner; it pops in, or with `still` only fades in.
void showBanner(plat::Node* copy, const plat::Node& board, bool still);

// The world rectangle an object's layout rectangle covers.
plat::Rect worldRectOf(const plat::Node& n);

}  // namespace varnel
