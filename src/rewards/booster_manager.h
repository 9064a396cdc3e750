#pragma once
#include <array>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/prefs.h"
#include "engine/ref.h"
#include "rewards/booster_stock.h"

namespace plat {
class Button;
class Node;
class Text;
}  // namespace plat

namespace varnel {

// The boosters of a game screen: bomb, clear row, clear column and undo.
// Stocks are kept per mode in the preference store; a booster with an empty
// stock offers a rewarded video (two per booster and game) that credits two.
class BoosterManager : public plat::Component {
 public:
  static BoosterManager* instance();

  // Booster types; also the index of every per-booster array.
  static constexpr int kNone = -1, kUndo = 0, kBomb = 1, kClearRow = 2, kClearColumn = 3;
  static constexpr int limitBoosterWatchAds = 2;
  static constexpr int kStartingStock = 2;

  // Filled in by the screen template; any may be missing.
  plat::Ref<plat::Text> textVideo, textBoom, textClearRow, textClearColumn;
  plat::Ref<plat::Text> textADVideo, textADBoom, textADClearRow, textADClearColumn;
  plat::Ref<plat::Button> btnVideo, btnBoom, btnClearRow, btnClearColumn;
  // One offer pop-up serves every booster: its title, video button and the
  // line that says when no video can be shown.
  plat::Ref<plat::Node> popUpOffer;
  plat::Ref<plat::Text> txtOfferTitle, txtOfferNotice;
  plat::Ref<plat::Button> btnOfferVideo;
  plat::Ref<plat::Node> popUpReward;
  plat::Ref<plat::Text> txtReward;
  // What an armed booster waits for, shown while it waits; each booster
  // button's child "Selected" rings it while it is the armed one.
  plat::Ref<plat::Node> armedHint;
  plat::Ref<plat::Text> txtArmedHint;

  int boosterVideo = kStartingStock, boosterBoom = kStartingStock;
  int boosterClearRow = kStartingStock, boosterClearColumn = kStartingStock;
  std::array<int, 4> countWatchAdsBooster{};

  int BoosterType() const { return boosterType; }
  void setBoosterType(int t) { boosterType = t; }
  int stock(int type) const;
  // "Videoclassic", "Rowboom", ...: the stored key of a booster in the current mode.
  static std::string stockKey(int type);
  // An undo can be spent now: there is a move to go back to (also one still
  // being shown) and it did not end the game.
  static bool undoAvailable();
  // "undo", "bomb", "row", "column"; "" for none.
  static const char* typeName(int type);

  void ReadStocks();
  void Reset();
  void UpdateInforBooster();
  void UpdateVideo(int value);
  void UpdateBoom(int value);
  void UpdateClearRow(int value);
  void UpdateClearColumn(int value);

  void ShowPopUpUndo();
  void ShowPopUpVideoBoom();
  void ShowPopUpClearRow();
  void ShowPopUpClearColumn();
  void OnBoosterShowAdsPressed(int type);
  // Closing the offer without a video disarms.
  void OnCloseOfferPressed();
  bool offerOpen() const;
  void BoosterReward();
  void OnResetBooster();

  static void FadeIn(plat::Button* button);
  static void FadeOut(plat::Button* button);

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void pressed(int type);
  void update(int type, int value);
  void showOffer(int type);
  void arm(int type);
  void showArmed(int type);
  plat::Button* button(int type) const;
  plat::Text* stockText(int type) const;
  plat::Text* offerText(int type) const;
  int& stockRef(int type);
  int boosterType = kNone;
  int offerType_ = kNone;
};

}  // namespace varnel
