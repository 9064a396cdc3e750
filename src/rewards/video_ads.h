#pragma once
#include <functional>
#include <memory>
#include <string>

namespace varnel {

// How a shown video ended.
enum class ShowResult { Finished, Skipped, Failed };

// The video-ads service: rewarded videos by placement name. A phone build
// plugs its service in here; the desktop one plays the house video.
class VideoAds {
 public:
  static constexpr const char* kRewardedPlacement = "rewardedVideo";
  virtual ~VideoAds() = default;
  virtual bool IsReady(const std::string& placement) const = 0;
  // `done` gets the result on the main thread, exactly once.
  virtual void Show(const std::string& placement, std::function<void(ShowResult)> done) = 0;
};

// The desktop's provider: our own house video ("UIScreens/HouseVideo"),
// always ready while there is a screen controller to open it on.
class HouseVideoAds : public VideoAds {
 public:
  bool IsReady(const std::string& placement) const override;
  void Show(const std::string& placement, std::function<void(ShowResult)> done) override;
};

// The service in use; the house video unless another was installed.
VideoAds& videoAds();
// Installs a service; nullptr puts the house video back.
void setVideoAds(std::unique_ptr<VideoAds> ads);

}  // namespace varnel
