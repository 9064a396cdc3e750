// The texts stored beside the saved game: numbers, the boom state string,
// the time fill value, and which screens allow a save.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "modes/boom_mode.h"
#include "persistence/game_data_manager.h"
#include "persistence/mode_state.h"
#include "persistence/pref_registry.h"
#include "presentation/play_settings.h"

namespace varnel {
namespace {

// The round trip is compared as text, not as floats: pi is cut to "3.141593", so the number read
// back need not be the one written, yet it must give the same text again.
TEST(NumberFormat, WritesUpToSevenSignificantDigitsAndReadsThemBack) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{-1.25f, "-1.25"},         {0.5f, "0.5"},   {-2.0f, "-2"}, {0.0f, "0"}, {1234567.0f, "1234567"},
                        {3.14159265f, "3.141593"}, {1e-8f, "1e-08"}};
  for (const Case& c : cases) {
    EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
    auto back = parseNumber(c.text);
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(formatNumber(*back), c.text);
  }
}

// Near 1e28 a float is coarser than seven digits: "1e+28" reads back as
// 9.99999944e27, which seven digits write as "9.999999e+27".
TEST(NumberFormat, ATextReadBackWritesTheSameText) {
  // The first writing may differ from the input text; what must hold is that the second writing
  // equals the first, so that loading and saving again never makes a stored number drift.
  for (const char* text : {"10000000214748364700000000006", "1e28", "9.999999e27", "1.0000001e28", "1e10", "9999999999",
                           "8.589935e9", "0.9999999", "123.4567"}) {
    auto value = parseNumber(text);
    ASSERT_TRUE(value) << text;
    const std::string written = formatNumber(*value);
    auto back = parseNumber(written);
    ASSERT_TRUE(back) << written;
    EXPECT_EQ(formatNumber(*back), written) << text;
  }
  // Ordinary values keep their seven digits.
  EXPECT_EQ(formatNumber(1e10f), "1e+10");
  EXPECT_EQ(formatNumber(0.9999999f), "0.9999999");
}

// The whole text must be the number: a trailing letter, a leading space or a decimal comma refuses
// it. "1e99" is well formed but too large for a float, so it is refused like "inf".
TEST(NumberFormat, RejectsTextThatIsNotOneFiniteNumber) {
  for (const char* text : {"", "abc", "1.5x", " 1", "1,5", "inf", "nan", "1e99"})
    EXPECT_FALSE(parseNumber(text)) << "'" << text << "'";
}

// The fields are the placement counter, the number of bombs, then four per bomb: x, y, its counter
// and its cell. Two bombs make 2 + 4 * 2 = 10 fields. The writer uses "2,5" for a cell, while the
// reader also takes the older "Block_2_5", so old saves still load.
TEST(BoomStateString, TenFieldExampleRoundTrips) {
  const BoomState state{3, {{-1.25f, 0.5f, 7, {2, 5}}, {0.75f, -2.0f, 4, {6, 1}}}};
  const std::string text = formatBoomState(state);
  EXPECT_EQ(text, "3*2*-1.25*0.5*7*2,5*0.75*-2*4*6,1") << "a bomb's cell, not the name of its picture";
  BoomStateRead read = readBoomState(text);
  EXPECT_TRUE(read.intact());
  EXPECT_EQ(read.state, state);
  // As earlier versions wrote it, with the cell pictures' names.
  BoomStateRead older = readBoomState("3*2*-1.25*0.5*7*Block_2_5*0.75*-2*4*Block_6_1");
  EXPECT_TRUE(older.intact());
  EXPECT_EQ(older.state, state);
}

// The reader's bounds are the boom mode's own rules.
static_assert(kPlacementsPerBomb == BoomMode::MaxCountPlaceBlock);

// Both ends of a bomb's counter, 1 and kBombCounter, and a placement counter at its top must pass
// unrepaired. A stricter reader would report a normal save as damaged.
TEST(BoomStateString, TheEdgesOfWhatTheGameReachesAreIntact) {
  EXPECT_EQ(BoomDetail().maxBoomCount, kBombCounter);
  const BoomState edges{kPlacementsPerBomb, {{0, 0, 1, {0, 0}}, {0, 0, kBombCounter, {9, 9}}}};
  BoomStateRead read = readBoomState(formatBoomState(edges));
  EXPECT_TRUE(read.intact());
  EXPECT_EQ(read.state, edges);
}

// Empty text means nothing was stored, so it reads as the default state and does not count as
// damage.
TEST(BoomStateString, NoBombsAndNoTextAreBothIntact) {
  EXPECT_EQ(formatBoomState({5, {}}), "5*0");
  EXPECT_EQ(readBoomState("5*0").state, (BoomState{5, {}}));
  BoomStateRead none = readBoomState("");
  EXPECT_TRUE(none.intact());
  EXPECT_EQ(none.state, BoomState{});
}

// Damage is contained as narrowly as the text allows. A field count that doesn't match the bomb
// count drops all bombs, since fields can't be matched to bombs any more; one bad field drops only
// its own bomb. The placement counter is kept apart from both: it is clamped to 0..5, so 6 becomes
// 5 and -1 becomes 0, and unreadable text gives 0.
TEST(BoomStateString, KeepsWhatCanBeReadOfDamagedText) {
  const BombRecord a{-1.25f, 0.5f, 7, {2, 5}}, b{0.75f, -2.0f, 4, {6, 1}};
  struct Case {
    const char* what;
    const char* text;
    BoomState kept;
  };
  // Some rows guard against integer wrapping. 4294967300 is 2^32 + 4, which cut to 32 bits would
  // pass as a valid counter of 4. A bomb count of 2147483647 times four fields overflows 32 bits,
  // so the count has to be checked without that product wrapping. When two bombs share a cell, the
  // first one read stays.
  const Case cases[] = {
      {"a field missing", "3*2*-1.25*0.5*7*Block_2_5*0.75*-2*4", {3, {}}},
      {"a field too many", "3*2*-1.25*0.5*7*Block_2_5*0.75*-2*4*Block_6_1*9", {3, {}}},
      {"bomb count missing", "3", {3, {}}},
      {"bomb count not a number", "3*two*-1.25*0.5*7*Block_2_5", {3, {}}},
      {"counter not a number", "3*2*-1.25*0.5*seven*Block_2_5*0.75*-2*4*Block_6_1", {3, {b}}},
      {"position not a number", "3*2*-1.25*0.5*7*Block_2_5*x*-2*4*Block_6_1", {3, {a}}},
      {"name not a cell", "3*2*-1.25*0.5*7*Cell_2_5*0.75*-2*4*Block_6_1", {3, {b}}},
      {"placement counter not a number", "x*2*-1.25*0.5*7*Block_2_5*0.75*-2*4*Block_6_1", {0, {a, b}}},
      {"star at the end", "3*0*", {3, {}}},
      // Numbers no game reaches: each once wrapped around in the boom mode.
      {"placement counter at the top", "2147483647*0", {5, {}}},
      {"placement counter past the bomb's turn", "6*2*-1.25*0.5*7*Block_2_5*0.75*-2*4*Block_6_1", {5, {a, b}}},
      {"placement counter below 0", "-1*0", {0, {}}},
      {"counter at the bottom", "3*2*-1.25*0.5*-2147483648*Block_2_5*0.75*-2*4*Block_6_1", {3, {b}}},
      {"counter run out", "3*2*-1.25*0.5*0*Block_2_5*0.75*-2*4*Block_6_1", {3, {b}}},
      {"counter above a new bomb's", "3*2*-1.25*0.5*10*Block_2_5*0.75*-2*4*Block_6_1", {3, {b}}},
      {"counter past 32 bits", "3*2*-1.25*0.5*7*Block_2_5*0.75*-2*4294967300*Block_6_1", {3, {a}}},
      {"two bombs on one cell", "3*2*-1.25*0.5*7*Block_2_5*0.75*-2*4*Block_2_5", {3, {a}}},
      {"bomb count at the top", "3*2147483647*1*1*1*Block_0_0", {3, {}}},
  };
  for (const Case& c : cases) {
    BoomStateRead read = readBoomState(c.text);
    // Repaired text is reported as damaged even when no bomb was lost, as with a placement counter
    // of 6 clamped to 5.
    EXPECT_FALSE(read.intact()) << c.what;
    EXPECT_EQ(read.state, c.kept) << c.what;
  }
}

// Both spellings put the row first. The parser checks form, not board size: column 12 is accepted,
// so a caller that needs a cell on the board must check that itself. Mixed spellings such as
// "1_2", a wrong case, signs and missing or extra parts are refused.
TEST(StoredCells, RowCommaColumnOrTheOlderBlockRowColumn) {
  for (const char* text : {"9,12", "Block_9_12"}) {
    auto cell = parseStoredCell(text);
    ASSERT_TRUE(cell) << text;
    EXPECT_EQ(*cell, (Cell{9, 12})) << text;
  }
  EXPECT_EQ(storedCellText({9, 12}), "9,12");
  for (const char* text : {"Block_1", "Block_1_2_3", "block_1_2", "Block_-1_2", "Block_a_2", "", "1,", ",2", "1,2,3",
                           "-1,2", "a,2", "1_2"})
    EXPECT_FALSE(parseStoredCell(text)) << text;
}

// 0.4375 is 7/16, exact in binary and short enough for seven digits, so it can be compared with
// plain equality after the round trip. Both ends, 0 and 1, belong to the range.
TEST(TimeFill, ReadsFillsFromZeroToOneOnly) {
  EXPECT_EQ(readTimeFill(formatNumber(0.4375f)), 0.4375f);
  EXPECT_EQ(readTimeFill("0"), 0.0f);
  EXPECT_EQ(readTimeFill("1"), 1.0f);
  for (const char* text : {"", "1.5", "-0.1", "half", "0,5"}) EXPECT_FALSE(readTimeFill(text)) << text;
}

// The flag picks the larger board: false gives the suffix _8, true gives _10, so saves of the two
// sizes never share a key.
TEST(CompanionKeys, CarryTheBoardSize) {
  EXPECT_EQ(companionKey("DataBoomMode", false), "DataBoomMode_8");
  EXPECT_EQ(companionKey("DataTimeMode", true), "DataTimeMode_10");
}

// A prefix test would not be enough: "GamePlay_hex" may save but "GamePlay_help" may not, and of
// the two quit dialogs only the one ending in "Play" may. An empty screen name refuses the save.
TEST(SaveRule, OnlyGameScreensAndTheirOwnDialogsAllowASave) {
  for (const char* name :
       {"GamePlay", "GamePlayTime", "GamePlayBoom", "GamePlay_hex", "Settings-Screen-GamePlay", "Quit-Confirm-Play"})
    EXPECT_TRUE(GameDataManager::saveAllowedOn(name)) << name;
  for (const char* name :
       {"GamePlay_help", "GameOver", "MainScreen", "Quit-Confirm-Game", "RateUs", "SecondChance", ""})
    EXPECT_FALSE(GameDataManager::saveAllowedOn(name)) << name;
}

TEST(PrefRegistry, ListsEveryKeyOnceWithModeKeysPerMode) {
  std::set<std::string> seen;
  // insert() reports false in second for a key already in the set, so a duplicate is named in the
  // failure.
  for (const PrefKey& k : prefRegistry()) EXPECT_TRUE(seen.insert(k.key).second) << "listed twice: " << k.key;
  for (const char* key : {"bestscoreboom", "lastscore_hexa", "Rowboom", "Columntime", "Boomclassic", "Videohexa",
                          "GameDataboom", "DataBoomMode_10", "DataTimeMode_8", "lastOpenedDate"})
    EXPECT_NE(findPrefKey(key), nullptr) << key;
  EXPECT_EQ(findPrefKey("GameData6"), nullptr);  // the mode's name, never its number
  EXPECT_EQ(findPrefKey("lastscoreclassic"), nullptr);
  EXPECT_EQ(findPrefKey("Rowboom")->intDefault, 2);
  EXPECT_EQ(findPrefKey("GameDataclassic")->type, PrefType::String);
}

// A switch the registry misses is a stored key nobody can account for, and a
// default that differs from the reader's tells a tool the wrong state.
TEST(PrefRegistry, ListsEveryPlaySwitchWithTheDefaultItsReaderUses) {
  // A new play switch has to be added to this list by hand, or its registry entry goes unchecked
  // here.
  for (const char* key :
       {PlaySettings::kReduceMotion, PlaySettings::kKeyLegend, PlaySettings::kHighContrast, PlaySettings::kLargeGems}) {
    SCOPED_TRACE(key);
    const PrefKey* entry = findPrefKey(key);
    // Stops the test here if the key is missing, because the lines below read through the pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->type, PrefType::Int);
    // The registry stores the default as an integer while the reader gives a bool, so true must be
    // listed as 1 and false as 0.
    EXPECT_EQ(entry->intDefault, PlaySettings::defaultOf(key) ? 1 : 0);
    EXPECT_TRUE(entry->flushed);
  }
}

}  // namespace
}  // namespace varnel
