// Float text: the C library's fallback (the browser build's) must read and
// write exactly as the standard library's charconv does.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/float_text.h"

namespace plat {
namespace {

TEST(FloatText, TheFallbackReadsAndRejectsAsCharconvDoes) {
  const char* texts[] = {"0",    "-0",  "1.5",  "-2",  "1e-08", "3.141593", ".5",  "5.",    "1E3",
                         "1e",   "",    " 1",   "+1",  "1 ",    "0x10",     "1,5", "abc",   "inf",
                         "-inf", "nan", "1e99", "--1", "1.5x",  "\t2",      "e5",  "-.25e1"};
  for (const char* text : texts) {
    const auto expected = floatFromText(text);
    const auto got = floatFromTextC(text);
    ASSERT_EQ(bool(got), bool(expected)) << "'" << text << "'";
    if (!expected) continue;
    if (std::isnan(*expected)) {
      EXPECT_TRUE(std::isnan(*got)) << text;
    } else if (std::isfinite(*expected)) {
      EXPECT_EQ(*got, *expected) << text;
    }
  }
}

TEST(FloatText, TheFallbackWritesAndRoundTripsAsCharconvDoesForRandomFloats) {
  std::mt19937 rng(20261224);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    const float value = std::bit_cast<float>(bits(rng));
    if (!std::isfinite(value)) continue;
    for (int digits : {7, 9}) {
      const std::string text = floatToText(value, digits);
      ASSERT_EQ(floatToTextC(value, digits), text) << value;
      const auto back = floatFromTextC(text);
      ASSERT_TRUE(back) << text;
      EXPECT_EQ(*back, *floatFromText(text)) << text;
      // Nine significant digits always give the same float back.
      if (digits == 9) {
        EXPECT_EQ(*back, value) << text;
      }
    }
  }
}

}  // namespace
}  // namespace plat
