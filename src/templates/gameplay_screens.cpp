#include <cmath>

#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "gameplay/game_play.h"
#include "gameplay/pause_panel.h"
#include "modes/boom_mode.h"
#include "platform/button.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "platform/physics2d.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "templates/catalogues.h"
#include "templates/geometry.h"
#include "presentation/theme_manager.h"
#include "shell/screen_safe_helper.h"
#include "templates/screen_templates.h"
#include "templates/switch_buttons.h"
#include "templates/themed.h"
#include "templates/ui_builder.h"
#include "tutorial/classic_help_gameplay.h"
#include "tutorial/help_patterns.h"

namespace varnel {

namespace {

constexpr float kBoardY = 40;

GamePlay* gp(plat::Node* root) { return root->getComponent<GamePlay>(); }

// One cell: a slot background showing the empty look, the cell itself and
// its preview overlay as first child.
void addCell(plat::Scene& s, plat::Node* board, int r, int c, plat::Vec2 pos, plat::Vec2 size, bool hex) {
  const std::string rc = std::to_string(r) + "_" + std::to_string(c);
  const std::string cellSprite = hex ? "cell_hex" : "cell";
  const plat::Vec2 inner{size.x - (hex ? 3.0f : 4.0f), size.y - (hex ? 3.0f : 4.0f)};
  plat::Node* slot = ui::box(s, board, "Slot_" + rc, inner, pos);
  ui::image(slot, cellSprite, BlockManager::kThemeColors[0]);
  plat::Node* cell = ui::box(s, board, "Block_" + rc, inner, pos);
  auto* img = ui::image(cell, "");
  img->emptySprite = cellSprite;
  if (hex) {
    auto* poly = cell->addComponent<plat::PolygonCollider2D>();
    const float hw = size.x / 2, hh = size.y / 2;
    poly->points = {{0, hh}, {hw, hh / 2}, {hw, -hh / 2}, {0, -hh}, {-hw, -hh / 2}, {-hw, hh / 2}};
  } else {
    auto* box = cell->addComponent<plat::BoxCollider2D>();
    box->size = size;
  }
  plat::Node* overlay = ui::box(s, cell, "Overlay", inner);
  ui::image(overlay, hex ? "overlay_hex" : "overlay", plat::Color::clear());
}

plat::Node* squareBoard(plat::Scene& s, plat::Node* parent, const std::string& name, int n, float cellSize) {
  const float side = n * cellSize;
  plat::Node* board = ui::box(s, parent, name, {side + 28, side + 28}, {0, kBoardY});
  ui::image(board, "board_panel");
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      addCell(s, board, r, c, {(c - (n - 1) / 2.0f) * cellSize, ((n - 1) / 2.0f - r) * cellSize}, {cellSize, cellSize},
              false);
  auto* bm = board->addComponent<BlockManager>();
  bm->TotalRows = n;
  bm->TotalColumns = n;
  return board;
}

plat::Node* hexBoard(plat::Scene& s, plat::Node* parent) {
  plat::Node* board = ui::box(s, parent, "BlockBoard", {9 * geom::kHexW + 40, 8 * 0.75f * geom::kHexH + geom::kHexH + 40},
                              {0, kBoardY});
  ui::image(board, "board_panel_hex");
  for (int r = 0; r < 9; ++r)
    for (int c = std::max(0, r - 4); c <= std::min(8, r + 4); ++c)
      addCell(s, board, r, c, geom::hexCell(float(r), float(c)), {geom::kHexW, geom::kHexH}, true);
  auto* bm = board->addComponent<BlockManager>();
  bm->TotalRows = 9;
  bm->TotalColumns = 9;
  bm->setHex(true);
  bm->GemSprites = {"GemBlueHex", "GemDarkHex", "GemGreenHex", "GemPinkHex", "GemYellowHex", "GemRedHex"};
  return board;
}

void topBar(plat::Scene& s, plat::Node* content, plat::Node* root) {
  plat::Node* bar = ui::box(s, content, "TopBar", {720, 170});
  ui::anchorTop(bar, 95);
  // Below a notch, when the screen has one.
  auto* safe = bar->addComponent<ScreenSafeHelper>();
  safe->tallScreen = true;
  if (plat::Engine* e = s.engine())
    safe->ratio = ScreenSafeHelper::pixelsPerCanvasUnit(e->screen().width(), e->screen().height());
  plat::Button* pause =
      ui::iconButton(s, bar, "PauseButton", "icon_pause", 92, {-290, 0}, [root] { gp(root)->OnPauseButtonPressed(); });
  themeImage(&pause->node(), plat::Color{0.25f, 0.30f, 0.55f, 1}, plat::Color{0.36f, 0.46f, 0.82f, 1});
  plat::Node* best = ui::box(s, bar, "Best", {200, 70}, {250, 20});
  ui::image(best, "badge", plat::Color{0.08f, 0.10f, 0.24f, 0.75f});
  themeImage(best, plat::Color{0.08f, 0.10f, 0.24f, 0.75f}, plat::Color{1, 1, 1, 0.9f});
  plat::Node* crown = ui::box(s, best, "Crown", {40, 40}, {-66, 0});
  ui::image(crown, "icon_crown", ui::palette().accent);
  gp(root)->txtBestScore = ui::text(s, best, "txtBestScore", "0", 34, {130, 60}, {20, 0}, ui::palette().accent)
                               ->ref<plat::Text>();
  themeText(&gp(root)->txtBestScore->node(), ui::palette().accent, plat::Color{0.78f, 0.50f, 0.04f, 1});
  // Drawn at twice the size and shown at half scale, so the count-up can pop it.
  plat::Text* score = ui::text(s, bar, "txtScore", "0", 200, {600, 220}, {0, -6});
  score->node().setLocalScale({0.5f, 0.5f, 1});
  themeText(&score->node(), plat::Color::white(), plat::Color{0.16f, 0.20f, 0.40f, 1});
  gp(root)->txtScore = score->ref<plat::Text>();
}

void tray(plat::Scene& s, plat::Node* content, plat::Node* root) {
  plat::Node* next = ui::box(s, content, "NextBlocks", {720, 240}, {0, -470});
  ui::image(next, "tray_bar", plat::Color{1, 1, 1, 0.9f});
  themeImage(next, plat::Color{1, 1, 1, 0.9f}, plat::Color{0.50f, 0.58f, 0.86f, 0.55f});
  for (int i = 0; i < 3; ++i) {
    plat::Node* slot = ui::box(s, next, "objcontainer" + std::to_string(i + 1), {220, 220}, {(i - 1) * 225.0f, 40});
    ui::image(slot, "", plat::Color::clear(), true);
    slot->addComponent<plat::BoxCollider2D>()->size = {220, 220};
  }
  gp(root)->NextBlocks = next->ref();
  auto* t = root->addComponent<BlockTrayManager>();
  t->blockContainer = next->ref();
}

void pausePanel(plat::Scene& s, plat::Node* content, plat::Node* root) {
  plat::Node* panel = ui::stretch(s, content, "GamePause");
  panel->addComponent<PausePanel>();
  plat::Node* dim = ui::stretch(s, panel, "Backdrop");
  ui::image(dim, "", ui::palette().dim, true);
  plat::Node* box = ui::box(s, panel, "Panel", {560, 760}, {0, 40});
  ui::image(box, "panel", plat::Color{0.16f, 0.19f, 0.36f, 1}, true);
  themed::panel(box);
  themed::title(&ui::text(s, box, "Title", "Paused", 64, {500, 90}, {0, 290})->node());
  ui::button(s, box, "ContinueButton", "button_pill_green", {400, 104}, {0, 150}, "Continue",
             [root] { gp(root)->OnContinueButtonPressed(); });
  ui::button(s, box, "RestartButton", "button_pill_blue", {400, 104}, {0, 20}, "Restart",
             [root] { gp(root)->OnRestartButtonPressed(); });
  ui::button(s, box, "HomeButton", "button_pill_orange", {400, 104}, {0, -110}, "Home",
             [root] { gp(root)->OnHomeButtonPressed(); });
  switchButtons(s, box, {0, -255});
}

plat::Node* gameplayRoot(plat::Scene& s, plat::Node* parent, const std::string& name) {
  plat::Node* root = ui::stretch(s, parent, name);
  root->setActive(false);
  // The background takes every press that nothing above it takes, so the
  // screen's controller hears all of them.
  ui::image(root, "background_dark", plat::Color::white(), true);
  themeImage(root, plat::Color::white(), plat::Color::white(), "background_dark", "background_light");
  root->addComponent<GamePlay>();
  return root;
}

plat::Node* buildSquare(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = gameplayRoot(s, parent, "GamePlay");
  plat::Node* content = ui::stretch(s, root, "GamePlay-Content");
  topBar(s, content, root);
  plat::Node* b10 = squareBoard(s, content, "BlockBoard", 10, geom::kCell10);
  plat::Node* b8 = squareBoard(s, content, "BlockBoard8", 8, geom::kCell8);
  b10->setActive(false);
  b8->setActive(false);
  gp(root)->board_10 = b10->ref();
  gp(root)->board_8 = b8->ref();
  tray(s, content, root);
  auto* t = root->getComponent<BlockTrayManager>();
  t->blockList = catalogues().square;
  t->templateFolder = "Pieces/square/";
  pausePanel(s, content, root);
  return root;
}

plat::Node* buildHex(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = gameplayRoot(s, parent, "GamePlay_hex");
  plat::Node* content = ui::stretch(s, root, "GamePlay-Content");
  topBar(s, content, root);
  hexBoard(s, content);
  gp(root)->column1List = catalogues().hexLayout.column1List;
  gp(root)->column2List = catalogues().hexLayout.column2List;
  tray(s, content, root);
  auto* t = root->getComponent<BlockTrayManager>();
  t->blockList = catalogues().hex;
  t->templateFolder = "Pieces/hex/";
  pausePanel(s, content, root);
  return root;
}

// A bomb: the bomb picture over a cell with its countdown on the white face.
plat::Node* bomb(plat::Scene& s, plat::Node* parent) {
  const float side = geom::kCell10;
  plat::Node* root = ui::box(s, parent, "Bee", {side, side});
  root->setActive(false);
  ui::image(root, "bomb_overlay");
  auto* detail = root->addComponent<BoomDetail>();
  // The face sits a little left of and below the picture's centre.
  detail->txt_boom = ui::text(s, root, "txt_boom", "9", side * 0.36f, {side * 0.5f, side * 0.4f},
                              {-side * 0.03f, -side * 0.09f}, plat::Color{0.10f, 0.11f, 0.20f, 1})
                         ->ref<plat::Text>();
  return root;
}

// The square game with bombs: a layer for them over the boards (under the
// tray, so a held piece passes over them) and the banner the bees bring.
plat::Node* buildBoom(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = buildSquare(s, parent);
  root->setName("GamePlayBoom");
  plat::Node* content = root->findChild("GamePlay-Content");
  plat::Node* bombs = ui::box(s, content, "PlaceBoom", {720, 720}, {0, kBoardY});
  if (plat::Node* tray = content->findChild("NextBlocks")) bombs->setSiblingIndex(tray->siblingIndex());
  plat::Node* banner = ui::box(s, content, "BeeText", {420, 130}, {0, kBoardY});
  ui::image(banner, "badge", plat::Color{0.70f, 0.16f, 0.14f, 0.95f});
  ui::text(s, banner, "Text", "Boom!", 84, {400, 120}, {0, 2}, ui::palette().accent);
  banner->setActive(false);
  if (plat::Node* pause = content->findChild("GamePause")) banner->setSiblingIndex(pause->siblingIndex());
  auto* boom = root->addComponent<BoomMode>();
  boom->placeBoom = bombs->ref();
  boom->beeTextAnimation = banner->ref();
  return root;
}

// The guided first game: a normal gameplay screen with the hand, the
// highlight frame and the steps' patterns.
plat::Node* withHelp(plat::Scene& s, plat::Node* root, bool hex) {
  root->setName("GamePlay_help");
  plat::Node* content = root->findChild("GamePlay-Content");
  // The guided game has nothing to restart: the pause panel offers to go on or home.
  if (plat::Node* panel = content->find("GamePause/Panel")) {
    if (plat::Node* restart = panel->findChild("RestartButton")) restart->setActive(false);
    if (plat::Node* home = panel->findChild("HomeButton")) home->setAnchoredPosition({0, 20});
  }
  // The board shows only the cells each step draws; until the first step
  // draws its own, no empty cell shows.
  for (plat::Node* board : content->children())
    if (board->getComponent<BlockManager>())
      for (plat::Node* cell : board->children())
        if (cell->name().rfind("Slot_", 0) == 0) cell->setActive(false);
  plat::Node* tray = content->findChild("NextBlocks");
  // Over the board, under the tray and the held piece.
  plat::Node* frame = ui::box(s, content, "img-rect", {224, 92}, {0, kBoardY});
  ui::image(frame, "help_frame", ui::palette().accent);
  frame->setActive(hex);
  if (tray) frame->setSiblingIndex(tray->siblingIndex());
  // Over the tray; the fingertip is the point that travels.
  plat::Node* hand = ui::box(s, content, "img-hand", {112, 156});
  ui::image(hand, "hand_pointer");
  hand->rect().pivot = {36.0f / 112.0f, 1.0f - 6.0f / 156.0f};
  hand->setActive(false);
  if (plat::Node* pause = content->findChild("GamePause")) hand->setSiblingIndex(pause->siblingIndex());

  auto* help = root->addComponent<ClassicHelp_Gameplay>();
  if (hex) {
    help->Help1List = hexHelpList(1);
    help->Help2List = hexHelpList(0);
    help->Help3List = hexHelpList(2);
    help->Help1ListHex = hexHelpCells(1);
    help->Help2ListHex = hexHelpCells(0);
    help->Help3ListHex = hexHelpCells(2);
    // Along the gap: the upright bar's cells climb at 60 degrees, the lying bar's run flat.
    help->hexFrames = {{{60, {224, 92}}, {0, {224, 92}}}};
    help->Gems = {"GemBlueHex", "GemDarkHex", "GemGreenHex", "GemPinkHex", "GemYellowHex", "GemRedHex"};
  } else {
    help->Help1List = squareHelpList(1);
    help->Help2List = squareHelpList(0);
    help->Help3List = squareHelpList(2);
    help->Gems = {"GemBlue", "GemDark", "GemGreen", "GemPink", "GemYellow", "GemRed"};
  }
  help->gem = help->Gems.front();
  return root;
}

}  // namespace

void registerGameplayScreens(plat::Resources& resources) {
  resources.registerTemplate("UIScreens/GamePlay_help",
                             [](plat::Scene& s, plat::Node* p) { return withHelp(s, buildSquare(s, p), false); });
  resources.registerTemplate("UIScreens/GamePlay_hex_help",
                             [](plat::Scene& s, plat::Node* p) { return withHelp(s, buildHex(s, p), true); });
  resources.registerTemplate("UIScreens/GamePlay", buildSquare);
  resources.registerTemplate("UIScreens/GamePlay_hex", buildHex);
  resources.registerTemplate("UIScreens/GamePlayBoom", buildBoom);
  resources.registerTemplate("Objects/Bee", bomb);
}

}  // namespace varnel
