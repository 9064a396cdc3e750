#pragma once
#include "engine/math.h"

namespace plat {
class Node;
}

// Theme colours of the panels that float over a game: navy under the dark
// theme, paper white under the light one, with texts to match.
namespace varnel::themed {

void panel(plat::Node* n);
void title(plat::Node* n);
void muted(plat::Node* n);
void badge(plat::Node* n);
void badgeText(plat::Node* n);

}  // namespace varnel::themed
