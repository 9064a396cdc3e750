#include <cmath>
#include <optional>

#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/physics2d.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "gameplay/pause_panel.h"
#include "modes/boom_mode.h"
#include "modes/timer_mode.h"
#include "presentation/clear_row.h"
#include "presentation/effect_manager.h"
#include "presentation/game_layout.h"
#include "presentation/play_settings.h"
#include "presentation/popup.h"
#include "presentation/sfx.h"
#include "presentation/theme_manager.h"
#include "rewards/booster_manager.h"
#include "rules/game_setup.h"
#include "shell/input_manager.h"
#include "shell/main_screen.h"
#include "shell/screen_safe_helper.h"
#include "templates/geometry.h"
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
  // The names are for people and the driver's taps; the cell's BoardCell says which cell it is.
  const std::string rc = std::to_string(r) + "_" + std::to_string(c);
  const std::string cellSprite = hex ? "cell_hex" : "cell";
  const plat::Vec2 inner{size.x - (hex ? 3.0f : 4.0f), size.y - (hex ? 3.0f : 4.0f)};
  plat::Node* slot = ui::box(s, board, "Slot_" + rc, inner, pos);
  ui::image(slot, cellSprite, BlockManager::kThemeColors[0]);
  plat::Node* cell = ui::box(s, board, "Block_" + rc, inner, pos);
  auto* img = ui::image(cell, "");
  img->emptySprite = cellSprite;
  auto* which = cell->addComponent<BoardCell>();
  which->cell = {r, c};
  which->slot = slot->ref();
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

// The cells are those of the board's one definition (boardShape).
plat::Node* squareBoard(plat::Scene& s, plat::Node* parent, const std::string& name, BoardKind kind, float cellSize) {
  const BoardModel shape = boardShape(kind);
  const int n = shape.rows();
  const float side = n * cellSize;
  plat::Node* board = ui::box(s, parent, name, {side + 28, side + 28}, {0, kBoardY});
  ui::image(board, "board_panel");
  for (Cell c : shape.cells())
    addCell(s, board, c.row, c.col, {(c.col - (n - 1) / 2.0f) * cellSize, ((n - 1) / 2.0f - c.row) * cellSize},
            {cellSize, cellSize}, false);
  board->addComponent<BlockManager>()->setKind(kind);
  return board;
}

plat::Node* hexBoard(plat::Scene& s, plat::Node* parent) {
  plat::Node* board = ui::box(s, parent, "BlockBoard",
                              {9 * geom::kHexW + 40, 8 * 0.75f * geom::kHexH + geom::kHexH + 40}, {0, kBoardY});
  ui::image(board, "board_panel_hex");
  const BoardModel shape = boardShape(BoardKind::hex);
  for (Cell c : shape.cells())
    addCell(s, board, c.row, c.col, geom::hexCell(float(c.row), float(c.col)), {geom::kHexW, geom::kHexH}, true);
  auto* bm = board->addComponent<BlockManager>();
  bm->setKind(BoardKind::hex);
  bm->GemSprites = {"GemBlueHex", "GemDarkHex", "GemGreenHex", "GemPinkHex", "GemYellowHex", "GemRedHex"};
  return board;
}

void topBar(plat::Scene& s, plat::Node* content, plat::Node* root) {
  // Its place, below a notch when the screen has one, is the screen
  // layout's (GameScreenLayout).
  plat::Node* bar = ui::box(s, content, "TopBar", {720, 170});
  ui::anchorTop(bar, 95);
  plat::Button* pause =
      ui::iconButton(s, bar, "PauseButton", "icon_pause", 92, {-290, 0}, [root] { gp(root)->OnPauseButtonPressed(); });
  themeImage(&pause->node(), plat::Color{0.25f, 0.30f, 0.55f, 1}, plat::Color{0.36f, 0.46f, 0.82f, 1});
  plat::Node* best = ui::box(s, bar, "Best", {200, 70}, {250, 20});
  ui::image(best, "badge", plat::Color{0.08f, 0.10f, 0.24f, 0.75f});
  themeImage(best, plat::Color{0.08f, 0.10f, 0.24f, 0.75f}, plat::Color{1, 1, 1, 0.9f});
  plat::Node* crown = ui::box(s, best, "Crown", {40, 40}, {-66, 0});
  ui::image(crown, "icon_crown", ui::palette().accent);
  gp(root)->txtBestScore =
      ui::text(s, best, "txtBestScore", plat::Label::number(0), 34, {130, 60}, {20, 0}, ui::palette().accent)
          ->ref<plat::Text>();
  themeText(&gp(root)->txtBestScore->node(), ui::palette().accent, plat::Color{0.78f, 0.50f, 0.04f, 1});
  // Drawn at twice the size and shown at half scale, so the count-up can pop it.
  plat::Text* score = ui::text(s, bar, "txtScore", plat::Label::number(0), 200, {600, 220}, {0, -6});
  score->node().setLocalScale({0.5f, 0.5f, 1});
  themeText(&score->node(), plat::Color::white(), plat::Color{0.16f, 0.20f, 0.40f, 1});
  gp(root)->txtScore = score->ref<plat::Text>();
}

void tray(plat::Scene& s, plat::Node* content, plat::Node* root) {
  plat::Node* next = ui::box(s, content, "NextBlocks", {720, 240}, {0, -470});
  // A frame for whatever shape the layout gives the tray: its corners keep
  // their size.
  plat::Image* frame = ui::image(next, "tray_bar", plat::Color{1, 1, 1, 0.9f});
  frame->sliceBorder = 56;
  frame->sliceScale = 0.8f;
  themeImage(next, plat::Color{1, 1, 1, 0.9f}, plat::Color{0.50f, 0.58f, 0.86f, 0.55f});
  for (int i = 0; i < 3; ++i) {
    // The slots take presses by their hit areas, which the layout sizes to
    // their part of the tray (the press reaches the screen's background).
    plat::Node* slot = ui::box(s, next, "objcontainer" + std::to_string(i + 1), {220, 220}, {(i - 1) * 225.0f, 40});
    ui::image(slot, "", plat::Color::clear(), false);
    slot->addComponent<plat::BoxCollider2D>()->size = {220, 220};
  }
  gp(root)->NextBlocks = next->ref();
  auto* t = root->addComponent<BlockTrayManager>();
  t->blockContainer = next->ref();
}

BoosterManager* boosters(plat::Node* root) { return root->getComponent<BoosterManager>(); }

// A booster button's handler: through the input gate, with the click.
std::function<void()> gated(plat::Node* root, void (BoosterManager::*fn)()) {
  return [root, fn] {
    if (!InputManager::gate()) return;
    playSfx(root->scene(), "SFX_ButtonClick");
    (boosters(root)->*fn)();
  };
}

// A round booster button: its icon in the child "Image" and its stock on a badge.
plat::Button* boosterButton(plat::Scene& s, plat::Node* bar, const std::string& name, const std::string& icon,
                            plat::Color base, float x, std::function<void()> onClick, plat::Ref<plat::Text>& count) {
  // Large enough to tap on a phone.
  constexpr float kSize = 88;
  plat::Button* b = ui::button(s, bar, name, "button_round", {kSize, kSize}, {x, 0}, {}, std::move(onClick), base);
  // Rings the button while its booster is armed.
  plat::Node* ring = ui::box(s, &b->node(), "Selected", {kSize + 10, kSize + 10});
  ui::image(ring, "ring", ui::palette().accent);
  ring->setActive(false);
  ui::image(ui::box(s, &b->node(), "Image", {kSize * 0.56f, kSize * 0.56f}), icon);
  plat::Node* badge = ui::box(s, &b->node(), "Badge", {38, 38}, {kSize * 0.36f, kSize * 0.36f});
  ui::image(badge, "button_round", ui::palette().accent);
  count = ui::text(s, badge, "Count", plat::Label::number(2), 24, {38, 38}, {0, 1}, plat::Color{0.12f, 0.10f, 0.20f, 1})
              ->ref<plat::Text>();
  return b;
}

// The booster bar between the board and the tray, the video offer and the
// reward notice.
void boosterBar(plat::Scene& s, plat::Node* content, plat::Node* root) {
  auto* bm = root->addComponent<BoosterManager>();
  plat::Node* bar = ui::box(s, content, "BoosterBar", {720, 76}, {0, -318});
  bm->btnBoom = boosterButton(s, bar, "btnBoom", "icon_bomb", plat::Color{0.86f, 0.30f, 0.32f, 1}, -240,
                              gated(root, &BoosterManager::ShowPopUpVideoBoom), bm->textBoom)
                    ->ref<plat::Button>();
  bm->btnClearRow = boosterButton(s, bar, "btnClearRow", "icon_row", plat::Color{0.22f, 0.62f, 0.86f, 1}, -80,
                                  gated(root, &BoosterManager::ShowPopUpClearRow), bm->textClearRow)
                        ->ref<plat::Button>();
  bm->btnClearColumn = boosterButton(s, bar, "btnClearColumn", "icon_column", plat::Color{0.30f, 0.72f, 0.46f, 1}, 80,
                                     gated(root, &BoosterManager::ShowPopUpClearColumn), bm->textClearColumn)
                           ->ref<plat::Button>();
  bm->btnVideo = boosterButton(s, bar, "btnVideo", "icon_undo", plat::Color{0.62f, 0.42f, 0.86f, 1}, 240,
                               gated(root, &BoosterManager::ShowPopUpUndo), bm->textVideo)
                     ->ref<plat::Button>();

  // The bomb as it falls on its cell; the bomb booster shows it there.
  plat::Node* hammer = ui::box(s, content, "HammerBreakBlock", {72, 72});
  ui::image(hammer, "button_round", plat::Color{0.86f, 0.30f, 0.32f, 1});
  ui::image(ui::box(s, hammer, "Image", {44, 44}), "icon_bomb");
  hammer->setActive(false);
  gp(root)->hammerBreakBlock = hammer->ref();

  // Says what the armed booster waits for, under the score; it moves with
  // the top bar below a notch.
  plat::Node* top = content->findChild("TopBar");
  plat::Node* hint = top ? ui::box(s, top, "BoosterHint", {460, 56}, {0, -137})
                         : ui::box(s, content, "BoosterHint", {460, 56}, {0, kBoardY + 368});
  ui::image(hint, "badge", plat::Color{0.08f, 0.10f, 0.24f, 0.85f});
  themeImage(hint, plat::Color{0.08f, 0.10f, 0.24f, 0.85f}, plat::Color{1, 1, 1, 0.92f});
  bm->txtArmedHint = ui::text(s, hint, "Text", {}, 30, {440, 50}, {0, 1}, ui::palette().accent)->ref<plat::Text>();
  themeText(&bm->txtArmedHint->node(), ui::palette().accent, plat::Color{0.78f, 0.50f, 0.04f, 1});
  hint->setActive(false);
  bm->armedHint = hint->ref();

  plat::Node* offer = ui::stretch(s, content, "BoosterOffer");
  offer->setActive(false);
  ui::image(ui::stretch(s, offer, "Backdrop"), "", ui::palette().dim, true);
  // Tall enough for a margin under the close button; its top and what it
  // holds stay where they were.
  constexpr float kLower = 15;
  plat::Node* box = ui::box(s, offer, "Panel", {560, 420 + 2 * kLower}, {0, 40 - kLower});
  ui::image(box, "panel", plat::Color{0.16f, 0.19f, 0.36f, 1}, true);
  themed::panel(box);
  bm->txtOfferTitle = ui::text(s, box, "Title", {}, 36, {500, 110}, {0, 130 + kLower})->ref<plat::Text>();
  themed::title(&bm->txtOfferTitle->node());
  bm->btnOfferVideo =
      ui::button(s, box, "VideoButton", "button_pill_green", {380, 100}, {0, 10 + kLower}, plat::tr("Watch video"),
                 [root] {
                   if (!InputManager::gate()) return;
                   playSfx(root->scene(), "SFX_ButtonClick");
                   BoosterManager* b = boosters(root);
                   b->OnBoosterShowAdsPressed(b->BoosterType());
                 })
          ->ref<plat::Button>();
  bm->txtOfferNotice =
      ui::text(s, box, "Notice", {}, 28, {500, 50}, {0, -75 + kLower}, ui::palette().muted)->ref<plat::Text>();
  themed::muted(&bm->txtOfferNotice->node());
  ui::button(s, box, "CloseButton", "button_pill_orange", {300, 84}, {0, -150 + kLower}, plat::tr("Close"),
             gated(root, &BoosterManager::OnCloseOfferPressed));
  bm->popUpOffer = offer->ref();

  plat::Node* reward = ui::box(s, content, "BoosterReward", {420, 96}, {0, -200});
  reward->setActive(false);
  ui::image(reward, "badge", plat::Color{0.08f, 0.10f, 0.24f, 0.9f});
  bm->txtReward = ui::text(s, reward, "Text", {}, 40, {400, 90}, {}, ui::palette().accent)->ref<plat::Text>();
  bm->popUpReward = reward->ref();
}

// The sweep of a row clear: two streaks running along the row from its first
// cell. The column clear turns it a quarter.
plat::Node* buildClearRow(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = ui::box(s, parent, "ClearRow", {80, 80});
  root->setActive(false);
  plat::Node* glow = ui::box(s, root, "Glow", {240, 110});
  ui::image(glow, "glow", plat::Color{1.0f, 0.9f, 0.5f, 0.8f});
  auto* g = glow->addComponent<ClearRow>();
  g->speed = 820;
  g->fadeTime = 0.9f;
  plat::Node* streak = ui::box(s, root, "Streak", {160, 26});
  ui::image(streak, "badge", plat::Color{1, 1, 1, 0.95f});
  auto* k = streak->addComponent<ClearRow>();
  k->speed = 900;
  k->fadeTime = 0.8f;
  return root;
}

// The pause panel: go on, restart, home, the sound, music and theme
// toggles with the rate button, and the play switches as rows of their own.
// Tall and wide layouts (the wide one is placed in gameplayInLandscape).
constexpr float kRestartTallY = 130, kHomeTallY = 10;

void pausePanel(plat::Scene& s, plat::Node* content, plat::Node* root) {
  plat::Node* panel = ui::stretch(s, content, "GamePause");
  panel->addComponent<PausePanel>();
  plat::Node* dim = ui::stretch(s, panel, "Backdrop");
  ui::image(dim, "", ui::palette().dim, true);
  plat::Node* box = ui::box(s, panel, "Panel", {580, 940}, {0, 0});
  ui::image(box, "panel", plat::Color{0.16f, 0.19f, 0.36f, 1}, true);
  themed::panel(box);
  themed::title(&ui::text(s, box, "Title", plat::tr("Paused"), 64, {500, 90}, {0, 380})->node());
  ui::button(s, box, "ContinueButton", "button_pill_green", {420, 104}, {0, 250}, plat::tr("Continue"),
             [root] { gp(root)->pausePanelTap(&GamePlay::OnContinueButtonPressed); });
  ui::button(s, box, "RestartButton", "button_pill_blue", {420, 104}, {0, kRestartTallY}, plat::tr("Restart"),
             [root] { gp(root)->pausePanelTap(&GamePlay::OnRestartButtonPressed); });
  ui::button(s, box, "HomeButton", "button_pill_orange", {420, 104}, {0, kHomeTallY}, plat::tr("Home"),
             [root] { gp(root)->pausePanelTap(&GamePlay::OnHomeButtonPressed); });
  // The three toggles and the rate button share a row.
  switchButtons(s, box, {-64, -122});
  ui::iconButton(
      s, box, "RateButton", "icon_rate", 96, {192, -122}, [root] { gp(root)->OnRateButtonPressed(); },
      plat::Color{0.90f, 0.58f, 0.16f, 1});
  // The switches for players who need them, named as on the settings screen.
  settingRow(s, box, "ReduceMotionButton", PlaySettings::kReduceMotion, plat::tr("Reduce motion"), {440, 88},
             {0, -245});
  settingRow(s, box, "KeyLegendButton", PlaySettings::kKeyLegend, plat::tr("Key legend"), {440, 88}, {0, -350});
}

// The keys' legend along the bottom edge, shown while keys play.
void keyLegend(plat::Scene& s, plat::Node* content) {
  plat::Node* legend = ui::box(s, content, "KeyLegend", {700, 30});
  ui::anchorBottom(legend, 18);
  auto* keys = legend->addComponent<KeyLegend>();
  // TRANSLATORS: the keys' legend; "1 2 3", "Tab", "Enter", "Esc", "B R C" and "U" are the keys pressed.
  keys->oneLine = plat::tr("1 2 3 Tab pick   Arrows move   Enter drop   Esc back   B R C boosters   U undo");
  // TRANSLATORS: the keys' legend of the line above, broken onto two lines where the screen has the room.
  keys->twoLines = plat::tr("1 2 3 Tab pick   Arrows move   Enter drop\nEsc back   B R C boosters   U undo");
  plat::Text* text = ui::text(s, legend, "Text", keys->oneLine, 18, {700, 30}, {}, plat::Color{1, 1, 1, 0.85f},
                              plat::HAlign::Center, false);
  keys->text = text->ref<plat::Text>();
  // White on the dark theme, ink on the light one, so it reads on both.
  themeText(&text->node(), plat::Color{1, 1, 1, 0.85f}, plat::Color{0.10f, 0.12f, 0.28f, 0.9f});
  text->node().setActive(false);
}

void place(plat::Node* parent, const char* path, plat::Vec2 pos, std::optional<plat::Vec2> size = std::nullopt,
           float scale = 1) {
  if (plat::Node* n = parent->find(path)) plat::placeInLandscape(n, pos, size, scale);
}

// The board, the top bar's parts, the boosters, the tray, the time bar and
// the legend follow the screen's shape (GameScreenLayout: `catalogue`'s
// longest piece sizes the tray); the pause panel has a wide placement of its
// own.
void gameplayLayout(plat::Node* content, const std::vector<Shape>& catalogue, bool hex) {
  auto* layout = content->addComponent<GameScreenLayout>();
  plat::Vec2 longest{1, 1};
  for (const Shape& shape : catalogue) {
    int r0 = 0, r1 = 0;
    float c0 = 0, c1 = 0;
    for (Offset o : shape.cells) {
      r0 = std::min(r0, o.row), r1 = std::max(r1, o.row);
      // The hexagon's rows are shifted by half a cell each.
      const float c = hex ? float(o.col) - float(o.row) / 2 : float(o.col);
      c0 = std::min(c0, c), c1 = std::max(c1, c);
    }
    // Down in cells across: the hexagon's rows are three quarters of a cell's height apart.
    const float rows = hex ? (float(r1 - r0) * 0.75f + 1) * geom::kHexH / geom::kHexW : float(r1 - r0 + 1);
    longest = {std::max(longest.x, c1 - c0 + 1), std::max(longest.y, rows)};
  }
  layout->longestPiece = longest;
  layout->pieceCell = hex ? geom::kHexW / geom::kHexPieceScale : geom::kPieceCell;
  layout->holdFactor = hex ? 0.93f : 0.96f;
}

void gameplayInLandscape(plat::Node* content) {
  // The pause panel grows opening (its scale is animated), so it is laid
  // out wide and low instead of drawn smaller.
  place(content, "GamePause/Panel", {0, -8}, plat::Vec2{980, 660});
  place(content, "GamePause/Panel/Title", {0, 258});
  place(content, "GamePause/Panel/ContinueButton", {0, 148});
  place(content, "GamePause/Panel/RestartButton", {-225, 30});
  place(content, "GamePause/Panel/HomeButton", {225, 30});
  place(content, "GamePause/Panel/Switches", {-64, -92});
  place(content, "GamePause/Panel/RateButton", {192, -92});
  place(content, "GamePause/Panel/ReduceMotionButton", {-232, -212});
  place(content, "GamePause/Panel/KeyLegendButton", {232, -212});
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

// The square game screen: the top bar, both boards (the game shows one of
// them), whatever the mode puts between the boards and the tray, the tray,
// the boosters and the pause panel.
plat::Node* squareScreen(plat::Scene& s, plat::Node* parent, const std::string& name,
                         void (*beforeTray)(plat::Scene&, plat::Node* content, plat::Node* root) = nullptr) {
  plat::Node* root = gameplayRoot(s, parent, name);
  plat::Node* content = ui::stretch(s, root, "GamePlay-Content");
  topBar(s, content, root);
  // Only the board in play is built; the game screen's controller shows it.
  plat::Node* topBarNode = content->findChild("TopBar");
  plat::Ref<plat::Node> topRef = topBarNode ? topBarNode->ref() : plat::Ref<plat::Node>();
  auto makeBoard = [&s, content, topRef](bool large) {
    plat::Node* b = large ? squareBoard(s, content, "BlockBoard", BoardKind::square10, geom::kCell10)
                          : squareBoard(s, content, "BlockBoard8", BoardKind::square8, geom::kCell8);
    b->setActive(false);
    // Where it always stood: right after the top bar.
    if (plat::Node* top = topRef.get()) b->setSiblingIndex(top->siblingIndex() + 1);
    return b;
  };
  const bool large = MainScreen::isboardFill;
  (large ? gp(root)->board_10 : gp(root)->board_8) = makeBoard(large)->ref();
  // Made later only if the choice changed before the game started; it is
  // scaled as the one built now was.
  gp(root)->makeBoard = [makeBoard, where = content->ref()](bool isLarge) -> plat::Node* {
    plat::Node* at = where.get();
    if (!at) return nullptr;
    plat::Node* b = makeBoard(isLarge);
    for (const char* name : {"BlockBoard", "BlockBoard8"})
      if (plat::Node* built = at->findChild(name); built && built != b) b->setLocalScale(built->localScale());
    return b;
  };
  if (beforeTray) beforeTray(s, content, root);
  tray(s, content, root);
  boosterBar(s, content, root);
  auto* t = root->getComponent<BlockTrayManager>();
  t->blockList = builtinCatalogue(BoardKind::square8);
  t->templateFolder = "Pieces/square/";
  keyLegend(s, content);
  content->addComponent<CellLook>();
  pausePanel(s, content, root);
  gameplayLayout(content, t->blockList, false);
  gameplayInLandscape(content);
  return root;
}

plat::Node* buildSquare(plat::Scene& s, plat::Node* parent) { return squareScreen(s, parent, "GamePlay"); }

// The time bar between the top bar and the board: a clock badge at its
// left end, where the trails land, the groove with the fill growing to the
// right and a tick at every tenth (one trail's worth), the glow of a nearly
// full bar behind it and the burst of a full one.
void timeBar(plat::Scene& s, plat::Node* content, plat::Node* root) {
  constexpr float kFrameW = 560, kFrameX = 22, kInset = 12;
  constexpr float kFillW = kFrameW - 2 * kInset;
  plat::Node* bar = ui::box(s, content, "TimeBar", {640, 84}, {0, 412});
  plat::Node* glow = ui::box(s, bar, "Highlight", {700, 120}, {kFrameX, 0});
  ui::image(glow, "glow", plat::Color{1, 0.85f, 0.3f, 0.8f});
  glow->setActive(false);
  plat::Node* frame = ui::box(s, bar, "Frame", {kFrameW, 48}, {kFrameX, 0});
  ui::image(frame, "bar_frame");
  themeImage(frame, plat::Color::white(), plat::Color::white(), "bar_frame", "bar_frame_light");
  plat::Node* fillNode = ui::box(s, bar, "Fill", {kFillW, 28}, {kFrameX, 0});
  plat::Image* fill = ui::image(fillNode, "bar_fill");
  fill->fillMethod = plat::FillMethod::Horizontal;
  fill->fillOrigin = plat::FillOrigin::Left;
  fill->setFillAmount(0);
  for (int i = 1; i < 10; ++i) {
    plat::Node* tick =
        ui::box(s, bar, "Tick" + std::to_string(i), {3, 20}, {kFrameX - kFillW / 2 + kFillW * float(i) / 10, 0});
    ui::image(tick, "", plat::Color{0.05f, 0.04f, 0.12f, 0.35f});
  }
  plat::Node* boom = ui::box(s, bar, "Burst", {780, 170}, {kFrameX, 0});
  ui::image(boom, "glow", plat::Color{1, 1, 1, 0.9f});
  boom->setActive(false);
  plat::Node* badge = ui::box(s, bar, "Clock", {84, 84}, {-270, 0});
  ui::image(badge, "button_round_orange");
  ui::image(ui::box(s, badge, "Icon", {50, 50}, {0, 2}), "icon_clock");
  plat::Node* target = ui::box(s, badge, "TrailTarget", {10, 10});
  plat::Node* trail = ui::box(s, content, "Trail", {40, 40});
  trail->setActive(false);

  // The bar shows the rules' bar (rules/time_bar.h): 0.15 a cleared line,
  // draining 0.005 a second once 3 s have passed since the last gain.
  auto* timer = bar->addComponent<TimerMode>();
  timer->timeFillImage = fill->ref<plat::Image>();
  timer->effect = glow->ref();
  timer->eff_boom = boom->ref();
  // Tints over the bar's own gold: bright just after a gain, deeper while draining.
  timer->colorGetFill = plat::Color::white();
  timer->colorDownFill = plat::Color{1, 0.72f, 0.45f, 1};
  GamePlay* g = gp(root);
  g->Timer = bar->ref();
  g->BarImage = fill->ref<plat::Image>();
  g->targetInTimeMode = target->ref();
  g->Trail = trail->ref();
}

plat::Node* buildTime(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = squareScreen(s, parent, "GamePlayTime", timeBar);
  // A full bar shakes the whole screen.
  auto* shake = root->addComponent<CameraShake>();
  shake->duration = 0.4f;
  shake->magnitude = 12;
  return root;
}

plat::Node* buildHex(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = gameplayRoot(s, parent, "GamePlay_hex");
  plat::Node* content = ui::stretch(s, root, "GamePlay-Content");
  topBar(s, content, root);
  hexBoard(s, content);
  tray(s, content, root);
  boosterBar(s, content, root);
  auto* t = root->getComponent<BlockTrayManager>();
  t->blockList = builtinCatalogue(BoardKind::hex);
  t->templateFolder = "Pieces/hex/";
  keyLegend(s, content);
  content->addComponent<CellLook>();
  pausePanel(s, content, root);
  gameplayLayout(content, t->blockList, true);
  gameplayInLandscape(content);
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
  detail->txt_boom = ui::text(s, root, "txt_boom", plat::Label::number(9), side * 0.36f, {side * 0.5f, side * 0.4f},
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
  ui::text(s, banner, "Text", plat::tr("Boom!"), 84, {400, 120}, {0, 2}, ui::palette().accent);
  auto* marker = banner->addComponent<Popup>();
  marker->kind = PopupKind::Banner;
  marker->area = {-210, -65, 420, 130};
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
    if (plat::Node* home = panel->findChild("HomeButton")) {
      home->setAnchoredPosition({0, kRestartTallY});
      plat::placeInLandscape(home, {0, 30});
    }
  }
  // Boosters would break the steps' patterns: the guided game has none.
  if (plat::Node* boosters = content->findChild("BoosterBar")) boosters->setActive(false);
  // The board shows only the cells each step draws; until the first step
  // draws its own, no empty cell shows.
  for (plat::Node* board : content->children())
    if (board->getComponent<BlockManager>())
      for (plat::Node* cell : board->children())
        if (auto* which = cell->getComponent<BoardCell>())
          if (plat::Node* slot = which->slot.get()) slot->setActive(false);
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

  // A line of words a step, where the boosters stand in a game.
  plat::Node* line = ui::box(s, content, "HelpLine", {680, 88});
  plat::Text* words =
      ui::text(s, line, "Text", plat::Label(), 34, {680, 88}, {}, plat::Color::white(), plat::HAlign::Center);
  themeText(&words->node(), plat::Color::white(), plat::Color{0.12f, 0.14f, 0.32f, 1});
  line->rect().anchorMin = line->rect().anchorMax = {0.5f, 0.5f};
  if (tray) line->setSiblingIndex(tray->siblingIndex());

  auto* help = root->addComponent<ClassicHelp_Gameplay>();
  help->helpLine = words->ref<plat::Text>();
  help->stepWords = hex ? std::array<plat::Msg, 3>{plat::tr("Drop the piece in the gap to complete a line"),
                                                   plat::tr("Lines run along all three sides of the hexagon"),
                                                   plat::tr("Complete two lines at once for more points")}
                        : std::array<plat::Msg, 3>{plat::tr("Drop the piece in the gap to fill a row"),
                                                   plat::tr("Columns clear too: fill this one"),
                                                   plat::tr("Fill a row and a column at once for more points")};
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
  resources.registerTemplate("UIScreens/GamePlayTime", buildTime);
  resources.registerTemplate("Objects/Bee", bomb);
  resources.registerTemplate("UIScreens/ClearRow", buildClearRow);
}

}  // namespace varnel
