#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "rules/board_kind.h"
#include "rules/game_mode.h"
#include "rules/game_state.h"
#include "rules/hex_layout.h"
#include "rules/shape.h"

namespace varnel {

// The data every game is played with, compiled into the rule core from
// assets/pieces/*.xml and assets/boards/hex.xml (cmake/embed.cmake): the
// game, the tools and the tests read these, never a file.
std::string_view builtinSquareCatalogueXml();
std::string_view builtinHexCatalogueXml();
std::string_view builtinHexBoardXml();
// Parsed once, prepared for the fit test.
const std::vector<Shape>& builtinCatalogue(BoardKind board);
const HexLayout& builtinHexLayout();

// Gem id (1..6) each piece colour 0..5 leaves on the board: pink, green,
// blue, dark, yellow, red.
inline constexpr std::array<int, 6> kGemOfColour{4, 3, 1, 2, 5, 6};

// Everything a game of this mode on this board is played by: the board's
// cells and lines, the catalogue, the deal pool, the refill rule and the
// mode's rules. A game is this, a seed and the moves played.
GameSetup setupFor(GameMode mode, BoardKind board);

}  // namespace varnel
