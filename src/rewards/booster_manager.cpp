/*
 * Keeps the stock of each booster and decides what a press on its button does. A press spends an
 * undo at once, arms a cell booster for the next touch on the board, or opens the video offer when
 * the stock is empty. The type in boosterType links these steps: the press sets it, the reward
 * credits it, and a reset clears it. Stocks live in fields, are loaded for the current mode at
 * start and are written back on every change, while the count of videos watched is kept in memory
 * only.
 */
#include "rewards/booster_manager.h"

#include <cstdint>
#include <limits>

#include "board/block_manager.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "persistence/constants.h"
#include "persistence/game_data_manager.h"
#include "rules/xml_input.h"

namespace varnel {

namespace {
plat::Ref<BoosterManager> g_instance;

constexpr double kRewardShownSeconds = 1.5;

// The first part of a preference key. Null for a type outside the four, which stockKey() turns
// into an empty key.
const char* stem(int type) {
  switch (type) {
    case BoosterManager::kUndo: return Constants::boosterVideoKey;
    case BoosterManager::kBomb: return Constants::boosterBoomKey;
    case BoosterManager::kClearRow: return Constants::boosterClearRowKey;
    case BoosterManager::kClearColumn: return Constants::boosterClearColumnKey;
    default: return nullptr;
  }
}

// The offer's title: the booster and what a video brings.
plat::Label offerTitle(int type) {
  switch (type) {
    case BoosterManager::kUndo: return plat::tr("Undo: watch a video for 2 more");
    case BoosterManager::kBomb: return plat::tr("Bomb: watch a video for 2 more");
    case BoosterManager::kClearRow: return plat::tr("Clear row: watch a video for 2 more");
    case BoosterManager::kClearColumn: return plat::tr("Clear column: watch a video for 2 more");
    default: return {};
  }
}

// What a watched video credited.
plat::Label rewardLine(int type) {
  switch (type) {
    case BoosterManager::kUndo: return plat::tr("Undo +2");
    case BoosterManager::kBomb: return plat::tr("Bomb +2");
    case BoosterManager::kClearRow: return plat::tr("Clear row +2");
    case BoosterManager::kClearColumn: return plat::tr("Clear column +2");
    default: return {};
  }
}

// Excludes kNone (-1), which would otherwise index countWatchAdsBooster out of range.
bool valid(int type) { return type >= BoosterManager::kUndo && type <= BoosterManager::kClearColumn; }

// How many more videos this game offers for the booster.
plat::Label offerLine(int left) {
  if (left <= 0) return plat::tr("No videos left in this game");
  // The count picks the singular or plural form: 1 gives "1 video left in this game", 2 gives "2
  // videos left in this game".
  return plat::Label(plat::trn("%d video left in this game", "%d videos left in this game")).count(left);
}

// Undo has no line, as it acts at once and never waits for a touch.
plat::Label armedLine(int type) {
  switch (type) {
    case BoosterManager::kBomb: return plat::tr("Tap a block to break it");
    case BoosterManager::kClearRow: return plat::tr("Tap a row to clear it");
    case BoosterManager::kClearColumn: return plat::tr("Tap a column to clear it");
    default: return {};
  }
}
}  // namespace

BoosterManager* BoosterManager::instance() { return g_instance.get(); }

void BoosterManager::awake() {
  // The first manager keeps the place; a later one does not take it while the first exists.
  if (!g_instance) g_instance = ref<BoosterManager>();
}

void BoosterManager::onDestroy() {
  if (g_instance.get() == this) g_instance.reset();
}

// The stocks are read before the texts are filled from them. The game mode must be set by now, as
// it is part of the keys.
void BoosterManager::start() {
  ReadStocks();
  countWatchAdsBooster.fill(0);
  UpdateInforBooster();
}

const char* BoosterManager::typeName(int type) {
  switch (type) {
    case kUndo: return "undo";
    case kBomb: return "bomb";
    case kClearRow: return "row";
    case kClearColumn: return "column";
    default: return "";
  }
}

// Uses the mode at the time of the call. The stock fields hold the counts of the mode they were
// read for, so a mode change needs ReadStocks() before the next update, or one mode's count is
// written under the other's key.
std::string BoosterManager::stockKey(int type) {
  const char* s = stem(type);
  return s ? std::string(s) + modeName(GamePlay::GamePlayMode) : std::string();
}

// Any type other than the three cell boosters lands on the undo's stock, kNone included, so
// callers check the type first.
int& BoosterManager::stockRef(int type) {
  switch (type) {
    case kBomb: return boosterBoom;
    case kClearRow: return boosterClearRow;
    case kClearColumn: return boosterClearColumn;
    default: return boosterVideo;
  }
}

// The cast only shares the switch in stockRef(); the count is returned by value and nothing is
// changed.
int BoosterManager::stock(int type) const { return const_cast<BoosterManager*>(this)->stockRef(type); }

plat::Button* BoosterManager::button(int type) const {
  switch (type) {
    case kUndo: return btnVideo.get();
    case kBomb: return btnBoom.get();
    case kClearRow: return btnClearRow.get();
    case kClearColumn: return btnClearColumn.get();
    default: return nullptr;
  }
}

plat::Text* BoosterManager::stockText(int type) const {
  switch (type) {
    case kUndo: return textVideo.get();
    case kBomb: return textBoom.get();
    case kClearRow: return textClearRow.get();
    case kClearColumn: return textClearColumn.get();
    default: return nullptr;
  }
}

plat::Text* BoosterManager::offerText(int type) const {
  switch (type) {
    case kUndo: return textADVideo.get();
    case kBomb: return textADBoom.get();
    case kClearRow: return textADClearRow.get();
    case kClearColumn: return textADClearColumn.get();
    default: return nullptr;
  }
}

void BoosterManager::ReadStocks() {
  plat::Engine* engine = scene().engine();
  for (int t = kUndo; t <= kClearColumn; ++t) {
    if (!engine) {
      // Without an engine there are no preferences to read, so the booster gets the starting stock
      // and nothing is stored.
      stockRef(t) = kStartingStock;
      continue;
    }
    const std::string key = stockKey(t);
    const StoredStock read = readStoredStock(engine->prefs().value(key), kStartingStock);
    stockRef(t) = read.count;
    if (!read.problem.empty()) {
      plat::Log::error("Stored booster stock " + key + " " + read.problem + "; " + std::to_string(read.count) +
                       " taken");
      // Put right, so it is not read again.
      engine->prefs().setInt(key, read.count);
      engine->prefs().save();
    }
  }
}

// Gives back the full number of videos for each booster and disarms. The stocks themselves are
// left as they are.
void BoosterManager::Reset() {
  countWatchAdsBooster.fill(0);
  for (int t = kUndo; t <= kClearColumn; ++t)
    if (plat::Text* text = offerText(t)) text->text = offerLine(limitBoosterWatchAds);
  OnResetBooster();
}

// An empty stock shows "+" in place of 0, matching what a press then does: offer more, while
// videos are left.
void BoosterManager::UpdateInforBooster() {
  for (int t = kUndo; t <= kClearColumn; ++t)
    if (plat::Text* text = stockText(t))
      text->text = stock(t) > 0 ? plat::Label::number(stock(t)) : plat::Label::verbatim("+");
}

// The value is the amount spent, so a negative one credits: a stock of 0 with -2 becomes 2, and a
// stock of 2 with 1 becomes 1.
void BoosterManager::update(int type, int value) {
  int& n = stockRef(type);
  // Computed in 64 bits, as subtracting a negative value from a large stock could overflow int.
  // The result is then held between 0 and the largest 32-bit value, so overspending stops at 0.
  const std::int64_t next = std::int64_t(n) - value;
  n = int(std::clamp<std::int64_t>(next, 0, std::numeric_limits<std::int32_t>::max()));
  // Kept at once: a booster credited after a video must not be lost to a crash.
  if (plat::Engine* engine = scene().engine()) {
    engine->prefs().setInt(stockKey(type), n);
    engine->prefs().save();
  }
  UpdateInforBooster();
}

void BoosterManager::UpdateVideo(int value) { update(kUndo, value); }
void BoosterManager::UpdateBoom(int value) { update(kBomb, value); }
void BoosterManager::UpdateClearRow(int value) { update(kClearRow, value); }
void BoosterManager::UpdateClearColumn(int value) { update(kClearColumn, value); }

void BoosterManager::ShowPopUpUndo() { pressed(kUndo); }
void BoosterManager::ShowPopUpVideoBoom() { pressed(kBomb); }
void BoosterManager::ShowPopUpClearRow() { pressed(kClearRow); }
void BoosterManager::ShowPopUpClearColumn() { pressed(kClearColumn); }

void BoosterManager::pressed(int type) {
  // Paused or ending: the board is not the player's to change.
  if (GamePlay* gp = GamePlay::instance(); gp && (gp->isGamePaused || gp->ending())) return;
  // The armed booster's own button puts it away again.
  if (type != kUndo && boosterType == type && stock(type) > 0) {
    // Reached only with stock left; with an empty one the press goes on to the offer below.
    OnResetBooster();
    return;
  }
  // Nothing to go back to: the undo is not spent and no video is offered
  // for it. A move still being shown is taken back at once, its showing cut
  // short, as the state it undoes is already whole.
  if (type == kUndo && !undoAvailable()) {
    plat::Log::debug("Nothing to undo");
    return;
  }
  const int n = stock(type);
  // Videos are still left, so an empty stock leads to the offer. With a limit of 2 and 1 watched,
  // 1 is left; with 2 watched the other branch runs, where only a booster in stock can be used.
  if (limitBoosterWatchAds - countWatchAdsBooster[size_t(type)] > 0) {
    // Set before the offer opens too, so the pending type is known while the player decides.
    boosterType = type;
    if (n <= 0) {
      showOffer(type);
      return;
    }
  } else {
    // No stock and no videos: the press does nothing and leaves the current type untouched.
    if (n <= 0) return;
    boosterType = type;
  }
  if (type == kUndo) {
    // The undo spends its booster itself, written with the undone game.
    if (BlockManager* board = BlockManager::instance()) board->ProcessUndo();
    // Done at once: nothing waits for a touch on the board.
    boosterType = kNone;
    return;
  }
  arm(type);
}

// FadeOut() keeps the armed button pressable, so a second press can put the booster away; FadeIn()
// blocks the others until then.
void BoosterManager::arm(int type) {
  for (int t = kUndo; t <= kClearColumn; ++t) {
    if (t == type)
      FadeOut(button(t));
    else
      FadeIn(button(t));
  }
  showArmed(type);
}

// Called with kNone it matches no button, so it removes each ring and hides the hint. The loop
// starts at the bomb because undo is never armed.
void BoosterManager::showArmed(int type) {
  for (int t = kBomb; t <= kClearColumn; ++t)
    if (plat::Button* b = button(t))
      if (plat::Node* ring = b->node().findChild("Selected")) ring->setActive(t == type);
  if (plat::Text* t = txtArmedHint.get()) t->text = armedLine(type);
  if (plat::Node* hint = armedHint.get()) hint->setActive(valid(type) && type != kUndo);
}

bool BoosterManager::undoAvailable() {
  GamePlay* gp = GamePlay::instance();
  // A move that ended the game is not taken back.
  return gp && gp->state().canUndo() && !gp->state().over;
}

// Polled every frame, since moves change what can be undone without telling this class. The arming
// state set by arm() is left alone while a cell booster waits.
void BoosterManager::update() {
  // The undo button shows whether there is a move to take back; while a
  // cell booster is armed it is faded with the others anyway.
  if (boosterType != kBomb && boosterType != kClearRow && boosterType != kClearColumn) {
    if (undoAvailable())
      FadeOut(btnVideo.get());
    else
      FadeIn(btnVideo.get());
  }
}

// False as well when the pop-up itself is active but a parent is hidden.
bool BoosterManager::offerOpen() const {
  const plat::Node* offer = popUpOffer.get();
  return offer && offer->activeInHierarchy();
}

void BoosterManager::showOffer(int type) {
  offerType_ = type;
  plat::Node* offer = popUpOffer.get();
  if (!offer) return;
  if (plat::Text* t = txtOfferTitle.get()) t->text = offerTitle(type);
  // Asked once on opening: the button and notice keep this answer until the offer is shown again.
  const bool ready = GamePlay::rewardedVideoReady();
  if (plat::Button* b = btnOfferVideo.get()) {
    b->setInteractable(ready);
    if (auto* img = b->node().getComponent<plat::Image>()) img->color.a = ready ? 1.0f : 0.45f;
  }
  if (plat::Text* t = txtOfferNotice.get())
    t->text = ready ? offerLine(limitBoosterWatchAds - countWatchAdsBooster[size_t(type)])
                    : plat::tr("No video available right now");
  offer->setActive(true);
}

// The video is counted on the press, before it is shown. From 0 taken, the first press makes it 1
// and the notice says 1 is left; after the second, a third press returns without showing anything.
void BoosterManager::OnBoosterShowAdsPressed(int type) {
  if (!valid(type)) return;
  int& taken = countWatchAdsBooster[size_t(type)];
  if (taken >= limitBoosterWatchAds) {
    taken = limitBoosterWatchAds;
    return;
  }
  ++taken;
  // Names the booster that BoosterReward() will credit when the video pays out.
  boosterType = type;
  // The offer stays open under the video; a skipped one leaves it as it was
  // but with one video fewer.
  if (plat::Text* t = txtOfferNotice.get(); t && offerType_ == type) t->text = offerLine(limitBoosterWatchAds - taken);
  if (GamePlay* gp = GamePlay::instance()) gp->ShowRewardedAd();
}

// Videos already counted stay counted; only the pending type and the arming are dropped.
void BoosterManager::OnCloseOfferPressed() {
  if (plat::Node* offer = popUpOffer.get()) offer->setActive(false);
  offerType_ = kNone;
  OnResetBooster();
}

// Credits the type left in boosterType, so it does nothing if a reset has cleared that in the
// meantime. The offer closes, the reward line appears for a moment, and a cell booster is armed
// straight away.
void BoosterManager::BoosterReward() {
  const int t = boosterType;
  if (!valid(t)) return;
  // Negative, so two are added; this also saves the stock and refreshes the button texts.
  update(t, -2);
  if (plat::Text* text = offerText(t)) text->text = offerLine(limitBoosterWatchAds - countWatchAdsBooster[size_t(t)]);
  if (plat::Node* offer = popUpOffer.get()) offer->setActive(false);
  if (plat::Node* reward = popUpReward.get()) {
    if (plat::Text* text = txtReward.get()) text->text = rewardLine(t);
    reward->setActive(true);
    // Drops the timer of an earlier reward, which would otherwise hide this one before its 1.5
    // seconds are over.
    cancelInvoke("HideReward");
    // Captures the reference to the pop-up instead of this object, and checks it again when the
    // timer fires.
    invoke("HideReward", kRewardShownSeconds, [r = popUpReward] {
      if (plat::Node* n = r.get()) n->setActive(false);
    });
  }
  // Still armed: the next touch on the board uses it.
  if (t != kUndo) arm(t);
}

// Also the way back from arming: every button is enabled first, then undo is disabled again if
// there is no move to take back. The reverse order would leave it enabled until the next update().
void BoosterManager::OnResetBooster() {
  boosterType = kNone;
  for (int t = kUndo; t <= kClearColumn; ++t) FadeOut(button(t));
  if (!undoAvailable()) FadeIn(btnVideo.get());
  showArmed(kNone);
}

// Disables the button and dims its picture to 70% opacity. A button without an "Image" child is
// still disabled, only without the dimming.
void BoosterManager::FadeIn(plat::Button* b) {
  if (!b) return;
  b->setInteractable(false);
  if (plat::Node* image = b->node().findChild("Image"))
    if (auto* img = image->getComponent<plat::Image>()) img->color = plat::Color{1, 1, 1, 0.7f};
}

// The counterpart of FadeIn(): the button can be pressed again and its picture returns to full
// white.
void BoosterManager::FadeOut(plat::Button* b) {
  if (!b) return;
  b->setInteractable(true);
  if (plat::Node* image = b->node().findChild("Image"))
    if (auto* img = image->getComponent<plat::Image>()) img->color = plat::Color::white();
}

}  // namespace varnel
