/*
 * Turns rule shapes into resource templates, each of which builds the node tree of one piece when
 * it is asked for. Registration only stores a copy of the shape and the hex flag. The builder then
 * measures the cells, lays three stacked images per cell around their common centre, and gives the
 * same cells to a Block component as its data. The root is returned inactive.
 */
#include "templates/piece_templates.h"

#include <algorithm>
#include <cmath>

#include "board/block.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "templates/geometry.h"
#include "templates/ui_builder.h"

namespace varnel {

namespace {

plat::Node* buildPiece(plat::Scene& s, plat::Node* parent, const Shape& shape, bool hex) {
  plat::Node* root = s.createNode(shape.name, parent);
  root->setActive(false);
  root->rect().sizeDelta = {10, 10};
  plat::Node* container = ui::box(s, root, "blocksContainer", {10, 10});

  // Centre the piece's bounding box on the root, so it sits centred in a slot.
  auto place = [&](Offset o) -> plat::Vec2 {
    // The same skew as geom::hexCell: each row down moves half a cell left. Dividing by the piece
    // scale makes the cells larger here, so that they shrink back to board size when dragged. Cell
    // (1, 0) lands at about (-40.6, -70.4).
    if (hex) {
      const float w = geom::kHexW / geom::kHexPieceScale, h = geom::kHexH / geom::kHexPieceScale;
      return {(o.col - o.row / 2.0f) * w, -0.75f * h * o.row};
    }
    return {o.col * geom::kPieceCell, -o.row * geom::kPieceCell};
  };
  // The bounds start inside out so that the first cell sets all four. Cell centres are enough, as
  // the cells are equal in size: three square cells in a row lie at 0, 64.6 and 129.2, so the
  // centre is 64.6.
  plat::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (Offset o : shape.cells) {
    plat::Vec2 p = place(o);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const plat::Vec2 centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
  const plat::Vec2 cellSize =
      hex ? plat::Vec2{geom::kHexW / geom::kHexPieceScale - 3, geom::kHexH / geom::kHexPieceScale - 3}
          : plat::Vec2{geom::kPieceCell - 4, geom::kPieceCell - 4};

  std::vector<BlockShapeDetails> details;
  plat::Node* anchor = nullptr;
  // The extents start at 0, so row 0 and column 0 count even when no cell lies there: a shape in
  // columns 1 and 2 is 3 columns wide.
  int minR = 0, maxR = 0, minC = 0, maxC = 0;
  for (size_t k = 0; k < shape.cells.size(); ++k) {
    Offset o = shape.cells[k];
    plat::Vec2 p = place(o);
    const plat::Vec2 at{p.x - centre.x, p.y - centre.y};
    // The cell's slot, drawn behind it and see-through until high contrast
    // outlines the gem as the board's slots do (`CellLook`).
    ui::image(ui::box(s, container, "slot_" + std::to_string(k), cellSize, at), hex ? "cell_hex" : "cell",
              plat::Color::clear());
    plat::Node* cell = ui::box(s, container, "block_" + std::to_string(k), cellSize, at);
    ui::image(cell, hex ? "GemBlueHex" : "GemBlue");
    // Its outline, shown while the keys hold the piece (Block::setGhost).
    plat::Node* outline = ui::box(s, container, "outline_" + std::to_string(k), cellSize, at);
    ui::image(outline, hex ? "cell_outline_hex" : "cell_outline");
    outline->setActive(false);
    if (o.row == 0 && o.col == 0) anchor = cell;
    details.push_back({o.row, o.col});
    minR = std::min(minR, o.row), maxR = std::max(maxR, o.row);
    minC = std::min(minC, o.col), maxC = std::max(maxC, o.col);
  }
  if (!anchor) {
    // A shape without the (0, 0) cell still needs a point over its anchor cell.
    plat::Vec2 p = place({0, 0});
    anchor = ui::box(s, root, "anchor", cellSize, {p.x - centre.x, p.y - centre.y});
  }
  auto* block = root->addComponent<Block>();
  // The details keep the order of shape.cells, so entry k belongs to the node block_k.
  block->ObjectDetails =
      BlockShape(0, int(details.size()), maxR - minR + 1, maxC - minC + 1, details, anchor, plat::Color::white());
  block->blockProbability = shape.weight;
  block->shape = shape;
  return root;
}

}  // namespace

void registerPieceTemplates(plat::Resources& resources, const std::vector<Shape>& shapes, const std::string& folder,
                            bool hex) {
  for (size_t i = 0; i < shapes.size(); ++i) {
    // Copied into the lambda, which may run long after the caller's vector is gone.
    Shape shape = shapes[i];
    resources.registerTemplate(folder + shape.name, [shape, hex](plat::Scene& s, plat::Node* parent) {
      return buildPiece(s, parent, shape, hex);
    });
  }
}

}  // namespace varnel
