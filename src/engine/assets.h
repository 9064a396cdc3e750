#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The folder holding the game's pictures, sounds and fonts.
class Assets {
 public:
  // Places looked at, in order; empty entries are skipped.
  struct Search {
    std::string envValue;                 // VARNEL_ASSETS
    std::filesystem::path executableDir;  // folder of the running binary
  };

  Assets() = default;
  explicit Assets(std::filesystem::path root) : root_(std::move(root)) {}

  // Uses the environment and the running binary's folder (in the build
  // tree, "assets" there links to the source tree's).
  static Assets locate();
  // Logs an error naming every place tried when none holds the folder, and
  // a warning when VARNEL_ASSETS is set but another folder is used.
  static Assets locate(const Search& search);
  static std::vector<std::filesystem::path> candidates(const Search& search);
  static std::filesystem::path executableDir();

  bool found() const { return !root_.empty(); }
  // Why nothing was found, for the player: the places tried and what to set.
  const std::string& problem() const { return problem_; }
  const std::filesystem::path& root() const { return root_; }
  // A file or folder below the assets root ("sounds/SFX_Click.wav").
  std::filesystem::path path(std::string_view relative) const;

 private:
  std::filesystem::path root_;
  std::string problem_;
};

}  // namespace plat
