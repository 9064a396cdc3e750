#include "engine/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace plat {

PeakLimiter::PeakLimiter(int sampleRate, int channels, float ceiling, float releaseSeconds)
    : channels_(std::max(1, channels)),
      ceiling_(ceiling),
      release_(1.0f / std::max(1.0f, releaseSeconds * float(std::max(1, sampleRate)))) {}

void PeakLimiter::process(float* samples, std::size_t frames) {
  for (std::size_t f = 0; f < frames; ++f) {
    float* frame = samples + f * std::size_t(channels_);
    float peak = 0;
    for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(frame[c]));
    gain_ = std::min(1.0f, gain_ + release_);
    // The fall is at once: no sample of this frame goes over the ceiling.
    if (peak * gain_ > ceiling_) gain_ = ceiling_ / peak;
    for (int c = 0; c < channels_; ++c) frame[c] *= gain_;
  }
}

}  // namespace plat
