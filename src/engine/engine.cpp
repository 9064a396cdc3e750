#include "engine/engine.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/prefs.h"
#include "engine/services.h"

namespace plat {

Engine::Engine(const Config& config)
    : scene_(std::make_unique<Scene>()),
      physics_(std::make_unique<Physics2D>()),
      prefs_(config.prefsFile.empty() ? std::make_unique<PrefStore>() : std::make_unique<PrefStore>(config.prefsFile)),
      audio_(std::make_unique<SilentAudio>()),
      system_(std::make_unique<RecordingSystemAccess>()),
      services_(std::make_unique<LocalServices>(*prefs_, [this]() -> SystemAccess& { return *system_; })),
      assets_(Assets::locate()),
      languages_(std::make_unique<Languages>()),
      joinSyncs_(config.joinSyncs) {
  scene_->setEngine(this);
  // Headless runs report misspelled clip names too.
  if (assets_.found()) audio_ = std::make_unique<SilentAudio>(assets_);
  resize(config.width, config.height);
  if (assets_.found()) sprites_.scan(assets_.path("art"));

  scene_->onBeforeUpdate = [this] { events_.process(*scene_, camera_, input_); };
  // Contacts are only worked out while someone listens for them (or some
  // are still open and must end).
  scene_->onFixedStep = [this] {
    if (scene_->triggerHandlerCount() > 0 || physics_->contactCount() > 0) physics_->step(*scene_);
  };
  scene_->onAfterSequences = [this](double dt) { tweens_.update(dt); };
  scene_->onAfterLateUpdate = [this] { layoutCanvases(); };
}

Engine::~Engine() {
  // Components may still reach the facilities while they are destroyed.
  scene_.reset();
  prefs_->sync();
}

void Engine::setAudio(std::unique_ptr<AudioPlayer> audio) {
  if (audio) audio_ = std::move(audio);
}

void Engine::setServices(std::unique_ptr<PlatformServices> services) {
  if (services) services_ = std::move(services);
}

void Engine::setSystem(std::unique_ptr<SystemAccess> system) {
  if (system) system_ = std::move(system);
}

void Engine::step(double dt) {
  input_.beginFrame();
  prefs_->holdSyncs(joinSyncs_);
  scene_->step(dt);
  prefs_->holdSyncs(false);
  if (!prefs_->syncDue()) {
    syncDueSince_ = -1;
    return;
  }
  const double now = scene_->time();
  if (syncDueSince_ < 0) syncDueSince_ = now - dt;  // saved during this frame
  if (now - syncDueSince_ + 1e-9 >= kSyncWindow) {
    prefs_->sync();
    syncDueSince_ = -1;
  }
}

void Engine::resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  screen_.setSize(width, height);
  camera_.setScreenSize(width, height);
  layoutCanvases();
}

void Engine::layoutCanvases() {
  for (Node* root : scene_->roots())
    if (auto* canvas = root->getComponent<Canvas>()) canvas->layout(camera_);
}

int Engine::addFocusListener(std::function<void(bool)> fn) {
  focusListeners_.push_back({nextListener_, std::move(fn)});
  return nextListener_++;
}

void Engine::removeFocusListener(int id) {
  std::erase_if(focusListeners_, [id](const FocusListener& l) { return l.id == id; });
}

void Engine::notifyFocus(bool hasFocus) {
  Log::info(hasFocus ? "Focus gained" : "Focus lost");
  // A listener may remove itself while it runs.
  // Losing the focus may be the last thing the process hears: its saves,
  // and any not yet synced, go to the disk at once.
  const bool held = prefs_->syncsHeld();
  if (!hasFocus) prefs_->holdSyncs(false);
  auto listeners = focusListeners_;
  for (auto& l : listeners)
    if (std::any_of(focusListeners_.begin(), focusListeners_.end(),
                    [&](const FocusListener& x) { return x.id == l.id; }))
      l.fn(hasFocus);
  if (!hasFocus) prefs_->sync();
  prefs_->holdSyncs(held);
}

Engine& engineOf(const Scene& scene) { return *scene.engine(); }

}  // namespace plat
