#pragma once
#include <cstdint>
#include <random>

namespace plat {

// Draws from a 64-bit Mersenne Twister with our own range reduction, so a
// seed gives the same numbers with every compiler and standard library.
class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed) : engine_(seed) {}

  // [min, maxExclusive); min when the range is empty.
  int range(int min, int maxExclusive);
  // [0, 1], both ends included.
  float value();
  // [min, max]; either order.
  float range(float min, float max);

 private:
  std::uint32_t below(std::uint32_t bound);
  std::mt19937_64 engine_;
};

// The process-wide generator. Unseeded it starts from the clock; seed() makes
// it, and every FreshRandom created afterwards, repeat exactly.
class Random {
 public:
  static int range(int min, int maxExclusive);
  static float value();
  static float range(float min, float max);
  static void seed(std::uint64_t seed);

 private:
  friend class FreshRandom;
  static RandomSource& shared();
  static std::uint64_t nextFreshSeed();
};

// A generator of its own, seeded from the clock, or from the sequence that
// Random::seed set up, so seeded runs stay repeatable.
class FreshRandom {
 public:
  FreshRandom();
  explicit FreshRandom(std::uint64_t seed) : source_(seed) {}

  // [0, n); 0 when n <= 0.
  int next(int n) { return source_.range(0, n); }
  int range(int min, int maxExclusive) { return source_.range(min, maxExclusive); }
  float value() { return source_.value(); }
  float range(float min, float max) { return source_.range(min, max); }

 private:
  RandomSource source_;
};

}  // namespace plat
