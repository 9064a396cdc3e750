#pragma once
#include <cstdint>

namespace plat {

class Camera;
class Component;
class Node;
class Scene;
struct Affine;

// A hash of everything the renderer would draw: transforms, rectangles,
// pictures, colours, fills, texts and live particles. The window loop skips
// drawing a frame whose signature equals the last one, so a still screen
// costs almost nothing.
std::uint64_t drawSignature(const Scene& scene, const Camera& camera);

// The same for one drawing component with its object's world matrix; 0 for
// a component that draws nothing.
std::uint64_t drawnLook(const Component& c, const Node& node, const Affine& world);

}  // namespace plat
