#pragma once
#include <map>

union SDL_Event;
struct _SDL_GameController;

namespace plat {

class Input;

// The game controllers plugged in: opened as SDL reports them added (those
// there at start come that way too), closed as they go, and their buttons
// and sticks handed to `Input` with the pad they came from. The window loop
// and the headless runner both feed it SDL's events.
class GamePads {
 public:
  GamePads() = default;
  GamePads(const GamePads&) = delete;
  GamePads& operator=(const GamePads&) = delete;
  // Closes the pads and, when open() started it, SDL's controller subsystem.
  ~GamePads();

  // Starts SDL's controller subsystem; false (logged) without one, and the
  // keys and the pointer still play.
  bool open();
  // Takes one SDL event: true when it was a controller's.
  bool handle(const SDL_Event& ev, Input& input);
  // Takes every controller event SDL has queued (and drops the raw joystick
  // ones, which the controller events repeat), for a loop without a window.
  void pump(Input& input);
  int connected() const { return int(pads_.size()); }

 private:
  bool started_ = false;
  std::map<int, _SDL_GameController*> pads_;  // by joystick instance id
};

}  // namespace plat
