// The time mode's collapse as a plain board operation.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "rules/rules.h"

namespace varnel {
namespace {

// Rows of gem digits, '.' for an empty cell.
BoardModel gems(std::vector<std::string_view> rows) {
  // The number of rows sets the side of the square board, so no row may be longer than that. Each
  // digit becomes the gem of its cell.
  BoardModel board = BoardModel::square(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
      if (char ch = rows[size_t(r)][size_t(c)]; ch != '.') board.setGem(r, c, ch - '0');
  return board;
}

// The reverse of gems(): it writes the board back as rows of digits, so a failure shows both
// boards as pictures. It needs gems of one digit.
std::vector<std::string> text(const BoardModel& board) {
  std::vector<std::string> rows;
  for (int r = 0; r < board.rows(); ++r) {
    std::string row;
    for (int c = 0; c < board.cols(); ++c) row += board.isFilled(r, c) ? char('0' + board.gemAt(r, c)) : '.';
    rows.push_back(row);
  }
  return rows;
}

// before holds views because gems() takes them; after holds strings so that it compares directly
// with the result of text().
struct CollapseCase {
  const char* what;
  std::vector<std::string_view> before;
  std::vector<std::string> after;
};

class Collapse : public ::testing::TestWithParam<CollapseCase> {};

TEST_P(Collapse, FilledCellsFallToTheBottomWithTheirColumnsLowestGem) {
  const CollapseCase& c = GetParam();
  const BoardModel before = gems(c.before);
  const BoardModel after = collapseColumns(before);
  EXPECT_EQ(text(after), c.after);
  EXPECT_EQ(after.filledCount(), before.filledCount()) << "no cell is lost or made";
  // Collapsing a second time must change nothing, neither the rows nor the gems.
  EXPECT_EQ(text(collapseColumns(after)), c.after) << "a fallen board stays as it is";
}

// In the second board column 0 holds 1, 2, 3 in rows 0 to 2. Its three cells end on rows 2 to 4,
// all with gem 3, which was the lowest.
INSTANTIATE_TEST_SUITE_P(
    Boards, Collapse,
    ::testing::Values(
        CollapseCase{"rows 1 and 4 of a column end on rows 6 and 7 with the gem of row 4",
                     {"........", ".2......", "........", "........", ".5......", "........", "........", "........"},
                     {"........", "........", "........", "........", "........", "........", ".5......", ".5......"}},
        CollapseCase{"each column on its own; an empty one stays empty; a full one takes its bottom gem",
                     {"1.1.3", "2.2.4", "3.3..", "..4.1", "..5.6"},
                     {"..5..", "..5.6", "3.5.6", "3.5.6", "3.5.6"}},
        CollapseCase{"an empty board", {"...", "...", "..."}, {"...", "...", "..."}},
        CollapseCase{"cells already at the bottom keep their rows but not their gems",
                     {"...", "1..", "23."},
                     {"...", "2..", "23."}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// One entry comes back per column, including the empty one, whose lowest row is -1. Rows count
// from the top, so the lowest cell has the largest row: column 0 is filled in rows 0 and 2 and
// gives count 2, row 2.
TEST(ColumnFalls, CountTheFilledCellsAndFindTheLowest) {
  const BoardModel board = gems({"1..", "...", "2.3"});
  const std::vector<ColumnFall> falls = columnFalls(board);
  ASSERT_EQ(falls.size(), 3u);
  EXPECT_EQ(falls[0].count, 2);
  EXPECT_EQ(falls[0].lowestRow, 2);
  EXPECT_EQ(falls[1].count, 0);
  EXPECT_EQ(falls[1].lowestRow, -1);
  EXPECT_EQ(falls[2].count, 1);
  EXPECT_EQ(falls[2].lowestRow, 2);
}

}  // namespace
}  // namespace varnel
