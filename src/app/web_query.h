#pragma once

namespace plat {
class Engine;
}

namespace varnel {

// The page's question hook for its tests and tools (browser build only):
// Module.ccall("varnel_query", "string", ["string"], [line]) answers
//   dump            the automation driver's dump (docs/automation.md)
//   prefs get KEY   the stored value, as the driver answers it
//   locate NAME     [x, y]: the canvas pixel at the centre of the active
//                   object NAME, or null
//   anchor          [x, y]: the canvas pixel of the held piece's anchor, or null
// It only looks: every move goes through the page's own input. Beside it,
// Module.ccall("varnel_top_screen", "string") names the screen on top, for
// the page's own buttons (shown over the main screen only).
void answerWebQueries(plat::Engine& engine);

}  // namespace varnel
