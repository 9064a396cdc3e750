#pragma once

namespace plat {
class Node;
class Resources;
class Scene;
}  // namespace plat

namespace varnel {

class ReplayViewer;

// The viewer's controls on a game screen's `content`, in the places of the
// game's own (which hide); the game screen itself shows the replay.
ReplayViewer* buildReplayControls(plat::Scene& s, plat::Node* content);

// "UIScreens/ReplayProblem" (a record that cannot be watched, and why) and
// "UIScreens/Replays" (the kept games of a mode and board).
void registerReplayScreens(plat::Resources& resources);

}  // namespace varnel
