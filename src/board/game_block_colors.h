#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace varnel {

enum class BlockColorName { PINK = 0, GREEN = 1, BLUE = 2, GREENBLUE = 3, YELLOW = 4, ORANGE = 5, BROWN = 6 };

struct colorData {
  BlockColorName blockColorName = BlockColorName::PINK;
  plat::Color color;
  std::string GemSprite;  // gem image name
};

// The colour tables pieces take their gems from; one for the whole run.
class GameBlockColors : public plat::Component {
 public:
  static GameBlockColors* instance();

  std::vector<colorData> DarkThemeBlockColorData;
  std::vector<colorData> DarkThemeHexColorData;

  // The tables the game ships with.
  static std::vector<colorData> defaultSquareTable();
  static std::vector<colorData> defaultHexTable();

 protected:
  void awake() override;
  void onDestroy() override;
};

}  // namespace varnel
