/*
 * Checks the loader of the hexagonal board's walk lists, both on the shipped XML file and on small
 * documents built in the tests. Good input returns a layout whose walks keep their order in the
 * file. Bad input takes one of two ways: a broken document returns no layout, while a bad walk is
 * reported and left out and the walks after it still load. The error cases share one parameterised
 * body, fed from the table that instantiates it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "engine/log.h"
#include "rules/hex_layout.h"

namespace varnel {
namespace {

const std::filesystem::path kAssets = VARNEL_SOURCE_ASSETS;

TEST(HexLayoutTest, ShippedWalksFollowTheTwoDiagonalFamilies) {
  std::string error;
  const auto layout = loadHexLayout(kAssets / "boards" / "hex.xml", &error);
  ASSERT_TRUE(layout) << error;
  // The loops below index both lists up to entry 8, so a wrong size has to end the test here.
  ASSERT_EQ(layout->column1List.size(), 9u);
  ASSERT_EQ(layout->column2List.size(), 9u);
  // Each diagonal keeps column minus row at k and starts where it enters the grid: k = -2 starts
  // at row 2, column 0, and k = 3 at row 0, column 3. Adding 4 turns k into the list index 0 to 8.
  for (int k = -4; k <= 4; ++k) {
    const RowColumnData expected{std::max(0, -k), 1, std::max(0, k), 1, 8, 8};
    EXPECT_EQ(layout->column1List[k + 4], expected) << "column - row = " << k;
  }
  for (int c = 0; c <= 8; ++c) {
    const RowColumnData expected{0, 1, c, 0, 8, 8};
    EXPECT_EQ(layout->column2List[c], expected) << "column " << c;
  }
}

TEST(HexLayoutTest, ReadsEveryField) {
  const auto layout = parseHexLayout(
      "<hexBoard><column1List>"
      "<walk RowStartIndex='1' AddtoRow='2' columnStartIndex='3' AddtoColumn='4' rowLastElement='5' "
      "columnLastElement='6'/></column1List><column2List/></hexBoard>",
      nullptr);
  ASSERT_TRUE(layout);
  ASSERT_EQ(layout->column1List.size(), 1u);
  // Six different values, so two attributes read into each other's fields would show.
  EXPECT_EQ(layout->column1List[0], (RowColumnData{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(layout->column2List.empty());
}

struct BadLayout {
  const char* label;
  const char* walk;   // placed in column1List before a good walk; column2List is empty
  const char* whole;  // replaces the whole document when set
  const char* expected;
  // GoogleTest finds this by the argument's type and prints the label in place of the raw bytes.
  friend void PrintTo(const BadLayout& c, std::ostream* os) { *os << c.label; }
};

constexpr const char* kGoodWalk =
    "<walk RowStartIndex='0' AddtoRow='1' columnStartIndex='2' AddtoColumn='0' rowLastElement='8' "
    "columnLastElement='8'/>";

class HexLayoutErrorTest : public testing::TestWithParam<BadLayout> {};

TEST_P(HexLayoutErrorTest, LogsAnErrorAndSkips) {
  const BadLayout& c = GetParam();
  const std::string xml =
      c.whole ? std::string(c.whole)
              : "<hexBoard><column1List>" + std::string(c.walk) + kGoodWalk + "</column1List><column2List/></hexBoard>";
  // The capture has to exist before the parse, or the message would be written before anything
  // listens.
  plat::LogCapture log;
  std::string error;
  const auto layout = parseHexLayout(xml, &error, "test.xml");
  EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  EXPECT_NE(error.find("test.xml"), std::string::npos) << error;
  EXPECT_TRUE(log.contains(c.expected));
  if (c.whole) {
    EXPECT_FALSE(layout);
    return;
  }
  // The bad walk is left out; the good one after it still loads.
  ASSERT_TRUE(layout);
  ASSERT_EQ(layout->column1List.size(), 1u);
  EXPECT_EQ(layout->column1List[0], (RowColumnData{0, 1, 2, 0, 8, 8}));
}

// The arguments must be string literals, since they are joined to their neighbours at compile
// time. That also lets a case pass text such as "one" where a number belongs.
#define WALK(rs, ar, cs, ac, rl, cl)                                                                                  \
  "<walk RowStartIndex='" rs "' AddtoRow='" ar "' columnStartIndex='" cs "' AddtoColumn='" ac "' rowLastElement='" rl \
  "' columnLastElement='" cl "'/>"

INSTANTIATE_TEST_SUITE_P(
    Cases, HexLayoutErrorTest,
    testing::Values(
        BadLayout{"NotXml", "", "<hexBoard><column1List>", "not valid XML"},
        BadLayout{"WrongRoot", "", "<board/>", "root element must be <hexBoard>"},
        BadLayout{"MissingList", "", "<hexBoard><column1List/></hexBoard>", "missing <column2List>"},
        BadLayout{"MissingField",
                  "<walk RowStartIndex='0' AddtoRow='1' columnStartIndex='0' AddtoColumn='1' "
                  "rowLastElement='8'/>",
                  nullptr, "missing attribute 'columnLastElement'"},
        BadLayout{"NotANumber", WALK("0", "one", "0", "1", "8", "8"), nullptr,
                  "attribute 'AddtoRow' is not a whole number: 'one'"},
        BadLayout{"NoStep", WALK("0", "0", "0", "0", "8", "8"), nullptr, "steps must be 0 or positive"},
        BadLayout{"NegativeStep", WALK("8", "-1", "0", "1", "8", "8"), nullptr, "steps must be 0 or positive"},
        BadLayout{"StartOutside", WALK("0", "1", "-2", "1", "8", "8"), nullptr, "start outside the board grid"},
        BadLayout{"StrayElement", "<line/>", nullptr, "unexpected element <line>"}),
    [](const testing::TestParamInfo<BadLayout>& info) { return std::string(info.param.label); });

#undef WALK

TEST(HexLayoutTest, MissingFileIsReported) {
  std::string error;
  EXPECT_FALSE(loadHexLayout(kAssets / "boards" / "no_such_board.xml", &error));
  EXPECT_NE(error.find("cannot open file"), std::string::npos) << error;
}

}  // namespace
}  // namespace varnel
