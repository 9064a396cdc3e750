// Dealing what the tray needs: one rule for the tray a drop leaves and for a
// stored tray that a resumed game starts from.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "rules/game_state.h"
#include "rules/probability_pool.h"

namespace varnel {
namespace {

// Also stands in a case's from for a slot that no old piece moved into, so one >= 0 test serves
// both uses.
constexpr int E = -1;  // an empty slot
// Each value is an index into the catalogue that setupFor lists, so the two must keep the same
// order.
enum Kind : int { kSingle, kBar, kCorner };

GameSetup setupFor(Refill refill, bool dealing = true) {
  GameSetup setup = GameSetup::square(8);
  setup.catalogue = {Shape::make("Single", 2, {{0, 0}}), Shape::make("Bar", 1, {{0, 0}, {0, 1}}),
                     Shape::make("Corner", 1, {{0, 0}, {1, 0}, {1, 1}})};
  setup.pool = fillPool(setup.catalogue, int(setup.catalogue.size()));
  setup.refill = refill;
  // Of the refills used here only Always turns boom on, and the drop test below leaves that refill
  // out.
  setup.boom = refill == Refill::Always;
  setup.dealing = dealing;
  return setup;
}

GameState withTray(const GameSetup& setup, std::array<int, 3> kinds, std::uint64_t seed = 7) {
  GameState st;
  st.board = setup.emptyBoard;
  st.rng = GameRng(seed);
  // Colours 1, 2 and 3 tell the pieces apart even when two have the same kind, so a piece taken
  // from the wrong slot fails the comparison.
  for (int s = 0; s < 3; ++s) st.tray[size_t(s)] = {kinds[size_t(s)], s + 1};
  return st;
}

// For each slot after the deal, from gives the old slot its piece came from, or E, and dealt says
// whether the piece is new. Under AnyUse, {kSingle, E, kCorner} gives from {0, 2, E} and dealt
// {false, false, true}: the corner closes up into slot 1 and slot 2 is filled. An empty {} for
// dealt means three times false.
struct DealCase {
  const char* label;
  Refill refill;
  bool dealing;
  std::array<int, 3> tray;
  std::array<int, 3> from;
  std::array<bool, 3> dealt;
  // GoogleTest finds this by its name and prints the label for a failing case instead of the
  // struct's raw bytes.
  friend void PrintTo(const DealCase& c, std::ostream* os) { *os << c.label; }
};

class TrayDealRule : public ::testing::TestWithParam<DealCase> {};

TEST_P(TrayDealRule, KeepsMovesAndDealsAsTheModeSays) {
  const DealCase& c = GetParam();
  const GameSetup setup = setupFor(c.refill, c.dealing);
  const GameState before = withTray(setup, c.tray);
  GameState st = before;
  const TrayDeal deal = dealTray(setup, st);
  EXPECT_EQ(deal.from, c.from);
  EXPECT_EQ(deal.dealt, c.dealt);
  for (int s = 0; s < 3; ++s) {
    const TraySlot& now = st.tray[size_t(s)];
    if (c.from[size_t(s)] >= 0) {
      EXPECT_EQ(now, before.tray[size_t(c.from[size_t(s)])]) << "slot " << s;
    } else if (c.dealt[size_t(s)]) {
      // Which piece comes is up to the draw, so only the ranges are checked.
      EXPECT_TRUE(now.kind >= 0 && now.kind < int(setup.catalogue.size())) << "slot " << s;
      EXPECT_TRUE(now.colour >= 0 && now.colour < 6) << "slot " << s;
    } else {
      EXPECT_TRUE(now.empty()) << "slot " << s;
    }
  }
  // Nothing dealt, nothing drawn: the game's draws stay where they were.
  const bool any = c.dealt[0] || c.dealt[1] || c.dealt[2];
  EXPECT_EQ(st.rng == before.rng, !any);
}

INSTANTIATE_TEST_SUITE_P(
    StoredTrays, TrayDealRule,
    ::testing::Values(
        DealCase{"all empty: a full tray is kept", Refill::AllEmpty, true, {kSingle, kBar, kCorner}, {0, 1, 2}, {}},
        DealCase{
            "all empty: an empty tray gets three", Refill::AllEmpty, true, {E, E, E}, {E, E, E}, {true, true, true}},
        DealCase{"all empty: one piece left stays alone", Refill::AllEmpty, true, {E, kBar, E}, {E, 1, E}, {}},
        DealCase{"any use: two pieces close up and one comes",
                 Refill::AnyUse,
                 true,
                 {kSingle, E, kCorner},
                 {0, 2, E},
                 {false, false, true}},
        DealCase{"any use: an empty tray gets three", Refill::AnyUse, true, {E, E, E}, {E, E, E}, {true, true, true}},
        DealCase{"any use: one piece stays where it is", Refill::AnyUse, true, {E, E, kCorner}, {E, E, 2}, {}},
        DealCase{"always: one piece closes up, two come",
                 Refill::Always,
                 true,
                 {E, E, kCorner},
                 {2, E, E},
                 {false, true, true}},
        DealCase{"always: a full tray is kept", Refill::Always, true, {kSingle, kBar, kCorner}, {0, 1, 2}, {}},
        DealCase{"guided: an empty tray stays empty", Refill::AllEmpty, false, {E, E, E}, {E, E, E}, {}},
        DealCase{"guided, always: nothing closes up", Refill::Always, false, {E, kBar, E}, {E, 1, E}, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A drop deals exactly what the rule deals to the tray it leaves: the same
// pieces, colours, slots and draws (no bomb draws in between here).
TEST(TrayDealRule, ADropDealsWhatTheRuleDeals) {
  // Dropping from the first tray leaves two pieces, which AnyUse tops up and AllEmpty keeps; the
  // second and third leave none, so both refills deal three; the last leaves one, and neither
  // deals.
  const std::array<std::array<int, 3>, 4> trays{
      {{kSingle, kBar, kCorner}, {E, E, kSingle}, {kSingle, E, E}, {kBar, kSingle, E}}};
  for (Refill refill : {Refill::AllEmpty, Refill::AnyUse}) {
    const GameSetup setup = setupFor(refill);
    for (const auto& tray : trays)
      for (int slot = 0; slot < 3; ++slot) {
        if (tray[size_t(slot)] < 0) continue;
        for (std::uint64_t seed : {1u, 99u, 12345u}) {
          const GameState before = withTray(setup, tray, seed);
          // No shape reaches more than one cell from its origin, so at 4, 4 each fits on the empty
          // 8 by 8 board.
          const StepResult r = drop(setup, before, slot, 4, 4);
          ASSERT_TRUE(r.events.accepted);
          GameState rule = before;
          // The rule is given the tray as the drop leaves it, so the used slot is emptied by hand
          // before dealTray sees it.
          rule.tray[size_t(slot)] = {};
          const TrayDeal deal = dealTray(setup, rule);
          EXPECT_EQ(r.state.tray, rule.tray) << "slot " << slot << " seed " << seed;
          EXPECT_EQ(r.events.dealt, deal.dealt);
          EXPECT_EQ(r.events.trayFrom, deal.from);
          EXPECT_EQ(r.state.rng, rule.rng);
        }
      }
  }
}

}  // namespace
}  // namespace varnel
