#include "gameplay/game_play.h"

#include <algorithm>

#include "board/block.h"
#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "gameplay/pause_panel.h"
#include "gameplay/rules.h"
#include "modes/boom_mode.h"
#include "modes/timer_mode.h"
#include "modes/trail_time_mode.h"
#include "persistence/game_data_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/physics2d.h"
#include "platform/prefs.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "platform/random.h"
#include "presentation/effect_manager.h"
#include "presentation/sfx.h"
#include "rewards/ad_facade.h"
#include "rewards/booster_manager.h"
#include "rewards/game_over.h"
#include "rewards/second_chance.h"
#include "rewards/video_ads.h"
#include "shell/extention_methods.h"
#include "shell/game_controller.h"
#include "shell/main_screen.h"
#include "tutorial/classic_help_gameplay.h"

namespace varnel {

GameMode GamePlay::GamePlayMode = GameMode::classic;

namespace {
plat::Ref<GamePlay> g_instance;

bool nameHas(const plat::Node* n, const char* text) { return n && n->name().find(text) != std::string::npos; }

Block* blockOf(plat::Node* piece) { return piece ? piece->getComponent<Block>() : nullptr; }

}  // namespace

GamePlay* GamePlay::instance() { return g_instance.get(); }

std::string GamePlay::modeKey(const char* prefix) const { return prefix + modeName(GamePlayMode); }

void GamePlay::awake() {
  if (!g_instance) g_instance = ref<GamePlay>();
  if (auto* boom = node().getComponent<BoomMode>()) boomMode = boom->ref<BoomMode>();
  isGamePaused = false;
}

void GamePlay::onDestroy() {
  if (g_instance.get() == this) g_instance.reset();
}

void GamePlay::start() {
  plat::Engine* engine = scene().engine();
  BestScore = engine ? engine->prefs().getInt(modeKey("bestscore"), 0) : 0;
  if (auto* t = txtBestScore.get()) t->text = std::to_string(BestScore);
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

void GamePlay::update() {
  if (IsDragging) {
    if (plat::Node* piece = SelectedObject.get()) piece->setWorldPosition({Pos.x, Pos.y + dstBlock, Pos.z});
    if (BlockManager* board = BlockManager::instance()) board->CheckCanDestroyBlock();
  }
}

void GamePlay::showScore(int value) {
  if (auto* t = txtScore.get()) t->text = std::to_string(value);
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

plat::Node* GamePlay::targetCell(plat::Node* piece) const {
  Block* b = blockOf(piece);
  plat::Engine* engine = scene().engine();
  if (!b || !engine) return nullptr;
  plat::Node* anchor = b->ObjectDetails.ColliderObject.get();
  if (!anchor) return nullptr;
  plat::Collider2D* hit = engine->physics().overlapPoint(scene(), anchor->worldCentre().xy());
  if (!hit) return nullptr;
  plat::Node* n = &hit->node();
  return nameHas(n, "Block_") ? n : nullptr;
}

// ---- The move --------------------------------------------------------------

void GamePlay::onPointerDown(plat::PointerEvent& e) {
  if (IsDragging) return;
  // The end's pause is not the pause panel's: a press must not lift it.
  if (ending()) return;
  if (isGamePaused) {
    closePause();
    return;
  }
  if (!e.hitObject) return;
  plat::Node* pressed = e.hitObject;
  for (plat::Node* n = e.hitObject; n; n = n->parent()) {
    if (n->getComponent<plat::Collider2D>()) {
      pressed = n;
      break;
    }
  }
  clickedObject = pressed->ref();
  if (!nameHas(pressed, "objcontainer")) {
    // An armed booster goes off on the touched cell.
    BoosterManager* boosters = BoosterManager::instance();
    if (!boosters) return;
    // The cells take no presses themselves: a press that reaches the screen's
    // own background (nothing over the board took it) finds the cell by its
    // hit area.
    if (!nameHas(pressed, "Block_") && pressed == &node())
      if (plat::Engine* engine = scene().engine())
        if (plat::Collider2D* hit = engine->physics().overlapPoint(scene(), e.worldPosition.xy())) pressed = &hit->node();
    if (!nameHas(pressed, "Block_")) return;
    const int armed = boosters->BoosterType();
    if (armed != BoosterManager::kBomb && armed != BoosterManager::kClearRow && armed != BoosterManager::kClearColumn)
      return;
    boosters->OnResetBooster();
    // An empty stock (the video offer was open) buys nothing.
    if (boosters->stock(armed) <= 0) return;
    if (armed == BoosterManager::kBomb) startSequence(bombDamage(pressed->ref()));
    if (armed == BoosterManager::kClearRow) startSequence(ClearRow(pressed->ref()));
    if (armed == BoosterManager::kClearColumn) startSequence(ClearColumn(pressed->ref()));
    return;
  }
  plat::Node* piece = BlockTrayManager::pieceIn(pressed);
  Block* b = blockOf(piece);
  if (!b || !b->CanDrag) return;
  plat::Engine* engine = scene().engine();
  SelectedObject = piece->ref();
  LastCheckedBlock.reset();
  const bool hexa = GamePlayMode == GameMode::hexa;
  const float s = GameController::instance() ? GameController::instance()->scaleBlock : 1.0f;
  const float k = (hexa ? 0.93f : 0.96f) * s;
  if (plat::Node* container = piece->findChild("blocksContainer")) engine->tweens().scale(container, {1, 1, 1}, 0.1);
  engine->tweens().scale(piece, {k, k, k}, hexa ? 0.4 : 0.1);
  plat::Vec3 w = e.worldPosition;
  engine->tweens().move(piece, {w.x, w.y + dstBlock, piece->worldPosition().z}, 0.1);
  blockSelected = true;
}

void GamePlay::onDrag(plat::PointerEvent& e) {
  if (ending()) return;
  if (isGamePaused) closePause();
  if (nameHas(clickedObject.get(), "objcontainer")) {
    plat::Node* piece = BlockTrayManager::pieceIn(clickedObject.get());
    if (Block* b = blockOf(piece); b && b->CanDrag) SelectedObject = piece->ref();
  }
  plat::Node* piece = SelectedObject.get();
  if (!blockSelected || !piece) return;
  IsDragging = true;
  if (auto* data = GameDataManager::instance(); data && data->isHelpRunning == 1)
    if (auto* help = node().getComponent<ClassicHelp_Gameplay>()) help->StophandAnimation();
  Pos = {e.worldPosition.x, e.worldPosition.y, piece->worldPosition().z};
  plat::Node* target = targetCell(piece);
  if (target) {
    if (LastCheckedBlock.get() != target) {
      LastCheckedBlock = target->ref();
      CheckForHintBlocks(target);
    }
  } else {
    ResetBlockColor();
    LastCheckedBlock.reset();
  }
}

void GamePlay::onPointerUp(plat::PointerEvent&) {
  plat::Node* piece = SelectedObject.get();
  if (!blockSelected || !piece) return;
  IsDragging = false;
  // Held while the game ended: it goes back to its slot.
  if (ending()) {
    blockSelected = false;
    ResetSelectedObject();
    return;
  }
  plat::Node* target = targetCell(piece);
  if (target) {
    if (LastCheckedBlock.get() != target) {
      LastCheckedBlock = target->ref();
      CheckForHintBlocks(target);
    }
    if (CheckForEmptyBlocks(target)) {
      startSequence(PlaceObject(target->ref()));
      return;
    }
  }
  ResetSelectedObject();
}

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
  BlockManager* board = BlockManager::instance();
  if (!board) return false;
  return canPlace(board->model(), piece.shape, row, col);
}

void GamePlay::ResetSelectedObject() {
  plat::Node* piece = SelectedObject.get();
  if (piece) {
    if (plat::Engine* engine = scene().engine()) engine->tweens().stopAll(piece, true);
    if (Block* b = blockOf(piece)) b->ResetScaling();
    piece->setLocalScale({0.5f, 0.5f, 1});
    piece->setAnchoredPosition({0, -50});
  }
  SelectedObject.reset();
  ResetBlockColor();
  playSfx(scene(), "SFX_MissPlace");
}

plat::Sequence GamePlay::PlaceObject(plat::Ref<plat::Node> BlockToCheck) {
  plat::Node* cell = BlockToCheck.get();
  plat::Node* piece = SelectedObject.get();
  Block* b = blockOf(piece);
  BlockManager* board = BlockManager::instance();
  auto* data = GameDataManager::instance();
  if (!cell || !b || !board) co_return;

  piece->setWorldPosition(cell->worldPosition());
  auto parts = ExtentionMethods::Split(cell->name(), '_');
  const int row = ExtentionMethods::TryParseInt(parts[1], -1);
  const int col = ExtentionMethods::TryParseInt(parts[2], -1);
  const std::string gem = b->ObjectDetails.MyGemSprite;
  for (const BlockShapeDetails& off : b->ObjectDetails.objectBlocksids) {
    BlockData* d = board->findBlock(row + off.rowID, col + off.columnId);
    if (!d || d->isFilled) continue;
    if (BoomMode* boom = boomMode.get())
      if (auto* img = d->block.get()) boom->AddBlock(&img->node());
    if (auto* img = d->block.get()) {
      img->sprite = gem;
      img->color = plat::Color::white();
    }
    d->isFilled = true;
    d->sprite = gem;
    if (data) data->createBlockElement(d->rowId, d->columnId, GetIDFromSprite(gem));
  }
  playSfx(scene(), "SFX_BlockPlace");
  startSequence(UpdateScore(int(b->ObjectDetails.objectBlocksids.size())));
  for (auto& h : hintColorBlocks)
    if (auto* img = h.get()) img->color = plat::Color::white();
  hintColorBlocks.clear();
  if (GamePlayMode == GameMode::boom)
    if (BoomMode* boom = boomMode.get()) boom->IncreaseStepShowBoom();

  blockSelected = false;
  scene().destroy(piece);
  SelectedObject.reset();
  ++pendingMoves_;
  plat::SequenceHandle check = startSequence(CheckForRowColumn());
  // The move is recorded once it has settled, so a stored game or an undo
  // has the bomb and the tray this drop brought, however long the lines took.
  plat::SequenceHandle settled = startSequence(SettleMove(check));
  startSequence(SaveBoardDataAfter(settled, 0.2));
  co_await settled;
}

plat::Sequence GamePlay::SettleMove(plat::SequenceHandle lineCheck) {
  const int round = gameRound_;
  co_await lineCheck;
  // A restart while the lines cleared: the new game deals and tests its own tray.
  if (gameRound_ != round) co_return;

  if (GamePlayMode == GameMode::boom)
    if (BoomMode* boom = boomMode.get()) boom->CheckPlaceBoom();
  auto* data = GameDataManager::instance();
  if (!(data && data->isHelpRunning != 0))
    if (auto* tray = BlockTrayManager::instance()) tray->OnPlacingBlock();
  plat::Log::info("CheckForRestObjectPlacing");
  CheckForRestObjectPlacing();
}

plat::Sequence GamePlay::SaveBoardDataAfter(plat::SequenceHandle lineCheck, double delay) {
  const int round = gameRound_;
  co_await plat::Wait{delay};
  co_await lineCheck;
  // The move of a game that was reset in the meantime is not the new game's.
  if (gameRound_ != round) co_return;
  // Settled first: the record's own save must not take this move for one in progress.
  if (pendingMoves_ > 0) --pendingMoves_;
  SaveBoardData();
}

void GamePlay::SaveBoardData() {
  auto* data = GameDataManager::instance();
  if (!data || !data->GameDoc.root()) return;
  data->GameDoc.root().firstChild("totalScore").setAttribute("score", std::to_string(BestScore));
  data->GameDoc.root().firstChild("currentScore").setAttribute("score", std::to_string(Score));
  data->stampGame();
  data->lastMoveData = data->currentMoveData;
  data->currentMoveData = data->GameDoc.toText();
  data->SaveAfterMove();
}

int GamePlay::GetIDFromSprite(const std::string& SpriteName) { return gemIdFromSpriteName(SpriteName); }

// ---- Lines and score ---------------------------------------------------------

plat::Sequence GamePlay::CheckForRowColumn() {
  BlockManager* board = BlockManager::instance();
  if (!board) co_return;
  const int round = gameRound_;
  const bool hexa = GamePlayMode == GameMode::hexa;
  BoardModel model = board->model();
  std::vector<Line> lines = hexa ? findLines(model, column1List, column2List) : findLines(model, {}, {});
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
    const std::string& effect = Effects[std::min(n, 4) - 2];
    if (engine && engine->resources().has(effect)) {
      plat::Node* copy = engine->resources().instantiate(effect, scene(), node().parent());
      if (copy) {
        plat::Vec3 full = copy->localScale();
        copy->setLocalScale({0, 0, 1});
        copy->setActive(true);
        engine->tweens().scale(copy, full, 0.7);
        startSequence(DeleteEffect(copy->ref()));
      }
    }
  }

  const bool rocket = useBoosterRocketInTimeFull;
  std::vector<plat::SequenceHandle> rocketLines;
  auto* data = GameDataManager::instance();
  if (rocket) {
    // The full bar's clear: each line goes as the line boosters clear, from
    // its first cell; a full column goes down its column, not along row 0.
    // The bar is the player's reward: it spends no booster.
    for (const Line& line : lines) {
      if (line.cells.empty()) continue;
      if (BlockData* d = board->findBlock(line.cells.front().row, line.cells.front().col))
        if (plat::Image* img = d->block.get())
          rocketLines.push_back(startSequence(ClearLine(img->node().ref(), line.kind != LineKind::Column, false)));
    }
  } else {
    for (const Line& line : lines) {
      plat::Vec3 lastCell{};
      for (Cell c : line.cells) {
        BlockManager* live = BlockManager::instance();
        BlockData* d = live ? live->findBlock(c.row, c.col) : nullptr;
        if (!d) continue;
        // The cell breaks into fragments of the colour it shows.
        if (plat::Image* shown = d->block.get())
          if (EffectManager* fx = EffectManager::instance())
            if (plat::Node* effect = fx->OpenBlockBreak(shown->node().worldCentre()))
              if (auto* look = effect->getComponent<ChangeEffectModeGame>()) look->SetTexture(shown->sprite);
        if (BoomMode* boom = boomMode.get())
          if (plat::Image* shown = d->block.get()) {
            boom->RemoveBlock(&shown->node());
            boom->DestroyBoom(shown->node().name());
          }
        if (plat::Image* shown = d->block.get()) lastCell = shown->node().worldCentre();
        plat::Log::info("Destroy Block");
        d->isFilled = false;
        d->sprite.clear();
        if (auto* img = d->block.get()) {
          if (plat::Node* overlay = img->node().child(0))
            if (auto* o = overlay->getComponent<plat::Image>()) o->color = plat::Color::clear();
          img->color = blockColor;
          img->sprite.clear();
        }
        if (data) data->createBlockElement(d->rowId, d->columnId, 0);
        ++linesCleared_;
        co_await plat::Wait{0.01};
        // Reset while clearing: the rest of these lines and their points
        // belong to the game that was left.
        if (gameRound_ != round) {
          useBoosterRocketInTimeFull = false;
          co_return;
        }
      }
      if (n == 1)
        playSfx(scene(), hexa ? "SFX_DestroySingleHexaLine" : "SFX_DestroySingleLine");
      else
        playSfx(scene(), hexa ? "SFX_DestroyMultiHexaLine" : "SFX_DestroyMultiLine");
      if (GamePlayMode == GameMode::time) sendTrail(lastCell);
    }
  }
  useBoosterRocketInTimeFull = false;
  if (GamePlayMode == GameMode::boom)
    if (BoomMode* boom = boomMode.get()) boom->Explosion();
  if (n > 0) startSequence(UpdateScore(linePoints(n)));
  // The check ends when the full bar's lines have gone.
  for (const plat::SequenceHandle& line : rocketLines) co_await line;
}

void GamePlay::CompletedOnhelp(const std::string& Completed) {
  plat::Log::info(Completed);
  auto* data = GameDataManager::instance();
  if (!data || data->isHelpRunning != 1) return;
  ClassicHelp_Gameplay* help = node().getComponent<ClassicHelp_Gameplay>();
  if (!help) return;
  if (Completed == "row")
    help->OnRowComplete();
  else
    help->OnColumnComplete();
}

plat::Sequence GamePlay::UpdateScore(int ScoreToUpdate) {
  int shown = Score;
  Score += ScoreToUpdate;
  plat::Engine* engine = scene().engine();
  if (engine) engine->prefs().setInt(modeKey("lastscore_"), Score);
  plat::Text* t = txtScore.get();
  if (t) t->node().setLocalScale({0.6f, 0.6f, 1});
  while (shown <= Score) {
    if ((t = txtScore.get())) t->text = std::to_string(shown);
    co_await plat::Wait{0.001};
    shown += 5;
  }
  if ((t = txtScore.get())) {
    t->text = std::to_string(Score);
    t->node().setLocalScale({0.5f, 0.5f, 1});
  }
  if (Score > BestScore) {
    BestScore = Score;
    if (engine) engine->prefs().setInt(modeKey("bestscore"), BestScore);
    if (auto* b = txtBestScore.get()) b->text = std::to_string(BestScore);
  }
  if (engine) engine->prefs().save();
}

plat::Sequence GamePlay::DeleteEffect(plat::Ref<plat::Node> ObjectToDelete) {
  co_await plat::Wait{1.5};
  if (plat::Node* n = ObjectToDelete.get()) scene().destroy(n);
}

// ---- Fit test and the end --------------------------------------------------

void GamePlay::CheckForRestObjectPlacing() {
  plat::Node* tray = NextBlocks.get();
  BlockManager* board = BlockManager::instance();
  if (!tray || !board) return;
  std::vector<plat::Node*> pieces;
  for (plat::Node* slot : tray->children())
    if (plat::Node* p = BlockTrayManager::pieceIn(slot)) pieces.push_back(p);
  if (pieces.empty()) return;
  const BoardModel model = board->model();
  bool anyFits = false;
  for (plat::Node* p : pieces) {
    Block* b = blockOf(p);
    if (!b) continue;
    // A piece dealt this frame has not gathered its cells yet: no verdict.
    if (!b->blocksGathered()) return;
    const bool fits = fitsAnywhere(model, b->shape);
    const plat::Color tint = fits ? plat::Color::white() : plat::Color{0.5f, 0.5f, 0.5f, 1};
    for (auto& img : b->MyBlocks)
      if (auto* i = img.get()) i->color = tint;
    b->CanDrag = fits;
    anyFits = anyFits || fits;
  }
  if (!anyFits) {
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
  plat::Log::info("Game Over 1");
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
      plat::Log::info("The ad was successfully shown.");
      RewardWatchVideo();
      return;
    case ShowResult::Skipped:
      plat::Log::info("The ad was skipped before reaching the end.");
      break;
    case ShowResult::Failed:
      plat::Log::error("The ad failed to be shown.");
      break;
  }
  RewardNotGranted();
}

void GamePlay::RewardWatchVideo() {
  plat::Log::info("The ad was successfully shown.");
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

  if (!BlockToCheck) return;
  auto parts = ExtentionMethods::Split(BlockToCheck->name(), '_');
  if (parts.size() < 3) return;
  const int row = ExtentionMethods::TryParseInt(parts[1], -1);
  const int col = ExtentionMethods::TryParseInt(parts[2], -1);
  if (row == -1 || col == -1) return;
  BlockManager* board = BlockManager::instance();
  Block* piece = blockOf(SelectedObject.get());
  if (!board || !piece) return;
  const BlockData* anchor = board->findBlock(row, col);
  if (!anchor || anchor->isFilled) return;
  for (const BlockShapeDetails& off : piece->ObjectDetails.objectBlocksids) {
    const BlockData* d = board->findBlock(row + off.rowID, col + off.columnId);
    if (!d || d->isFilled || !d->block) {
      hintColorBlocks.clear();
      return;
    }
    hintColorBlocks.push_back(d->block);
  }
  if (hintColorBlocks.empty()) return;

  // The drop is tried on a copy, so the board's records stay the truth.
  std::vector<BlockData> copy = board->BlockList;
  const std::string& gem = piece->ObjectDetails.MyGemSprite;
  for (auto& h : hintColorBlocks) {
    plat::Image* img = h.get();
    if (!img) continue;
    img->color = plat::Color{1, 1, 1, 0.5f};
    img->sprite = gem;
    for (BlockData& d : copy)
      if (d.block.get() == img) {
        d.isFilled = true;
        break;
      }
  }

  // Rows and columns the drop would complete show the piece's gem. The
  // loops cover the largest board whatever this one's size.
  std::vector<BlockData*> line;
  auto highlight = [&] {
    if (line.empty()) return;
    for (const BlockData* d : line)
      if (!d->isFilled) return;
    for (BlockData* d : line)
      if (auto* img = d->block.get()) img->sprite = gem;
  };
  for (int i = 0; i <= 9; ++i) {
    line.clear();
    for (BlockData& d : copy)
      if (d.columnId == i && d.rowId <= 10) line.push_back(&d);
    highlight();
  }
  for (int i = 0; i <= 9; ++i) {
    line.clear();
    for (BlockData& d : copy)
      if (d.rowId == i && d.columnId <= 10) line.push_back(&d);
    highlight();
  }
}

void GamePlay::ResetBlockColor() {
  for (auto& h : hintColorBlocks)
    if (auto* img = h.get()) img->color = plat::Color{1, 1, 1, 0};
  hintColorBlocks.clear();
  BlockManager* board = BlockManager::instance();
  if (!board) return;
  for (BlockData& d : board->BlockList) {
    plat::Image* img = d.block.get();
    if (!img) continue;
    if (d.sprite.empty()) {
      img->color = plat::Color{1, 1, 1, 0};
    } else {
      img->color = plat::Color::white();
      img->sprite = d.sprite;
    }
  }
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
  ResetGame();
  // Restarted during its end, the new game is not paused.
  isGamePaused = false;
  if (auto* tray = BlockTrayManager::instance()) tray->ResetGame();
  if (auto* data = GameDataManager::instance()) data->ResetGameData();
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
  if (BlockManager* board = BlockManager::instance())
    for (BlockData& d : board->BlockList)
      if (plat::Image* img = d.block.get())
        while (auto* fade = img->node().getComponent<ColorTransition>()) scene().destroyComponent(fade);
  if (BoomMode* boom = boomMode.get()) {
    boom->ClearBoard();
    boom->ClearAllBoom();
    boom->Reset();
  }
  if (auto* timer = node().getComponentInChildren<TimerMode>(true)) timer->Reset();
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
  trail->Active(target);
}

void GamePlay::UpdateFillTimeMode() {
  auto* timer = node().getComponentInChildren<TimerMode>(true);
  if (!timer) return;
  timer->SetTime(1);
  if (timer->GetFillAmount() < 1) return;
  if (BlockManager* board = BlockManager::instance()) board->startSequence(board->DropBlockTimeMode());
  if (auto* shake = node().getComponent<CameraShake>()) shake->ShakeHandler();
  timer->Reset();
  // The fall and its clear are one move: no undo until it is recorded.
  ++pendingMoves_;
  startSequence(DestroyBlockDrop());
}

plat::Sequence GamePlay::DestroyBlockDrop() {
  const int round = gameRound_;
  co_await plat::Wait{1.3};
  if (gameRound_ != round) co_return;
  useBoosterRocketInTimeFull = true;
  co_await startSequence(CheckForRowColumn());
  if (gameRound_ != round) co_return;
  startSequence(SaveBoardDataAfter({}, 0.2));
}

}  // namespace varnel
