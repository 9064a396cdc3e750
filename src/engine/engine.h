#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/languages.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/sprites.h"
#include "engine/tween.h"

namespace plat {

class AudioPlayer;
class Physics2D;
class PrefStore;
class PlatformServices;
class SystemAccess;

// One run of the game: the scene and every facility its components reach
// through scene().engine(). The window loop and the headless runner own one
// and step it frame by frame; nothing here opens a window.
class Engine {
 public:
  struct Config {
    int width = 720;
    int height = 1280;
    // Empty: preferences live in memory only.
    std::filesystem::path prefsFile;
    // Off: every save syncs the disk on its own (for comparisons).
    bool joinSyncs = true;
  };

  explicit Engine(const Config& config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Scene& scene() { return *scene_; }
  Input& input() { return input_; }
  EventSystem& events() { return events_; }
  Physics2D& physics() { return *physics_; }
  Camera& camera() { return camera_; }
  Screen& screen() { return screen_; }
  Tweens& tweens() { return tweens_; }
  PrefStore& prefs() { return *prefs_; }
  AudioPlayer& audio() { return *audio_; }
  PlatformServices& services() { return *services_; }
  // The browser and clipboard behind the services: a recorder until the
  // window loop brings the desktop's.
  SystemAccess& system() { return *system_; }
  Resources& resources() { return resources_; }
  SpriteRegistry& sprites() { return sprites_; }
  const Assets& assets() const { return assets_; }
  // The catalogues and the language the words are shown in.
  Languages& languages() { return *languages_; }

  // The silent recorder is installed until the window loop brings a device.
  void setAudio(std::unique_ptr<AudioPlayer> audio);
  void setServices(std::unique_ptr<PlatformServices> services);
  void setSystem(std::unique_ptr<SystemAccess> system);

  // One frame of dt seconds: input, fixed steps, updates, sequences, tweens,
  // late updates, layout. Preference saves made during frames are written
  // at once, but synced to the disk together: once kSyncWindow has passed
  // since the first of them, when the focus goes, or when the engine ends.
  void step(double dt);
  static constexpr double kSyncWindow = 0.25;
  void resize(int width, int height);

  // The frame rate the game asks for; the window loop paces to it.
  int targetFrameRate = 60;

  // The application losing (false) or regaining (true) focus: the window
  // going to the background, being minimized or closed, or the process being
  // asked to end. Listeners run at once, in the order they were added.
  int addFocusListener(std::function<void(bool)> fn);
  void removeFocusListener(int id);
  void notifyFocus(bool hasFocus);

  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

 private:
  void layoutCanvases();

  std::unique_ptr<Scene> scene_;
  Input input_;
  EventSystem events_;
  std::unique_ptr<Physics2D> physics_;
  Camera camera_;
  Screen screen_;
  Tweens tweens_;
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<AudioPlayer> audio_;
  std::unique_ptr<SystemAccess> system_;
  std::unique_ptr<PlatformServices> services_;
  Resources resources_;
  SpriteRegistry sprites_;
  Assets assets_;
  std::unique_ptr<Languages> languages_;
  struct FocusListener {
    int id;
    std::function<void(bool)> fn;
  };
  std::vector<FocusListener> focusListeners_;
  int nextListener_ = 1;
  bool quit_ = false;
  bool joinSyncs_ = true;
  double syncDueSince_ = -1;  // game time of the first unsynced save, -1 without one
};

// The engine of the scene a component lives in.
Engine& engineOf(const Scene& scene);

}  // namespace plat
