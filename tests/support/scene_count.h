#pragma once
// How many objects hang below a scene object, at any depth: tests use it to
// prove that an effect or a line clear made no new objects.
#include "engine/node.h"

namespace varnel::testing_support {

inline int nodesBelow(const plat::Node* parent) {
  int n = 0;
  for (const plat::Node* c : parent->children()) n += 1 + nodesBelow(c);
  return n;
}

}  // namespace varnel::testing_support
