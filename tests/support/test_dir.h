#pragma once
// A folder of the running test's own under the temp folder: named after the
// process and the test, so parallel runs never share one, and emptied of
// whatever an earlier run left. It is not created.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace varnel::testing_support {

inline std::filesystem::path freshTestDir(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = info ? info->name() : "outside-a-test";
  // A parameterised test's name holds a '/': one folder, not a folder in a folder.
  std::replace(test.begin(), test.end(), '/', '_');
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + test);
  std::filesystem::remove_all(dir);
  return dir;
}

}  // namespace varnel::testing_support
