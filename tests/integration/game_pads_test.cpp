// Game controllers plugged in and out while a game is played, through SDL
// itself: its virtual controllers are opened, pressed and unplugged as a
// real pad is, and the headless runner takes their events as the window
// loop does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/game_pads.h"
#include "engine/log.h"
#include "game_fixture.h"
#include "rules/game_state.h"

namespace varnel {
namespace {

using testing_support::GameFixture;
using testing_support::json;

class GamePadsTest : public GameFixture {
 protected:
  void TearDown() override {
    while (!plugged_.empty()) unplug(plugged_.back());
    GameFixture::TearDown();
  }

  void bootWithPads() {
    boot(Boot{"classic", 8, 11});
    ASSERT_TRUE(runner->openPads());
    ASSERT_EQ(runner->pads()->connected(), 0);
  }

  // A controller plugged in: its SDL instance id once the game opened it.
  SDL_JoystickID plugIn() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    if (index < 0) return -1;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    plugged_.push_back(id);
    runner->frames(2);
    return id;
  }
  void unplug(SDL_JoystickID id) {
    std::erase(plugged_, id);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        EXPECT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
        break;
      }
    runner->frames(2);
  }
  // The joystick the game opened for that pad.
  SDL_Joystick* joystick(SDL_JoystickID id) {
    SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
    EXPECT_NE(j, nullptr) << "the game should have opened pad " << id;
    return j;
  }
  // A button pressed and let go, a frame each.
  void press(SDL_JoystickID id, SDL_GameControllerButton button) {
    SDL_Joystick* j = joystick(id);
    if (!j) return;
    SDL_JoystickSetVirtualButton(j, button, 1);
    runner->frame();
    SDL_JoystickSetVirtualButton(j, button, 0);
    runner->frame();
  }
  void stick(SDL_JoystickID id, SDL_GameControllerAxis axis, Sint16 value) {
    if (SDL_Joystick* j = joystick(id)) SDL_JoystickSetVirtualAxis(j, axis, value);
    runner->frame();
  }

  std::optional<Cell> cursor() {
    const json c = dump().at("cursor");
    if (c.is_null()) return std::nullopt;
    return Cell{c[0].get<int>(), c[1].get<int>()};
  }
  bool legendShows() {
    plat::Node* legend = engine->scene().find("KeyLegend");
    return legend && legend->childCount() > 0 && legend->child(0)->activeInHierarchy();
  }
  // A slot's piece is back in its slot, at rest.
  void expectInItsSlot(int slot) {
    run("wait 1");
    plat::Node* piece = pieceIn(slot);
    ASSERT_NE(piece, nullptr);
    const plat::Vec3 at = piece->worldPosition();
    const plat::Vec3 home = BlockTrayManager::instance()->slots().at(slot)->worldPosition();
    EXPECT_NEAR(at.x, home.x, 1.0f);
    EXPECT_NEAR(at.y, home.y, 1.0f);
  }
  // A fitting piece is dropped with the pad where the cursor stands, walking
  // it right first if it does not fit there; the state is the rules' step.
  void dropWith(SDL_JoystickID id) {
    GamePlay* gp = GamePlay::instance();
    const int slot = gp->heldSlot();
    ASSERT_GE(slot, 0);
    const GameState before = gp->state();
    const Shape* shape = shapeIn(gp->setup(), before, slot);
    ASSERT_NE(shape, nullptr);
    for (int i = 0; i < 16; ++i) {
      const std::optional<Cell> at = cursor();
      ASSERT_TRUE(at);
      if (canPlace(before.board, *shape, at->row, at->col)) break;
      press(id, i < 8 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    }
    const Cell at = *cursor();
    ASSERT_TRUE(canPlace(before.board, *shape, at.row, at.col)) << "no fitting cell on the cursor's walk";
    const StepResult expected = drop(gp->setup(), before, slot, at.row, at.col);
    press(id, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(gp->state().board, expected.state.board);
    EXPECT_EQ(gp->state().score, expected.state.score);
    EXPECT_EQ(gp->heldSlot(), -1);
    run("wait 1.5");
  }

  std::vector<SDL_JoystickID> plugged_;
};

TEST_F(GamePadsTest, PluggedInDuringAGameUnpluggedMidHoldAndPluggedInAgain) {
  plat::LogCapture log;
  bootWithPads();
  GamePlay* gp = GamePlay::instance();
  ASSERT_NE(gp, nullptr);

  const SDL_JoystickID pad = plugIn();
  EXPECT_EQ(runner->pads()->connected(), 1);
  EXPECT_TRUE(log.contains("Game controller connected: Virtual Controller"));
  EXPECT_FALSE(legendShows()) << "plugging in is not playing";

  // X picks up the first piece, the d-pad walks it, A drops it.
  press(pad, SDL_CONTROLLER_BUTTON_X);
  ASSERT_EQ(gp->heldSlot(), 0);
  EXPECT_TRUE(legendShows());
  const Cell start = *cursor();
  press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(*cursor(), (Cell{start.row, start.col - 1}));
  press(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(*cursor(), (Cell{start.row - 1, start.col - 1}));
  dropWith(pad);

  // Unplugged while it holds a piece: the piece goes back, the legend goes,
  // and the game is as it was.
  press(pad, SDL_CONTROLLER_BUTTON_X);
  const int slot = gp->heldSlot();
  ASSERT_GE(slot, 0);
  press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  const GameState before = gp->state();
  unplug(pad);
  EXPECT_EQ(runner->pads()->connected(), 0);
  EXPECT_TRUE(log.contains("Game controller disconnected"));
  EXPECT_EQ(gp->heldSlot(), -1);
  EXPECT_FALSE(cursor().has_value());
  EXPECT_FALSE(legendShows());
  EXPECT_TRUE(dump()["hint"].empty()) << "nothing is held: no hint";
  EXPECT_EQ(gp->state().board, before.board);
  EXPECT_EQ(gp->state().tray, before.tray);
  expectInItsSlot(slot);

  // Plugged in again: it plays on.
  const SDL_JoystickID again = plugIn();
  EXPECT_NE(again, pad) << "SDL gives a plugged-in pad a new id";
  EXPECT_EQ(runner->pads()->connected(), 1);
  press(again, SDL_CONTROLLER_BUTTON_X);
  EXPECT_GE(gp->heldSlot(), 0);
  EXPECT_TRUE(legendShows());
  dropWith(again);
}

// Two pads play the same game as the keys do; the one unplugged only takes
// back what it held itself.
TEST_F(GamePadsTest, TwoPadsAtOnce) {
  bootWithPads();
  GamePlay* gp = GamePlay::instance();
  const SDL_JoystickID first = plugIn(), second = plugIn();
  ASSERT_EQ(runner->pads()->connected(), 2);

  // One picks, the other walks and drops.
  press(first, SDL_CONTROLLER_BUTTON_X);
  ASSERT_GE(gp->heldSlot(), 0);
  const Cell start = *cursor();
  press(second, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(*cursor(), (Cell{start.row, start.col + 1}));

  // Each pad's stick keeps its own side: one at rest does not let the other,
  // held over, press again.
  press(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  stick(first, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  EXPECT_EQ(*cursor(), (Cell{start.row, start.col + 1})) << "a stick pushed over steps once";
  stick(second, SDL_CONTROLLER_AXIS_LEFTX, 100);
  stick(first, SDL_CONTROLLER_AXIS_LEFTX, 31000);
  EXPECT_EQ(*cursor(), (Cell{start.row, start.col + 1})) << "still held over: no second step";
  stick(first, SDL_CONTROLLER_AXIS_LEFTX, 0);

  // The first was not the last played with: its going keeps the hold.
  press(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  unplug(first);
  EXPECT_EQ(runner->pads()->connected(), 1);
  EXPECT_GE(gp->heldSlot(), 0) << "the other pad still holds it";
  EXPECT_TRUE(legendShows());
  dropWith(second);

  // A key pressed after the pad: the keyboard played last, so the pad's
  // going leaves the hold alone too.
  press(second, SDL_CONTROLLER_BUTTON_X);
  ASSERT_GE(gp->heldSlot(), 0);
  run("key down");
  unplug(second);
  EXPECT_GE(gp->heldSlot(), 0);
  EXPECT_TRUE(legendShows());
  run("key escape");
  EXPECT_EQ(gp->heldSlot(), -1);
}

}  // namespace
}  // namespace varnel
