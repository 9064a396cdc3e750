#pragma once
#include <cstdint>

namespace plat {

class Camera;
class Scene;

// A hash of everything the renderer would draw: transforms, rectangles,
// pictures, colours, fills, texts and live particles. The window loop skips
// drawing a frame whose signature equals the last one, so a still screen
// costs almost nothing.
std::uint64_t drawSignature(const Scene& scene, const Camera& camera);

}  // namespace plat
