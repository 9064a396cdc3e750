#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "platform/sprites.h"
#include "platform/texture_lru.h"

namespace plat {

// Sprite textures for one SDL_Renderer. Vector pictures are rasterized at the
// size they are drawn at, rounded up to a size step so that resizing or a
// scale animation does not rasterize every frame; least recently used
// rasters go once the byte budget is spent. With a disk folder, rasters are
// kept there too, named by the picture's content and the pixel size, so a
// later run reads them instead of rasterizing; a damaged file is ignored and
// written again.
class SpriteTextureCache {
 public:
  static constexpr int kMinSide = 16;
  static constexpr int kMaxSide = 2048;

  SpriteTextureCache(SDL_Renderer* renderer, const SpriteRegistry& sprites, size_t budgetBytes = 96u << 20,
                     std::filesystem::path diskDir = {});
  SpriteTextureCache(const SpriteTextureCache&) = delete;
  SpriteTextureCache& operator=(const SpriteTextureCache&) = delete;

  // A texture to draw the sprite pixelW x pixelH on screen; nullptr when the
  // name is unknown or the file does not load (logged once per name).
  SDL_Texture* get(std::string_view name, float pixelW, float pixelH);

  // The rasterized size of the longer side for a drawn size of px: the next
  // step of a geometric series (about 9% apart) from kMinSide to kMaxSide.
  static int bucket(float px);
  // Natural size of a registered sprite; zero when unknown.
  Vec2 naturalSize(std::string_view name) const;

  // Rasters made from the pictures and read back from the disk folder.
  int rasterized() const { return rasterized_; }
  int readFromDisk() const { return readFromDisk_; }
  // The disk folder's file for a picture's text at a pixel size.
  static std::filesystem::path diskFile(const std::filesystem::path& dir, std::string_view svg, int w, int h);

  size_t bytes() const { return textures_.bytes(); }
  size_t count() const { return textures_.size(); }
  void clear() { textures_.clear(); }
  const SpriteRegistry& registry() const { return sprites_; }

 private:
  SDL_Texture* load(const SpriteInfo& info, int longSide);
  // Makes the texture and frees the surface.
  SDL_Texture* finish(const SpriteInfo& info, int longSide, SDL_Surface* surface);
  SDL_Surface* readRaster(const std::filesystem::path& file, int w, int h, std::vector<unsigned char>& pixels);
  void writeRaster(const std::filesystem::path& file, int askedW, int askedH, SDL_Surface* surface);
  const std::string* svgText(const SpriteInfo& info);
  void failOnce(std::string_view name, const std::string& why);

  SDL_Renderer* renderer_;
  const SpriteRegistry& sprites_;
  TextureLru textures_;
  std::map<std::string, std::string, std::less<>> svgFiles_;  // file text, read once
  std::set<std::string, std::less<>> failed_;
  std::filesystem::path diskDir_;
  bool diskFailed_ = false;  // logged once; the run goes on without the folder
  int rasterized_ = 0, readFromDisk_ = 0;
};

}  // namespace plat
