/*
 * Holds the one video service in use and provides the default one, which opens the house video
 * screen. Show hands its callback to the video, or answers Failed itself when none could be
 * opened.
 */
#include "rewards/video_ads.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "rewards/house_video.h"
#include "shell/game_controller.h"

namespace varnel {

namespace {
std::unique_ptr<VideoAds>& slot() {
  // Built on first use and never left null, which is why videoAds can dereference it unchecked.
  static std::unique_ptr<VideoAds> ads = std::make_unique<HouseVideoAds>();
  return ads;
}

constexpr const char* kHouseVideoTemplate = "UIScreens/HouseVideo";

bool canOpen() {
  GameController* gc = GameController::instance();
  plat::Engine* engine = gc ? gc->scene().engine() : nullptr;
  return engine && engine->resources().has(kHouseVideoTemplate);
}
}  // namespace

bool HouseVideoAds::IsReady(const std::string& placement) const { return placement == kRewardedPlacement && canOpen(); }

void HouseVideoAds::Show(const std::string& placement, std::function<void(ShowResult)> done) {
  HouseVideo* video = nullptr;
  // canOpen has just proved that the controller exists, so it is used below without another check.
  if (placement == kRewardedPlacement && canOpen())
    if (plat::Node* screen = GameController::instance()->SpawnUIScreen("HouseVideo", true))
      video = screen->getComponent<HouseVideo>();
  if (!video) {
    plat::Log::error("The house video could not be opened");
    if (done) done(ShowResult::Failed);
    return;
  }
  video->play(std::move(done));
}

VideoAds& videoAds() { return *slot(); }

// The former service is destroyed here, so a reference kept from videoAds is no longer valid.
void setVideoAds(std::unique_ptr<VideoAds> ads) { slot() = ads ? std::move(ads) : std::make_unique<HouseVideoAds>(); }

}  // namespace varnel
