/*
 * Turns picture files into named entries with a natural size, read from the SVG root or the PNG
 * header without decoding the image. scan() gathers the paths and hands them in sorted order to
 * add(), which picks the size reader by extension and stores an entry once a size was found.
 * Lookups return pointers into a std::map, whose nodes stay in place when more entries are added.
 */
#include "engine/sprites.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include <pugixml.hpp>

#include "engine/log.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
  // The character goes in as unsigned because std::tolower is undefined for negative values, which
  // plain char can hold for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// "128", "128px" and "128.5" read as pixels; percentages and other units do not.
bool readLength(const char* text, float& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  float v = std::strtof(text, &end);
  if (end == text || v <= 0) return false;
  std::string_view unit(end);
  if (!unit.empty() && unit != "px") return false;
  out = v;
  return true;
}

}  // namespace

bool SpriteRegistry::svgSize(const fs::path& file, Vec2& out) {
  pugi::xml_document doc;
  if (!doc.load_file(file.c_str())) return false;
  pugi::xml_node svg = doc.child("svg");
  if (!svg) return false;
  float w = 0, h = 0;
  // Both lengths must be usable. With width="64" and height="100%", w is already 64 when the
  // height fails, but the viewBox loop overwrites it before use.
  if (readLength(svg.attribute("width").value(), w) && readLength(svg.attribute("height").value(), h)) {
    out = {w, h};
    return true;
  }
  // std::strtof skips blanks but stops at a comma, so "0,0,64,32" becomes "0 0 64 32" and yields
  // 64 x 32. A missing attribute gives an empty string, and the first number then fails.
  std::string box = svg.attribute("viewBox").value();
  std::replace(box.begin(), box.end(), ',', ' ');
  float x = 0, y = 0;
  char* p = box.data();
  char* end = nullptr;
  std::array<float*, 4> parts{&x, &y, &w, &h};
  for (float* part : parts) {
    *part = std::strtof(p, &end);
    if (end == p) return false;
    p = end;
  }
  if (w <= 0 || h <= 0) return false;
  out = {w, h};
  return true;
}

bool SpriteRegistry::pngSize(const fs::path& file, Vec2& out) {
  std::ifstream in(file, std::ios::binary);
  // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type, then
  // width at 16 and height at 20, both big-endian. A shorter file fails the read.
  std::array<unsigned char, 24> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
  static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(kSignature.begin(), kSignature.end(), head.begin())) return false;
  auto be32 = [&](int at) {
    return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) | (uint32_t(head[at + 2]) << 8) |
           uint32_t(head[at + 3]);
  };
  uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0) return false;
  out = {float(w), float(h)};
  return true;
}

bool SpriteRegistry::add(std::string name, const fs::path& file) {
  // Tested before the file is opened, so a duplicate costs no parsing and leaves the first entry
  // untouched.
  if (auto* existing = find(name)) {
    Log::error("Sprites: \"" + name + "\" is already " + existing->file.string() + "; ignoring " + file.string());
    return false;
  }
  SpriteInfo info;
  info.name = name;
  info.file = file;
  std::string ext = lower(file.extension().string());
  bool ok = false;
  if (ext == ".svg") {
    info.format = SpriteFormat::Svg;
    ok = svgSize(file, info.size);
  } else if (ext == ".png") {
    info.format = SpriteFormat::Png;
    ok = pngSize(file, info.size);
  }
  // An extension other than .svg or .png also ends here, because ok was never set.
  if (!ok) {
    Log::error("Sprites: cannot read the size of " + file.string());
    return false;
  }
  sprites_.emplace(std::move(name), std::move(info));
  return true;
}

int SpriteRegistry::scan(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    Log::error("Sprites: no folder " + dir.string());
    return 0;
  }
  std::vector<fs::path> files;
  // The error_code overloads report trouble instead of throwing. An error while stepping ends the
  // walk, and the files collected so far are still registered.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string ext = lower(it->path().extension().string());
    if (ext == ".svg" || ext == ".png") files.push_back(it->path());
  }
  // Directory iteration has no fixed order; sorting makes the winner among equal stems the same on
  // each run, so a/Gem.png beats b/Gem.svg.
  std::sort(files.begin(), files.end());
  int added = 0;
  for (auto& f : files)
    if (add(f.stem().string(), f)) ++added;
  return added;
}

const SpriteInfo* SpriteRegistry::find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteRegistry::names() const {
  std::vector<std::string> out;
  out.reserve(sprites_.size());
  for (auto& [n, info] : sprites_) out.push_back(n);
  return out;
}

}  // namespace plat
