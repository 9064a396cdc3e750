#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "engine/sprites.h"
#include "engine/texture_lru.h"

namespace plat {

// Sprite textures for one SDL_Renderer. Vector pictures are rasterized at the
// size they are drawn at, rounded up to a size step so that resizing or a
// scale animation does not rasterize every frame; least recently used
// rasters go once the byte budget is spent. With a disk folder, rasters are
// kept there too, compressed, named by the picture's content and the pixel
// size, so a later run reads them instead of rasterizing; a damaged file is
// ignored and written again, and the folder is held to its own budget.
class SpriteTextureCache {
 public:
  static constexpr int kMinSide = 16;
  static constexpr int kMaxSide = 2048;
  static constexpr size_t kDiskBudget = 64u << 20;

  // The disk folder is held to diskBudgetBytes, the least recently used
  // rasters going first.
  SpriteTextureCache(SDL_Renderer* renderer, const SpriteRegistry& sprites, size_t budgetBytes = 96u << 20,
                     std::filesystem::path diskDir = {}, size_t diskBudgetBytes = kDiskBudget);
  ~SpriteTextureCache();
  SpriteTextureCache(const SpriteTextureCache&) = delete;
  SpriteTextureCache& operator=(const SpriteTextureCache&) = delete;

  // A texture to draw the sprite pixelW x pixelH on screen; nullptr when the
  // name is unknown or the file does not load (logged once per name).
  SDL_Texture* get(std::string_view name, float pixelW, float pixelH);

  // What a coming drawing will ask get() for. The vector pictures among
  // them that have no texture yet are read from the disk or rasterized side
  // by side, several at a time, and made textures, so a screen shown for
  // the first time does not wait for them one after the other. Pictures
  // that cannot be made are left to get() to report.
  struct Want {
    std::string_view name;
    float pixelW = 0, pixelH = 0;
  };
  void prepare(const std::vector<Want>& wanted);

  // Pictures made ahead of any renderer, on any thread: a window's first
  // pictures are read or rasterized while its renderer starts, and handed
  // to its cache with adopt().
  class Batch;
  // Leaves out what `have` holds already.
  static Batch makeAhead(const SpriteRegistry& sprites, const std::filesystem::path& diskDir,
                         const std::vector<Want>& wanted, const Batch* have = nullptr);
  // Textures of a batch's pictures that this cache lacks (on the renderer's thread).
  void adopt(Batch&& batch);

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
  // Removes the least recently used files of the folder (read or written
  // last the longest ago) until the rest fit in budgetBytes, and part files
  // an ended run left; the bytes left.
  static size_t pruneDisk(const std::filesystem::path& dir, size_t budgetBytes);

  size_t bytes() const { return textures_.bytes(); }
  size_t count() const { return textures_.size(); }
  void clear() { textures_.clear(); }
  const SpriteRegistry& registry() const { return sprites_; }

  // The texture's longer side for drawing the picture pixelW x pixelH;
  // 0 for bitmaps, which are kept at their own size.
  static int longSideFor(const SpriteInfo& info, float pixelW, float pixelH);

 private:
  // One vector picture at one size, read from the disk or rasterized. Made
  // without touching the cache, so that several are made at once; what
  // went wrong is said afterwards, by take().
  struct Raster {
    Raster() = default;
    Raster(Raster&& o) noexcept { *this = std::move(o); }
    Raster& operator=(Raster&& o) noexcept {
      std::swap(surface, o.surface);
      pixels.swap(o.pixels);
      fromDisk = o.fromDisk;
      damaged = o.damaged;
      error.swap(o.error);
      diskError.swap(o.diskError);
      written = o.written;
      return *this;
    }
    ~Raster() { SDL_FreeSurface(surface); }
    SDL_Surface* surface = nullptr;
    std::vector<unsigned char> pixels;  // what a surface read from the disk points into
    bool fromDisk = false;
    bool damaged = false;   // the disk's file was there but unusable
    std::string error;      // why the picture did not rasterize
    std::string diskError;  // why it could not be kept on the disk
    size_t written = 0;     // bytes written to the disk
  };
  struct SvgSize {
    int w = 0, h = 0;
  };
  static SvgSize svgPixels(const SpriteInfo& info, int longSide);
  // cached: the disk file, or empty; keep: write a rasterized one there.
  static Raster makeRaster(const std::string& svg, int w, int h, const std::filesystem::path& cached, bool keep);
  SDL_Texture* take(const SpriteInfo& info, int longSide, Raster& raster, const std::filesystem::path& cached);
  SDL_Texture* load(const SpriteInfo& info, int longSide);
  // Makes the texture and frees the surface.
  SDL_Texture* finish(const SpriteInfo& info, int longSide, SDL_Surface* surface);
  static SDL_Surface* readRaster(const std::filesystem::path& file, int w, int h, std::vector<unsigned char>& pixels,
                                 bool& damaged);
  // Empty, or why the file could not be written; the bytes written.
  static std::string writeRaster(const std::filesystem::path& file, int askedW, int askedH, SDL_Surface* surface,
                                 size_t& written);
  const std::string* svgText(const SpriteInfo& info);
  void failOnce(std::string_view name, const std::string& why);

  friend class Batch;
  SDL_Renderer* renderer_;
  const SpriteRegistry& sprites_;
  TextureLru textures_;
  std::map<std::string, std::string, std::less<>> svgFiles_;  // file text, read once
  std::set<std::string, std::less<>> failed_;
  std::filesystem::path diskDir_;
  bool diskFailed_ = false;  // logged once; the run goes on without the folder
  size_t diskBudget_;
  size_t diskWritten_ = 0, prunedAt_ = 0;
  int rasterized_ = 0, readFromDisk_ = 0;
};

class SpriteTextureCache::Batch {
 public:
  Batch() = default;
  Batch(Batch&&) = default;
  Batch& operator=(Batch&&) = default;
  size_t size() const { return jobs_.size(); }
  bool holds(const SpriteInfo& info, int longSide) const;

 private:
  friend class SpriteTextureCache;
  struct Job {
    const SpriteInfo* info;
    int longSide;
    std::shared_ptr<const std::string> svg;
    SvgSize px;
    std::filesystem::path cached;
    Raster raster;
  };
  // A picture at a size, once.
  void add(const SpriteInfo& info, int longSide, std::shared_ptr<const std::string> svg,
           const std::filesystem::path& diskDir);
  // Reads or rasterizes them all, side by side; keep: write new rasters to the disk.
  void make(bool keep);
  std::vector<Job> jobs_;
};

}  // namespace plat
