#include "platform/sprite_cache.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <SDL_image.h>

#include "platform/log.h"

namespace plat {

SpriteTextureCache::SpriteTextureCache(SDL_Renderer* renderer, const SpriteRegistry& sprites, size_t budgetBytes)
    : renderer_(renderer), sprites_(sprites), textures_(budgetBytes) {}

int SpriteTextureCache::bucket(float px) {
  // Geometric steps keep the raster within 9% of the drawn size at every
  // scale, and a grow animation from nothing to full screen needs a few dozen.
  float want = std::min(std::max(px, 1.0f), float(kMaxSide));
  for (int k = 0;; ++k) {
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
    int shortSide = std::max(1, int(std::lround(longSide * ratio)));
    SDL_RWops* rw = SDL_RWFromConstMem(text->data(), int(text->size()));
    surface = IMG_LoadSizedSVG_RW(rw, wide ? longSide : shortSide, wide ? shortSide : longSide);
    SDL_RWclose(rw);
  } else {
    surface = IMG_Load(info.file.c_str());
  }
  if (!surface) {
    failOnce(info.name, std::string("cannot load ") + info.file.string() + ": " + IMG_GetError());
    return nullptr;
  }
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
    float scale = std::max(std::fabs(pixelW) / info->size.x, std::fabs(pixelH) / info->size.y);
    longSide = bucket(scale * std::max(info->size.x, info->size.y));
  }
  if (SDL_Texture* t = textures_.find({name, longSide, 0})) return t;
  if (failed_.count(name)) return nullptr;
  return load(*info, longSide);
}

}  // namespace plat
