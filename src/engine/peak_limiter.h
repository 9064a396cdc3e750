#pragma once
#include <cstddef>

namespace plat {

// Keeps a mix of interleaved float samples below `ceiling`: each frame's
// gain falls at once to what keeps its loudest channel under the ceiling
// and climbs back over `releaseSeconds`, so a burst of sounds is turned
// down together instead of clipped, and one sound alone passes untouched.
class PeakLimiter {
 public:
  PeakLimiter(int sampleRate, int channels, float ceiling = 0.89f, float releaseSeconds = 0.25f);

  void process(float* samples, std::size_t frames);
  float gain() const { return gain_; }
  float ceiling() const { return ceiling_; }

 private:
  int channels_;
  float ceiling_;
  float release_;  // gain regained per frame
  float gain_ = 1;
};

}  // namespace plat
