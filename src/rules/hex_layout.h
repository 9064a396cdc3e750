#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// One walk over the hexagonal board along a diagonal line.
struct RowColumnData {
  int RowStartIndex = 0;
  int AddtoRow = 0;
  int columnStartIndex = 0;
  int AddtoColumn = 0;
  int rowLastElement = 0;     // the walk stops when the row exceeds this
  int columnLastElement = 0;  // the walk stops when the column exceeds this
  friend constexpr bool operator==(const RowColumnData&, const RowColumnData&) = default;
};

// The two diagonal families of the hexagonal board, one walk per line.
struct HexLayout {
  std::vector<RowColumnData> column1List;
  std::vector<RowColumnData> column2List;
};

// Board layout from XML:
//   <hexBoard>
//     <column1List><walk RowStartIndex=".." AddtoRow=".." columnStartIndex=".."
//                        AddtoColumn=".." rowLastElement=".." columnLastElement=".."/>...</column1List>
//     <column2List>...</column2List>
//   </hexBoard>
// Steps must be 0 or positive and not both 0, so every walk ends, and the
// start must lie on the 16 x 16 grid. A walk with a bad value is logged as an
// error and left out. Nothing is returned when the file cannot be read, is
// not XML, has another root or lacks one of the two lists. *error (when
// given) gets every problem, one per line, and is empty after a clean load.
std::optional<HexLayout> parseHexLayout(std::string_view xml, std::string* error,
                                        std::string_view source = "hex layout");
std::optional<HexLayout> loadHexLayout(const std::filesystem::path& path, std::string* error);

}  // namespace varnel
