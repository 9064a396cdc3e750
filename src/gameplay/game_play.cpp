#include "gameplay/game_play.h"

#include <algorithm>

#include "board/block.h"
#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics2d.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "gameplay/pause_panel.h"
#include "modes/boom_mode.h"
#include "modes/timer_mode.h"
#include "modes/trail_time_mode.h"
#include "persistence/game_data_manager.h"
#include "presentation/effect_manager.h"
#include "presentation/play_settings.h"
#include "presentation/popup.h"
#include "presentation/score_popup.h"
#include "presentation/sfx.h"
#include "rewards/ad_facade.h"
#include "rewards/booster_manager.h"
#include "rewards/game_over.h"
#include "rewards/second_chance.h"
#include "rewards/video_ads.h"
#include "rules/rules.h"
#include "shell/extention_methods.h"
#include "shell/game_controller.h"
#include "shell/main_screen.h"
#include "tutorial/classic_help_gameplay.h"

namespace varnel {

GameMode GamePlay::GamePlayMode = GameMode::classic;

namespace {
plat::Ref<GamePlay> g_instance;

Block* blockOf(plat::Node* piece) { return piece ? piece->getComponent<Block>() : nullptr; }

}  // namespace

GamePlay* GamePlay::instance() { return g_instance.get(); }

std::string GamePlay::modeKey(const char* prefix) const { return prefix + modeName(GamePlayMode); }

void GamePlay::awake() {
  if (!g_instance) g_instance = ref<GamePlay>();
  if (auto* boom = node().getComponent<BoomMode>()) boomMode = boom->ref<BoomMode>();
  isGamePaused = false;
  if (plat::Engine* engine = scene().engine()) {
    // A piece held when the application loses focus goes back to its slot.
    plat::Ref<GamePlay> self = ref<GamePlay>();
    focusListener_ = engine->addFocusListener([self](bool hasFocus) {
      if (GamePlay* gp = self.get(); gp && !hasFocus) gp->letGoOfPiece();
    });
  }
}

void GamePlay::onDisable() { letGoOfPiece(); }

void GamePlay::onDestroy() {
  if (plat::Engine* engine = scene().engine(); engine && focusListener_) engine->removeFocusListener(focusListener_);
  focusListener_ = 0;
  if (g_instance.get() == this) g_instance.reset();
}

void GamePlay::start() {
  plat::Engine* engine = scene().engine();
  BestScore = engine ? engine->prefs().getInt(modeKey("bestscore"), 0) : 0;
  if (auto* t = txtBestScore.get()) t->text = plat::Label::number(BestScore);
  if (auto* gc = GameController::instance()) gc->isGameOver = false;
  // A new screen is a new game, however the last one was left.
  SecondChance::isSecondChance = false;
  if (GamePlayMode != GameMode::hexa && (board_8 || board_10)) {
    const bool large = MainScreen::isboardFill;
    plat::Ref<plat::Node>& inPlay = large ? board_10 : board_8;
    if (!inPlay && makeBoard)
      if (plat::Node* made = makeBoard(large)) inPlay = made->ref();
    if (plat::Node* other = (large ? board_8 : board_10).get()) other->setActive(false);
    if (plat::Node* board = inPlay.get()) board->setActive(true);
  }
}

void GamePlay::lateUpdate() {
  // After the tweens of the frame: the piece, the hint and the preview are
  // as the frame draws them, and a release next frame lands where they show.
  takeKeys();
  if (holding()) followPointer();
  if (aimByKeys_) showAim();
  showCarried();
}

void GamePlay::showCarried() {
  BlockTrayManager* tray = BlockTrayManager::instance();
  if (!tray) return;
  for (int s = 0; s < 3; ++s)
    if (plat::Node* piece = tray->pieceInSlot(s)) piece->setDrawnOnTop(heldSlot() == s || tray->flyingHome(s));
}

void GamePlay::showScore(int value) {
  if (auto* t = txtScore.get()) t->text = plat::Label::number(value);
}

void GamePlay::setShownScore(int value) {
  shownScore_ = value;
  ++scoreSetCount_;
  showScore(value);
}

void GamePlay::closePause() {
  if (plat::Node* panel = node().find("GamePlay-Content/GamePause"))
    if (auto* anim = panel->getComponent<PausePanel>()) anim->SetBool("On", false);
  // An ended game stays shut behind its panel: no move, no booster.
  isGamePaused = ending();
}

void GamePlay::closeQuitQuestion() {
  GameController* gc = GameController::instance();
  plat::Node* top = gc ? gc->PeekWindow() : nullptr;
  if (!top || top->name() != "Quit-Confirm-Play") return;
  gc->popTop();
  if (!ExtentionMethods::OnWindowRemove(top)) scene().destroy(top);
}

// ---- The move --------------------------------------------------------------

bool GamePlay::CheckForEmptyBlocks(plat::Node* BlockToCheck) {
  Block* b = blockOf(SelectedObject.get());
  return b && CheckForEmptyBlocks(BlockToCheck, *b);
}

bool GamePlay::CheckForEmptyBlocks(plat::Node* BlockToCheck, const Block& piece) {
  if (!BlockToCheck) return false;
  auto parts = ExtentionMethods::Split(BlockToCheck->name(), '_');
  if (parts.size() < 3) return false;
  const int row = ExtentionMethods::TryParseInt(parts[1], -1);
  const int col = ExtentionMethods::TryParseInt(parts[2], -1);
  if (row == -1 || col == -1) return false;
  if (!begun_) return false;
  return canPlace(state_.board, piece.shape, row, col);
}

plat::Sequence GamePlay::PlaceObject(plat::Ref<plat::Node> BlockToCheck) {
  plat::Node* cell = BlockToCheck.get();
  plat::Node* piece = SelectedObject.get();
  if (!cell || !piece) co_return;
  auto parts = ExtentionMethods::Split(cell->name(), '_');
  if (parts.size() < 3) co_return;
  const int row = ExtentionMethods::TryParseInt(parts[1], -1);
  const int col = ExtentionMethods::TryParseInt(parts[2], -1);
  if (!dropPiece(slotOf(piece), row, col)) ResetSelectedObject();
}

bool GamePlay::dropPiece(int slot, int row, int col) {
  if (!begun_ || slot < 0) return false;
  StepResult r = drop(setup_, state_, slot, row, col);
  if (!r.events.accepted) return false;
  MoveEvents ev = r.events;
  // The lines' cells show their gems until the sweep reaches them, and the
  // cells of a bang until the bees fly.
  std::vector<Cell> held;
  for (const Line& line : ev.lines) held.insert(held.end(), line.cells.begin(), line.cells.end());
  for (const auto& e : ev.emptied) held.push_back(e.first);
  const int before = state_.score;
  // Each line's spark is on its way from now: the move stored below has it.
  if (GamePlayMode == GameMode::time && !ev.lines.empty())
    if (auto* timer = node().getComponentInChildren<TimerMode>(true)) timer->sparksComing(int(ev.lines.size()));
  commit(r, held);
  lastDrop_ = {slot, {row, col}, revision_};
  showScorePopup(ev, state_.score - before);
  // The piece settles with a bounce of its cells; motion is never waited for.
  if (BlockManager* board = BlockManager::instance(); board && !PlaySettings::on(scene(), PlaySettings::kReduceMotion))
    for (Cell c : ev.filled) board->startMotion(c, BlockManager::CellMotion::Settle);

  BlockTrayManager* tray = BlockTrayManager::instance();
  plat::Node* piece = tray ? tray->pieceInSlot(slot) : nullptr;
  playSfx(scene(), "SFX_BlockPlace");
  startSequence(CountScoreTo(addPoints(before, ev.piecePoints)));
  for (auto& h : hintColorBlocks)
    if (auto* img = h.get()) img->color = plat::Color::white();
  hintColorBlocks.clear();
  if (BoomMode* boom = boomMode.get(); boom && ev.bombsCounted) boom->IncreaseStepShowBoom();

  if (held_.piece.get() == piece) {
    held_ = {};
    hintAnchor_.reset();
    blockSelected = false;
    IsDragging = false;
    LastCheckedBlock.reset();
  }
  // It glides onto the cells it filled and fades into them.
  if (piece) {
    BlockData* landed = BlockManager::instance() ? BlockManager::instance()->findBlock(row, col) : nullptr;
    if (tray && landed && landed->block.get())
      tray->settleOnto(piece, landed->block->node().worldCentre());
    else
      scene().destroy(piece);
  }
  if (SelectedObject.get() == piece) SelectedObject.reset();
  // The pieces left close up at once, so a slot on screen is the slot in the state.
  if (tray) tray->showCloseUp(ev);
  ++pendingMoves_;
  plat::SequenceHandle check = startSequence(ShowLines(ev, state_.score));
  plat::SequenceHandle settled = startSequence(SettleMove(check, ev));
  startSequence(SaveBoardDataAfter(settled, 0.2));
  return true;
}

void GamePlay::showScorePopup(const MoveEvents& ev, int points) {
  BlockManager* live = BlockManager::instance();
  if (points <= 0 || !live || ev.filled.empty()) return;
  plat::Vec3 sum{};
  int shown = 0;
  for (Cell c : ev.filled)
    if (BlockData* d = live->findBlock(c.row, c.col); d && d->block.get()) {
      const plat::Vec3 at = d->block.get()->node().worldCentre();
      sum = {sum.x + at.x, sum.y + at.y, sum.z + at.z};
      ++shown;
    }
  if (shown == 0) return;
  const plat::Vec3 centre{sum.x / shown, sum.y / shown, sum.z / shown};
  MovePopups what;
  what.points = points;
  // The count was moved on by the commit; a move that cleared nothing ended it.
  what.streak = streak;
  what.clearedLines = !ev.lines.empty();
  // The move that first passes the best of the game's start says so.
  const bool guided = GameDataManager::instance() && GameDataManager::instance()->isHelpRunning != 0;
  what.newBest = !guided && setup_.bestBefore > 0 && state_.score > setup_.bestBefore &&
                 state_.score - points <= setup_.bestBefore;
  showMovePopups(scene(), live->node().parent(), live->node(), centre, what,
                 PlaySettings::on(scene(), PlaySettings::kReduceMotion));
}

int GamePlay::slotOf(const plat::Node* piece) const {
  BlockTrayManager* tray = BlockTrayManager::instance();
  if (!tray || !piece) return -1;
  auto all = tray->slots();
  for (int s = 0; s < int(all.size()) && s < 3; ++s)
    if (BlockTrayManager::pieceIn(all[size_t(s)]) == piece) return s;
  return -1;
}

plat::Sequence GamePlay::SettleMove(plat::SequenceHandle lineCheck, MoveEvents ev) {
  const int round = gameRound_;
  co_await lineCheck;
  // A restart while the lines cleared: the new game deals and tests its own tray.
  if (gameRound_ != round) co_return;
  if (!ev.exploded.empty()) co_return;
  if (ev.bombPlaced)
    if (BoomMode* boom = boomMode.get()) boom->showBomb(*ev.bombPlaced);
  auto* data = GameDataManager::instance();
  if (!(data && data->isHelpRunning != 0))
    if (auto* tray = BlockTrayManager::instance()) tray->showRefill(ev);
  plat::Log::debug("CheckForRestObjectPlacing");
  CheckForRestObjectPlacing();
}

plat::Sequence GamePlay::SaveBoardDataAfter(plat::SequenceHandle lineCheck, double delay) {
  const int round = gameRound_;
  co_await plat::Wait{delay};
  co_await lineCheck;
  if (gameRound_ != round) co_return;
  // The move was stored when it was made; this only ends its showing.
  if (pendingMoves_ > 0) --pendingMoves_;
}

void GamePlay::SaveBoardData() {
  // Marks the position as a move of its own: the undo goes back to the
  // position last marked or played.
  if (!begun_) return;
  state_.undo = lastRecorded_;
  lastRecorded_ = std::make_shared<GameState>(state_);
  std::const_pointer_cast<GameState>(lastRecorded_)->undo.reset();
  storeState();
}

int GamePlay::GetIDFromSprite(const std::string& SpriteName) { return gemIdFromSpriteName(SpriteName); }

// ---- Lines and score ---------------------------------------------------------

plat::Sequence GamePlay::ShowLines(MoveEvents ev, int scoreAfter) {
  const int round = gameRound_;
  const bool hexa = GamePlayMode == GameMode::hexa;
  const std::vector<Line>& lines = ev.lines;
  const int n = int(lines.size());
  if (auto* data = GameDataManager::instance(); data && data->isHelpRunning == 1) {
    // The guided game hears which kinds of line this move completed: rows
    // (and on the hexagonal board the first diagonal family) as "row", then
    // columns (the second family) as "column".
    auto any = [&](LineKind k) {
      return std::any_of(lines.begin(), lines.end(), [k](const Line& l) { return l.kind == k; });
    };
    if (any(LineKind::Row)) CompletedOnhelp("row");
    if (hexa) {
      if (any(LineKind::Walk1)) CompletedOnhelp("row");
      if (any(LineKind::Walk2)) CompletedOnhelp("column");
    } else if (any(LineKind::Column)) {
      CompletedOnhelp("column");
    }
  }

  if (n >= 2) {
    plat::Engine* engine = scene().engine();
    const std::string& effect = Effects[size_t(std::min(n, 4) - 2)];
    if (engine && engine->resources().has(effect)) {
      // On the screen with the board, so it moves with it (a shake), under
      // the pause panel.
      BlockManager* live = BlockManager::instance();
      plat::Node* copy =
          engine->resources().instantiate(effect, scene(), live ? live->node().parent() : node().parent());
      if (copy) {
        // In the banner's lane over the board, replacing any other banner.
        if (live) showBanner(copy, live->node(), PlaySettings::on(scene(), PlaySettings::kReduceMotion));
        copy->setActive(true);
        startSequence(DeleteEffect(copy->ref()));
      }
    }
  }

  for (const Line& line : lines) {
    plat::Vec3 lastCell{};
    for (Cell c : line.cells) {
      BlockManager* live = BlockManager::instance();
      BlockData* d = live ? live->findBlock(c.row, c.col) : nullptr;
      if (!d) continue;
      plat::Image* shown = d->block.get();
      // The cell breaks into fragments of the colour it shows.
      if (shown && !shown->sprite.empty())
        if (EffectManager* fx = EffectManager::instance())
          if (plat::Node* effect = fx->OpenBlockBreak(shown->node().worldCentre()))
            if (auto* look = effect->getComponent<ChangeEffectModeGame>()) look->SetTexture(shown->sprite);
      if (BoomMode* boom = boomMode.get())
        if (shown) boom->DestroyBoom(shown->node().name());
      if (shown) lastCell = shown->node().worldCentre();
      plat::Log::debug("Destroy Block");
      live->releaseCell(c);
      ++linesCleared_;
      co_await plat::Wait{0.01};
      // Reset while clearing: the rest of these lines belong to the game that was left.
      if (gameRound_ != round) co_return;
    }
    if (n == 1)
      playSfx(scene(), hexa ? "SFX_DestroySingleHexaLine" : "SFX_DestroySingleLine");
    else
      playSfx(scene(), hexa ? "SFX_DestroyMultiHexaLine" : "SFX_DestroyMultiLine");
    if (GamePlayMode == GameMode::time) sendTrail(lastCell);
  }
  if (!ev.exploded.empty())
    if (BoomMode* boom = boomMode.get()) boom->showBang(ev);
  // Not the state's score: a later move or the full bar's fall may have
  // scored meanwhile, and their points show with their own clears.
  if (n > 0) startSequence(CountScoreTo(scoreAfter));
}

void GamePlay::CompletedOnhelp(const std::string& Completed) {
  plat::Log::debug(Completed);
  auto* data = GameDataManager::instance();
  if (!data || data->isHelpRunning != 1) return;
  ClassicHelp_Gameplay* help = node().getComponent<ClassicHelp_Gameplay>();
  if (!help) return;
  if (Completed == "row")
    help->OnRowComplete();
  else
    help->OnColumnComplete();
}

plat::Sequence GamePlay::UpdateScore(int ScoreToUpdate) { return CountScoreTo(addPoints(shownScore_, ScoreToUpdate)); }

plat::Sequence GamePlay::CountScoreTo(int target) {
  int shown = shownScore_;
  shownScore_ = std::max(shownScore_, target);
  const int set = scoreSetCount_;
  plat::Text* t = txtScore.get();
  // The score swells while it counts, unless less motion is asked for.
  const float swell = PlaySettings::on(scene(), PlaySettings::kReduceMotion) ? 1.0f : 1.2f;
  if (t) t->node().setLocalScale({scoreScale * swell, scoreScale * swell, 1});
  while (shown < target) {
    if ((t = txtScore.get())) t->text = plat::Label::number(shown);
    co_await plat::Wait{0.001};
    // The score was set outright meanwhile (an undo, a new game): this count is over.
    if (set != scoreSetCount_) {
      if ((t = txtScore.get())) t->node().setLocalScale({scoreScale, scoreScale, 1});
      co_return;
    }
    // Big jumps (a resumed game) still take a moment, not minutes. Counted
    // wide: a score near the top of the range must not wrap past it.
    const long long step = std::max<long long>(5, (static_cast<long long>(target) - shown) / 40);
    shown = static_cast<int>(std::min<long long>(static_cast<long long>(shown) + step, target));
  }
  if ((t = txtScore.get())) {
    t->text = plat::Label::number(std::max(target, shownScore_));
    t->node().setLocalScale({scoreScale, scoreScale, 1});
  }
  if (auto* b = txtBestScore.get()) b->text = plat::Label::number(BestScore);
}

plat::Sequence GamePlay::DeleteEffect(plat::Ref<plat::Node> ObjectToDelete) {
  co_await plat::Wait{1.5};
  if (plat::Node* n = ObjectToDelete.get()) scene().destroy(n);
}

// ---- Fit test and the end --------------------------------------------------

void GamePlay::CheckForRestObjectPlacing() {
  BlockTrayManager* tray = BlockTrayManager::instance();
  if (!tray || !begun_) return;
  const TrayVerdict verdict = judgeTray(setup_, state_);
  bool shownAll = true;
  for (int s = 0; s < 3; ++s) {
    if (state_.tray[size_t(s)].empty()) continue;
    Block* b = blockOf(tray->pieceInSlot(s));
    // Not on screen yet (its refill is still to come), or dealt this frame
    // and without its cells: no verdict now; the tray's own test follows.
    if (!b || !b->blocksGathered()) {
      shownAll = false;
      continue;
    }
    const bool fits = verdict.fits[size_t(s)];
    const plat::Color tint = fits ? plat::Color::white() : plat::Color{0.5f, 0.5f, 0.5f, 1};
    for (auto& img : b->MyBlocks)
      if (auto* i = img.get()) i->color = tint;
    b->CanDrag = fits;
  }
  if (state_.over && shownAll && state_.pieces() > 0) {
    plat::Log::info("Game Over ");
    startSequence(LoadGameOver());
  }
}

plat::Sequence GamePlay::LoadGameOver() {
  // A bomb and the fit test of the same move may both end the game.
  if (endingRound_ == gameRound_) co_return;
  endingRound_ = gameRound_;
  // Closing the app before the game over screen must not bring the game
  // back, bombs gone, on the next start.
  if (auto* data = GameDataManager::instance()) data->DropStoredGame();
  isGamePaused = true;
  if (GamePlayMode == GameMode::boom) {
    if (BoomMode* boom = boomMode.get()) boom->ClearAllBoom();
    if (!SecondChance::isSecondChance && rewardedVideoReady()) {
      startSequence(ShowSecondChance());
      co_return;
    }
  }
  const int round = gameRound_;
  // The fresh tray of an accepted offer can fit nowhere as well: that end
  // waits until the offer has closed, so nothing covers its video.
  while (SecondChance::open()) {
    co_await plat::NextFrame{};
    if (gameRound_ != round) co_return;
  }
  std::vector<BlockData> cells;
  if (BlockManager* board = BlockManager::instance()) cells = board->BlockList;
  plat::FreshRandom random;
  for (size_t n = cells.size(); n >= 2; --n) std::swap(cells[size_t(random.next(int(n)))], cells[n - 1]);
  for (const BlockData& d : cells) {
    // A restart from the pause panel during the fade ends this game's end.
    if (gameRound_ != round) co_return;
    plat::Image* img = d.block.get();
    if (!img || img->color.a == 0) continue;
    img->node().addComponent<ColorTransition>()->MakeTransition();
    co_await plat::Wait{0.05};
  }
  GameController* gc = GameController::instance();
  if (!gc || gc->isGameOver || gameRound_ != round) co_return;
  gc->isGameOver = true;
  closeQuitQuestion();
  plat::Node* screen = gc->SpawnUIScreen("GameOver", true);
  if (screen)
    if (auto* over = screen->getComponent<GameOver>()) over->setScore(Score, BestScore);
  playSfx(scene(), SFX_GameOver);
}

void GamePlay::ShowScreenGameOver() {
  plat::Log::debug("Game Over 1");
  startSequence(LoadGameOver());
}

plat::Sequence GamePlay::ShowSecondChance() {
  isGamePaused = true;
  const int round = gameRound_;
  co_await plat::Wait{2.0};
  // Restarted or left in the meantime: no offer for the new game.
  if (gameRound_ != round) co_return;
  GameController* gc = GameController::instance();
  closeQuitQuestion();
  plat::Node* screen = gc ? gc->SpawnUIScreen("SecondChance", true) : nullptr;
  SecondChance::isSecondChance = true;
  if (!screen) {
    // No offer screen in this build: the game ends as it would without one.
    endingRound_ = -1;
    startSequence(LoadGameOver());
  }
}

bool GamePlay::rewardedVideoReady() {
  if (videoAds().IsReady(VideoAds::kRewardedPlacement)) return true;
  AdFacade* ads = AdFacade::instance();
  return ads && ads->CheckRewardBasedVideo();
}

bool GamePlay::ShowRewardedAd() {
  if (AdFacade* ads = AdFacade::instance(); ads && ads->CheckRewardBasedVideo()) {
    ads->ShowRewardBasedVideo();
    return true;
  }
  VideoAds& service = videoAds();
  if (!service.IsReady(VideoAds::kRewardedPlacement)) return false;
  plat::Ref<GamePlay> self = ref<GamePlay>();
  service.Show(VideoAds::kRewardedPlacement, [self](ShowResult result) {
    if (GamePlay* gp = self.get()) gp->HandleShowResult(result);
  });
  return true;
}

void GamePlay::HandleShowResult(ShowResult result) {
  switch (result) {
    case ShowResult::Finished:
      plat::Log::debug("The ad was successfully shown.");
      RewardWatchVideo();
      return;
    case ShowResult::Skipped: plat::Log::debug("The ad was skipped before reaching the end."); break;
    case ShowResult::Failed: plat::Log::error("The ad failed to be shown."); break;
  }
  RewardNotGranted();
}

void GamePlay::RewardWatchVideo() {
  plat::Log::debug("The ad was successfully shown.");
  if (BoosterManager* boosters = BoosterManager::instance()) boosters->BoosterReward();
  if (plat::Node* offer = scene().find("SecondChance")) {
    if (GameController* gc = GameController::instance()) gc->RemoveWindow(offer);
    scene().destroy(offer);
  }
}

void GamePlay::RewardNotGranted() {
  if (SecondChance* offer = SecondChance::open()) offer->OnVideoNotWatched();
}

// ---- The hint ------------------------------------------------------------------

void GamePlay::CheckForHintBlocks(plat::Node* BlockToCheck) {
  for (auto& h : hintColorBlocks)
    if (auto* img = h.get()) img->sprite.clear();
  ResetBlockColor();

  if (!BlockToCheck || !begun_) return;
  auto parts = ExtentionMethods::Split(BlockToCheck->name(), '_');
  if (parts.size() < 3) return;
  const int row = ExtentionMethods::TryParseInt(parts[1], -1);
  const int col = ExtentionMethods::TryParseInt(parts[2], -1);
  if (row == -1 || col == -1) return;
  BlockManager* board = BlockManager::instance();
  Block* piece = blockOf(SelectedObject.get());
  const int slot = slotOf(SelectedObject.get());
  const Shape* shape = shapeIn(setup_, state_, slot);
  if (!board || !piece || !shape || !canPlace(state_.board, *shape, row, col)) return;
  GridBits covered;
  for (Cell c : cellsCovered(*shape, row, col)) {
    const BlockData* d = board->findBlock(c.row, c.col);
    if (!d || !d->block) {
      hintColorBlocks.clear();
      return;
    }
    hintColorBlocks.push_back(d->block);
    covered.set(GridBits::index(c.row, c.col));
  }
  if (hintColorBlocks.empty()) return;

  const std::string& gem = piece->ObjectDetails.MyGemSprite;
  for (auto& h : hintColorBlocks)
    if (plat::Image* img = h.get()) {
      img->color = plat::Color{1, 1, 1, 0.5f};
      img->sprite = gem;
    }
  // The rows and columns of cells the drop would complete show the piece's gem.
  const GridBits lit = fullGridLineCells(setup_.lines, state_.board.filledBits() | covered);
  for (Cell c : state_.board.cells())
    if (lit.test(GridBits::index(c.row, c.col)))
      if (BlockData* d = board->findBlock(c.row, c.col))
        if (plat::Image* img = d->block.get()) img->sprite = gem;
}

void GamePlay::ResetBlockColor() {
  for (auto& h : hintColorBlocks)
    if (auto* img = h.get()) img->color = plat::Color{1, 1, 1, 0};
  hintColorBlocks.clear();
  BlockManager* board = BlockManager::instance();
  if (!board) return;
  // Every empty cell goes see-through, as a cell the hint has passed does.
  for (BlockData& d : board->BlockList)
    if (plat::Image* img = d.block.get(); img && !d.isFilled && !board->held({d.rowId, d.columnId}))
      img->color = plat::Color{1, 1, 1, 0};
  board->showBoard();
}

// ---- Buttons -----------------------------------------------------------------

void GamePlay::OnPauseButtonPressed() {
  playSfx(scene(), "SFX_ButtonClick");
  plat::Node* panel = node().find("GamePlay-Content/GamePause");
  auto* anim = panel ? panel->getComponent<PausePanel>() : nullptr;
  if (ending()) {
    // The panel still comes and goes; the ended game stays paused.
    if (!panel) return;
    panel->setActive(true);
    if (anim) anim->SetBool("On", !anim->GetBool("On"));
    return;
  }
  isGamePaused = !isGamePaused;
  if (panel) {
    panel->setActive(true);
    if (anim) anim->SetBool("On", isGamePaused);
  }
}

void GamePlay::OnContinueButtonPressed() {
  playSfx(scene(), "SFX_ButtonClick");
  closePause();
}

void GamePlay::OnRestartButtonPressed() {
  playSfx(scene(), "SFX_ButtonClick");
  if (AdFacade* ads = AdFacade::instance()) ads->ShowInterstitial();
  closePause();
  // Restarted during its end, the new game is not paused.
  isGamePaused = false;
  if (auto* tray = BlockTrayManager::instance())
    tray->ResetGame();
  else
    ResetGame();
  if (auto* data = GameDataManager::instance()) {
    data->ResetGameData();
    // The new game's opening, so its first move can be taken back.
    data->writeState(state_, setup_);
  }
}

void GamePlay::OnHomeButtonPressed() {
  if (auto* data = GameDataManager::instance()) data->SaveData();
  GameController* gc = GameController::instance();
  if (gc) gc->isGameOver = false;
  ResetGame();
  if (!gc) return;
  plat::Node* popped = gc->popTop();
  for (const char* name : {"MainScreen", "GamePlayBoom"})
    while (plat::Node* n = scene().find(name)) scene().destroy(n);
  gc->SpawnUIScreen("MainScreen", true);
  if (popped && !popped->isDestroyed()) scene().destroy(popped);
}

void GamePlay::ResetGame() {
  // The end of the game before, if it is still fading, is over: its grey leaves the board.
  ++gameRound_;
  pendingMoves_ = 0;
  if (BlockManager* board = BlockManager::instance()) {
    for (BlockData& d : board->BlockList)
      if (plat::Image* img = d.block.get())
        while (auto* fade = img->node().getComponent<ColorTransition>()) scene().destroyComponent(fade);
    board->releaseAll();
  }
  if (BoomMode* boom = boomMode.get()) {
    boom->ClearAllBoom();
    boom->Reset();
  }
  if (auto* timer = node().getComponentInChildren<TimerMode>(true)) {
    timer->Reset();
    timer->forgetSparks();
  }
  // Trails of the game that was left bring nothing to the new one.
  std::vector<plat::Node*> todo{&node()};
  while (!todo.empty()) {
    plat::Node* n = todo.back();
    todo.pop_back();
    if (n->getComponent<TrailTimeMode>() && n != &node()) {
      scene().destroy(n);
      continue;
    }
    for (plat::Node* c : n->children()) todo.push_back(c);
  }
  if (BoosterManager* boosters = BoosterManager::instance()) boosters->Reset();
  SecondChance::isSecondChance = false;
  linesThisGame = streak = longestStreak = 0;
  beatBest = false;
  if (begun_) {
    setup_ = buildSetup();
    state_ = newGame(setup_, freshSeed());
    lastRecorded_ = std::make_shared<GameState>(state_);
    Score = 0;
    setShownScore(0);
    if (BlockManager* board = BlockManager::instance()) board->showBoard();
  }
}

// ---- Time mode -------------------------------------------------------------

void GamePlay::sendTrail(plat::Vec3 from) {
  plat::Engine* engine = scene().engine();
  plat::Node* target = targetInTimeMode.get();
  if (!engine || !target || !Trail || !engine->resources().has("Effects/Trail")) return;
  plat::Node* copy = engine->resources().instantiate("Effects/Trail", scene(), &node());
  if (!copy) return;
  copy->setWorldPosition(from);
  copy->setLocalRotationZ(-45);
  copy->setActive(true);
  TrailTimeMode* trail = copy->getComponent<TrailTimeMode>();
  if (!trail) trail = copy->addComponent<TrailTimeMode>();
  trail->round = gameRound_;
  trail->Active(target);
}

void GamePlay::UpdateFillTimeMode() {
  auto* timer = node().getComponentInChildren<TimerMode>(true);
  if (!timer) return;
  timer->SetTime(1);
  state_.timeFill = timer->GetFillAmount();
  if (timer->GetFillAmount() < 1 || !begun_) {
    // The spark is the game's too: a game left now keeps it.
    if (begun_ && !state_.over) storeState();
    return;
  }
  dropTheBoard(*timer);
}

void GamePlay::dropTheBoard(TimerMode& timer) {
  StepResult r = collapse(setup_, state_);
  if (!r.events.accepted) return;
  plat::Log::info("The full bar drops the board");
  MoveEvents ev = r.events;
  timer.Reset();
  r.state.timeFill = 0;
  // Every cell shows the fall, then its line's sweep, before it shows the state.
  std::vector<Cell> held;
  for (Cell c : state_.board.cells()) held.push_back(c);
  commit(r, held);
  BlockManager* board = BlockManager::instance();
  if (board && ev.collapsedFrom) board->startSequence(board->DropBlockTimeMode(*ev.collapsedFrom));
  if (auto* shake = node().getComponent<CameraShake>()) shake->ShakeHandler();
  // The fall and its clear are one move: no undo until it has been shown.
  ++pendingMoves_;
  startSequence(DestroyBlockDrop(ev, state_.score));
}

plat::Sequence GamePlay::DestroyBlockDrop(MoveEvents ev, int scoreAfter) {
  const int round = gameRound_;
  co_await plat::Wait{1.3};
  if (gameRound_ != round) co_return;
  // The full bar's clear: each line goes as the line boosters clear, from
  // its first cell; a full column goes down its column. The bar is the
  // player's reward: it spends no booster.
  std::vector<plat::SequenceHandle> sweeps;
  for (const Line& line : ev.lines)
    sweeps.push_back(startSequence(SweepLine(line.cells, line.kind != LineKind::Column)));
  for (const plat::SequenceHandle& h : sweeps) co_await h;
  if (gameRound_ != round) co_return;
  if (BlockManager* board = BlockManager::instance()) board->releaseAll();
  if (!ev.lines.empty()) startSequence(CountScoreTo(scoreAfter));
  CheckForRestObjectPlacing();
  startSequence(SaveBoardDataAfter({}, 0.2));
}

}  // namespace varnel
