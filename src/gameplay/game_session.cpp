// The gameplay controller's game state: how a screen's game begins, takes
// its steps and is stored. Every change of the board goes through here.
#include <algorithm>

#include "board/block.h"
#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/ui_image.h"
#include "gameplay/game_play.h"
#include "modes/boom_mode.h"
#include "modes/timer_mode.h"
#include "persistence/game_data_manager.h"
#include "persistence/game_doc.h"
#include "persistence/resume.h"
#include "presentation/effect_manager.h"
#include "presentation/play_settings.h"
#include "presentation/score_popup.h"
#include "rewards/booster_manager.h"
#include "rules/probability_pool.h"
#include "shell/game_controller.h"

namespace varnel {

std::uint64_t GamePlay::freshSeed() {
  // From the process generator, so a seeded run deals the same games.
  const auto hi = static_cast<std::uint64_t>(plat::Random::range(0, 1 << 30));
  const auto lo = static_cast<std::uint64_t>(plat::Random::range(0, 1 << 30));
  return (hi << 30) ^ lo ^ 0x5bd1e995ULL;
}

GameSetup GamePlay::buildSetup() const {
  GameSetup s;
  BlockManager* board = BlockManager::instance();
  BlockTrayManager* tray = BlockTrayManager::instance();
  if (board) {
    std::vector<Cell> cells;
    for (const BlockData& d : board->BlockList) cells.push_back({d.rowId, d.columnId});
    s.emptyBoard = BoardModel::fromCells(board->TotalRows, board->TotalColumns, cells, board->isHex());
  }
  s.lines = board && board->isHex() ? LineSet::forBoard(s.emptyBoard, column1List, column2List)
                                    : LineSet::forBoard(s.emptyBoard);
  if (tray) {
    s.catalogue = tray->blockList;
    s.pool = tray->ProbabilityPool;
  }
  for (int c = 0; c < 6; ++c) {
    const int gem = gemIdFromSpriteName(Block::gemSpriteFor(c));
    s.gemOfColour[size_t(c)] = gem > 0 ? gem : c + 1;
  }
  s.boom = GamePlayMode == GameMode::boom;
  s.refill = s.boom
                 ? Refill::Always
                 : (upcomingBlockFillMode == UpcomingBlockFillMode::AddNewOnAnyUse ? Refill::AnyUse : Refill::AllEmpty);
  auto* data = GameDataManager::instance();
  s.dealing = !(data && data->isHelpRunning != 0);
  s.bestBefore = BestScore;
  return s;
}

void GamePlay::beginGame(bool resumed) {
  setup_ = buildSetup();
  linesThisGame = streak = longestStreak = 0;
  beatBest = false;
  BlockManager* board = BlockManager::instance();
  BlockTrayManager* tray = BlockTrayManager::instance();
  auto* data = GameDataManager::instance();
  if (!resumed) {
    state_ = newGame(setup_, freshSeed());
  } else {
    // The restored cells, score, tray names and mode state become the state.
    state_ = GameState{};
    state_.board = setup_.emptyBoard;
    state_.rng = GameRng(freshSeed());
    if (board)
      for (const BlockData& d : board->BlockList)
        if (d.isFilled) state_.board.fill(d.rowId, d.columnId, gemIdFromSpriteName(d.sprite));
    state_.score = std::clamp(Score, 0, kMaxScore);
    if (data) state_.tray = storedTray(data->GameDoc, setup_, state_.rng);
    if (BoomMode* boom = boomMode.get()) {
      state_.placements = std::max(0, boom->restoredPlacements());
      state_.bombs = boom->restoredBombs(state_.board);
    }
    if (auto* timer = node().getComponentInChildren<TimerMode>(true)) state_.timeFill = timer->GetFillAmount();
    // The stored tray gets what it needs, as after a drop.
    dealTray(setup_, state_);
    // The best this game set out to beat came with it; without one (an
    // older build's save) the best now is taken, so only passing it counts.
    bool damaged = false;
    const std::optional<int> stored = data ? gamedoc::bestBefore(data->GameDoc, &damaged) : std::nullopt;
    if (!stored)
      plat::Log::info(damaged ? "The stored game's best before it is unreadable; using the best now"
                              : "The stored game has no best before it; using the best now");
    setup_.bestBefore = stored.value_or(BestScore);
    beatBest = setup_.bestBefore > 0 && state_.score > setup_.bestBefore;
    if (data && !data->lastMoveData.empty()) {
      if (auto before = data->stateFromSnapshot(data->lastMoveData, setup_, state_)) {
        before->undo.reset();
        state_.undo = std::make_shared<GameState>(std::move(*before));
      }
    }
  }
  begun_ = true;
  Score = state_.score;
  setShownScore(Score);
  lastRecorded_ = std::make_shared<GameState>(state_);
  std::const_pointer_cast<GameState>(lastRecorded_)->undo.reset();
  if (board) board->showBoard();
  if (tray) tray->showTray();
  if (data) data->writeState(state_, setup_);
  // A game left while the sparks that filled its bar were still flying comes
  // back with the bar full: it drops the board at once (the fall shows as the
  // screen opens), as their landing would have.
  if (resumed && GamePlayMode == GameMode::time && state_.timeFill >= 1 && !state_.over)
    invoke("DropTheBoardOnResume", 0, [this] {
      auto* timer = node().getComponentInChildren<TimerMode>(true);
      if (timer && begun_ && !state_.over && !ending() && timer->fill() >= 1) dropTheBoard(*timer);
    });
}

void GamePlay::arrange(const std::function<void(GameState&)>& edit) {
  if (!begun_) return;
  edit(state_);
  ++revision_;
  Score = state_.score = std::clamp(state_.score, 0, kMaxScore);
  setShownScore(Score);
  if (BlockManager* board = BlockManager::instance()) {
    board->syncRecords(state_.board);
    board->showBoard();
  }
  if (auto* data = GameDataManager::instance()) data->writeState(state_, setup_);
}

void GamePlay::commit(StepResult& r, const std::vector<Cell>& held, bool flush) {
  ++revision_;
  const BoardModel before = state_.board;
  state_ = std::move(r.state);
  if (r.events.slot >= 0) {
    if (r.events.lines.empty()) {
      streak = 0;
    } else {
      linesThisGame += int(r.events.lines.size());
      longestStreak = std::max(longestStreak, ++streak);
    }
  }
  lastRecorded_ = std::make_shared<GameState>(state_);
  std::const_pointer_cast<GameState>(lastRecorded_)->undo.reset();
  Score = state_.score;
  if (BlockManager* board = BlockManager::instance()) {
    board->syncRecords(state_.board);
    for (Cell c : held) board->holdCell(c);
    // Every other cell that changed shows the state at once, also one a
    // sweep still held (a piece dropped where a line is being cleared).
    for (Cell c : state_.board.cells()) {
      const bool changed = before.isFilled(c.row, c.col) != state_.board.isFilled(c.row, c.col) ||
                           before.gemAt(c.row, c.col) != state_.board.gemAt(c.row, c.col);
      if (changed && std::find(held.begin(), held.end(), c) == held.end()) board->showCellNow(c);
    }
  }
  plat::Engine* engine = scene().engine();
  if (engine) engine->prefs().setInt(modeKey("lastscore_"), Score);
  // The guided game's points are scripted: they are no one's best.
  const auto* data = GameDataManager::instance();
  const bool guided = data && data->isHelpRunning != 0;
  // Only a best there was can be beaten: a first game is not news. The
  // best the game began with decides, also for a resumed game.
  if (!guided && setup_.bestBefore > 0 && Score > setup_.bestBefore) beatBest = true;
  if (Score > BestScore && !guided) {
    BestScore = Score;
    if (engine) engine->prefs().setInt(modeKey("bestscore"), BestScore);
  }
  storeState(flush);
}

void GamePlay::storeState(bool flush) {
  auto* data = GameDataManager::instance();
  if (!data || !begun_) return;
  data->writeState(state_, setup_);
  data->SaveAfterMove(flush);
}

void GamePlay::flushStore() {
  if (plat::Engine* engine = scene().engine()) engine->prefs().save();
}

bool GamePlay::undoMove() {
  if (!begun_) return false;
  if (!state_.canUndo()) {
    plat::Log::debug("Nothing to undo");
    return false;
  }
  StepResult r = undo(setup_, state_);
  if (!r.events.accepted) return false;
  const BoardModel boardBefore = state_.board;
  const std::array<TraySlot, 3> trayBefore = state_.tray;
  // Only the drop that made this very state can be followed back.
  const LastDrop drop = lastDrop_.revision == revision_ ? lastDrop_ : LastDrop{};
  lastDrop_ = {};
  ++gameRound_;  // what the undone move still had to show is not shown
  ScorePopup::clearAll(node().parent());
  // Its sparks not yet sent never come; those flying still land.
  if (auto* timer = node().getComponentInChildren<TimerMode>(true)) timer->forgetSparks();
  pendingMoves_ = 0;
  BlockManager* board = BlockManager::instance();
  if (board) board->releaseAll();
  commit(r, {}, false);
  // An undo leaves nothing to undo until the next move.
  lastRecorded_ = std::make_shared<GameState>(state_);
  if (BoosterManager* boosters = BoosterManager::instance()) boosters->UpdateVideo(1);
  flushStore();
  setShownScore(Score);
  if (board) board->showBoard();
  if (BoomMode* boom = boomMode.get()) boom->showBombs();
  plat::Log::debug("CheckForRestObjectPlacing 2 ");
  if (BlockTrayManager* tray = BlockTrayManager::instance()) tray->showTray();
  showUndo(boardBefore, drop, trayBefore);
  return true;
}

void GamePlay::showUndo(const BoardModel& before, const LastDrop& drop, const std::array<TraySlot, 3>& trayBefore) {
  BlockManager* board = BlockManager::instance();
  BlockTrayManager* tray = BlockTrayManager::instance();
  if (!board || !tray || PlaySettings::on(scene(), PlaySettings::kReduceMotion)) return;
  // The cells a clear had emptied come back with a pop; the piece's own
  // leave with it.
  for (Cell c : state_.board.cells())
    if (state_.board.isFilled(c.row, c.col) && !before.isFilled(c.row, c.col))
      board->startMotion(c, BlockManager::CellMotion::Return);
  const BlockData* at = drop.slot >= 0 ? board->findBlock(drop.anchor.row, drop.anchor.col) : nullptr;
  const plat::Image* cell = at ? at->block.get() : nullptr;
  auto same = [](const TraySlot& a, const TraySlot& b) {
    return !a.empty() && a.kind == b.kind && a.colour == b.colour;
  };
  std::array<bool, 3> followed{};
  for (int s = 0; s < 3; ++s) {
    const TraySlot& now = state_.tray[size_t(s)];
    if (now.empty()) continue;
    if (s == drop.slot && cell) {
      const bool hexa = GamePlayMode == GameMode::hexa;
      const float k =
          (hexa ? 0.93f : 0.96f) * (GameController::instance() ? GameController::instance()->scaleBlock : 1.0f);
      tray->flyBack(s, cell->node().worldCentre(), k);
    } else if (!same(now, trayBefore[size_t(s)])) {
      // The drop's close-up moved the pieces after it to the left: each
      // slides back from where it went; one that cannot be traced pops in.
      int from = -1;
      if (drop.slot >= 0)
        for (int t = drop.slot; t < s && from < 0; ++t)
          if (!followed[size_t(t)] && same(now, trayBefore[size_t(t)])) from = t;
      if (from >= 0) {
        followed[size_t(from)] = true;
        tray->slideBack(s, from);
      } else {
        tray->popIn(s);
      }
    }
  }
}

void GamePlay::takeSecondChance() {
  if (!begun_) return;
  StepResult r = secondChance(setup_, state_);
  MoveEvents ev = r.events;
  BlockManager* board = BlockManager::instance();
  // The ten cells break where they are.
  if (board)
    if (EffectManager* fx = EffectManager::instance())
      for (const auto& e : ev.emptied)
        if (BlockData* d = board->findBlock(e.first.row, e.first.col))
          if (plat::Image* img = d->block.get())
            if (plat::Node* effect = fx->OpenBlockBreak(img->node().worldCentre()))
              if (auto* look = effect->getComponent<ChangeEffectModeGame>()) look->SetTexture(img->sprite);
  commit(r, {});
  if (BoomMode* boom = boomMode.get()) boom->showBombs();
  if (BlockTrayManager* tray = BlockTrayManager::instance()) tray->ResetBlockSecondChance();
}

}  // namespace varnel
