#include "engine/sprite_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <SDL_image.h>

#include "engine/log.h"
#include "engine/own_files.h"
#include "engine/png_file.h"

namespace plat {

SpriteTextureCache::SpriteTextureCache(SDL_Renderer* renderer, const SpriteRegistry& sprites, size_t budgetBytes,
                                       std::filesystem::path diskDir, size_t diskBudgetBytes)
    : renderer_(renderer),
      sprites_(sprites),
      textures_(budgetBytes),
      diskDir_(std::move(diskDir)),
      diskBudget_(diskBudgetBytes) {}

SpriteTextureCache::~SpriteTextureCache() {
  // What this run wrote, within the folder's budget for the next.
  if (diskWritten_ > 0) pruneDisk(diskDir_, diskBudget_);
}

namespace {

// A raster file: this header, then the w * h pixels of four bytes, rows
// packed, compressed with zlib. The rasterizer may round the size it was
// asked for by a pixel, so both are kept.
struct RasterHeader {
  char magic[8];
  std::uint32_t askedW, askedH, w, h, format, packed;  // packed: bytes after the header
  std::uint64_t sum;                                   // of the pixels
};
constexpr const char* kRasterExtension = ".pxz";

std::uint64_t fnv1a(const void* data, size_t n, std::uint64_t h = 1469598103934665603ull) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

#ifndef __EMSCRIPTEN__  // the page keeps no rasters
constexpr char kRasterMagic[8] = {'V', 'R', 'N', 'L', 'P', 'X', '3', 0};
// How far the rasterizer's size may be from the one asked.
constexpr std::uint32_t kRounding = 2;

// Four lanes of eight bytes: a raster is megabytes and is summed on every
// read, so the lanes keep the multiplier busy.
std::uint64_t pixelSum(const unsigned char* p, size_t n) {
  std::uint64_t lane[4] = {1469598103934665603ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull};
  size_t i = 0;
  for (; i + 32 <= n; i += 32)
    for (int k = 0; k < 4; ++k) {
      std::uint64_t word;
      std::memcpy(&word, p + i + 8 * size_t(k), 8);
      lane[k] = (lane[k] ^ word) * 0x100000001b3ull;
      lane[k] ^= lane[k] >> 31;
    }
  std::uint64_t h = fnv1a(p + i, n - i, lane[0]);
  for (int k = 1; k < 4; ++k) h = (h ^ lane[k]) * 1099511628211ull;
  return h;
}

bool readAll(int fd, void* into, size_t n) {
  auto* p = static_cast<char*>(into);
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
  }
  return true;
}
#endif

}  // namespace

std::filesystem::path SpriteTextureCache::diskFile(const std::filesystem::path& dir, std::string_view svg, int w,
                                                   int h) {
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%dx%d%s", static_cast<unsigned long long>(fnv1a(svg.data(), svg.size())), w,
                h, kRasterExtension);
  return dir / name;
}

SDL_Surface* SpriteTextureCache::readRaster(const std::filesystem::path& file, int w, int h,
                                            std::vector<unsigned char>& pixels, bool& damaged) {
  damaged = false;
#ifndef __EMSCRIPTEN__
  // Not through a link, and never waiting on a pipe.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    damaged = errno != ENOENT;  // not made yet, or something else in its place
    return nullptr;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // The header is checked against the size asked and the file's length
  // before anything is allocated: a file cannot make the game take memory.
  struct stat st {};
  RasterHeader head{};
  const std::uint32_t maxW = std::uint32_t(w) + kRounding, maxH = std::uint32_t(h) + kRounding;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) > sizeof head &&
            readAll(fd, &head, sizeof head) && std::memcmp(head.magic, kRasterMagic, sizeof kRasterMagic) == 0 &&
            head.askedW == std::uint32_t(w) && head.askedH == std::uint32_t(h) && head.w > 0 && head.h > 0 &&
            head.w <= maxW && head.h <= maxH && SDL_BYTESPERPIXEL(head.format) == 4 &&
            std::uint64_t(st.st_size) == sizeof head + std::uint64_t(head.packed);
  const size_t bytes = ok ? size_t(head.w) * size_t(head.h) * 4 : 0;
  ok = ok && head.packed <= compressBound(uLong(bytes));
  if (ok) {
    std::vector<unsigned char> packed(head.packed);
    pixels.resize(bytes);
    uLongf unpacked = uLongf(bytes);
    ok = readAll(fd, packed.data(), packed.size()) &&
         uncompress(pixels.data(), &unpacked, packed.data(), uLong(packed.size())) == Z_OK && unpacked == bytes &&
         head.sum == pixelSum(pixels.data(), bytes);
  }
  if (!ok) {
    damaged = true;
    pixels = {};
    return nullptr;
  }
  // Used: the least recently used rasters are the ones pruned.
  ::futimens(fd, nullptr);
  return SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), int(head.w), int(head.h), 32, int(head.w) * 4, head.format);
#else
  (void)file, (void)w, (void)h, (void)pixels;
  return nullptr;  // the page keeps no rasters
#endif
}

std::string SpriteTextureCache::writeRaster(const std::filesystem::path& file, int askedW, int askedH,
                                            SDL_Surface* surface, size_t& written) {
  written = 0;
#ifndef __EMSCRIPTEN__
  if (surface->format->BytesPerPixel != 4) return {};
  const int w = surface->w, h = surface->h;
  std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
  SDL_LockSurface(surface);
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
  // Pictures are mostly flat colour and see-through: the fastest level
  // already packs them to a fraction.
  std::string bytes(sizeof head + compressBound(uLong(pixels.size())), '\0');
  uLongf packed = uLongf(bytes.size() - sizeof head);
  if (compress2(reinterpret_cast<Bytef*>(bytes.data() + sizeof head), &packed, pixels.data(), uLong(pixels.size()),
                Z_BEST_SPEED) != Z_OK)
    return "compressing a raster failed";
  head.packed = std::uint32_t(packed);
  std::memcpy(bytes.data(), &head, sizeof head);
  bytes.resize(sizeof head + packed);
  // The part file's name is the writer's own, as pictures are rasterized side by side.
  static std::atomic<unsigned> parts{0};
  const std::string suffix = ".part" + std::to_string(::getpid()) + "-" + std::to_string(parts++);
  if (std::string problem = writeOwnFile(file, bytes, suffix); !problem.empty()) return problem;
  written = bytes.size();
  return {};
#else
  (void)file, (void)askedW, (void)askedH, (void)surface;
  return "the page keeps no rasters";
#endif
}

size_t SpriteTextureCache::pruneDisk(const std::filesystem::path& dir, size_t budgetBytes) {
  namespace fs = std::filesystem;
  struct Entry {
    fs::file_time_type used;
    std::uintmax_t size;
    fs::path path;
  };
  std::vector<Entry> entries;
  std::uintmax_t total = 0;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (ec || !fs::is_regular_file(st)) continue;
    const fs::path& p = it->path();
    const fs::file_time_type used = fs::last_write_time(p, ec);
    const std::uintmax_t size = fs::file_size(p, ec);
    if (ec) continue;
    // A part file an ended run left behind (a writer renames its own at once).
    if (p.filename().string().find(".part") != std::string::npos) {
      if (now - used > std::chrono::minutes(10)) fs::remove(p, ec);
      continue;
    }
    entries.push_back({used, size, p});
    total += size;
  }
  if (total <= budgetBytes) return size_t(total);
  // Oldest use first; what a run before this version left goes the same way.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  for (const Entry& e : entries) {
    if (total <= budgetBytes) break;
    if (fs::remove(e.path, ec)) total -= e.size;
  }
  return size_t(total);
}

int SpriteTextureCache::bucket(float px) {
  // Geometric steps keep the raster within 9% of the drawn size at every
  // scale, and a grow animation from nothing to full screen needs a few dozen.
  // Asked for every picture of every frame: the steps are worked out once.
  static const std::vector<int> steps = [] {
    std::vector<int> out;
    for (int k = 0; out.empty() || out.back() < kMaxSide; ++k)
      out.push_back(std::min(int(std::lround(kMinSide * std::exp2(k / 8.0))), kMaxSide));
    return out;
  }();
  const float want = std::min(std::max(px, 1.0f), float(kMaxSide));
  return *std::lower_bound(steps.begin(), steps.end(), want, [](int side, float w) { return float(side) < w; });
}

int SpriteTextureCache::longSideFor(const SpriteInfo& info, float pixelW, float pixelH) {
  if (info.format != SpriteFormat::Svg) return 0;
  const float scale = std::max(std::fabs(pixelW) / info.size.x, std::fabs(pixelH) / info.size.y);
  return bucket(scale * std::max(info.size.x, info.size.y));
}

SpriteTextureCache::SvgSize SpriteTextureCache::svgPixels(const SpriteInfo& info, int longSide) {
  const bool wide = info.size.x >= info.size.y;
  const float ratio = wide ? info.size.y / info.size.x : info.size.x / info.size.y;
  const int shortSide = std::max(1, int(std::lround(longSide * ratio)));
  return wide ? SvgSize{longSide, shortSide} : SvgSize{shortSide, longSide};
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
  return &svgFiles_.emplace(info.name, text.str()).first->second;
}

SpriteTextureCache::Raster SpriteTextureCache::makeRaster(const std::string& svg, int w, int h,
                                                          const std::filesystem::path& cached, bool keep) {
  Raster out;
  if (!cached.empty()) {
    out.surface = readRaster(cached, w, h, out.pixels, out.damaged);
    if (out.surface) {
      out.fromDisk = true;
      return out;
    }
    out.pixels = {};
  }
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()));
  out.surface = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  if (!out.surface)
    out.error = IMG_GetError();
  else if (!cached.empty() && keep)
    out.diskError = writeRaster(cached, w, h, out.surface, out.written);
  return out;
}

SDL_Texture* SpriteTextureCache::take(const SpriteInfo& info, int longSide, Raster& raster,
                                      const std::filesystem::path& cached) {
  if (raster.damaged) Log::error("Sprites: the cached raster " + cached.string() + " is damaged; it is made again");
  // A run that resizes a lot keeps writing: the folder is held to its
  // budget as it goes, not only at the end.
  diskWritten_ += raster.written;
  if (raster.written > 0 && diskWritten_ - prunedAt_ > diskBudget_ / 4) {
    prunedAt_ = diskWritten_;
    pruneDisk(diskDir_, diskBudget_);
  }
  if (!raster.diskError.empty() && !diskFailed_) {
    diskFailed_ = true;  // logged once; the run goes on without the folder
    Log::error("Sprites: cannot keep rasters in " + diskDir_.string() + ": " + raster.diskError);
  }
  if (!raster.surface) {
    failOnce(info.name, "cannot load " + info.file.string() + ": " + raster.error);
    return nullptr;
  }
  ++(raster.fromDisk ? readFromDisk_ : rasterized_);
  SDL_Texture* texture = finish(info, longSide, raster.surface);
  raster.surface = nullptr;
  raster.pixels = {};
  return texture;
}

SDL_Texture* SpriteTextureCache::load(const SpriteInfo& info, int longSide) {
  if (info.format == SpriteFormat::Svg) {
    const std::string* text = svgText(info);
    if (!text) {
      failOnce(info.name, "cannot read " + info.file.string());
      return nullptr;
    }
    const SvgSize px = svgPixels(info, longSide);
    const std::filesystem::path cached =
        diskDir_.empty() ? std::filesystem::path{} : diskFile(diskDir_, *text, px.w, px.h);
    Raster raster = makeRaster(*text, px.w, px.h, cached, !diskFailed_);
    return take(info, longSide, raster, cached);
  }
  std::string why;
  SDL_Surface* surface = loadPng(info.file, why);
  if (!surface) {
    failOnce(info.name, "cannot load " + info.file.string() + ": " + why);
    return nullptr;
  }
  return finish(info, longSide, surface);
}

SpriteTextureCache::Batch SpriteTextureCache::makeAhead(const SpriteRegistry& sprites,
                                                        const std::filesystem::path& diskDir,
                                                        const std::vector<Want>& wanted, const Batch* have) {
  Batch batch;
  for (const Want& want : wanted) {
    const SpriteInfo* info = sprites.find(want.name);
    if (!info || info->format != SpriteFormat::Svg) continue;
    const int longSide = longSideFor(*info, want.pixelW, want.pixelH);
    if ((have && have->holds(*info, longSide)) || batch.holds(*info, longSide)) continue;
    std::ifstream in(info->file, std::ios::binary);
    if (!in) continue;  // the cache says so when it is drawn
    std::ostringstream text;
    text << in.rdbuf();
    batch.add(*info, longSide, std::make_shared<const std::string>(text.str()), diskDir);
  }
  batch.make(true);
  return batch;
}

bool SpriteTextureCache::Batch::holds(const SpriteInfo& info, int longSide) const {
  return std::any_of(jobs_.begin(), jobs_.end(),
                     [&](const Job& j) { return j.info == &info && j.longSide == longSide; });
}

void SpriteTextureCache::Batch::add(const SpriteInfo& info, int longSide, std::shared_ptr<const std::string> svg,
                                    const std::filesystem::path& diskDir) {
  if (holds(info, longSide)) return;
  const SvgSize px = svgPixels(info, longSide);
  std::filesystem::path cached = diskDir.empty() ? std::filesystem::path{} : diskFile(diskDir, *svg, px.w, px.h);
  // One picture text at one size is one disk file, made once.
  if (!cached.empty())
    for (const Job& j : jobs_)
      if (j.cached == cached) return;
  jobs_.push_back({&info, longSide, std::move(svg), px, std::move(cached), {}});
}

void SpriteTextureCache::Batch::make(bool keep) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < jobs_.size(); i = next++)
      jobs_[i].raster = makeRaster(*jobs_[i].svg, jobs_[i].px.w, jobs_[i].px.h, jobs_[i].cached, keep);
  };
#ifndef __EMSCRIPTEN__
  const size_t workers =
      jobs_.size() < 2 ? 0
                       : std::min<size_t>({jobs_.size() - 1, std::max(1u, std::thread::hardware_concurrency()) - 1, 7});
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (size_t i = 0; i < workers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
#else
  work();        // the page has one thread
#endif
}

void SpriteTextureCache::adopt(Batch&& batch) {
  // Textures are made here, on the renderer's thread, in the order asked.
  for (Batch::Job& job : batch.jobs_) {
    svgFiles_.try_emplace(job.info->name, *job.svg);
    if (textures_.contains({job.info->name, job.longSide, 0}) || failed_.count(job.info->name)) continue;
    take(*job.info, job.longSide, job.raster, job.cached);
  }
  batch.jobs_.clear();
}

void SpriteTextureCache::prepare(const std::vector<Want>& wanted) {
#ifndef __EMSCRIPTEN__
  Batch batch;
  for (const Want& want : wanted) {
    const SpriteInfo* info = sprites_.find(want.name);
    if (!info || info->format != SpriteFormat::Svg || failed_.count(want.name)) continue;
    const int longSide = longSideFor(*info, want.pixelW, want.pixelH);
    if (textures_.contains({want.name, longSide, 0})) continue;
    const std::string* text = svgText(*info);
    if (!text) continue;  // get() says so
    // Aliasing: the text lives in svgFiles_, as long as the batch.
    batch.add(*info, longSide, std::shared_ptr<const std::string>(std::shared_ptr<void>(), text), diskDir_);
  }
  // One alone gains nothing from workers: get() makes it.
  if (batch.size() < 2) return;
  batch.make(!diskFailed_);
  adopt(std::move(batch));
#else
  (void)wanted;  // the page has one thread: get() makes them as drawn
#endif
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
  const int longSide = longSideFor(*info, pixelW, pixelH);
  if (SDL_Texture* t = textures_.find({name, longSide, 0})) return t;
  if (failed_.count(name)) return nullptr;
  return load(*info, longSide);
}

}  // namespace plat
