#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "replay/replay_pacer.h"
#include "rules/record.h"

namespace plat {
class Button;
class Image;
class Node;
class Text;
}  // namespace plat

namespace varnel {

class KeyLegend;

// The replay viewer, on a game screen: the record's moves are shown on the
// real board (its pieces, clears, bombs and bar as they happened) at the
// pace of a ReplayPacer. Its controls stand in the places of the game's
// own, which hide: back in the pause button's, the move count in the best
// score's, play or pause, one step, the speed (1x, 2x, 4x in turn) and save
// in the boosters'. Presses on the board and the tray go nowhere.
//
// The keys: the focus ring walks the controls (arrows, Tab; Enter or Space
// presses; a pad's d-pad and A), 1, 2 and 4 choose the speed, B plays or
// pauses (a pad's back), U steps (Y), R and C go slower and faster (the
// shoulders); the back key (Esc, a pad's B or start) goes back.
//
// Its object is the window on top of the stack while it is open.
// "%d / %d": this one of all of them.
plat::Msg countOf();

class ReplayViewer : public plat::Component {
 public:
  static constexpr const char* kName = "ReplayViewer";
  static ReplayViewer* instance();

  plat::Ref<plat::Text> txtProgress, txtSpeed, txtNotice;
  plat::Ref<plat::Image> playIcon;
  // Where the focus ring goes first.
  plat::Ref<plat::Button> playButton;
  // Each control and the game screen's object whose place it takes
  // (a path under the screen's content).
  struct Stand {
    plat::Ref<plat::Node> mine;
    std::string in;
    bool keepSize = true;
  };
  std::vector<Stand> stands;
  // The game's own parts it hid, shown again when it goes (a game screen
  // that stays, under the game over screen).
  std::vector<plat::Ref<plat::Node>> hidden;
  // The key legend it told its keys on, and what the legend said before.
  plat::Ref<KeyLegend> legend;
  plat::Msg legendOne, legendTwo;
  // The game screen's content the viewer shows on.
  plat::Ref<plat::Node> content;

  // Plays `record` from its start at 1x; `onBack` leaves the viewer.
  void watch(const Record& record, std::function<void()> onBack);
  const ReplayPacer* pacer() const { return pacer_.get(); }
  const Record& record() const { return record_; }

  void OnPlayPressed();
  void OnStepPressed();
  void OnSpeedPressed();  // 1x, 2x, 4x, 1x, ...
  void OnSavePressed();
  void OnBackPressed();
  void setSpeed(int speed);
  // Puts each control where the game's own part it stands in for is now.
  void placeControls();
  // Shows a short line over the board for a few seconds.
  void showNotice(const plat::Label& text);

 protected:
  void awake() override;
  void update() override;
  void lateUpdate() override;
  void onDestroy() override;

 private:
  // Shows the record's start on the game screen and plays from there.
  void restart();
  void show(const ReplayStep& step);
  void refresh();
  void takeKeys();
  std::unique_ptr<ReplayPacer> pacer_;
  Record record_;
  std::function<void()> onBack_;
  int focusListener_ = 0;
  double noticeLeft_ = 0;
  bool toldError_ = false;
  bool focused_ = false;
};

}  // namespace varnel
