#pragma once
#include <string>
#include <vector>

#include "rules/shape.h"

namespace plat {
class Resources;
}

namespace varnel {

// Registers one template per piece kind under folder + kind name.
void registerPieceTemplates(plat::Resources& resources, const std::vector<Shape>& shapes, const std::string& folder,
                            bool hex);

}  // namespace varnel
