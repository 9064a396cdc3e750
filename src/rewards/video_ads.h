#pragma once
#include <functional>
#include <memory>

namespace varnel {

// The rewarded-video side of the ad network. A phone build plugs its network
// in here; the desktop has none, so its backend never has a video ready.
class VideoAds {
 public:
  virtual ~VideoAds() = default;
  // A video is loaded and can be shown now.
  virtual bool CheckRewardBasedVideo() const = 0;
  // Shows the loaded video; `done` gets whether it was watched to its end,
  // on the main thread.
  virtual void ShowRewardBasedVideo(std::function<void(bool finished)> done) = 0;
};

// No ad network: nothing is ever ready.
class DesktopVideoAds : public VideoAds {
 public:
  bool CheckRewardBasedVideo() const override { return false; }
  void ShowRewardBasedVideo(std::function<void(bool)> done) override;
};

// The backend in use; the desktop one unless another was installed.
VideoAds& videoAds();
// Installs a backend; nullptr puts the desktop one back.
void setVideoAds(std::unique_ptr<VideoAds> ads);

}  // namespace varnel
