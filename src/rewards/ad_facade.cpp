/*
 * Connects the ad network in use to the game. Notifications from the network are queued in a
 * mailbox under a lock, and the facade's per-frame update runs them, so handlers touch the game
 * only from there. A rewarded flag carries the outcome of a video from its reward to its closing,
 * where a video without reward is reported to the open game.
 */
#include "rewards/ad_facade.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "gameplay/game_play.h"

namespace varnel {

namespace {
plat::Ref<AdFacade> g_instance;
// The banner is asked for once per run of the program.
bool g_bannerRequested = false;

// Built on first use, so a network can be installed early without depending on the order of static
// initialisation.
std::unique_ptr<AdNetwork>& networkSlot() {
  static std::unique_ptr<AdNetwork> network = std::make_unique<DesktopAdNetwork>();
  return network;
}
}  // namespace

AdNetwork& adNetwork() { return *networkSlot(); }

// Null brings the desktop network back, so adNetwork() has an object to return. Replacing the
// network destroys the old one, and references taken from adNetwork() before that end with it.
void setAdNetwork(std::unique_ptr<AdNetwork> network) {
  networkSlot() = network ? std::move(network) : std::make_unique<DesktopAdNetwork>();
}

AdFacade* AdFacade::instance() { return g_instance.get(); }

void AdFacade::awake() {
  if (g_instance) {
    scene().destroy(&node());
    return;
  }
  g_instance = ref<AdFacade>();
}

void AdFacade::onDestroy() {
  // A duplicate that awake() turned away also ends here and must not clear the reference to the
  // live facade.
  if (g_instance.get() == this) g_instance.reset();
}

void AdFacade::start() {
  // The network may answer on its own threads: every notification goes
  // through the mailbox, which outlives this component if need be.
  std::weak_ptr<Mailbox> box = mailbox_;
  // Wraps a handler for the network. If the mailbox is already gone the notification is dropped;
  // otherwise the locked pointer keeps it alive during the push. The facade is looked up only when
  // the queued call runs.
  auto deliver = [box](void (AdFacade::*handler)()) {
    return [box, handler] {
      auto b = box.lock();
      if (!b) return;
      std::lock_guard<std::mutex> hold(b->lock);
      b->pending.push_back([handler] {
        if (AdFacade* f = AdFacade::instance()) (f->*handler)();
      });
    };
  };
  AdNetwork& net = adNetwork();
  net.initialize(AdSettings::appId, {deliver(&AdFacade::HandleRewardBasedVideoRewarded),
                                     deliver(&AdFacade::HandleRewardBasedVideoClosed)});
  if (!g_bannerRequested) {
    g_bannerRequested = true;
    net.requestBanner(AdSettings::bannerId, AdSettings::bannerPosition);
  }
  net.setBannerVisible(AdSettings::showBanner);
  net.requestRewardedVideo(AdSettings::rewardedVideoId);
  net.requestInterstitial(AdSettings::interstitialId);
}

void AdFacade::update() {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard<std::mutex> hold(mailbox_->lock);
    // Swapped out so the handlers run without the lock: one of them may call the network, and a
    // notification sent back at once would otherwise block on this mutex.
    due.swap(mailbox_->pending);
  }
  for (auto& fn : due) fn();
}

void AdFacade::ShowInterstitial() {
  AdNetwork& net = adNetwork();
  if (!net.interstitialLoaded()) {
    plat::Log::debug("Interstitial is not ready yet");
    return;
  }
  net.showInterstitial();
  // The next one is asked for right after showing, so it has time to load before the following
  // call.
  net.requestInterstitial(AdSettings::interstitialId);
}

bool AdFacade::CheckRewardBasedVideo() const { return adNetwork().rewardedVideoLoaded(); }

void AdFacade::ShowRewardBasedVideo() {
  // Cleared first, so a reward from an earlier video cannot count for this one.
  rewarded_ = false;
  adNetwork().showRewardedVideo();
}

void AdFacade::HandleRewardBasedVideoRewarded() {
  plat::Log::debug("Handle Reward Based Video Rewarded");
  rewarded_ = true;
  if (GamePlay* gp = GamePlay::instance()) gp->RewardWatchVideo();
}

// Relies on the reward having been delivered before the closing, as the flag is read and then
// cleared here.
void AdFacade::HandleRewardBasedVideoClosed() {
  adNetwork().requestRewardedVideo(AdSettings::rewardedVideoId);
  // Closed without its reward: the offer that asked for it goes on.
  if (!rewarded_)
    if (GamePlay* gp = GamePlay::instance()) gp->RewardNotGranted();
  rewarded_ = false;
}

}  // namespace varnel
