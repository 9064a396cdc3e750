#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/grid_bits.h"

namespace varnel {

// A shape cell relative to the anchor cell, in board id units.
struct Offset {
  int row = 0;
  int col = 0;
  friend constexpr bool operator==(Offset, Offset) = default;
};

// Masks derived from a shape's offsets (and its anchor), laid out with the
// shape's bounding box at the grid's top-left corner.
struct ShapeFootprint {
  bool valid = false;          // false when the shape cannot fit a 16 x 16 grid
  std::size_t builtFrom = 0;   // number of offsets it was computed from
  int minRow = 0, minCol = 0;  // box corner relative to the anchor
  int height = 0, width = 0;
  int anchorShift = 0;                                   // anchor bit relative to the box corner
  GridBits mask;                                         // the cells, box corner at bit 0
  GridBits cornerGuard;                                  // box corners that do not wrap past column 15
  std::array<std::uint16_t, GridBits::kSide> rowBits{};  // per box row
  std::vector<int> shifts;                               // bit of each distinct cell from the box corner
};

// A piece kind: template name, deal weight and cells.
struct Shape {
  std::string name;
  int weight = 0;
  std::vector<Offset> cells;
  ShapeFootprint footprint;

  static Shape make(std::string name, int weight, std::vector<Offset> cells);
  // Recomputes the footprint; call after editing `cells`.
  void prepare();
  bool prepared() const { return footprint.builtFrom == cells.size() && footprint.builtFrom > 0; }
};

// Piece catalogue from XML:
//   <pieces><piece name="BarH3" weight="8"><cell row="0" col="0"/>...</piece></pieces>
// Every cell must be listed, the anchor (0, 0) included; weight 0..1000.
// A piece with bad values is logged as an error and left out, the rest load.
// Nothing is returned when the file cannot be read, is not XML, has another
// root or holds no usable piece. *error (when given) gets every problem, one
// per line, and is empty after a clean load.
std::optional<std::vector<Shape>> parseCatalogue(std::string_view xml, std::string* error,
                                                 std::string_view source = "catalogue");
std::optional<std::vector<Shape>> loadCatalogue(const std::filesystem::path& path, std::string* error);

// Index of the first shape with that name, after removing every "(Clone)";
// -1 when none matches (also for the empty name).
int findShapeByName(const std::vector<Shape>& shapes, std::string_view storedName);

}  // namespace varnel
