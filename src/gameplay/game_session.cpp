// The gameplay controller's game: how a screen's game begins, takes its
// moves on the rule core and is stored. Every change of the game goes
// through here; the components only show it.
#include <algorithm>
#include <climits>
#include <ctime>

#include "board/block.h"
#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/ui_image.h"
#include "gameplay/game_play.h"
#include "gameplay/showing.h"
#include "modes/boom_mode.h"
#include "modes/timer_mode.h"
#include "persistence/game_data_manager.h"
#include "presentation/effect_manager.h"
#include "presentation/play_settings.h"
#include "presentation/score_popup.h"
#include "presentation/sfx.h"
#include "rewards/booster_manager.h"
#include "rules/game_setup.h"
#include "rules/time_bar.h"
#include "shell/game_controller.h"
#include "shell/main_screen.h"

namespace varnel {

namespace {

struct FinishedListeners {
  int next = 1;
  std::vector<std::pair<int, GamePlay::FinishedListener>> all;
};
FinishedListeners& finishedListeners() {
  static FinishedListeners listeners;
  return listeners;
}

bool guidedGame() {
  const auto* data = GameDataManager::instance();
  return data && data->isHelpRunning != 0;
}

// The cells a cell booster takes, on the board before it.
std::vector<Cell> boosterCells(const BoardModel& board, const Move& m) {
  std::vector<Cell> cells;
  if (m.booster == CellBooster::Bomb) {
    cells.push_back({m.row, m.col});
    return cells;
  }
  for (Cell c : board.cells())
    if (m.booster == CellBooster::Row ? c.row == m.row : c.col == m.col) cells.push_back(c);
  return cells;
}

}  // namespace

std::uint64_t GamePlay::freshSeed() {
  // From the process generator, so a seeded run deals the same games.
  const auto hi = static_cast<std::uint64_t>(plat::Random::range(0, 1 << 30));
  const auto lo = static_cast<std::uint64_t>(plat::Random::range(0, 1 << 30));
  return (hi << 30) ^ lo ^ 0x5bd1e995ULL;
}

RecordHeader GamePlay::recordHeader() {
  const std::time_t t = std::chrono::system_clock::to_time_t(plat::WallClock::now());
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return {VARNEL_VERSION, text, std::nullopt};
}

int GamePlay::addGameFinishedListener(FinishedListener listener) {
  FinishedListeners& l = finishedListeners();
  l.all.push_back({l.next, std::move(listener)});
  return l.next++;
}

void GamePlay::removeGameFinishedListener(int id) {
  std::erase_if(finishedListeners().all, [id](const auto& e) { return e.first == id; });
}

void GamePlay::announceFinished() {
  if (finishedAnnounced_ || !begun_ || !stored_) return;
  finishedAnnounced_ = true;
  const auto listeners = finishedListeners().all;
  for (const auto& [id, fn] : listeners) fn(game_);
}

Game GamePlay::freshGame() const {
  BoardKind board = BoardKind::square8;
  if (const BlockManager* live = BlockManager::instance())
    board = live->kind();
  else if (GamePlayMode == GameMode::hexa)
    board = BoardKind::hex;
  else if (MainScreen::isboardFill)
    board = BoardKind::square10;
  Game g = newRecordedGame(GamePlayMode, board, freshSeed(), recordHeader());
  if (!g.setup.boom && upcomingBlockFillMode == UpcomingBlockFillMode::AddNewOnAnyUse) g.setup.refill = Refill::AnyUse;
  if (guidedGame()) {
    // The guided game deals its own pieces: no refill, no end.
    g.setup.dealing = false;
    g.state = newGame(g.setup, g.record.seed);
    recordFromHere(g);
  }
  g.setup.bestBefore = BestScore;
  return g;
}

void GamePlay::beginGame(Game game, bool stored) { beginWith(std::move(game), stored, true); }

void GamePlay::beginWith(Game game, bool stored, bool showTray) {
  endShowings();
  if (BoomMode* boom = boomMode.get()) boom->ClearAllBoom();
  game_ = std::move(game);
  begun_ = true;
  stored_ = stored && !guidedGame();
  ended_ = false;
  finishedAnnounced_ = false;
  // A resumed game goes on with the time it had been left for.
  lastMoveAt_ = clock_.seconds() - double(game_.record.idleMs) / 1000.0;
  lastDrop_ = {};
  linesThisGame = streak = longestStreak = 0;
  beatBest = game_.setup.bestBefore > 0 && game_.state.score > game_.setup.bestBefore;
  ++revision_;
  Score = game_.state.score;
  setShownScore(Score);
  lastRecorded_ = std::make_shared<GameState>(game_.state);
  std::const_pointer_cast<GameState>(lastRecorded_)->undo.reset();
  if (BlockManager* board = BlockManager::instance()) {
    board->syncRecords(game_.state.board);
    board->releaseAll();
  }
  if (BlockTrayManager* tray = BlockTrayManager::instance(); tray && showTray) tray->showTray();
  if (BoomMode* boom = boomMode.get()) boom->showBombs();
  if (auto* data = GameDataManager::instance()) data->writeState(game_);
  showBar();
  // A game left while the sparks that filled its bar were still flying comes
  // back with the bar full: it collapses at once (the fall shows as the
  // screen opens), as their landing would have. A game played elsewhere (a
  // replay) brings its collapse as a step of its own.
  if (stored_) collapseIfFull(nullptr);
}

void GamePlay::beginScreenGame() {
  if (begun_) return;
  auto* data = GameDataManager::instance();
  std::optional<ResumedGame> resumed = data ? data->takeResumedGame() : std::nullopt;
  if (!resumed || !resumed->game) {
    beginGame(freshGame());
    return;
  }
  Game g = std::move(*resumed->game);
  // The best this game set out to beat came with it; without one (an
  // older build's save) the best now is taken, so only passing it counts.
  if (!resumed->bestBefore)
    plat::Log::info(resumed->bestBeforeDamaged ? "The stored game's best before it is unreadable; using the best now"
                                               : "The stored game has no best before it; using the best now");
  g.setup.bestBefore = resumed->bestBefore.value_or(BestScore);
  beginGame(std::move(g));
}

void GamePlay::foldTime() {
  // The game time since the last move becomes part of the position, which
  // a new record starts from.
  if (game_.setup.timed) passTime(game_.state, msSinceLastMove());
  lastMoveAt_ = clock_.seconds();
}

void GamePlay::arrange(const std::function<void(GameState&)>& edit) {
  if (!begun_) return;
  foldTime();
  edit(game_.state);
  game_.state.score = std::clamp(game_.state.score, 0, kMaxScore);
  // The position is no move's: the record goes on from it.
  recordFromHere(game_);
  ++revision_;
  Score = game_.state.score;
  setShownScore(Score);
  if (BlockManager* board = BlockManager::instance()) {
    board->syncRecords(game_.state.board);
    board->showBoard();
  }
  if (BoomMode* boom = boomMode.get()) boom->showBombs();
  if (auto* data = GameDataManager::instance()) data->writeState(game_);
  showBar();
  collapseIfFull(nullptr);
}

plat::Node* GamePlay::dealPiece(int slot, int kind) {
  BlockTrayManager* tray = BlockTrayManager::instance();
  if (!tray || slot < 0 || slot > 2 || kind < 0) return nullptr;
  if (!begun_) beginGame(freshGame());
  if (kind >= int(game_.setup.catalogue.size())) return nullptr;
  arrange([&](GameState& st) { st.tray[size_t(slot)] = {kind, plat::Random::range(0, 6)}; });
  return tray->showPiece(slot);
}

void GamePlay::SaveBoardData() {
  if (!begun_) return;
  foldTime();
  game_.state.undo = lastRecorded_;
  lastRecorded_ = std::make_shared<GameState>(game_.state);
  std::const_pointer_cast<GameState>(lastRecorded_)->undo.reset();
  recordFromHere(game_);
  storeState();
}

std::optional<StepResult> GamePlay::play(Move move) {
  if (!begun_) return std::nullopt;
  move.ms = int(std::min<long long>(msSinceLastMove(), INT_MAX));
  StepResult r = playMove(game_, move);
  if (!r.events.accepted) return std::nullopt;
  lastMoveAt_ = clock_.seconds();
  return r;
}

Showing* GamePlay::newShowing(const char* name) {
  plat::Node* n = scene().createNode(name, &node());
  Showing* show = n->addComponent<Showing>();
  std::erase_if(shows_, [](const plat::Ref<Showing>& s) { return !s.get(); });
  shows_.push_back(show->ref<Showing>());
  lastShow_ = show->ref<Showing>();
  return show;
}

void GamePlay::endShowings() {
  std::vector<plat::Ref<Showing>> all = std::move(shows_);
  shows_.clear();
  for (auto& s : all)
    if (Showing* show = s.get(); show && !show->isDestroyed()) scene().destroy(&show->node());
}

bool GamePlay::moveInProgress() const {
  return std::any_of(shows_.begin(), shows_.end(), [](const plat::Ref<Showing>& s) {
    const Showing* show = s.get();
    return show && !show->isDestroyed() && !show->keepUntilReset && show->running();
  });
}

void GamePlay::commit(const StepResult& r, const BoardModel& before, const std::vector<Cell>& held, Showing* show,
                      bool flush) {
  ++revision_;
  if (r.events.slot >= 0) {
    if (r.events.lines.empty()) {
      streak = 0;
    } else {
      linesThisGame += int(r.events.lines.size());
      longestStreak = std::max(longestStreak, ++streak);
    }
  }
  lastRecorded_ = std::make_shared<GameState>(game_.state);
  std::const_pointer_cast<GameState>(lastRecorded_)->undo.reset();
  Score = game_.state.score;
  if (BlockManager* board = BlockManager::instance()) {
    board->syncRecords(game_.state.board);
    if (show)
      for (Cell c : held) show->hold(c);
    // Every other cell that changed shows the state at once, also one a
    // sweep still held (a piece dropped where a line is being cleared).
    const BoardModel& now = game_.state.board;
    for (Cell c : now.cells()) {
      const bool changed = before.isFilled(c.row, c.col) != now.isFilled(c.row, c.col) ||
                           before.gemAt(c.row, c.col) != now.gemAt(c.row, c.col);
      if (changed && std::find(held.begin(), held.end(), c) == held.end()) board->showCellNow(c);
    }
  }
  if (!stored_) return;
  plat::Engine* engine = scene().engine();
  if (engine) engine->prefs().setInt(modeKey("lastscore_"), Score);
  // Only a best there was can be beaten: a first game is not news. The
  // best the game began with decides, also for a resumed game.
  if (game_.setup.bestBefore > 0 && Score > game_.setup.bestBefore) beatBest = true;
  if (Score > BestScore) {
    BestScore = Score;
    if (engine) engine->prefs().setInt(modeKey("bestscore"), BestScore);
  }
  storeState(flush);
}

void GamePlay::storeState(bool flush) {
  auto* data = GameDataManager::instance();
  if (!data || !begun_) return;
  data->writeState(game_);
  if (stored_) data->SaveAfterMove(flush);
}

void GamePlay::flushStore() {
  if (plat::Engine* engine = scene().engine(); engine && stored_) engine->prefs().save();
}

// ---- The moves -------------------------------------------------------------

bool GamePlay::dropPiece(int slot, int row, int col) {
  if (!begun_ || slot < 0) return false;
  const BoardModel before = game_.state.board;
  const int scoreBefore = game_.state.score;
  const Move move = Move::dropAt(slot, row, col);
  std::optional<StepResult> r = play(move);
  if (!r) return false;
  Showing* show = shown(move, *r, before, scoreBefore, nullptr);
  collapseIfFull(show);
  return true;
}

bool GamePlay::useCellBooster(CellBooster kind, int row, int col) {
  if (!begun_) return false;
  const BoardModel before = game_.state.board;
  const Move move = Move::boosterAt(kind, row, col);
  std::optional<StepResult> r = play(move);
  if (!r) return false;
  shown(move, *r, before, game_.state.score, nullptr);
  return true;
}

bool GamePlay::undoMove() {
  if (!begun_) return false;
  if (!game_.state.canUndo()) {
    plat::Log::debug("Nothing to undo");
    return false;
  }
  const BoardModel before = game_.state.board;
  const int scoreBefore = game_.state.score;
  const std::array<TraySlot, 3> trayBefore = game_.state.tray;
  const int revisionBefore = revision_;
  const Move move = Move::undoLast();
  std::optional<StepResult> r = play(move);
  if (!r) return false;
  undoneDrop_ = lastDrop_.revision == revisionBefore ? lastDrop_ : LastDrop{};
  undoneTray_ = trayBefore;
  shown(move, *r, before, scoreBefore, nullptr);
  return true;
}

void GamePlay::takeSecondChance() {
  if (!begun_) return;
  const BoardModel before = game_.state.board;
  const Move move = Move::secondChanceTaken();
  std::optional<StepResult> r = play(move);
  if (!r) return;
  shown(move, *r, before, game_.state.score, nullptr);
}

void GamePlay::showStep(const Move& move, const StepResult& step) {
  if (!begun_ || !step.events.accepted) return;
  const BoardModel before = game_.state.board;
  const int scoreBefore = game_.state.score;
  if (move.kind == MoveKind::undo) {
    undoneDrop_ = lastDrop_.revision == revision_ ? lastDrop_ : LastDrop{};
    undoneTray_ = game_.state.tray;
  }
  game_.state = step.state;
  game_.record.moves.push_back(move);
  game_.record.score = game_.state.score;
  game_.record.over = game_.state.over;
  lastMoveAt_ = clock_.seconds();
  shown(move, step, before, scoreBefore, lastShow_.get());
}

void GamePlay::passShownTime(double seconds) {
  if (!stored_) clock_.advance(seconds, true);
}

void GamePlay::collapseIfFull(Showing* after) {
  if (!begun_ || !game_.setup.timed || game_.state.over || !barFull(game_.state)) return;
  const BoardModel before = game_.state.board;
  const int scoreBefore = game_.state.score;
  const Move move = Move::collapseBar();
  std::optional<StepResult> r = play(move);
  if (!r) return;
  shown(move, *r, before, scoreBefore, after);
}

Showing* GamePlay::shown(const Move& move, const StepResult& r, const BoardModel& before, int scoreBefore,
                         Showing* after) {
  const MoveEvents& ev = r.events;
  BlockManager* board = BlockManager::instance();
  BlockTrayManager* tray = BlockTrayManager::instance();
  BoosterManager* boosters = BoosterManager::instance();
  switch (move.kind) {
    case MoveKind::drop: {
      Showing* show = newShowing("ShowDrop");
      // The lines' cells show their gems until the sweep reaches them, and the
      // cells of a bang until the bees fly.
      std::vector<Cell> held;
      for (const Line& line : ev.lines) held.insert(held.end(), line.cells.begin(), line.cells.end());
      for (const auto& e : ev.emptied) held.push_back(e.first);
      commit(r, before, held, show);
      lastDrop_ = {move.slot, {move.row, move.col}, revision_};
      showScorePopup(ev, game_.state.score - scoreBefore, show);
      // The piece settles with a bounce of its cells; motion is never waited for.
      if (board && !PlaySettings::on(scene(), PlaySettings::kReduceMotion))
        for (Cell c : ev.filled) board->startMotion(c, BlockManager::CellMotion::Settle);
      plat::Node* piece = tray ? tray->pieceInSlot(move.slot) : nullptr;
      playSfx(scene(), "SFX_BlockPlace");
      startSequence(CountScoreTo(addPoints(scoreBefore, ev.piecePoints)));
      for (auto& h : hintColorBlocks)
        if (auto* img = h.get()) img->color = plat::Color::white();
      hintColorBlocks.clear();
      hintCells_.clear();
      if (BoomMode* boom = boomMode.get(); boom && ev.bombsCounted) boom->IncreaseStepShowBoom();
      if (held_.piece.get() == piece) {
        held_ = {};
        hintAnchor_.reset();
        blockSelected = false;
        IsDragging = false;
        LastCheckedBlock.reset();
      }
      // It glides onto the cells it filled and fades into them, a picture
      // of the move's own.
      if (piece) {
        BlockData* landed = board ? board->findBlock(move.row, move.col) : nullptr;
        if (tray && landed && landed->block.get()) {
          tray->settleOnto(piece, landed->block->node().worldCentre());
          if (!piece->isDestroyed()) show->own(piece);
        } else {
          scene().destroy(piece);
        }
      }
      if (SelectedObject.get() == piece) SelectedObject.reset();
      // The pieces left close up at once, so a slot on screen is the slot in the state.
      if (tray) tray->showCloseUp(ev);
      show->run(ShowDrop(show, ev, game_.state.score));
      return show;
    }
    case MoveKind::booster: {
      Showing* show = newShowing("ShowBooster");
      // The move and the booster it costs are written together: the store's
      // flush below takes both.
      commit(r, before, boosterCells(before, move), show, false);
      if (boosters && stored_) {
        if (move.booster == CellBooster::Bomb) boosters->UpdateBoom(1);
        if (move.booster == CellBooster::Row) boosters->UpdateClearRow(1);
        if (move.booster == CellBooster::Column) boosters->UpdateClearColumn(1);
      }
      flushStore();
      show->run(ShowCellBooster(show, move, ev));
      return show;
    }
    case MoveKind::undo: {
      const LastDrop drop = undoneDrop_;
      lastDrop_ = {};
      // What the undone move still had to show is not shown.
      endShowings();
      ScorePopup::clearAll(node().parent());
      if (board) board->releaseAll();
      commit(r, before, {}, nullptr, false);
      // An undo leaves nothing to undo until the next move.
      lastRecorded_ = std::make_shared<GameState>(game_.state);
      if (boosters && stored_) boosters->UpdateVideo(1);
      flushStore();
      setShownScore(Score);
      if (board) board->showBoard();
      if (BoomMode* boom = boomMode.get()) boom->showBombs();
      plat::Log::debug("CheckForRestObjectPlacing 2 ");
      if (tray) tray->showTray();
      showUndo(before, drop, undoneTray_);
      showBar();
      return nullptr;
    }
    case MoveKind::collapse: {
      Showing* show = newShowing("ShowCollapse");
      // The bar shows full until the board falls, once the sparks that
      // filled it have landed.
      show->barFullUntilFall = true;
      // Every cell shows the fall, then its line's sweep, before it shows the state.
      std::vector<Cell> all;
      for (Cell c : before.cells()) all.push_back(c);
      commit(r, before, all, show);
      show->run(ShowCollapse(show, after ? after->ref<Showing>() : plat::Ref<Showing>{}, ev, game_.state.score));
      return show;
    }
    case MoveKind::secondChance: {
      Showing* show = newShowing("ShowSecondChance");
      // The ten cells break where they are.
      if (board)
        if (EffectManager* fx = EffectManager::instance())
          for (const auto& e : ev.emptied)
            if (BlockData* d = board->findBlock(e.first.row, e.first.col))
              if (plat::Image* img = d->block.get())
                if (plat::Node* effect = fx->OpenBlockBreak(img->node().worldCentre()))
                  if (auto* look = effect->getComponent<ChangeEffectModeGame>()) look->SetTexture(img->sprite);
      commit(r, before, {}, show);
      if (BoomMode* boom = boomMode.get()) boom->showBombs();
      if (tray) tray->ResetBlockSecondChance();
      return show;
    }
  }
  return nullptr;
}

void GamePlay::showUndo(const BoardModel& before, const LastDrop& drop, const std::array<TraySlot, 3>& trayBefore) {
  BlockManager* board = BlockManager::instance();
  BlockTrayManager* tray = BlockTrayManager::instance();
  if (!board || !tray || PlaySettings::on(scene(), PlaySettings::kReduceMotion)) return;
  const GameState& st = game_.state;
  // The cells a clear had emptied come back with a pop; the piece's own
  // leave with it.
  for (Cell c : st.board.cells())
    if (st.board.isFilled(c.row, c.col) && !before.isFilled(c.row, c.col))
      board->startMotion(c, BlockManager::CellMotion::Return);
  const BlockData* at = drop.slot >= 0 ? board->findBlock(drop.anchor.row, drop.anchor.col) : nullptr;
  const plat::Image* cell = at ? at->block.get() : nullptr;
  auto same = [](const TraySlot& a, const TraySlot& b) {
    return !a.empty() && a.kind == b.kind && a.colour == b.colour;
  };
  std::array<bool, 3> followed{};
  for (int s = 0; s < 3; ++s) {
    const TraySlot& now = st.tray[size_t(s)];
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

// ---- The clock and the bar ---------------------------------------------------

bool GamePlay::running() const {
  if (!begun_ || ended_ || isGamePaused || !hasFocus_ || game_.state.over) return false;
  // A window over the game (a dialog, the settings, an offer) stops its time.
  GameController* gc = GameController::instance();
  const plat::Node* top = gc ? gc->PeekWindow() : nullptr;
  return !top || top == &node();
}

void GamePlay::showBar() {
  if (!game_.setup.timed) return;
  auto* timer = node().getComponentInChildren<TimerMode>(true);
  if (!timer) return;
  const bool heldFull = std::any_of(shows_.begin(), shows_.end(), [](const plat::Ref<Showing>& s) {
    const Showing* show = s.get();
    return show && show->barFullUntilFall;
  });
  const long long idle = msSinceLastMove();
  if (heldFull)
    timer->show(kBarFull, false);
  else
    timer->show(barNow(game_.state, idle), barDraining(game_.state, idle));
}

}  // namespace varnel
