/*
 * Turns a sprite name and a drawn size into an SDL texture. A request is first looked up among the
 * textures in memory; on a miss an SVG is read back as a packed raster from the disk folder or
 * rasterized anew, then uploaded and stored under its name and long side. Bitmaps skip both the
 * size steps and the disk. A name that failed once is remembered and not loaded again, while a
 * failed disk write only ends further writing.
 */
#include "platform/sprite_cache.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <fstream>
#include <sstream>

#include <SDL_image.h>

#include "platform/log.h"

namespace plat {

// The renderer and the registry are held, not owned, so both must outlive the cache. An empty
// diskDir turns the disk folder off.
SpriteTextureCache::SpriteTextureCache(SDL_Renderer* renderer, const SpriteRegistry& sprites, size_t budgetBytes,
                                       std::filesystem::path diskDir)
    : renderer_(renderer), sprites_(sprites), textures_(budgetBytes), diskDir_(std::move(diskDir)) {}

namespace {

// A raster file: this header, then w * h pixels of four bytes, rows packed.
// The rasterizer may round the size it was asked for, so both are kept.
struct RasterHeader {
  // Written to disk as raw memory. The fields add up to 40 bytes, and reserved puts sum at offset
  // 32, so there is no padding; a change of layout needs a new magic.
  char magic[8];
  std::uint32_t askedW, askedH, w, h, format, reserved;
  std::uint64_t sum;  // of the pixels
};
constexpr char kRasterMagic[8] = {'V', 'R', 'N', 'L', 'P', 'X', '2', 0};
// 4 * 2048 = 8192 a side, which limits a raster read back to 256 MiB however wrong its header is.
constexpr std::uint32_t kMaxRasterSide = 4 * SpriteTextureCache::kMaxSide;

std::uint64_t fnv1a(const void* data, size_t n, std::uint64_t h = 1469598103934665603ull) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Four lanes of eight bytes: a raster is megabytes and is summed on every
// read, so the lanes keep the multiplier busy.
std::uint64_t pixelSum(const unsigned char* p, size_t n) {
  std::uint64_t lane[4] = {1469598103934665603ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full,
                           0x165667b19e3779f9ull};
  // Each 32-byte block feeds all four lanes. The 0 to 31 bytes left over go through fnv1a starting
  // from lane 0, then lanes 1 to 3 are folded in; 40 bytes make one block and a tail of 8.
  size_t i = 0;
  for (; i + 32 <= n; i += 32)
    for (int k = 0; k < 4; ++k) {
      std::uint64_t word;
      std::memcpy(&word, p + i + 8 * size_t(k), 8);
      lane[k] = (lane[k] ^ word) * 0x100000001b3ull;
      // Multiplying carries a change only towards the high bits; the shift brings it back down.
      lane[k] ^= lane[k] >> 31;
    }
  std::uint64_t h = fnv1a(p + i, n - i, lane[0]);
  for (int k = 1; k < 4; ++k) h = (h ^ lane[k]) * 1099511628211ull;
  return h;
}

}  // namespace

std::filesystem::path SpriteTextureCache::diskFile(const std::filesystem::path& dir, std::string_view svg, int w,
                                                   int h) {
  char name[64];
  // The hash covers the picture's text, so an edited SVG gets a new file name and does not pick up
  // its old raster.
  std::snprintf(name, sizeof name, "%016llx-%dx%d.px", static_cast<unsigned long long>(fnv1a(svg.data(), svg.size())),
                w, h);
  return dir / name;
}

SDL_Surface* SpriteTextureCache::readRaster(const std::filesystem::path& file, int w, int h,
                                            std::vector<unsigned char>& pixels) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;  // not made yet
  RasterHeader head{};
  // The header is checked before its sizes reach resize. The asked size is compared as well,
  // because w and h may differ from it after rounding.
  bool ok = in.read(reinterpret_cast<char*>(&head), sizeof head) &&
            std::memcmp(head.magic, kRasterMagic, sizeof kRasterMagic) == 0 && head.askedW == std::uint32_t(w) &&
            head.askedH == std::uint32_t(h) && head.w > 0 && head.h > 0 && head.w <= kMaxRasterSide &&
            head.h <= kMaxRasterSide && SDL_BYTESPERPIXEL(head.format) == 4;
  const size_t bytes = ok ? size_t(head.w) * size_t(head.h) * 4 : 0;
  if (ok) {
    pixels.resize(bytes);
    // The file must end right after the pixels: too short, too long or a wrong sum all count as
    // damaged.
    ok = in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(bytes)) &&
         in.peek() == std::char_traits<char>::eof() && head.sum == pixelSum(pixels.data(), bytes);
  }
  if (!ok) {
    Log::error("Sprites: the cached raster " + file.string() + " is damaged; it is made again");
    return nullptr;
  }
  // The surface points into pixels instead of copying them, so the caller must keep the vector
  // alive and unchanged until the surface is freed.
  return SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), int(head.w), int(head.h), 32, int(head.w) * 4, head.format);
}

void SpriteTextureCache::writeRaster(const std::filesystem::path& file, int askedW, int askedH, SDL_Surface* surface) {
  // After one failure nothing more is written in this run, though reading goes on. Other pixel
  // sizes are left out because the file format is fixed at four bytes.
  if (diskFailed_ || surface->format->BytesPerPixel != 4) return;
  auto fail = [&](const std::string& why) {
    diskFailed_ = true;
    Log::error("Sprites: cannot keep rasters in " + diskDir_.string() + ": " + why);
  };
  std::error_code ec;
  std::filesystem::create_directories(diskDir_, ec);
  if (ec) return fail(ec.message());
  const int w = surface->w, h = surface->h;
  std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
  SDL_LockSurface(surface);
  // The pitch may be wider than w * 4, so rows are copied one by one; neither the file nor its sum
  // includes row padding.
  for (int y = 0; y < h; ++y)
    std::memcpy(pixels.data() + size_t(y) * size_t(w) * 4,
                static_cast<const unsigned char*>(surface->pixels) + size_t(y) * size_t(surface->pitch), size_t(w) * 4);
  SDL_UnlockSurface(surface);
  RasterHeader head{};
  std::memcpy(head.magic, kRasterMagic, sizeof kRasterMagic);
  head.askedW = std::uint32_t(askedW);
  head.askedH = std::uint32_t(askedH);
  head.w = std::uint32_t(w);
  head.h = std::uint32_t(h);
  head.format = surface->format->format;
  head.sum = pixelSum(pixels.data(), pixels.size());
  // Written aside and renamed, so a reader never sees half a file.
  std::filesystem::path part = file;
  // The process id keeps two running games from writing the same temporary file. It lies beside
  // the target, so the rename stays within one directory.
  part += ".part" + std::to_string(::getpid());
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&head), sizeof head);
    out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    if (!out) {
      std::filesystem::remove(part, ec);
      return fail("writing " + part.string() + " failed");
    }
  }
  std::filesystem::rename(part, file, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    fail("renaming " + part.string() + " failed");
  }
}

int SpriteTextureCache::bucket(float px) {
  // Geometric steps keep the raster within 9% of the drawn size at every
  // scale, and a grow animation from nothing to full screen needs a few dozen.
  float want = std::min(std::max(px, 1.0f), float(kMaxSide));
  for (int k = 0;; ++k) {
    // Eight steps double the size. For want = 100, k = 21 gives 99 and k = 22 gives 108, which is
    // returned; k = 56 reaches 2048.
    int side = std::min(int(std::lround(kMinSide * std::exp2(k / 8.0))), kMaxSide);
    if (float(side) >= want) return side;
  }
}

Vec2 SpriteTextureCache::naturalSize(std::string_view name) const {
  const SpriteInfo* info = sprites_.find(name);
  return info ? info->size : Vec2{};
}

void SpriteTextureCache::failOnce(std::string_view name, const std::string& why) {
  if (failed_.count(name)) return;
  failed_.emplace(name);
  Log::error("Sprites: " + std::string(name) + ": " + why);
}

const std::string* SpriteTextureCache::svgText(const SpriteInfo& info) {
  auto it = svgFiles_.find(info.name);
  if (it != svgFiles_.end()) return &it->second;
  std::ifstream in(info.file, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream text;
  text << in.rdbuf();
  // A map entry stays in place when others are added, so the returned pointer remains good. An
  // unreadable file leaves no entry.
  return &svgFiles_.emplace(info.name, text.str()).first->second;
}

SDL_Texture* SpriteTextureCache::load(const SpriteInfo& info, int longSide) {
  SDL_Surface* surface = nullptr;
  if (info.format == SpriteFormat::Svg) {
    const std::string* text = svgText(info);
    if (!text) {
      failOnce(info.name, "cannot read " + info.file.string());
      return nullptr;
    }
    bool wide = info.size.x >= info.size.y;
    float ratio = wide ? info.size.y / info.size.x : info.size.x / info.size.y;
    // For a 100 x 50 sprite and longSide 215 the ratio is 0.5 and the short side 108. A very thin
    // picture still gets one pixel.
    int shortSide = std::max(1, int(std::lround(longSide * ratio)));
    const int w = wide ? longSide : shortSide, h = wide ? shortSide : longSide;
    std::filesystem::path cached;
    std::vector<unsigned char> pixels;  // what a surface read from the disk points into
    if (!diskDir_.empty()) {
      cached = diskFile(diskDir_, *text, w, h);
      surface = readRaster(cached, w, h, pixels);
      if (surface) {
        ++readFromDisk_;
        // The surface still points into pixels here; finish frees it before the vector goes out of
        // scope.
        return finish(info, longSide, surface);
      }
    }
    SDL_RWops* rw = SDL_RWFromConstMem(text->data(), int(text->size()));
    surface = IMG_LoadSizedSVG_RW(rw, w, h);
    // The SVG loader leaves the stream open, so it is closed here whether or not loading worked.
    SDL_RWclose(rw);
    if (surface) {
      ++rasterized_;
      if (!cached.empty()) writeRaster(cached, w, h, surface);
    }
  } else {
    surface = IMG_Load(info.file.c_str());
  }
  if (!surface) {
    failOnce(info.name, std::string("cannot load ") + info.file.string() + ": " + IMG_GetError());
    return nullptr;
  }
  return finish(info, longSide, surface);
}

SDL_Texture* SpriteTextureCache::finish(const SpriteInfo& info, int longSide, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  int w = surface->w, h = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) {
    failOnce(info.name, std::string("cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  textures_.insert(TextureKey{info.name, longSide, 0}, texture, size_t(w) * size_t(h) * 4);
  return texture;
}

SDL_Texture* SpriteTextureCache::get(std::string_view name, float pixelW, float pixelH) {
  const SpriteInfo* info = sprites_.find(name);
  if (!info) {
    failOnce(name, "no such sprite");
    return nullptr;
  }
  int longSide = 0;  // bitmaps are kept at their own size
  if (info->format == SpriteFormat::Svg) {
    // The larger scale wins, so the raster covers both sides. A 100 x 50 sprite drawn at 150 x 100
    // gives max(1.5, 2) = 2, a long side of 200 and the step 215. fabs accepts negative sizes.
    float scale = std::max(std::fabs(pixelW) / info->size.x, std::fabs(pixelH) / info->size.y);
    longSide = bucket(scale * std::max(info->size.x, info->size.y));
  }
  // Looked up before failed_, so a size already in memory is still drawn after another size has
  // failed.
  if (SDL_Texture* t = textures_.find({name, longSide, 0})) return t;
  if (failed_.count(name)) return nullptr;
  return load(*info, longSide);
}

}  // namespace plat
