#pragma once
#include <string>

#include "engine/math.h"

namespace plat {
class Node;
class Scene;
}  // namespace plat

namespace varnel {

// The frame every dialog is built in: an inactive screen root filling the
// canvas, a dim backdrop that keeps presses off the screen beneath, a
// themed panel of `panelSize`, and the slide-in transition. `panel` gets the
// panel to put the dialog's content on.
plat::Node* dialogFrame(plat::Scene& s, plat::Node* parent, const std::string& name, plat::Vec2 panelSize,
                        plat::Node*& panel);
// A panel taller than a wide window's canvas is drawn smaller there.
void fitPanelInLandscape(plat::Node* panel, float height);

}  // namespace varnel
