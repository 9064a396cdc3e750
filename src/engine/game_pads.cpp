/*
 * Owns the open SDL controllers and translates their events into calls on Input. handle() is the
 * one place events are interpreted; pump() merely drains SDL's queue into it. pads_ is keyed by
 * instance id, the id later events carry, so an added device has to be opened before its key is
 * known.
 */
#include "engine/game_pads.h"

#include <SDL.h>

#include <string>

#include "engine/input.h"
#include "engine/log.h"

namespace plat {

GamePads::~GamePads() {
  // Pads are closed while the subsystem that owns them still runs.
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GamePads::open() {
  if (started_) return true;
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!started_) Log::warn(std::string("No game controllers: ") + SDL_GetError());
  return started_;
}

bool GamePads::handle(const SDL_Event& ev, Input& input) {
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is a device index here, an instance id everywhere else.
      SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which);
      if (!pad) {
        Log::warn(std::string("Cannot open a game controller: ") + SDL_GetError());
        return true;
      }
      const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      // SDL can report a pad twice (plugged in before the subsystem started).
      if (auto it = pads_.find(id); it != pads_.end()) {
        // SDL counts opens of the same controller, so this gives back only the extra one and the
        // pad in the map stays open.
        SDL_GameControllerClose(pad);
        return true;
      }
      pads_[id] = pad;
      const char* name = SDL_GameControllerName(pad);
      Log::info(std::string("Game controller connected: ") + (name ? name : "unnamed"));
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(ev.cdevice.which);
      // Still a controller's event, so it counts as taken even when the pad could not be opened or
      // is already gone.
      if (it == pads_.end()) return true;
      SDL_GameControllerClose(it->second);
      pads_.erase(it);
      input.padRemoved(ev.cdevice.which);
      Log::info("Game controller disconnected");
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN: input.pushPadButton(ev.cbutton.button, ev.cbutton.which); return true;
    case SDL_CONTROLLERAXISMOTION:
      // Stick 0 is the left one and 1 the right. Other axes, such as the triggers, match neither
      // test and are swallowed.
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        input.pushPadStick(0, ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY, ev.caxis.value, ev.caxis.which);
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX || ev.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY)
        input.pushPadStick(1, ev.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY, ev.caxis.value, ev.caxis.which);
      return true;
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEREMAPPED: return true;
    default: return false;
  }
}

void GamePads::pump(Input& input) {
  if (!started_) return;
  SDL_PumpEvents();
  SDL_Event events[32];
  int n = 0;
  // The type range spans the raw joystick events as well as the controller ones; handle() ignores
  // the raw ones, and having been fetched they are gone. Events outside the range stay queued.
  // Batches of 32 are taken until none are left or SDL reports an error.
  while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE)) > 0)
    for (int i = 0; i < n; ++i) handle(events[i], input);
}

}  // namespace plat
