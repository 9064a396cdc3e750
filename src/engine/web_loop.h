#pragma once
#include <string>

namespace plat {

class Engine;

// The browser build's frame loop: opens the page's canvas, then returns at
// once and the browser calls a frame on each of its animation frames. The
// engine must outlive the call (the page owns it). The canvas follows the
// browser window; touches are the finger, the mouse too; the page going
// hidden, losing focus or unloading reaches the game as focus loss, and
// every save of the preference store is copied to the page's IndexedDB.
// Returns false when no canvas could be opened.
bool runWebLoop(Engine& engine, const std::string& title);

// The screen as the page has it before the game starts: the browser
// window's size and its safe area (the screen's safe-area insets, where the
// page draws under a notch or a home bar), so the first screens lay out for
// them; the loop follows both as the window changes.
void prepareWebScreen(Engine& engine);
// The safe area of a window of width x height from the page's insets.
void followSafeArea(Engine& engine, int width, int height);

}  // namespace plat
