#include "presentation/game_layout.h"

#include <algorithm>
#include <cmath>

#include "board/block_manager.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/physics2d.h"
#include "engine/screen.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "presentation/play_settings.h"
#include "shell/game_controller.h"

namespace varnel {

namespace {

using plat::Rect;
using plat::Vec2;

Rect centred(Vec2 c, Vec2 size) { return {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y}; }

// A tray piece's cell is at least this part of a board cell, and at most
// this much where the room allows.
constexpr float kTrayRatioLeast = 0.555f;
constexpr float kTrayRatioMost = 0.62f;
// Inside the tray's frame, around the pieces, and between two slots.
constexpr float kTrayPad = 14;
constexpr float kSlotGap = 6;
// Sizes at which the parts are drawn where the touch targets allow.
constexpr float kPause = 92;
constexpr float kBooster = 88;
constexpr float kScoreH = 110;
// The best's badge as the template draws it; shown at any width in its shape.
constexpr float kBestW = 200, kBestH = 70;
constexpr float kTimeBarW = 640, kTimeBarH = 84;
constexpr float kHintW = 460, kHintH = 56;
// The score swells by this much while it counts: its box keeps that much
// room from its neighbours.
constexpr float kScoreSwell = 1.2f;

// The tray cell for a board scale: as large as the slots allow, within the ratios.
float trayCellFor(float b, float cell, float slotRoom, float longest) {
  return std::min(kTrayRatioMost * b * cell, slotRoom / std::max(1.0f, longest));
}

GameLayout portrait(const GameLayoutInput& in, float touch) {
  GameLayout out;
  const float W = in.canvas.x, H = in.canvas.y;
  const float top = H / 2 - in.topInset, bottom = -H / 2;
  const float pause = std::max(kPause, touch), booster = std::max(kBooster, touch);
  const float topH = std::max(pause, kScoreH) + 10;
  const float rowH = (in.boosters || in.helpLine) ? booster : 0;
  const float timeH = in.timeBar ? kTimeBarH * 0.75f : 0;
  constexpr float kTrayMargin = 6, kGap = 10, kLegendLeast = 30;

  // The width: the board nearly all of it, the tray's three slots each
  // holding the longest piece at no less than the least ratio.
  const float trayW = W - 2 * kTrayMargin;
  const float slotRoom = (trayW - 2 * kTrayPad) / 3 - kSlotGap;
  float b = std::min(0.935f * W, W - 36) / in.board.x;
  b = std::min(b, slotRoom / (kTrayRatioLeast * in.boardCell * in.longestPiece.x));
  // The height: whatever is left for the board and the tray.
  const float fixed = 6 + topH + kGap + (timeH > 0 ? timeH + kGap : 0) + kGap + (rowH > 0 ? rowH + kGap : 0) +
                      2 * kTrayPad + 4 + kLegendLeast + 4;
  const float room = top - bottom - fixed;
  for (int i = 0; i < 3; ++i) {
    const float ratio = trayCellFor(b, in.boardCell, slotRoom, in.longestPiece.x) / (b * in.boardCell);
    const float bh = room / (in.board.y + in.longestPiece.y * ratio * in.boardCell);
    if (bh >= b) break;
    b = bh;
  }
  const float cell = trayCellFor(b, in.boardCell, slotRoom, in.longestPiece.x);
  const float trayH = in.longestPiece.y * cell + 2 * kTrayPad;
  const float boardW = in.board.x * b, boardH = in.board.y * b;

  // What is left over goes to the gaps, most of it around the board, and
  // to a larger top bar and legend on tall screens.
  float spare = std::max(0.0f, room - boardH - (trayH - 2 * kTrayPad));
  // A tall screen gives the score a row of its own under the pause button
  // and the best, drawn larger.
  constexpr float kTallScore = 1.45f;
  const float rowGap = kScoreH * kTallScore * (kScoreSwell - 1) / 2 + 6;
  const float twoRowExtra = pause + rowGap + kScoreH * kTallScore - topH;
  const bool twoRows = spare > twoRowExtra + 120;
  if (twoRows) spare -= twoRowExtra;
  const float legendGrow = std::min(spare * 0.1f, 30.0f);
  const float share = spare - legendGrow;
  const float gTop = 6 + share * 0.14f, gBoard = kGap + share * 0.32f, gRow = kGap + share * 0.2f,
              gTray = kGap + share * 0.22f;

  float y = top - gTop;
  const float side = std::max(12.0f, (W - boardW) / 2);
  if (twoRows) {
    out.pause = centred({-W / 2 + side + pause / 2, y - pause / 2}, {pause, pause});
    out.best = centred({W / 2 - side - kBestW / 2, y - pause / 2}, {kBestW, kBestH});
    y -= pause + rowGap;
    out.score = centred({0, y - kScoreH * kTallScore / 2}, {std::min(W - 2 * side, 420.0f), kScoreH * kTallScore});
    y -= kScoreH * kTallScore;
  } else {
    const float topCentre = y - topH / 2;
    out.pause = centred({-W / 2 + side + pause / 2, topCentre}, {pause, pause});
    out.best = centred({W / 2 - side - kBestW / 2, topCentre + 8}, {kBestW, kBestH});
    // The score between the two, as wide as they leave it.
    const float half = std::min(-(out.pause.x + out.pause.w), out.best.x) - 12;
    out.score = centred({0, topCentre - 4}, {std::min(300.0f, 2 * half / kScoreSwell), kScoreH});
    y -= topH;
  }
  if (timeH > 0) {
    y -= kGap;
    out.timeBarScale = 0.75f;
    out.timeBar = centred({0, y - timeH / 2}, {kTimeBarW * 0.75f, timeH});
    y -= timeH;
  }
  y -= gBoard;
  out.board = centred({0, y - boardH / 2}, {boardW, boardH});
  out.boardScale = b;
  // The armed booster's word sits between the top bar and the board, over
  // the board's edge where there is no room.
  const float hintY = std::max(out.board.y + out.board.h - kHintH / 2, (y + gBoard + out.board.y + out.board.h) / 2);
  out.boosterHint = centred({0, hintY}, {kHintW, kHintH});
  // Over the time bar's middle where there is one, rather than behind it.
  if (timeH > 0) out.boosterHint = centred(out.timeBar.center(), {kHintW, kHintH});
  y -= boardH + gRow;
  if (rowH > 0) {
    const float pitch = std::min(W / 4.5f, boardW / 4);
    for (int i = 0; i < 4; ++i)
      out.boosters[size_t(i)] = centred({(float(i) - 1.5f) * pitch, y - rowH / 2}, {booster, booster});
    out.helpLine = centred({0, y - rowH / 2}, {std::min(W - 40, boardW), rowH});
    y -= rowH + gTray;
  }
  out.tray = centred({0, y - trayH / 2}, {trayW, trayH});
  const float pitch = (trayW - 2 * kTrayPad) / 3;
  for (int i = 0; i < 3; ++i)
    out.slots[size_t(i)] = centred({(float(i) - 1) * pitch, y - trayH / 2}, {pitch, trayH - 2 * kTrayPad});
  y -= trayH;
  out.trayCell = cell;
  out.trayCellRatio = cell / (b * in.boardCell);
  // The legend fills what is under the tray: two lines where they fit.
  const float legendH = std::max(kLegendLeast, y - bottom - 4);
  out.legendLines = legendH >= 64 ? 2 : 1;
  out.legendFont = std::clamp(legendH / float(out.legendLines) * 0.62f, 16.0f, 26.0f);
  out.legend = centred({0, bottom + 2 + std::min(legendH, out.legendFont * 1.5f * float(out.legendLines)) / 2},
                       {W - 20, std::min(legendH, out.legendFont * 1.5f * float(out.legendLines))});
  return out;
}

GameLayout landscape(const GameLayoutInput& in, float touch) {
  GameLayout out;
  out.landscape = true;
  const float W = in.canvas.x, H = in.canvas.y;
  const float top = H / 2 - in.topInset, bottom = -H / 2;
  const float pause = std::max(kPause, touch), booster = std::max(kBooster + 16, touch);
  constexpr float kEdge = 16, kColumnGap = 22, kLegendH = 30;

  // The board nearly the whole height; the tray's column as wide as its
  // longest piece needs and tall enough for three of them stacked.
  const float usable = top - bottom - kLegendH;
  float b = 0.87f * (top - bottom) / in.board.y;
  const auto cellAt = [&](float scale) {
    const float slotRoom = (usable - 2 * kEdge - 2 * kTrayPad) / 3 - kSlotGap;
    return trayCellFor(scale, in.boardCell, slotRoom, in.longestPiece.y);
  };
  // The left column needs room for two boosters side by side and the score.
  const float leftNeed = std::max(2 * booster + 24, 250.0f);
  for (int i = 0; i < 3; ++i) {
    const float trayNeed = in.longestPiece.x * cellAt(b) + 2 * kTrayPad + 12;
    const float bw = (W - 2 * kEdge - 2 * kColumnGap - leftNeed - trayNeed) / in.board.x;
    if (bw >= b) break;
    b = bw;
  }
  const float cell = cellAt(b);
  const float boardW = in.board.x * b, boardH = in.board.y * b;
  out.boardScale = b;
  out.trayCell = cell;
  out.trayCellRatio = cell / (b * in.boardCell);

  const float trayW = in.longestPiece.x * cell + 2 * kTrayPad + 12;
  const float trayH = std::min(usable - 2 * kEdge, 3 * (in.longestPiece.y * cell + kSlotGap) + 2 * kTrayPad + 24);
  // The three stand together in the middle; on a very wide screen the
  // columns stand in the middle of the room beside the board, as far from
  // it as from the edge (a very wide screen keeps them nearer the board).
  const float sideRoom = (W - boardW) / 2 - kEdge;
  const float leftW = std::min(sideRoom - kColumnGap, std::max(leftNeed, 320.0f));
  const auto gapFor = [&](float column) {
    return std::clamp((sideRoom - column) / 2, kColumnGap, std::max(kColumnGap, 0.1f * W));
  };
  const float midY = (top + bottom + kLegendH) / 2;
  out.board = centred({0, midY}, {boardW, boardH});
  const float leftX = -boardW / 2 - gapFor(leftW) - leftW / 2;
  const float rightX = boardW / 2 + gapFor(trayW) + trayW / 2;
  out.tray = centred({rightX, midY}, {trayW, trayH});
  const float pitch = (trayH - 2 * kTrayPad) / 3;
  for (int i = 0; i < 3; ++i)
    out.slots[size_t(i)] = centred({rightX, midY + (1 - float(i)) * pitch}, {trayW - 2 * kTrayPad, pitch});

  // The left column from the top: the pause button and the best, the
  // score, the time bar, the boosters; spaced evenly over its height.
  const float colTop = out.board.y + out.board.h, colBottom = out.board.y;
  const float rowTop = pause;
  const float scoreH = kScoreH;
  const float timeH = in.timeBar ? kTimeBarH * 0.46f : 0;
  const float boostersH = in.boosters ? 2 * booster + 24 : 0;
  const float helpH = in.helpLine ? 110 : 0;
  const float parts = rowTop + scoreH + timeH + boostersH + helpH;
  const int gaps = 1 + (timeH > 0) + (boostersH > 0) + (helpH > 0);
  // The pause button and the best at the top; the rest evenly spaced below
  // them, or, with few parts, close together in the middle of what is left.
  const float g = std::clamp((colTop - colBottom - parts) / float(gaps), kScoreH * (kScoreSwell - 1) / 2 + 6, 80.0f);
  float y = colTop;
  out.pause = centred({leftX - leftW / 2 + pause / 2, y - rowTop / 2}, {pause, pause});
  const float bestW = std::min(kBestW, leftW - pause - 16);
  out.best = centred({leftX + leftW / 2 - bestW / 2, y - rowTop / 2}, {bestW, kBestH * bestW / kBestW});
  y -= rowTop + g;
  y -= std::max(0.0f, (colTop - colBottom - parts - g * float(gaps)) / 2);
  out.score = centred({leftX, y - scoreH / 2}, {std::min(300.0f, leftW / kScoreSwell), scoreH});
  y -= scoreH;
  if (timeH > 0) {
    y -= g;
    out.timeBarScale = std::min(0.46f, leftW / kTimeBarW);
    out.timeBar = centred({leftX, y - timeH / 2}, {kTimeBarW * out.timeBarScale, timeH});
    y -= timeH;
  }
  if (boostersH > 0) {
    y -= g;
    const float step = booster + 24;
    for (int i = 0; i < 4; ++i) {
      const float bx = leftX + (i % 2 ? step / 2 : -step / 2);
      const float by = y - booster / 2 - (i < 2 ? 0 : step);
      out.boosters[size_t(i)] = centred({bx, by}, {booster, booster});
    }
    y -= boostersH;
  }
  if (helpH > 0) {
    y -= g;
    out.helpLine = centred({leftX, y - helpH / 2}, {leftW, helpH});
  }
  // The armed booster's word just above the boosters (or under the score).
  out.boosterHintScale = std::min(0.6f, leftW / kHintW);
  const float hintTop = out.score.y - 4;
  out.boosterHint = centred({leftX, hintTop - kHintH * out.boosterHintScale / 2},
                            {kHintW * out.boosterHintScale, kHintH * out.boosterHintScale});
  out.legend = centred({0, bottom + kLegendH / 2 + 2}, {W - 40, kLegendH});
  out.legendLines = 1;
  out.legendFont = 18;
  return out;
}

}  // namespace

float touchTargetPixels(float screenW, float screenH) { return std::min(screenW, screenH) < 600 ? 44.0f : 48.0f; }

GameLayout layOutGame(const GameLayoutInput& in) {
  const float ppu = in.pixelsPerUnit > 0 ? in.pixelsPerUnit : 1;
  const float touch = touchTargetPixels(in.canvas.x * ppu, in.canvas.y * ppu) / ppu + 1;  // a pixel over, for rounding
  return in.canvas.x > in.canvas.y ? landscape(in, touch) : portrait(in, touch);
}

// ---- Applying it --------------------------------------------------------------

namespace {

// Centre anchors at the rectangle's centre, its size, drawn at `scale`.
void put(plat::Node* n, const Rect& r, float scale = 1, bool sized = true) {
  if (!n) return;
  plat::RectLayout& l = n->rect();
  l.anchorMin = {0.5f, 0.5f};
  l.anchorMax = {0.5f, 0.5f};
  l.pivot = {0.5f, 0.5f};
  l.anchoredPosition = r.center();
  if (sized) l.sizeDelta = {r.w / scale, r.h / scale};
  const plat::Vec3 s = n->localScale();
  n->setLocalScale({scale, scale, s.z});
}

// Centre at a point in the parent's units, scaled.
void putAt(plat::Node* n, Vec2 at, float scale) {
  if (!n) return;
  plat::RectLayout& l = n->rect();
  l.anchorMin = {0.5f, 0.5f};
  l.anchorMax = {0.5f, 0.5f};
  l.anchoredPosition = at;
  const plat::Vec3 s = n->localScale();
  n->setLocalScale({scale, scale, s.z});
}

Rect shifted(Rect r, Vec2 by) { return {r.x - by.x, r.y - by.y, r.w, r.h}; }

Rect unionOf(const std::array<Rect, 4>& rs) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Rect& r : rs) {
    x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The top bar's own box: the canvas's width, from the highest of its parts
// to the lowest (the pause button, the score, the best and the booster's word).
Rect topBarOf(const GameLayout& L, Vec2 canvas) {
  float y0 = 1e9f, y1 = -1e9f;
  for (const Rect& r : {L.pause, L.score, L.best}) {
    y0 = std::min(y0, r.y), y1 = std::max(y1, r.y + r.h);
  }
  return {-canvas.x / 2, y0, canvas.x, y1 - y0};
}

plat::Node* boardIn(plat::Node& content) {
  for (plat::Node* c : content.children())
    if (c->activeSelf() && c->getComponent<BlockManager>()) return c;
  for (plat::Node* c : content.children())
    if (c->getComponent<BlockManager>()) return c;
  return nullptr;
}

}  // namespace

GameScreenLayout::Key GameScreenLayout::key() const {
  Key k;
  plat::Engine* e = scene().engine();
  const plat::Canvas* canvas = node().getComponentInParent<plat::Canvas>();
  if (e && canvas) {
    const Vec2 screen{float(e->camera().screenWidth()), float(e->camera().screenHeight())};
    k.canvas = canvas->sizeFor(screen);
    k.inset = float(e->screen().safeArea().y);
  }
  k.board = boardIn(node());
  return k;
}

void GameScreenLayout::lateUpdate() {
  if (!(key() == applied_)) apply();
}

void GameScreenLayout::apply() {
  plat::Engine* e = scene().engine();
  const plat::Canvas* canvas = node().getComponentInParent<plat::Canvas>();
  plat::Node* board = boardIn(node());
  if (!e || !canvas || !board) return;
  applied_ = key();
  const Vec2 screen{float(e->camera().screenWidth()), float(e->camera().screenHeight())};
  const Vec2 size = canvas->sizeFor(screen);
  const float ppu = canvas->scaleFor(screen);

  GameLayoutInput in;
  in.canvas = size;
  in.pixelsPerUnit = ppu;
  in.topInset = std::max(0.0f, float(e->screen().safeArea().y)) / ppu;
  in.board = board->rectSize();
  // The cell pitch along a row, as the board's cells stand.
  plat::Node* c0 = board->findChild("Block_0_0");
  plat::Node* c1 = board->findChild("Block_0_1");
  const float boardCell = c0 && c1 ? std::fabs(c1->anchoredPosition().x - c0->anchoredPosition().x) : 74.4f;
  in.boardCell = boardCell;
  in.longestPiece = longestPiece;
  in.timeBar = node().findChild("TimeBar") != nullptr;
  plat::Node* boosterBar = node().findChild("BoosterBar");
  in.boosters = boosterBar && boosterBar->activeSelf();
  in.helpLine = node().findChild("HelpLine") != nullptr;
  layout_ = layOutGame(in);
  const GameLayout& L = layout_;

  for (plat::Node* c : node().children())
    if (c->getComponent<BlockManager>()) put(c, L.board, L.boardScale, false);
  // The bombs' layer and the banner the bees bring stand on the board.
  put(node().findChild("PlaceBoom"), L.board, L.boardScale, false);
  putAt(node().findChild("BeeText"), L.board.center(), 1);

  if (plat::Node* top = node().findChild("TopBar")) {
    // The bar hangs from the top edge, below a notch; its parts are placed
    // in its own units.
    const Rect bar = topBarOf(L, size);
    plat::RectLayout& l = top->rect();
    l.anchorMin = {0.5f, 1};
    l.anchorMax = {0.5f, 1};
    l.pivot = {0.5f, 0.5f};
    l.sizeDelta = {bar.w, bar.h};
    l.anchoredPosition = {bar.center().x, bar.center().y - size.y / 2};
    const Vec2 o = bar.center();
    put(top->findChild("PauseButton"), shifted(L.pause, o), L.pause.w / kPause, false);
    put(top->findChild("Best"), shifted(L.best, o), L.best.w / kBestW, false);
    if (plat::Node* score = top->findChild("txtScore")) {
      // Drawn at twice its size and shown at half, so the count-up can pop it.
      const float k = L.score.h / kScoreH;
      put(score, shifted(L.score, o), 0.5f * k, false);
      if (plat::Node* root = node().parent())
        if (auto* gp = root->getComponent<GamePlay>()) gp->scoreScale = 0.5f * k;
      score->rect().sizeDelta = {L.score.w / (0.5f * k), kScoreH * 2};
    }
    put(top->findChild("BoosterHint"), shifted(L.boosterHint, o), L.boosterHintScale, false);
  }
  if (boosterBar) {
    const Rect bar = unionOf(L.boosters);
    put(boosterBar, bar);
    const char* names[] = {"btnBoom", "btnClearRow", "btnClearColumn", "btnVideo"};
    for (int i = 0; i < 4; ++i)
      if (plat::Node* b = boosterBar->findChild(names[i]))
        put(b, shifted(L.boosters[size_t(i)], bar.center()), L.boosters[size_t(i)].w / kBooster, false);
  }
  if (plat::Node* tray = node().findChild("NextBlocks")) {
    put(tray, L.tray);
    // The pieces rest at 0.5 in their slots: a slot's scale makes their cells
    // the tray cell.
    const float slotScale = L.trayCell / (0.5f * pieceCell);
    int i = 0;
    for (plat::Node* slot : tray->children()) {
      if (slot->name().find("objcontainer") == std::string::npos || i > 2) continue;
      const Rect r = L.slots[size_t(i++)];
      const Vec2 c{r.center().x - L.tray.center().x, r.center().y - L.tray.center().y + restDrop * slotScale};
      plat::RectLayout& l = slot->rect();
      l.anchorMin = l.anchorMax = l.pivot = {0.5f, 0.5f};
      l.anchoredPosition = c;
      l.sizeDelta = {r.w / slotScale, r.h / slotScale};
      slot->setLocalScale({slotScale, slotScale, 1});
      // Presses anywhere on the slot's region pick its piece up.
      if (auto* hit = slot->getComponent<plat::BoxCollider2D>()) {
        hit->size = {r.w / slotScale, r.h / slotScale};
        hit->offset = {0, -restDrop};
      }
    }
    // The held piece's cells match the board's: its scale is 0.96 (0.93 on
    // the hexagon) times scaleBlock, relative to its slot.
    if (GameController* gc = GameController::instance())
      gc->scaleBlock = L.boardScale * boardCell / (slotScale * pieceCell * holdFactor);
  }
  if (plat::Node* bar = node().findChild("TimeBar")) put(bar, L.timeBar, L.timeBarScale, false);
  if (plat::Node* line = node().findChild("HelpLine")) {
    put(line, L.helpLine);
    if (plat::Node* words = line->findChild("Text"))
      put(words, {-L.helpLine.w / 2, -L.helpLine.h / 2, L.helpLine.w, L.helpLine.h});
  }
  if (plat::Node* legend = node().findChild("KeyLegend")) {
    put(legend, L.legend);
    if (plat::Node* text = legend->findChild("Text")) {
      put(text, {-L.legend.w / 2, -L.legend.h / 2, L.legend.w, L.legend.h});
      if (auto* t = text->getComponent<plat::Text>()) t->fontSize = L.legendFont;
    }
    if (auto* keys = legend->getComponent<KeyLegend>()) keys->setLines(L.legendLines);
  }
}

}  // namespace varnel
