#pragma once
#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include <SDL.h>

namespace plat {

// A cached texture is found by a name (sprite name or text) and two numbers
// (a pixel size and a variant such as bold).
struct TextureKeyView {
  std::string_view name;
  int size = 0;
  int variant = 0;
};

struct TextureKey {
  std::string name;
  int size = 0;
  int variant = 0;
  TextureKeyView view() const { return {name, size, variant}; }
};

struct TextureKeyLess {
  using is_transparent = void;
  static auto tie(const TextureKeyView& k) { return std::tie(k.name, k.size, k.variant); }
  bool operator()(const TextureKey& a, const TextureKey& b) const { return tie(a.view()) < tie(b.view()); }
  bool operator()(const TextureKey& a, const TextureKeyView& b) const { return tie(a.view()) < tie(b); }
  bool operator()(const TextureKeyView& a, const TextureKey& b) const { return tie(a) < tie(b.view()); }
};

// Textures by key, dropping the least recently used once over a byte budget.
// Owns its textures: destroy it before the SDL_Renderer they belong to.
class TextureLru {
 public:
  explicit TextureLru(size_t budgetBytes) : budget_(budgetBytes) {}
  ~TextureLru() { clear(); }
  TextureLru(const TextureLru&) = delete;
  TextureLru& operator=(const TextureLru&) = delete;

  // Marks the entry as just used.
  SDL_Texture* find(const TextureKeyView& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second.pos);
    return it->second.texture;
  }

  // Leaves the order as it is.
  bool contains(const TextureKeyView& key) const { return map_.find(key) != map_.end(); }

  // Takes ownership. The new entry itself is never evicted by its own insert.
  void insert(TextureKey key, SDL_Texture* texture, size_t bytes) {
    auto old = map_.find(key);
    if (old != map_.end()) drop(old);
    auto [it, added] = map_.emplace(std::move(key), Entry{texture, bytes, {}});
    order_.push_front(it);
    it->second.pos = order_.begin();
    bytes_ += bytes;
    while (bytes_ > budget_ && order_.size() > 1) drop(order_.back());
  }

  void clear() {
    for (auto& [k, e] : map_) SDL_DestroyTexture(e.texture);
    map_.clear();
    order_.clear();
    bytes_ = 0;
  }

  size_t bytes() const { return bytes_; }
  size_t size() const { return map_.size(); }
  size_t budget() const { return budget_; }

 private:
  struct Entry;
  using Map = std::map<TextureKey, Entry, TextureKeyLess>;
  struct Entry {
    SDL_Texture* texture;
    size_t bytes;
    std::list<Map::iterator>::iterator pos;
  };
  void drop(Map::iterator it) {
    SDL_DestroyTexture(it->second.texture);
    bytes_ -= it->second.bytes;
    order_.erase(it->second.pos);
    map_.erase(it);
  }

  size_t budget_;
  size_t bytes_ = 0;
  Map map_;
  std::list<Map::iterator> order_;  // most recent first
};

}  // namespace plat
