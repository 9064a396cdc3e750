#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace plat {

enum class SpriteFormat { Svg, Png };

struct SpriteInfo {
  std::string name;
  std::filesystem::path file;
  SpriteFormat format = SpriteFormat::Svg;
  Vec2 size;  // natural size in pixels
};

// Picture names ("GemBlue") and the files that hold them.
class SpriteRegistry {
 public:
  // Registers every *.svg and *.png below dir, named by file stem. A name
  // seen twice keeps its first file (in path order) and logs an error.
  // Returns how many were added.
  int scan(const std::filesystem::path& dir);
  // False (logged) when the file cannot be read or the name is taken.
  bool add(std::string name, const std::filesystem::path& file);

  const SpriteInfo* find(std::string_view name) const;
  bool has(std::string_view name) const { return find(name) != nullptr; }
  std::vector<std::string> names() const;
  size_t size() const { return sprites_.size(); }

  // Natural size of an SVG document (width/height, else its viewBox); false when neither is usable.
  static bool svgSize(const std::filesystem::path& file, Vec2& out);
  static bool pngSize(const std::filesystem::path& file, Vec2& out);

 private:
  std::map<std::string, SpriteInfo, std::less<>> sprites_;
};

}  // namespace plat
