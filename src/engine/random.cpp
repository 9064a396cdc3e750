#include "engine/random.h"

#include <algorithm>
#include <chrono>

namespace plat {

namespace {

// SplitMix64 step: turns a counter into well-mixed seeds.
std::uint64_t splitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

struct FreshSeeds {
  bool seeded = false;
  std::uint64_t state = 0;
};

FreshSeeds& freshSeeds() {
  static FreshSeeds seeds;
  return seeds;
}

std::uint64_t clockSeed() {
  // The counter keeps two generators made in the same clock tick apart.
  static std::uint64_t counter = 0;
  std::uint64_t state =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^ (++counter << 48);
  return splitMix(state);
}

}  // namespace

std::uint32_t RandomSource::below(std::uint32_t bound) {
  // Lemire's multiply-and-shift; low products that would favour some
  // results are drawn again.
  auto draw = [this] { return static_cast<std::uint32_t>(engine_() >> 32); };
  std::uint64_t product = static_cast<std::uint64_t>(draw()) * bound;
  auto low = static_cast<std::uint32_t>(product);
  if (low < bound) {
    const std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(draw()) * bound;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::uint32_t>(product >> 32);
}

int RandomSource::range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(below(span)));
}

float RandomSource::value() {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches 1.
  const std::uint64_t bits = engine_() >> 40;
  return static_cast<float>(static_cast<double>(bits) / 16777215.0);
}

float RandomSource::range(float min, float max) {
  const float t = value();
  const float result = min + (max - min) * t;
  // Rounding may step just past an end.
  return std::clamp(result, std::min(min, max), std::max(min, max));
}

RandomSource& Random::shared() {
  static RandomSource source(clockSeed());
  return source;
}

int Random::range(int min, int maxExclusive) { return shared().range(min, maxExclusive); }
float Random::value() { return shared().value(); }
float Random::range(float min, float max) { return shared().range(min, max); }

void Random::seed(std::uint64_t seed) {
  shared() = RandomSource(seed);
  // A different stream than the shared one, so fresh generators do not
  // replay its numbers.
  freshSeeds() = {true, seed ^ 0x5f3759df2b7e1516ULL};
}

std::uint64_t Random::nextFreshSeed() {
  FreshSeeds& seeds = freshSeeds();
  return seeds.seeded ? splitMix(seeds.state) : clockSeed();
}

FreshRandom::FreshRandom() : source_(Random::nextFreshSeed()) {}

}  // namespace plat
