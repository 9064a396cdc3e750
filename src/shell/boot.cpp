#include "shell/boot.h"

#include <string>

#include "board/game_block_colors.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/headless_runner.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "gameplay/game_play.h"
#include "persistence/date_time_manager.h"
#include "persistence/finished_game_keeper.h"
#include "persistence/game_data_manager.h"
#include "persistence/game_history.h"
#include "presentation/audio_manager.h"
#include "presentation/effect_manager.h"
#include "presentation/theme_manager.h"
#include "replay/replay_opening.h"
#include "rewards/ad_facade.h"
#include "rewards/leaderboard_screen.h"
#include "rewards/rate_us.h"
#include "rewards/second_chance.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"
#include "shell/language_screen.h"
#include "shell/main_screen.h"
#include "templates/screen_templates.h"

namespace varnel {

namespace {

const char* const kModeButtonNames[MainScreen::kModeButtons] = {"ClassicButton", "BoomButton", "TimeButton",
                                                                "HexaButton"};

void stepFrames(plat::Engine& engine, int n) {
  for (int i = 0; i < n; ++i) engine.step(plat::HeadlessRunner::kFrameTime);
}

// A press and a release on the middle of a live object, as a finger does.
bool tap(plat::Engine& engine, const std::string& name) {
  plat::Node* n = engine.scene().find(name);
  if (!n) {
    plat::Log::error("--play: the main screen has no " + name);
    return false;
  }
  const plat::Vec2 p = engine.camera().worldToScreen(n->worldCentre());
  engine.input().pushPointerDown(p);
  stepFrames(engine, 1);
  engine.input().pushPointerUp(p);
  stepFrames(engine, 1);
  return true;
}

bool hasStoredGame(GameMode mode) {
  GameDataManager* data = GameDataManager::instance();
  return data && data->hasStoredGame(mode);
}

// --play: choose the mode and the board on the main screen and press play.
// The board-size switch throws away the stored game of the selected mode,
// so it is pressed while a mode without a stored game is selected, and the
// requested mode's game can still be resumed.
void playFromMainScreen(plat::Engine& engine, GameMode mode, bool large, bool guided) {
  stepFrames(engine, 1);  // the main screen starts and restores its mode
  // The play button opens the guided game while its flag is 0: --play means
  // a normal game unless the guided one is asked for.
  const char* playedKey = mode == GameMode::hexa ? "Hex_playedBefore" : "Classic_playedBefore";
  if (mode == GameMode::classic || mode == GameMode::hexa) {
    const int wantedFlag = guided ? 0 : 1;
    if (engine.prefs().getInt(playedKey, 0) != wantedFlag) {
      engine.prefs().setInt(playedKey, wantedFlag);
      engine.prefs().save();
    }
  }
  const int wanted = MainScreen::buttonOfMode(mode).value_or(0);
  // A stored game of the mode resumes on its own board; the switch is for
  // a fresh one.
  if (mode != GameMode::hexa && large != MainScreen::isboardFill && !hasStoredGame(mode)) {
    int park = -1;
    for (int i = 0; i < MainScreen::kModeButtons && park < 0; ++i)
      if (i != wanted && !hasStoredGame(*MainScreen::modeOfButton(i))) park = i;
    // Every other mode has a game stored: the requested one has none, so
    // the switch is pressed under it (under a stored game's mode it would
    // ask whether to end that game, and the run would wait on the question).
    if (park < 0) park = wanted;
    tap(engine, kModeButtonNames[park]);
    tap(engine, "BoardSizeButton");
  }
  tap(engine, kModeButtonNames[wanted]);
  tap(engine, "PlayButton");
  // The play button closes input for a moment; the run starts once it is open.
  for (int i = 0; i < 120 && !InputManager::isTouchAvailable; ++i) stepFrames(engine, 1);
}

}  // namespace

void bootGame(plat::Engine& engine, const BootOptions& options) {
  // Counts that live for one run of the app start from nothing.
  RateUs::countRateUs = 0;
  SecondChance::isSecondChance = false;
  // Before any screen: their words are shown in it from the first frame.
  LanguageSetting::applyAtStart(engine, options.lang);
  registerAllTemplates(engine);
  installLeaderboardView(engine);
  plat::Scene& scene = engine.scene();

  // Wide windows get the screens' landscape layout on a 1280x720 canvas.
  constexpr plat::Vec2 kLandscapeReference{1280, 720};
  plat::Node* canvasNode = scene.createNode("Canvas");
  canvasNode->addComponent<plat::Canvas>()->setLandscapeReference(kLandscapeReference);

  plat::Node* main = scene.createNode("GameManagers");
  auto* controller = main->addComponent<GameController>();
  controller->UICanvas = canvasNode->ref();
  main->addComponent<InputManager>();
  main->addComponent<GameDataManager>();
  main->addComponent<FinishedGameKeeper>();
  main->addComponent<DateTimeManager>();
  main->addComponent<GameBlockColors>();
  main->addComponent<AudioManager>();
  main->addComponent<BackgroundMusic>();
  // A fresh install starts in the dark theme.
  main->addComponent<ThemeManager>(true);
  main->addComponent<AdFacade>();
  // Record files dropped on the window open in the viewer.
  main->addComponent<ReplayDrops>();
  // Effects fly over every screen: a canvas of their own, drawn after the UI.
  plat::Node* effects = scene.createNode("EffectCanvas");
  effects->addComponent<plat::Canvas>()->setLandscapeReference(kLandscapeReference);
  effects->addComponent<EffectManager>();
  engine.resize(engine.screen().width(), engine.screen().height());

  // The statistics an earlier version kept count on in the new ones.
  history::foldEarlierStats(engine.prefs());
  controller->SpawnUIScreen("MainScreen", true);
  if (options.replay) {
    stepFrames(engine, 1);  // the main screen starts
    watchFile(scene, *options.replay);
  }
  if (options.play)
    playFromMainScreen(engine, modeFromName(*options.play).value_or(GameMode::classic), options.board.value_or(8) == 10,
                       options.guided);
}

}  // namespace varnel
