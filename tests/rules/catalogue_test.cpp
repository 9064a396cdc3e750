/*
 * Loads the shipped piece catalogues and feeds the parser bad text, checking the pieces that come
 * out and the errors that are reported. The shipped files go through one helper that also demands
 * a silent log, and their shapes are then tested for connection, anchor, weight and fit. The bad
 * cases build a small XML text around one faulty piece, so a test can see both the message and
 * whether the pieces on either side of it survive. The last tests cover a missing file, the order
 * of cells and the lookup of stored names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "rules/probability_pool.h"
#include "rules/rules.h"
#include "rules/shape.h"

namespace varnel {
namespace {

// The build has to define this macro as something a path can be made from; the shipped files and
// the missing one are both looked up below it.
const std::filesystem::path kAssets = VARNEL_SOURCE_ASSETS;

// Loads one shipped file and records a failure for an error text or for a single logged line, so a
// warning fails the test too. If loading fails it returns an empty list instead of stopping, which
// is why callers assert the size before they index into the result.
std::vector<Shape> shipped(const char* file) {
  std::string error;
  // The capture has to exist before the load, or lines logged while loading would not be seen by
  // the check below.
  plat::LogCapture log;
  auto shapes = loadCatalogue(kAssets / "pieces" / file, &error);
  EXPECT_TRUE(shapes) << error;
  EXPECT_EQ(error, "");
  EXPECT_TRUE(log.lines().empty());
  return shapes.value_or(std::vector<Shape>{});
}

using Neighbours = std::vector<Offset>;
// Steps between cells that share a side. A piece held together only by a corner does not count as
// connected on the square board.
const Neighbours kSquareNeighbours{{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
// Row r of the hexagon holds the columns max(0, r - 4) .. min(8, r + 4).
const Neighbours kHexNeighbours{{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}};

// Flood fill from the first cell: the shape is in one piece when the fill reaches as many cells as
// the shape lists. The shape must have at least one cell, since front() is taken unchecked. A cell
// listed twice would also give false, because the fill holds it once and the list twice.
bool connected(const Shape& shape, const Neighbours& steps) {
  std::vector<Offset> reached{shape.cells.front()};
  // The list is both the queue and the set of visited cells. It grows while it is walked, so the
  // loop goes by index and reads the size afresh; push_back may move the storage, which would
  // break an iterator or a range loop.
  for (std::size_t i = 0; i < reached.size(); ++i) {
    for (Offset step : steps) {
      const Offset next{reached[i].row + step.row, reached[i].col + step.col};
      const bool inShape = std::count(shape.cells.begin(), shape.cells.end(), next) > 0;
      if (inShape && std::count(reached.begin(), reached.end(), next) == 0) reached.push_back(next);
    }
  }
  return reached.size() == shape.cells.size();
}

// Tests for a straight bar through the anchor. It handles the steps (0, 1), (1, 0) and (1, 1):
// what has neither a zero row nor a zero column is taken for the diagonal. Gaps are not noticed,
// and a lone anchor cell passes for each direction, so callers that need a real bar check the cell
// count as well.
bool alongOneDirection(const Shape& shape, Offset step) {
  // Every cell is k steps from the anchor, k a whole number.
  return std::all_of(shape.cells.begin(), shape.cells.end(), [&](Offset o) {
    if (step.row == 0) return o.row == 0;
    if (step.col == 0) return o.col == 0;
    return o.row == o.col;
  });
}

struct CatalogueCase {
  const char* file;
  // Points at one of the two tables above, which live as long as the program, so copying a case is
  // harmless.
  const Neighbours* neighbours;
  // GoogleTest finds this friend by argument lookup and prints the file name instead of the raw
  // bytes of the struct.
  friend void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.file; }
};

class ShippedCatalogueTest : public testing::TestWithParam<CatalogueCase> {};

TEST_P(ShippedCatalogueTest, LoadsCleanAndEveryDealtKindIsPlayable) {
  const auto shapes = shipped(GetParam().file);
  // This has to stop the test on failure, since the loop over the dealt kinds below indexes shapes
  // up to kDealtKinds - 1.
  ASSERT_GE(shapes.size(), static_cast<std::size_t>(kDealtKinds));
  std::set<std::string> names;
  for (const Shape& s : shapes) {
    // insert() reports false in second when the name is already there, so a repeated name fails at
    // its second appearance.
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    EXPECT_TRUE(connected(s, *GetParam().neighbours)) << s.name << " falls apart on its board";
    // The anchor is the cell at offset (0, 0), and a drop position names where it goes; it must be
    // a real cell of the piece.
    EXPECT_TRUE(std::count(s.cells.begin(), s.cells.end(), Offset{0, 0})) << s.name;
  }
  // The pool holds kind indexes. With false as the second argument the count must keep out
  // whatever the file lists after the first kDealtKinds kinds, which the last check of this test
  // confirms.
  const std::vector<int> pool = fillPool(shapes, poolKindCount(shapes.size(), false));
  for (int k = 0; k < kDealtKinds; ++k) {
    EXPECT_GT(shapes[k].weight, 0) << shapes[k].name << " is never dealt";
    // Fitting on either empty board is enough, whichever of the two files the kind came from.
    EXPECT_TRUE(fitsAnywhere(BoardModel::square(8), shapes[k]) || fitsAnywhere(BoardModel::hex(), shapes[k]))
        << shapes[k].name;
  }
  EXPECT_TRUE(std::all_of(pool.begin(), pool.end(), [](int k) { return k < kDealtKinds; }));
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedCatalogueTest,
                         testing::Values(CatalogueCase{"square.xml", &kSquareNeighbours},
                                         CatalogueCase{"hex.xml", &kHexNeighbours}),
                         [](const testing::TestParamInfo<CatalogueCase>& info) {
                           // Test names may hold only letters, digits and underscores, so the name
                           // is cut at the dot: "square.xml" becomes "square".
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

// The guided first game drops the first three kinds where its hand points:
// a horizontal bar, a vertical bar, then a third piece; on the square board
// the third fills the 2 x 2 hole of rows 4-5, columns 4-5 from (4, 5).
TEST(ShippedCatalogueTest, FirstThreeSquareKindsSuitTheGuidedGame) {
  const auto shapes = shipped("square.xml");
  ASSERT_GE(shapes.size(), 3u);
  EXPECT_TRUE(alongOneDirection(shapes[0], {0, 1}));
  // A single cell would pass the direction test above, so the count is what makes this a bar.
  EXPECT_GT(shapes[0].cells.size(), 1u);
  EXPECT_TRUE(alongOneDirection(shapes[1], {1, 0}));
  EXPECT_GT(shapes[1].cells.size(), 1u);
  std::vector<Cell> hole;
  // The anchor goes to (4, 5), the upper right cell of the hole. The covered cells come in the
  // order of the file, so they are sorted by row and then column before the comparison, and the
  // file may list them in another order.
  for (Cell c : cellsCovered(shapes[2], 4, 5)) hole.push_back(c);
  std::sort(hole.begin(), hole.end(), [](Cell a, Cell b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
  EXPECT_EQ(hole, (std::vector<Cell>{{4, 4}, {4, 5}, {5, 4}, {5, 5}}));
}

TEST(ShippedCatalogueTest, HexKindsCoverTheBasicFamilies) {
  const auto shapes = shipped("hex.xml");
  ASSERT_GE(shapes.size(), static_cast<std::size_t>(kDealtKinds));
  EXPECT_TRUE(alongOneDirection(shapes[0], {0, 1}));
  EXPECT_TRUE(alongOneDirection(shapes[1], {1, 0}));
  // Among the dealt kinds: a single, 2- and 3-bars along each of the three
  // directions, and both triangles.
  auto dealt = [&](std::vector<Offset> cells) {
    // Moving a shape keeps the row-then-column order of its cells, so after sorting both lists the
    // cells at equal indexes correspond.
    std::sort(cells.begin(), cells.end(),
              [](Offset a, Offset b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    for (int k = 0; k < kDealtKinds; ++k) {
      // Compare up to translation: shift both so their first cell is at 0, 0.
      std::vector<Offset> mine = shapes[k].cells;
      std::sort(mine.begin(), mine.end(),
                [](Offset a, Offset b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
      // Equal sizes must be settled first, as the loop below uses one index for both lists.
      if (mine.size() != cells.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < mine.size() && same; ++i) {
        // Compares distances from the first cell. A piece stored as (-1, 0), (0, 0) matches the
        // wanted (0, 0), (1, 0), because both give the distances (0, 0) and (1, 0).
        same = mine[i].row - mine[0].row == cells[i].row - cells[0].row &&
               mine[i].col - mine[0].col == cells[i].col - cells[0].col;
      }
      if (same) return true;
    }
    return false;
  };
  EXPECT_TRUE(dealt({{0, 0}}));
  // The three line directions of the hexagon; (1, 1) is a straight line there, as kHexNeighbours
  // shows. For d = (1, 1) the 3-bar is (0, 0), (1, 1), (2, 2).
  for (Offset d : std::vector<Offset>{{0, 1}, {1, 0}, {1, 1}}) {
    EXPECT_TRUE(dealt({{0, 0}, d})) << d.row << "," << d.col;
    EXPECT_TRUE(dealt({{0, 0}, d, {2 * d.row, 2 * d.col}})) << d.row << "," << d.col;
  }
  // The two triangles share the cells (0, 0) and (1, 1) and differ in the third, which lies on one
  // side of that diagonal or the other.
  EXPECT_TRUE(dealt({{0, 0}, {0, 1}, {1, 1}}));
  EXPECT_TRUE(dealt({{0, 0}, {1, 0}, {1, 1}}));
}

// ---- Bad files -------------------------------------------------------------

constexpr const char* kGoodPiece = "<piece name='Good' weight='2'><cell row='0' col='0'/></piece>";

// One faulty text and the outcome wanted. A case sets either body, for a fault among good pieces,
// or whole, for a fault in the document itself.
struct BadCatalogue {
  const char* label;
  const char* body;      // placed inside <pieces> after a good piece
  const char* whole;     // replaces the whole text when set
  const char* expected;  // part of the error line
  int loaded;            // pieces kept; -1: nothing loads
  friend void PrintTo(const BadCatalogue& c, std::ostream* os) { *os << c.label; }
};

class BadCatalogueTest : public testing::TestWithParam<BadCatalogue> {};

TEST_P(BadCatalogueTest, LogsAnErrorAndSkips) {
  const BadCatalogue& c = GetParam();
  // The pointer decides: a null whole means that body is wrapped in <pieces> behind the good
  // piece.
  const std::string xml = c.whole ? std::string(c.whole) : "<pieces>" + std::string(kGoodPiece) + c.body + "</pieces>";
  plat::LogCapture log;
  std::string error;
  const auto shapes = parseCatalogue(xml, &error, "test.xml");
  EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  // The message must also carry the source name passed as the third argument, so that a reader
  // knows which file to mend.
  EXPECT_NE(error.find("test.xml"), std::string::npos) << error;
  EXPECT_TRUE(log.contains(c.expected));
  // With nothing loaded there is no list to look into, so the checks on its content are left out.
  if (c.loaded < 0) {
    EXPECT_FALSE(shapes);
    return;
  }
  ASSERT_TRUE(shapes);
  ASSERT_EQ(static_cast<int>(shapes->size()), c.loaded);
  EXPECT_EQ(shapes->front().name, "Good");
  // Two pieces kept means that the faulty one between them was dropped and parsing went on to
  // "Last". With one kept, the good piece is both front and back.
  EXPECT_EQ(shapes->back().name, c.loaded == 2 ? "Last" : "Good");
}

// Builds one faulty piece and a valid "Last" after it, by joining adjacent string literals, so
// both arguments have to be literals. Without the second piece a parser that gave up at the first
// fault could not be told from one that skips it.
#define PIECE(attrs, cells) \
  "<piece " attrs ">" cells "</piece><piece name='Last' weight='1'><cell row='0' col='0'/></piece>"
#define ANCHOR "<cell row='0' col='0'/>"

// Cases with a loaded count of 2 use PIECE, so "Good" and "Last" survive; the stray <shape> has no
// piece behind it and leaves 1. The two size cases differ: row 16 is refused as an offset, while
// -15 and 15 are each accepted but span 31 rows, more than the 16 allowed for the whole piece.
// "8x" shows that trailing characters after a number are an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCatalogueTest,
    testing::Values(
        BadCatalogue{"NotXml", "", "<pieces><piece name='A'", "not valid XML", -1},
        BadCatalogue{"Empty", "", "", "not valid XML", -1},
        BadCatalogue{"WrongRoot", "", "<shapes/>", "root element must be <pieces>", -1},
        BadCatalogue{"NoPieces", "", "<pieces><!-- none --></pieces>", "no usable <piece>", -1},
        BadCatalogue{"OnlyBadPieces", "", "<pieces><piece name='A' weight='x'/></pieces>", "no usable <piece>", -1},
        BadCatalogue{"WeightNotANumber", PIECE("name='P' weight='8x'", ANCHOR), nullptr,
                     "attribute 'weight' is not a whole number: '8x'", 2},
        BadCatalogue{"WeightMissing", PIECE("name='P'", ANCHOR), nullptr, "missing attribute 'weight'", 2},
        BadCatalogue{"NegativeWeight", PIECE("name='P' weight='-1'", ANCHOR), nullptr, "weight must be 0 to 1000", 2},
        BadCatalogue{"HugeWeight", PIECE("name='P' weight='99999999999'", ANCHOR), nullptr, "is not a whole number", 2},
        BadCatalogue{"NameMissing", PIECE("weight='1'", ANCHOR), nullptr, "missing attribute 'name'", 2},
        BadCatalogue{"NameWithSpace", PIECE("name='Bar H' weight='1'", ANCHOR), nullptr, "name must be letters", 2},
        BadCatalogue{"DuplicateName", PIECE("name='Good' weight='1'", ANCHOR), nullptr, "duplicate name", 2},
        BadCatalogue{"NoAnchor", PIECE("name='P' weight='1'", "<cell row='0' col='1'/>"), nullptr,
                     "no anchor cell at row 0, col 0", 2},
        BadCatalogue{"DuplicateCell", PIECE("name='P' weight='1'", ANCHOR ANCHOR), nullptr, "duplicate cell (0, 0)", 2},
        BadCatalogue{"OffsetTooFar", PIECE("name='P' weight='1'", ANCHOR "<cell row='16' col='0'/>"), nullptr,
                     "offset out of range", 2},
        BadCatalogue{"TooLarge",
                     PIECE("name='P' weight='1'", ANCHOR "<cell row='-15' col='0'/><cell row='15' col='0'/>"), nullptr,
                     "larger than 16 x 16", 2},
        BadCatalogue{"CellColumnNotANumber", PIECE("name='P' weight='1'", "<cell row='0' col='zero'/>"), nullptr,
                     "cell 0: attribute 'col' is not a whole number", 2},
        BadCatalogue{"StrayElementInPiece", PIECE("name='P' weight='1'", ANCHOR "<block/>"), nullptr,
                     "unexpected element <block>", 2},
        BadCatalogue{"StrayElementInPieces", "<shape name='S'/>", nullptr, "unexpected element <shape>", 1}),
    [](const testing::TestParamInfo<BadCatalogue>& info) { return std::string(info.param.label); });

#undef PIECE
#undef ANCHOR

TEST(CatalogueLoadTest, MissingFileIsReported) {
  plat::LogCapture log;
  // The old text must be replaced, not added to, so a caller can use the same string for several
  // loads.
  std::string error = "left over";
  EXPECT_FALSE(loadCatalogue(kAssets / "pieces" / "no_such_file.xml", &error));
  EXPECT_NE(error.find("cannot open file"), std::string::npos) << error;
  EXPECT_EQ(error.find("left over"), std::string::npos) << error;
  EXPECT_TRUE(log.contains("cannot open file"));
}

TEST(CatalogueLoadTest, ReadsOffsetsInOrderAndWeightZero) {
  std::string error;
  // The cell above the anchor comes first and ' +1 ' carries a plus sign and spaces. Both are
  // legal: the anchor may stand anywhere in the list, and the number reads as 1.
  const auto shapes = parseCatalogue(
      "<pieces><piece name='L' weight='0'><cell row='-1' col='0'/><cell row='0' col='0'/>"
      "<cell row=' +1 ' col='1'/></piece></pieces>",
      &error);
  ASSERT_TRUE(shapes) << error;
  EXPECT_EQ(error, "");
  ASSERT_EQ(shapes->size(), 1u);
  // Weight 0 is a valid value, at the lower end of the range the bad cases name; such a piece
  // loads like the others.
  EXPECT_EQ((*shapes)[0].weight, 0);
  EXPECT_EQ((*shapes)[0].cells, (std::vector<Offset>{{-1, 0}, {0, 0}, {1, 1}}));
  EXPECT_TRUE((*shapes)[0].prepared());
}

// The lookup drops the "(Clone)" marker and gives the index of the first shape with that name, or
// -1.
TEST(CatalogueLoadTest, StoredNamesFindTheirKind) {
  const std::vector<Shape> shapes{Shape::make("BarH3", 1, {{0, 0}}), Shape::make("Square2", 1, {{0, 0}}),
                                  Shape::make("BarH3", 1, {{0, 0}})};
  EXPECT_EQ(findShapeByName(shapes, "Square2(Clone)"), 1);
  // "BarH3" stands at index 0 and index 2; the first one wins. The marker may also occur more than
  // once.
  EXPECT_EQ(findShapeByName(shapes, "BarH3(Clone)(Clone)"), 0);
  // The marker is removed from the middle too, which leaves "BarH3".
  EXPECT_EQ(findShapeByName(shapes, "Bar(Clone)H3"), 0);
  EXPECT_EQ(findShapeByName(shapes, ""), -1);
  // Nothing is left once the marker is gone, so no kind is found; the next check shows that upper
  // and lower case matter.
  EXPECT_EQ(findShapeByName(shapes, "(Clone)"), -1);
  EXPECT_EQ(findShapeByName(shapes, "square2"), -1);
}

}  // namespace
}  // namespace varnel
