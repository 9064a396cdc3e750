/*
 * Supplies the gem name and colour for each dealt colour, through one registered instance that
 * fills its empty tables with built-in ones when it wakes.
 */
#include "board/game_block_colors.h"

#include "engine/node.h"
#include "engine/scene.h"

namespace varnel {

namespace {
plat::Ref<GameBlockColors> g_instance;

// The suffix picks the image set: "Hex" turns GemPink into GemPinkHex. Rows follow the enum's
// values 0 to 5, so a row's index equals its colour's number.
std::vector<colorData> table(const char* suffix) {
  // Colour names 0..5 each get a distinct gem; BROWN is never dealt.
  struct Entry {
    BlockColorName name;
    const char* hex;
    const char* gem;
  };
  static const Entry entries[] = {
      {BlockColorName::PINK, "#F06BB4", "GemPink"},     {BlockColorName::GREEN, "#5BD16B", "GemGreen"},
      {BlockColorName::BLUE, "#4C8DF6", "GemBlue"},     {BlockColorName::GREENBLUE, "#6D5BD0", "GemDark"},
      {BlockColorName::YELLOW, "#FFC93C", "GemYellow"}, {BlockColorName::ORANGE, "#F0523F", "GemRed"},
  };
  std::vector<colorData> out;
  for (const Entry& e : entries) {
    plat::Color c = plat::Color::white();
    plat::Color::parseHex(e.hex, c);
    out.push_back({e.name, c, std::string(e.gem) + suffix});
  }
  return out;
}
}  // namespace

GameBlockColors* GameBlockColors::instance() { return g_instance.get(); }

std::vector<colorData> GameBlockColors::defaultSquareTable() { return table(""); }
std::vector<colorData> GameBlockColors::defaultHexTable() { return table("Hex"); }

void GameBlockColors::awake() {
  if (g_instance) {
    // A second instance removes its whole node, not just this component, and the first keeps its
    // tables.
    scene().destroy(&node());
    return;
  }
  g_instance = ref<GameBlockColors>();
  // Tables filled before waking are kept.
  if (DarkThemeBlockColorData.empty()) DarkThemeBlockColorData = defaultSquareTable();
  if (DarkThemeHexColorData.empty()) DarkThemeHexColorData = defaultHexTable();
}

void GameBlockColors::onDestroy() {
  // A duplicate being destroyed must not unregister the first.
  if (g_instance.get() == this) g_instance.reset();
}

}  // namespace varnel
