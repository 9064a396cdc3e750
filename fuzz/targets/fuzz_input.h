#pragma once
// What every fuzz target shares: the entry libFuzzer calls, the bytes as
// text, and a way to fail loudly when an invariant breaks (libFuzzer and
// the corpus replay both stop at an abort).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define VARNEL_FUZZ_ENTRY extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)

namespace varnel::fuzz {

inline std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

// The readers log every problem they find; the fuzzers would drown in it.
void quietLog();

}  // namespace varnel::fuzz
