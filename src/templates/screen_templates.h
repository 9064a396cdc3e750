#pragma once

namespace plat {
class Engine;
class Resources;
}  // namespace plat

namespace varnel {

void registerGameplayScreens(plat::Resources& resources);
void registerDialogScreens(plat::Resources& resources);
void registerSettingsScreens(plat::Resources& resources);
void registerMainScreen(plat::Resources& resources);
void registerEffects(plat::Resources& resources);
void registerGameOverScreen(plat::Resources& resources);
// The rate-us prompt, the review dialog and the leaderboard.
void registerSocialScreens(plat::Resources& resources);
// The second chance and the house video.
void registerRewardScreens(plat::Resources& resources);

// Every template of the game: screens, pieces, effects.
void registerAllTemplates(plat::Engine& engine);

}  // namespace varnel
