#pragma once
#include <array>

#include "engine/component.h"
#include "engine/math.h"

namespace varnel {

// Where a game screen's regions go, worked out from the screen's shape:
// canvas units, origin at the canvas centre, y up. On a portrait screen the
// board takes nearly the whole width, with the top bar above and the
// boosters and the tray below; on a wide one nearly the whole height, with
// the score, the best and the boosters in a column on its left and the tray
// standing on its right. The tray pieces rest at a good part of a board
// cell, as large as three of the longest pieces side by side allow.
struct GameLayoutInput {
  plat::Vec2 canvas{720, 1280};
  // Screen pixels per canvas unit, for the touch targets.
  float pixelsPerUnit = 1;
  // Canvas units the screen cuts off at the top (a notch).
  float topInset = 0;
  // The board's panel and its cell pitch at scale 1.
  plat::Vec2 board{623, 623};
  float boardCell = 74.4f;
  // The largest piece of the catalogue, in cells across and down.
  plat::Vec2 longestPiece{5, 5};
  bool timeBar = false;
  bool boosters = true;
  // The guided game's line of words, in place of the boosters.
  bool helpLine = false;
};

struct GameLayout {
  bool landscape = false;
  plat::Rect board;
  float boardScale = 1;
  plat::Rect pause, score, best;
  plat::Rect boosterHint;
  float boosterHintScale = 1;
  std::array<plat::Rect, 4> boosters{};
  plat::Rect tray;
  // Each slot's own region; its piece rests at the centre.
  std::array<plat::Rect, 3> slots{};
  // A tray cell's side in canvas units, and as a part of a board cell.
  float trayCell = 0;
  float trayCellRatio = 0;
  plat::Rect timeBar;
  float timeBarScale = 1;
  plat::Rect helpLine;
  // The keys' legend and how many lines it takes.
  plat::Rect legend;
  int legendLines = 1;
  float legendFont = 18;
};

// Touch targets: 44 pixels on a phone-sized screen (its short side under
// 600 pixels), 48 elsewhere.
float touchTargetPixels(float screenW, float screenH);

GameLayout layOutGame(const GameLayoutInput& in);

// Lays a game screen's regions out as layOutGame says, whenever the screen's
// size, its safe area or the board in play changes, and gives the held
// piece the scale at which its cells match the board's.
class GameScreenLayout : public plat::Component {
 public:
  static constexpr const char* kName = "GameScreenLayout";
  // The cell pitch of a tray piece at local scale 1, and the scale the
  // held piece gets relative to GameController::scaleBlock.
  float pieceCell = 64.58f;
  float holdFactor = 0.96f;
  plat::Vec2 longestPiece{5, 5};
  // A piece rests this far below its slot's centre, in slot units.
  float restDrop = 50;

  const GameLayout& current() const { return layout_; }
  // Lays out again now, whatever changed.
  void apply();

 protected:
  void onEnable() override { apply(); }
  void lateUpdate() override;

 private:
  struct Key {
    plat::Vec2 canvas;
    float inset = -1;
    const void* board = nullptr;
    friend bool operator==(const Key&, const Key&) = default;
  };
  Key key() const;
  Key applied_{};
  GameLayout layout_{};
};

}  // namespace varnel
