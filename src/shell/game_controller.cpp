#include "shell/game_controller.h"

#include <algorithm>
#include <limits>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "gameplay/game_play.h"
#include "replay/replay_viewer.h"
#include "rewards/booster_manager.h"
#include "rewards/rate_us.h"
#include "rewards/second_chance.h"
#include "shell/extention_methods.h"
#include "shell/input_manager.h"
#include "shell/main_screen.h"
#include "shell/screen_fade.h"

namespace varnel {

namespace {
plat::Ref<GameController> g_instance;
const char* const kGameplayScreens[] = {"GamePlay", "GamePlay_help", "GamePlay_hex", "GamePlayBoom", "GamePlayTime"};
}  // namespace

GameController* GameController::instance() { return g_instance.get(); }

bool GameController::isGameplayScreen(const std::string& name) {
  return std::any_of(std::begin(kGameplayScreens), std::end(kGameplayScreens),
                     [&](const char* n) { return name == n; });
}

void GameController::awake() {
  if (g_instance) {
    scene().destroy(&node());
    return;
  }
  g_instance = ref<GameController>();
}

void GameController::onDestroy() {
  if (g_instance.get() == this) g_instance.reset();
}

void GameController::start() {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  engine->input().setMultiTouch(false);
  UpdateLaunchFrequency();
  engine->targetFrameRate = 60;
  // A player who signed in once is signed in again without asking.
  if (engine->prefs().hasKey("LoggedInLeaderboard") && !engine->services().isSignedIn()) AuthenticateToGameCenter();
}

void GameController::update() {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  // The back key passes the same gate as the buttons, so a double press
  // cannot pop two screens.
  // The card between the guided game and the real one closes itself within a
  // second and opens the game; taking it away early would leave no screen.
  plat::Node* top = PeekWindow();
  const bool selfClosing = top && top->name() == "Classic_HelpIntro_3";
  if (engine->input().backPressed() && !selfClosing && InputManager::gate(0.5f)) OnBackButtonPressed();
  if (!focusRing_) {
    auto* ring = node().addComponent<plat::FocusRing>();
    // Corner brackets in cyan: no selection, highlight or armed booster
    // looks like it.
    ring->ringSprite = "focus_ring";
    ring->sliceBorder = 40;
    ring->margin = 12;
    ring->ringColor = plat::Color{0.30f, 0.90f, 1.0f, 1};
    focusRing_ = ring->ref<plat::FocusRing>();
  }
  if (plat::FocusRing* ring = focusRing_.get()) ring->setRoot(focusRoot());
  auto overs = scene().findWithTag("GameOver");
  if (overs.size() == 2) scene().destroy(overs.front());
}

plat::Node* GameController::focusRoot() const {
  plat::Node* top = PeekWindow();
  if (!top || !isGameplayScreen(top->name())) return top;
  // Over a board: the booster's offer, then the pause panel; the board
  // itself takes the keys as moves.
  if (BoosterManager* boosters = BoosterManager::instance(); boosters && boosters->offerOpen())
    return boosters->popUpOffer.get();
  GamePlay* gp = GamePlay::instance();
  if (gp && gp->pausePanelOpen()) return top->find("GamePlay-Content/GamePause");
  return nullptr;
}

void GameController::UpdateLaunchFrequency() {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  // Stops at the largest count rather than wrapping to a negative one.
  const int launches = engine->prefs().getInt("LaunchCount", 0);
  engine->prefs().setInt("LaunchCount",
                         launches < std::numeric_limits<int>::max() ? std::max(launches, 0) + 1 : launches);
  engine->prefs().save();
}

int GameController::getLaunchCount() const {
  plat::Engine* engine = scene().engine();
  return engine ? engine->prefs().getInt("LaunchCount", 1) : 1;
}

plat::Node* GameController::SpawnUIScreen(const std::string& name, bool doAddToStack) {
  plat::Engine* engine = scene().engine();
  if (!engine) return nullptr;
  // Between the main screen and a game the new one fades up, never a cut;
  // the first screen of a run has nothing to come from.
  bool handOver = false;
  if (isGameplayScreen(name) || name == "MainScreen") {
    handOver = screenShown_;
    if (screenShown_) ScreenFade::play(scene());
    screenShown_ = true;
  }
  if (isGameplayScreen(name) && PeekWindow()) {
    plat::Node* top = popTop();
    if (top) scene().destroy(top);
  }
  plat::Node* screen = engine->resources().instantiate("UIScreens/" + name, scene(), UICanvas.get());
  if (!screen) return nullptr;
  screen->setName(name);
  screen->setLocalPosition({0, 0, 0});
  screen->setLocalScale({1, 1, 1});
  screen->setSizeDelta({0, 0});
  engine->tweens().moveLocal(screen, screen->localPosition(), 0);
  ExtentionMethods::OnWindowLoad(screen);

  // A game screen sizes its board and the held piece's scale for the
  // screen's shape itself (GameScreenLayout).
  screen->setActive(true);
  // A game the main screen hands over to rises into place under the fade.
  if (handOver && isGameplayScreen(name)) ScreenFade::enter(screen->findChild("GamePlay-Content"));
  if (doAddToStack) PushWindow(screen);
  // The keys' ring moves to the new screen in the frame it opens.
  if (plat::FocusRing* ring = focusRing_.get()) ring->setRoot(focusRoot());
  return screen;
}

void GameController::PushWindow(plat::Node* window) {
  if (!window) return;
  for (auto& w : WindowStack)
    if (w.get() == window) return;
  WindowStack.push_back(window->ref());
}

plat::Node* GameController::popTop() {
  if (WindowStack.empty()) return nullptr;
  plat::Node* top = WindowStack.back().get();
  WindowStack.pop_back();
  return top;
}

void GameController::RemoveWindow(plat::Node* window) {
  std::erase_if(WindowStack, [window](const plat::Ref<plat::Node>& w) { return w.get() == window; });
}

plat::Node* GameController::PopWindow() {
  if (WindowStack.empty()) return nullptr;
  plat::Node* top = WindowStack.back().get();
  plat::Log::error((top ? top->name() : std::string("(destroyed)")) + "  pop");
  WindowStack.pop_back();
  return top;
}

plat::Node* GameController::PeekWindow() const { return WindowStack.empty() ? nullptr : WindowStack.back().get(); }

std::vector<std::string> GameController::stackNames() const {
  std::vector<std::string> names;
  for (auto& w : WindowStack)
    if (plat::Node* n = w.get()) names.push_back(n->name());
  return names;
}

void GameController::OnBackButtonPressed() {
  if (!WindowStack.empty()) {
    plat::Node* top = WindowStack.back().get();
    if (top) {
      const std::string name = top->name();
      if (name == "MainScreen") {
        SpawnUIScreen("Quit-Confirm-Game", true);
        return;
      }
      // Every game screen asks before the game is left, so the player never
      // ends up on an empty stack; but first the back key closes what is
      // open over the board: the booster's offer, then the pause panel.
      if (isGameplayScreen(name)) {
        GamePlay* gp = GamePlay::instance();
        // A piece or a booster the keys hold goes back first.
        if (gp && gp->putBackKeyHold()) return;
        // So does a piece the pointer holds, and that is all this press does:
        // a second one goes on.
        if (gp && gp->holding()) {
          gp->letGoOfPiece();
          return;
        }
        if (BoosterManager* boosters = BoosterManager::instance(); boosters && boosters->offerOpen()) {
          boosters->OnCloseOfferPressed();
          return;
        }
        if (gp && gp->pausePanelOpen() && !gp->ending()) {
          gp->OnContinueButtonPressed();
          return;
        }
        SpawnUIScreen("Quit-Confirm-Play", true);
        return;
      }
      // The replay viewer goes back where it was opened from.
      if (name == ReplayViewer::kName)
        if (auto* viewer = top->getComponent<ReplayViewer>()) {
          viewer->OnBackPressed();
          return;
        }
      // Back on the rate-us prompt answers it as later, so the game over
      // screen it stands before still opens.
      if (name == "RateUs")
        if (RateUs* prompt = top->getComponent<RateUs>()) {
          prompt->answer(false);
          return;
        }
      // Backing out of the second chance declines it; popping it would leave
      // a finished game with nothing to end it.
      if (name == "SecondChance")
        if (auto* offer = top->getComponent<SecondChance>()) {
          offer->OnBackPressed();
          return;
        }
      const bool gameOver = name == "GameOver";
      if (!ExtentionMethods::OnWindowRemove(top)) scene().destroy(top);
      WindowStack.pop_back();
      if (gameOver) {
        if (plat::Node* game = popTop()) scene().destroy(game);
        SpawnUIScreen("MainScreen", true);
        return;
      }
    } else {
      WindowStack.pop_back();
    }
  }
  if (InputManager* im = InputManager::instance()) im->DisableTouchForDelay(0.5f);
}

void GameController::RestartGamePlay() {
  if (WindowStack.empty()) return;
  plat::Node* top = WindowStack.back().get();
  if (!top) return;
  if (top->name() == "GameOver" && !ExtentionMethods::OnWindowRemove(top)) scene().destroy(top);
  WindowStack.pop_back();
}

void GameController::OnQuitGameConfirmed() {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  plat::Log::info("Quit confirmed");
  engine->notifyFocus(false);
  engine->requestQuit();
}

void GameController::OnBoardSwitchConfirmed() {
  if (plat::Node* top = PeekWindow(); top && top->name() == "Board-Confirm") {
    popTop();
    if (!ExtentionMethods::OnWindowRemove(top)) scene().destroy(top);
  }
  if (plat::Node* main = scene().find("MainScreen"))
    if (auto* ms = main->getComponent<MainScreen>()) ms->switchBoard(true);
}

void GameController::OnQuitPlayConfirmed() {
  // Close the dialog, then leave the game as its home button does.
  if (plat::Node* top = PeekWindow(); top && top->name() == "Quit-Confirm-Play") {
    popTop();
    if (!ExtentionMethods::OnWindowRemove(top)) scene().destroy(top);
  }
  if (GamePlay* gp = GamePlay::instance()) {
    gp->OnHomeButtonPressed();
  } else {
    SpawnUIScreen("MainScreen", true);
  }
}

}  // namespace varnel
