#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace varnel {

// The ad settings. The desktop has no ad network, so these only name what a
// phone build would ask its network for.
struct AdSettings {
  enum class BannerPosition { Top, Bottom };
  static constexpr const char* appId = "varnel-desktop";
  static constexpr const char* bannerId = "varnel-banner";
  static constexpr const char* interstitialId = "varnel-interstitial";
  static constexpr const char* rewardedVideoId = "varnel-rewarded";
  static constexpr BannerPosition bannerPosition = BannerPosition::Bottom;
  static constexpr bool showBanner = false;
};

// An ad network as the facade drives it. Its notifications may come from
// any thread; the facade brings them to the main thread.
class AdNetwork {
 public:
  struct Listener {
    std::function<void()> rewarded;  // the rewarded video was watched to its end
    std::function<void()> closed;    // the rewarded video was closed
  };
  virtual ~AdNetwork() = default;
  virtual void initialize(const std::string& appId, Listener listener) = 0;
  virtual void requestBanner(const std::string& unitId, AdSettings::BannerPosition position) = 0;
  virtual void setBannerVisible(bool visible) = 0;
  virtual void requestInterstitial(const std::string& unitId) = 0;
  virtual bool interstitialLoaded() const = 0;
  virtual void showInterstitial() = 0;
  virtual void requestRewardedVideo(const std::string& unitId) = 0;
  virtual bool rewardedVideoLoaded() const = 0;
  virtual void showRewardedVideo() = 0;
};

// No ad network here: requests are noted and nothing ever loads.
class DesktopAdNetwork : public AdNetwork {
 public:
  void initialize(const std::string&, Listener) override {}
  void requestBanner(const std::string&, AdSettings::BannerPosition) override {}
  void setBannerVisible(bool) override {}
  void requestInterstitial(const std::string&) override {}
  bool interstitialLoaded() const override { return false; }
  void showInterstitial() override {}
  void requestRewardedVideo(const std::string&) override {}
  bool rewardedVideoLoaded() const override { return false; }
  void showRewardedVideo() override {}
};

// The network in use; the desktop one unless another was installed. Install
// before the facade starts.
AdNetwork& adNetwork();
void setAdNetwork(std::unique_ptr<AdNetwork> network);

// The ad facade of the first scene: banner, interstitials and rewarded
// videos of the ad network. A watched video's reward goes to the open game.
class AdFacade : public plat::Component {
 public:
  static AdFacade* instance();

  void ShowInterstitial();
  bool CheckRewardBasedVideo() const;
  void ShowRewardBasedVideo();

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void HandleRewardBasedVideoRewarded();
  void HandleRewardBasedVideoClosed();
  struct Mailbox {
    std::mutex lock;
    std::vector<std::function<void()>> pending;
  };
  std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
  // A reward arrived for the video now showing.
  bool rewarded_ = false;
};

}  // namespace varnel
