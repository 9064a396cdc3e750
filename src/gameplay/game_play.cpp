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
#include "gameplay/showing.h"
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
#include "rules/time_bar.h"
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
      GamePlay* gp = self.get();
      if (!gp) return;
      // The game's clock stops while the app is in the background.
      gp->hasFocus_ = hasFocus;
      if (!hasFocus) gp->letGoOfPiece();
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

void GamePlay::update() { clock_.advance(scene().deltaTime(), running()); }

void GamePlay::lateUpdate() {
  // After the tweens of the frame: the piece, the hint and the preview are
  // as the frame draws them, and a release next frame lands where they show.
  takeKeys();
  if (holding()) followPointer();
  if (aimByKeys_) showAim();
  showCarried();
  showBar();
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

// ---- The showing of a drop --------------------------------------------------

void GamePlay::showScorePopup(const MoveEvents& ev, int points, Showing* show) {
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
  (void)show;
  MovePopups what;
  what.points = points;
  // The count was moved on by the commit; a move that cleared nothing ended it.
  what.streak = streak;
  what.clearedLines = !ev.lines.empty();
  // The move that first passes the best of the game's start says so.
  const bool guided = GameDataManager::instance() && GameDataManager::instance()->isHelpRunning != 0;
  what.newBest = !guided && setup().bestBefore > 0 && state().score > setup().bestBefore &&
                 state().score - points <= setup().bestBefore;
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

namespace {
plat::Sequence waitFor(double seconds) { co_await plat::Wait{seconds}; }
}  // namespace

plat::Sequence GamePlay::ShowDrop(Showing* show, MoveEvents ev, int scoreAfter) {
  // The move is shown for at least this long, so an undo right after it
  // still cuts a showing short.
  show->run(waitFor(0.2));
  show->lines = show->run(ShowLines(show, ev, scoreAfter));
  co_await show->lines;
  if (!ev.exploded.empty()) co_return;
  if (ev.bombPlaced)
    if (BoomMode* boom = boomMode.get()) boom->showBomb(*ev.bombPlaced);
  if (!(GameDataManager::instance() && GameDataManager::instance()->isHelpRunning != 0))
    if (auto* tray = BlockTrayManager::instance()) tray->showRefill(ev);
  plat::Log::debug("CheckForRestObjectPlacing");
  CheckForRestObjectPlacing();
}

int GamePlay::GetIDFromSprite(const std::string& SpriteName) { return gemIdFromSpriteName(SpriteName); }

// ---- Lines and score ---------------------------------------------------------

plat::Sequence GamePlay::ShowLines(Showing* show, MoveEvents ev, int scoreAfter) {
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
        show->own(copy);
        show->run(DeleteEffect(copy->ref()), true);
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
      if (BoomMode* boom = boomMode.get()) boom->DestroyBoom(c);
      if (shown) lastCell = shown->node().worldCentre();
      plat::Log::debug("Destroy Block");
      show->release(c);
      // A later move's showing may hold the cell still (a full bar's fall):
      // it shows the cell as this move left it, empty.
      live->showHeldAsEmpty(c);
      ++linesCleared_;
      co_await plat::Wait{0.01};
    }
    if (n == 1)
      playSfx(scene(), hexa ? "SFX_DestroySingleHexaLine" : "SFX_DestroySingleLine");
    else
      playSfx(scene(), hexa ? "SFX_DestroyMultiHexaLine" : "SFX_DestroyMultiLine");
    if (GamePlayMode == GameMode::time) sendTrail(lastCell, show);
  }
  if (!ev.exploded.empty()) {
    if (BoomMode* boom = boomMode.get()) boom->showBang(ev);
    for (const auto& e : ev.emptied) show->release(e.first);
    ShowScreenGameOver();
  }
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
  const TrayVerdict verdict = judgeTray(setup(), state());
  bool shownAll = true;
  for (int s = 0; s < 3; ++s) {
    if (state().tray[size_t(s)].empty()) continue;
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
  if (state().over && shownAll && state().pieces() > 0) {
    plat::Log::info("Game Over ");
    startSequence(LoadGameOver());
  }
}

plat::Sequence GamePlay::LoadGameOver() {
  // A bomb and the fit test of the same move may both end the game.
  if (ended_) co_return;
  ended_ = true;
  // Closing the app before the game over screen must not bring the game
  // back, bombs gone, on the next start.
  if (auto* data = GameDataManager::instance(); data && stored_) data->DropStoredGame();
  isGamePaused = true;
  if (GamePlayMode == GameMode::boom) {
    if (BoomMode* boom = boomMode.get()) boom->ClearAllBoom();
    if (!SecondChance::isSecondChance && rewardedVideoReady()) {
      Showing* offer = newShowing("ShowSecondChanceOffer");
      offer->run(ShowSecondChanceOffer(offer));
      co_return;
    }
  }
  Showing* end = newShowing("ShowEnd");
  // The greyed board stays until the next game.
  end->keepUntilReset = true;
  end->run(ShowEnd(end));
}

plat::Sequence GamePlay::ShowEnd(Showing* show) {
  // The fresh tray of an accepted offer can fit nowhere as well: that end
  // waits until the offer has closed, so nothing covers its video.
  while (SecondChance::open()) co_await plat::NextFrame{};
  std::vector<BlockData> cells;
  if (BlockManager* board = BlockManager::instance()) cells = board->BlockList;
  plat::FreshRandom random;
  for (size_t n = cells.size(); n >= 2; --n) std::swap(cells[size_t(random.next(int(n)))], cells[n - 1]);
  for (const BlockData& d : cells) {
    plat::Image* img = d.block.get();
    if (!img || img->color.a == 0) continue;
    auto* fade = img->node().addComponent<ColorTransition>();
    show->own(fade);
    fade->MakeTransition();
    co_await plat::Wait{0.05};
  }
  GameController* gc = GameController::instance();
  if (!gc || gc->isGameOver) co_return;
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

plat::Sequence GamePlay::ShowSecondChanceOffer(Showing* show) {
  (void)show;
  isGamePaused = true;
  co_await plat::Wait{2.0};
  GameController* gc = GameController::instance();
  closeQuitQuestion();
  plat::Node* screen = gc ? gc->SpawnUIScreen("SecondChance", true) : nullptr;
  SecondChance::isSecondChance = true;
  if (!screen) {
    // No offer screen in this build: the game ends as it would without one.
    ended_ = false;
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

void GamePlay::CheckForHintBlocks(std::optional<Cell> at) {
  for (auto& h : hintColorBlocks)
    if (auto* img = h.get()) img->sprite.clear();
  ResetBlockColor();

  if (!at || !begun_) return;
  const int row = at->row, col = at->col;
  BlockManager* board = BlockManager::instance();
  Block* piece = blockOf(SelectedObject.get());
  const int slot = slotOf(SelectedObject.get());
  const Shape* shape = shapeIn(setup(), state(), slot);
  if (!board || !piece || !shape || !canPlace(state().board, *shape, row, col)) return;
  GridBits covered;
  for (Cell c : cellsCovered(*shape, row, col)) {
    const BlockData* d = board->findBlock(c.row, c.col);
    if (!d || !d->block) {
      hintColorBlocks.clear();
      hintCells_.clear();
      return;
    }
    hintColorBlocks.push_back(d->block);
    hintCells_.push_back(c);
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
  const GridBits lit = fullGridLineCells(setup().lines, state().board.filledBits() | covered);
  for (Cell c : state().board.cells())
    if (lit.test(GridBits::index(c.row, c.col)))
      if (BlockData* d = board->findBlock(c.row, c.col))
        if (plat::Image* img = d->block.get()) img->sprite = gem;
}

void GamePlay::ResetBlockColor() {
  for (auto& h : hintColorBlocks)
    if (auto* img = h.get()) img->color = plat::Color{1, 1, 1, 0};
  hintColorBlocks.clear();
  hintCells_.clear();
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
    data->writeState(game_);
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
  // Whatever still showed the game left goes with it: its sweeps, sparks,
  // falls and its end's fade.
  endShowings();
  if (BlockManager* board = BlockManager::instance()) board->releaseAll();
  if (BoomMode* boom = boomMode.get()) {
    boom->ClearAllBoom();
    boom->Reset();
  }
  if (BoosterManager* boosters = BoosterManager::instance()) boosters->Reset();
  SecondChance::isSecondChance = false;
  if (begun_) {
    // The tray deals the new game (BlockTrayManager::ResetGame).
    beginWith(freshGame(), stored_, false);
    setShownScore(0);
  }
}

// ---- Time mode -------------------------------------------------------------

void GamePlay::sendTrail(plat::Vec3 from, Showing* show) {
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
  trail->Active(target);
  show->ownSpark(copy);
}

plat::Sequence GamePlay::ShowCollapse(Showing* show, plat::Ref<Showing> after, MoveEvents ev, int scoreAfter) {
  // The sparks of the move that filled the bar land first.
  if (Showing* before = after.get()) {
    const plat::SequenceHandle lines = before->lines;
    co_await lines;
    for (int i = 0; i < 180 && after.get() && after.get()->sparksFlying(); ++i) co_await plat::NextFrame{};
  }
  show->barFullUntilFall = false;
  plat::Log::info("The full bar drops the board");
  BlockManager* board = BlockManager::instance();
  if (board && ev.collapsedFrom) show->run(board->DropBlockTimeMode(*ev.collapsedFrom));
  if (auto* shake = node().getComponent<CameraShake>()) shake->ShakeHandler();
  co_await plat::Wait{1.3};
  // The full bar's clear: each line goes as the line boosters clear, from
  // its first cell; a full column goes down its column. The bar is the
  // player's reward: it spends no booster.
  std::vector<plat::SequenceHandle> sweeps;
  for (const Line& line : ev.lines)
    sweeps.push_back(show->run(SweepLine(show, line.cells, line.kind != LineKind::Column)));
  for (const plat::SequenceHandle& h : sweeps) co_await h;
  show->releaseAll();
  if (!ev.lines.empty()) startSequence(CountScoreTo(scoreAfter));
  CheckForRestObjectPlacing();
  co_await plat::Wait{0.2};
}

}  // namespace varnel
