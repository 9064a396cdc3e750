#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Node;
}

namespace varnel {

struct ExtentionMethods {
  // Whole text as a decimal integer, else the default.
  static int TryParseInt(std::string_view text, int defaultValue);
  static std::vector<std::string> Split(std::string_view text, char separator);
  // Start a screen's entry transition, or its exit, when it has a
  // WindowTransition; true when it has. After a true OnWindowRemove the
  // transition destroys the screen itself.
  static bool OnWindowLoad(plat::Node* screen);
  static bool OnWindowRemove(plat::Node* screen);
};

}  // namespace varnel
