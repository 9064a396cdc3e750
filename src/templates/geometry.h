#pragma once
#include "engine/math.h"

// Sizes of the boards and pieces in canvas units. A piece's cells are drawn
// so that at the drag scale (0.96 or 0.93 times the screen's scaleBlock) they
// match the board's cells on a 9:16 window.
namespace varnel::geom {

inline constexpr float kCell10 = 62.0f;
inline constexpr float kCell8 = 74.4f;
inline constexpr float kPieceCell = kCell10 / 0.96f;
inline constexpr float kHexW = 68.0f;
inline constexpr float kHexH = 78.52f;  // W * 2 / sqrt(3)
inline constexpr float kHexPieceScale = 0.93f * 0.9f;

// Centre of hexagonal cell (r, c) relative to the board centre.
inline plat::Vec2 hexCell(float r, float c) { return {(c - r / 2 - 2) * kHexW, (4 - r) * 0.75f * kHexH}; }

}  // namespace varnel::geom
