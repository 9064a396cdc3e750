#include "replay/replay_viewer.h"

#include <SDL_scancode.h>

#include <algorithm>

#include "engine/button.h"
#include "engine/engine.h"
#include "engine/focus_ring.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "presentation/play_settings.h"
#include "presentation/sfx.h"
#include "replay/replay_stage.h"
#include "replay/save_replay.h"
#include "shell/game_controller.h"

namespace varnel {

namespace {

plat::Ref<ReplayViewer> g_viewer;

constexpr double kNoticeSeconds = 4;

// `mine` takes the place and the size of `target` as the game screen's
// layout left it.
void standIn(plat::Node* mine, const plat::Node* target, bool keepSize) {
  if (!mine || !target || !mine->parent()) return;
  plat::RectLayout& r = mine->rect();
  r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
  if (keepSize) {
    r.sizeDelta = target->rectSize();
    const plat::Vec2 ws = target->worldScale(), ps = mine->parent()->worldScale();
    if (ps.x != 0 && ps.y != 0) mine->setLocalScale({ws.x / ps.x, ws.y / ps.y, 1});
  }
  mine->setWorldPosition(target->worldCentre());
}

}  // namespace

// TRANSLATORS: a count: this one of all of them (the moves of a replay shown
// so far, the page of a list).
plat::Msg countOf() { return plat::tr("%d / %d"); }

ReplayViewer* ReplayViewer::instance() { return g_viewer.get(); }

void ReplayViewer::awake() {
  g_viewer = ref<ReplayViewer>();
  if (plat::Engine* engine = scene().engine()) {
    // Away from the window, the replay waits.
    plat::Ref<ReplayViewer> self = ref<ReplayViewer>();
    focusListener_ = engine->addFocusListener([self](bool hasFocus) {
      if (ReplayViewer* v = self.get(); v && !hasFocus && v->pacer_) {
        v->pacer_->pause();
        v->refresh();
      }
    });
  }
}

void ReplayViewer::onDestroy() {
  for (const plat::Ref<plat::Node>& n : hidden)
    if (plat::Node* node = n.get()) node->setActive(true);
  if (KeyLegend* keys = legend.get()) keys->setKeys(legendOne, legendTwo);
  if (plat::Engine* engine = scene().engine(); engine && focusListener_) engine->removeFocusListener(focusListener_);
  focusListener_ = 0;
  if (g_viewer.get() == this) g_viewer.reset();
}

void ReplayViewer::watch(const Record& record, std::function<void()> onBack) {
  record_ = record;
  onBack_ = std::move(onBack);
  restart();
}

void ReplayViewer::restart() {
  const int speed = pacer_ ? pacer_->speed() : 1;
  pacer_ = std::make_unique<ReplayPacer>(record_);
  toldError_ = false;
  pacer_->setSpeed(speed);
  if (!replay_stage::begin(scene(), record_)) plat::Log::error("The replay has no game screen to show on");
  pacer_->play();
  plat::Log::info("Replay of " + leaderboardName(record_.mode, record_.board) + ": " +
                  std::to_string(record_.moves.size()) + " moves");
  refresh();
}

void ReplayViewer::show(const ReplayStep& step) { replay_stage::show(scene(), step); }

void ReplayViewer::OnPlayPressed() {
  if (!pacer_) return;
  playSfx(scene(), "SFX_ButtonClick");
  // At the end, play watches the game again from its start.
  if (pacer_->atEnd() && pacer_->error().empty())
    restart();
  else
    pacer_->togglePlay();
  refresh();
}

void ReplayViewer::OnStepPressed() {
  if (!pacer_) return;
  playSfx(scene(), "SFX_ButtonClick");
  if (std::optional<ReplayStep> s = pacer_->step()) show(*s);
  refresh();
}

void ReplayViewer::OnSpeedPressed() {
  if (!pacer_) return;
  playSfx(scene(), "SFX_ButtonClick");
  const int now = pacer_->speed();
  setSpeed(now >= 4 ? 1 : now * 2);
}

void ReplayViewer::setSpeed(int speed) {
  if (!pacer_) return;
  pacer_->setSpeed(speed);
  refresh();
}

void ReplayViewer::OnSavePressed() {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  playSfx(scene(), "SFX_ButtonClick");
  showNotice(saveReplay(engine->prefs(), record_));
}

void ReplayViewer::OnBackPressed() {
  playSfx(scene(), "SFX_ButtonClick");
  // The call may destroy this viewer.
  std::function<void()> back = onBack_;
  if (back) back();
}

void ReplayViewer::showNotice(const plat::Label& text) {
  plat::Text* t = txtNotice.get();
  if (!t) return;
  t->text = text;
  t->node().setActive(true);
  noticeLeft_ = kNoticeSeconds;
}

void ReplayViewer::takeKeys() {
  plat::Engine* engine = scene().engine();
  if (!engine || !pacer_) return;
  for (int key : engine->input().keys()) {
    switch (key) {
      case SDL_SCANCODE_1: setSpeed(1); break;
      case SDL_SCANCODE_2: setSpeed(2); break;
      case SDL_SCANCODE_4: setSpeed(4); break;
      case SDL_SCANCODE_R: setSpeed(std::max(1, pacer_->speed() / 2)); break;
      case SDL_SCANCODE_C: setSpeed(std::min(4, pacer_->speed() * 2)); break;
      case SDL_SCANCODE_U: OnStepPressed(); break;
      case SDL_SCANCODE_B: OnPlayPressed(); break;
      default: break;
    }
    // A key may have left the viewer.
    if (!pacer_ || node().isDestroyed()) return;
  }
}

void ReplayViewer::update() {
  // The keys' ring starts on play, once the viewer takes the keys.
  if (GameController* gc = GameController::instance(); gc && !focused_)
    if (plat::FocusRing* ring = gc->focusRing(); ring && ring->root() == &node()) {
      ring->focusOn(playButton.get());
      focused_ = true;
    }
  takeKeys();
  if (!pacer_) return;
  // The screen's game time runs with the replay's, at its speed.
  const bool wasPlaying = pacer_->playing();
  for (const ReplayStep& s : pacer_->advance(scene().deltaTime())) show(s);
  if (wasPlaying) replay_stage::passTime(scene().deltaTime() * pacer_->speed());
  // A move the rules refuse stops the replay where it is, and says why.
  if (!pacer_->error().empty() && !toldError_) {
    toldError_ = true;
    plat::Log::error("The replay stops at " + pacer_->error());
    // TRANSLATORS: %s says which move the rules refused, and why.
    showNotice(plat::Label(plat::tr("The replay stops here: %s")).arg(pacer_->error()));
  }
  if (noticeLeft_ > 0) {
    noticeLeft_ -= scene().deltaTime();
    if (noticeLeft_ <= 0)
      if (plat::Text* t = txtNotice.get()) t->node().setActive(false);
  }
  refresh();
}

// After the game screen's layout: each control where the game's own is.
void ReplayViewer::lateUpdate() { placeControls(); }

void ReplayViewer::placeControls() {
  plat::Node* root = content.get();
  if (!root) return;
  for (const Stand& s : stands) standIn(s.mine.get(), root->find(s.in), s.keepSize);
}

void ReplayViewer::refresh() {
  if (!pacer_) return;
  if (plat::Text* t = txtProgress.get())
    t->text = plat::Label(countOf()).arg((long long)pacer_->at()).arg((long long)pacer_->size());
  // TRANSLATORS: the replay's speed: 1x, 2x or 4x.
  if (plat::Text* t = txtSpeed.get()) t->text = plat::Label(plat::tr("%d\u00d7")).arg(pacer_->speed());
  if (plat::Image* i = playIcon.get())
    i->sprite =
        pacer_->playing() ? "icon_pause" : (pacer_->atEnd() && pacer_->error().empty() ? "icon_retry" : "icon_play");
}

}  // namespace varnel
