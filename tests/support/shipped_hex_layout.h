#pragma once
// The hexagonal board as the game ships it, loaded once for a test binary.
#include <gtest/gtest.h>

#include <string>

#include "rules/hex_layout.h"

namespace varnel::testing_support {

inline const HexLayout& shippedHexLayout() {
  static const HexLayout layout = [] {
    std::string error;
    auto loaded = loadHexLayout(VARNEL_SOURCE_ASSETS "/boards/hex.xml", &error);
    EXPECT_TRUE(loaded) << error;
    return loaded.value_or(HexLayout{});
  }();
  return layout;
}

}  // namespace varnel::testing_support
