/*
 * Assembles what a game is played by from the built-in texts. Catalogues and the hexagon layout
 * are parsed on first use and then shared by reference, while setupFor gives each setup its own
 * copy of the catalogue and derives the rule flags from the mode.
 */
#include "rules/game_setup.h"

#include <string>

#include "rules/probability_pool.h"

namespace varnel {

namespace builtin {
std::string_view square_catalogue();
std::string_view hex_catalogue();
std::string_view hex_board();
}  // namespace builtin

std::string_view builtinSquareCatalogueXml() { return builtin::square_catalogue(); }
std::string_view builtinHexCatalogueXml() { return builtin::hex_catalogue(); }
std::string_view builtinHexBoardXml() { return builtin::hex_board(); }

namespace {

std::vector<Shape> parsedCatalogue(std::string_view xml, std::string_view source) {
  std::string error;
  std::vector<Shape> shapes = parseCatalogue(xml, &error, source).value_or(std::vector<Shape>{});
  // Prepared before the list is shared, since callers get it as const.
  for (Shape& s : shapes) s.prepare();
  return shapes;
}

}  // namespace

const std::vector<Shape>& builtinCatalogue(BoardKind board) {
  // The tests check that both parse whole; static locals are built once, on any thread.
  static const std::vector<Shape> square = parsedCatalogue(builtinSquareCatalogueXml(), "pieces/square.xml");
  static const std::vector<Shape> hex = parsedCatalogue(builtinHexCatalogueXml(), "pieces/hex.xml");
  return board == BoardKind::hex ? hex : square;
}

const HexLayout& builtinHexLayout() {
  static const HexLayout layout = [] {
    std::string error;
    return parseHexLayout(builtinHexBoardXml(), &error, "boards/hex.xml").value_or(HexLayout{});
  }();
  return layout;
}

GameSetup setupFor(GameMode mode, BoardKind board) {
  GameSetup s;
  s.emptyBoard = boardShape(board);
  s.lines =
      board == BoardKind::hex ? LineSet::forBoard(s.emptyBoard, builtinHexLayout()) : LineSet::forBoard(s.emptyBoard);
  s.catalogue = builtinCatalogue(board);
  // Kinds drawn from the pool index this catalogue, so its order must not change once the pool is
  // filled.
  s.pool = fillPool(s.catalogue, kDealtKinds);
  s.gemOfColour = kGemOfColour;
  s.mode = mode;
  s.board = board;
  s.boom = mode == GameMode::boom;
  s.timed = mode == GameMode::time;
  // Boom tops up the tray after each piece; the other modes wait until all three slots are empty.
  s.refill = s.boom ? Refill::Always : Refill::AllEmpty;
  return s;
}

}  // namespace varnel
