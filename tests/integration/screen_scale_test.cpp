// The board and a held piece follow the screen's shape, the mode and the
// board size: the board takes nearly the whole width of a portrait screen
// and nearly the whole height of a wide one, and a held piece's cells lie
// exactly over the board's cells they would fill.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/camera.h"
#include "game_fixture.h"

namespace varnel {
namespace {

using nlohmann::json;
using testing_support::GameFixture;

struct ScaleCase {
  const char* name;
  int width, height;
  const char* mode;
  int board;
  const char* piece;
};

class ScreenScale : public GameFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScreenScale, TheBoardFillsTheScreenAndAHeldPieceMatchesItsCells) {
  const ScaleCase& c = GetParam();
  boot(c.mode, c.board);
  run("resize " + std::to_string(c.width) + " " + std::to_string(c.height));
  run("frames 2");
  const json layout = dump().at("layout");
  const float boardW = layout.at("board").at(2).get<float>(), boardH = layout.at("board").at(3).get<float>();
  if (c.width < c.height) {
    // The hexagon's panel is wider than tall; both are held to the width.
    EXPECT_GE(boardW, 0.92f * float(c.width)) << "of the width";
  } else {
    EXPECT_GE(boardH, 0.85f * float(c.height)) << "of the height";
  }

  putPiece(0, c.piece);
  run("drag 0 4 4");
  Block* b = blockIn(0);
  ASSERT_NE(b, nullptr);
  BlockManager* board = BlockManager::instance();
  ASSERT_NE(board, nullptr);
  const plat::Camera& cam = engine->camera();
  const plat::Vec2 c00 = cam.worldToScreen(board->node().findChild("Block_0_0")->worldCentre());
  const plat::Vec2 c01 = cam.worldToScreen(board->node().findChild("Block_0_1")->worldCentre());
  const float pitch = std::fabs(c01.x - c00.x);
  ASSERT_GT(pitch, 10.0f);
  // Each of the held piece's cells over the board cell it would fill.
  plat::Node* container = pieceIn(0)->findChild("blocksContainer");
  ASSERT_NE(container, nullptr);
  const auto& cells = b->ObjectDetails.objectBlocksids;
  for (size_t k = 0; k < cells.size(); ++k) {
    plat::Node* cell = container->findChild("block_" + std::to_string(k));
    ASSERT_NE(cell, nullptr);
    plat::Node* under = board->node().findChild("Block_" + std::to_string(4 + cells[k].rowID) + "_" +
                                                std::to_string(4 + cells[k].columnId));
    ASSERT_NE(under, nullptr);
    const plat::Vec2 a = cam.worldToScreen(cell->worldCentre()), u = cam.worldToScreen(under->worldCentre());
    EXPECT_NEAR(a.x, u.x, pitch * 0.04f) << "cell " << k;
    EXPECT_NEAR(a.y, u.y, pitch * 0.04f) << "cell " << k;
  }
  run("drop");
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenScale,
                         ::testing::Values(ScaleCase{"Phone8", 390, 844, "classic", 8, "BarH3"},
                                           ScaleCase{"Phone10", 390, 844, "classic", 10, "BarV3"},
                                           ScaleCase{"PhoneHex", 390, 844, "hexa", 8, "HexBarDiag3"},
                                           ScaleCase{"Tall8", 720, 1440, "classic", 8, "Square2"},
                                           ScaleCase{"Reference8", 720, 1280, "classic", 8, "BarH3"},
                                           ScaleCase{"Reference10", 720, 1280, "classic", 10, "BarH3"},
                                           ScaleCase{"ReferenceHex", 720, 1280, "hexa", 8, "HexTriangleDown"},
                                           ScaleCase{"ReferenceTime", 720, 1280, "time", 8, "BarH3"},
                                           ScaleCase{"Wide8", 1280, 720, "classic", 8, "BarV3"},
                                           ScaleCase{"WideHex", 1920, 1080, "hexa", 8, "HexBarRow3"},
                                           ScaleCase{"WidePhone", 844, 390, "boom", 10, "Square2"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnel
