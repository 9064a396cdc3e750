#include "rewards/video_ads.h"

#include "platform/log.h"

namespace varnel {

namespace {
std::unique_ptr<VideoAds>& slot() {
  static std::unique_ptr<VideoAds> ads = std::make_unique<DesktopVideoAds>();
  return ads;
}
}  // namespace

void DesktopVideoAds::ShowRewardBasedVideo(std::function<void(bool)> done) {
  plat::Log::info("No rewarded video on this device");
  if (done) done(false);
}

VideoAds& videoAds() { return *slot(); }

void setVideoAds(std::unique_ptr<VideoAds> ads) {
  slot() = ads ? std::move(ads) : std::make_unique<DesktopVideoAds>();
}

}  // namespace varnel
