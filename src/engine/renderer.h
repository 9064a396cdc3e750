#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/dirty_region.h"
#include "engine/math.h"
#include "engine/sprite_cache.h"
#include "engine/texture_lru.h"
#include "engine/transform2d.h"

typedef struct _TTF_Font TTF_Font;

namespace plat {

class Camera;
class Image;
class Component;
class Node;
class ParticleSystem;
class Scene;
class SpriteRegistry;
class Text;
struct TextRun;
struct FontLibrary;
class FileBytes;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Draws the scene's pictures, labels and particles with SDL, into a window or
// into a surface of its own. One frame: draw(), then screenshot() if wanted,
// then present() for a window.
class Renderer {
 public:
  struct Options {
    // DejaVuSans.ttf and DejaVuSans-Bold.ttf are looked for here first, then
    // in the system folder; named fonts (Text::font) come from fontsDir only.
    std::filesystem::path fontsDir;
    std::filesystem::path systemFontsDir = "/usr/share/fonts/truetype/dejavu";
    Color background{0, 0, 0, 1};
    size_t spriteBudgetBytes = 96u << 20;
    size_t textBudgetBytes = 16u << 20;
    // Rasterized pictures are kept here between runs; empty: memory only.
    std::filesystem::path spriteCacheDir;
    // The folder is held to this many bytes, the least recently used going first.
    size_t spriteDiskBudgetBytes = SpriteTextureCache::kDiskBudget;
    // Keep what has not changed for a while at the bottom of the picture in
    // a texture and draw only the rest on it (the picture stays the same).
    bool layerCache = true;
    // Keep the whole picture in a texture and draw again only where a
    // drawing changed, appeared or went since the last frame (the picture
    // stays the same).
    bool partialRedraw = true;
  };

  // nullptr (logged) when SDL cannot make a renderer for the window.
  static std::unique_ptr<Renderer> forWindow(SDL_Window* window, const SpriteRegistry& sprites, const Options& options);
  // The same in two steps: SDL's renderer for the window (the graphics
  // driver's start, a good part of a window's), then the drawing on it,
  // which takes the SDL renderer over. nullptr (logged) when either fails.
  static SDL_Renderer* openFor(SDL_Window* window);
  static std::unique_ptr<Renderer> forWindow(SDL_Window* window, SDL_Renderer* opened, const SpriteRegistry& sprites,
                                             const Options& options);
  // Software drawing into a width x height surface; needs no video subsystem.
  static std::unique_ptr<Renderer> offscreen(int width, int height, const SpriteRegistry& sprites,
                                             const Options& options);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  SDL_Renderer* sdl() const { return renderer_; }
  // The target in pixels: the window's drawable size (larger than its logical
  // size on high-density displays) or the surface size.
  int outputWidth() const;
  int outputHeight() const;
  // Offscreen only: a new surface of that size (caches start over).
  bool resizeOffscreen(int width, int height);

  Color background() const { return background_; }
  void setBackground(Color c) { background_ = c; }

  // Clears and draws every active object of the scene in tree order: parents
  // before children, siblings and top-level objects in order. The camera's
  // screen size is the logical size; it is stretched over the whole output.
  // The longest run of drawings from the bottom that has not changed in the
  // last kSteadyFrames frames is drawn once into a texture and copied under
  // the rest until one of them changes.
  void draw(const Scene& scene, const Camera& camera);
  static constexpr int kSteadyFrames = 30;
  // Drawings kept in the texture now (0 without one).
  size_t layerDrawings() const { return layerItems_.size(); }
  // Pixels drawn again by the last frame: the whole output, or what changed.
  long redrawnPixels() const { return redrawnPixels_; }
  // The graphics device lost its drawn textures: the layer and the picture
  // are drawn again.
  void forgetLayer() {
    dropLayer();
    dropPicture();
  }
  // The pictures draw() would draw of the scene on an output of outputW x
  // outputH pixels, at the sizes it would draw them (names point into the
  // scene): what SpriteTextureCache::makeAhead takes. Needs no renderer.
  static std::vector<SpriteTextureCache::Want> picturesOf(const Scene& scene, const Camera& camera, int outputW,
                                                          int outputH, const SpriteRegistry& sprites);
  // Shows the frame in the window; nothing for offscreen targets.
  void present();

  // The frame drawn last, before present(), as a new surface (RGB888).
  SurfacePtr capture() const;
  // Writes the frame drawn last as a PNG; false, logged, when it cannot.
  bool screenshot(const std::filesystem::path& file) const;

  // Counters of the last frame.
  struct Stats {
    int images = 0;
    int texts = 0;
    int particles = 0;
    int geometryCalls = 0;
  };
  const Stats& stats() const { return stats_; }

  // Where the last frame's labels went, in output pixels (top left origin,
  // y down), when recording is on: the label's rectangle and the ink of its
  // glyphs, for checks that no label spills out of its place.
  struct DrawnText {
    const Node* node = nullptr;
    std::string text;
    Rect box;
    Rect ink;
    bool fits = true;
  };
  void recordTexts(bool on) { recordTexts_ = on; }
  const std::vector<DrawnText>& drawnTexts() const { return drawnTexts_; }
  bool hasFont() const { return !faces_.empty() && faces_[0].bytes; }
  SpriteTextureCache& spriteCache() { return *sprites_; }
  size_t textTextureCount() const { return textTextures_.size(); }

 private:
  struct Face {
    std::string name;                        // "" for the default font
    std::shared_ptr<const FileBytes> bytes;  // null: none
    bool syntheticBold = false;
  };
  struct Segment {
    std::string text;
    int face = 0;
    int px = 0;
    int run = 0;         // index of the text run it shows
    float x = 0, y = 0;  // pixels from the rectangle's top left corner
    int w = 0, h = 0;
  };
  struct Layout {
    std::vector<Segment> segments;
    long lastUsed = 0;
    bool fits = true;  // within its box (see layoutFor)
  };
  struct Frame {
    const Camera* camera = nullptr;
    float sx = 1, sy = 1;  // output pixels per camera pixel
  };

  Renderer(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* surface, const SpriteRegistry& sprites,
           const Options& options);
  void loadFonts(const std::filesystem::path& fontsDir);
  int faceFor(const std::string& name, bool bold);
  TTF_Font* font(int face, int px);
  const Layout* layoutFor(const Text& text, const std::vector<TextRun>& runs, float unitPx, Rect rect);
  Layout buildLayout(const Text& text, const std::vector<TextRun>& runs, float unitPx, float boxW, float boxH,
                     float shrink);

  struct Item {
    const Node* node;
    const Component* component;
    Affine world;
    std::uint64_t look;  // drawnLook
    PixelRect box;       // output pixels it can touch (see boundsOf)
  };
  struct Drawn {
    const Component* component;
    std::uint64_t look;
    bool operator==(const Drawn&) const = default;
  };
  // Appends the drawings of `node` and below to `into`; subtrees drawn on
  // top wait in onTop_ until the walk is done.
  void collect(const Node& node, const Affine& parentWorld, std::vector<Item>& into);
  void drawItem(const Item& item);
  bool layerHolds() const;
  void buildLayer(size_t count);
  void dropLayer();
  void dropPicture();
  bool ensurePicture(bool withScratch);
  PixelRect boundsOf(const Item& item);
  // Fills dirty_ with what changed since the last frame; false when the
  // whole picture is to be drawn.
  bool findDirty();
  // Draws the frame into the current target, or only that part of it.
  void paint(const PixelRect* part, size_t from);
  // The picture an image draws and its size in pixels, and the rectangle
  // it fills; false when it draws no picture.
  bool spriteWant(const Image& image, const Node& node, const Affine& world, Rect& r,
                  SpriteTextureCache::Want& want) const;
  void drawImage(const Image& image, const Node& node, const Affine& world);
  void drawText(const Text& text, const Node& node, const Affine& world);
  // A nine-slice picture (Image::sliceBorder); false when it cannot be drawn so.
  bool drawSliced(const Image& image, SDL_Texture* texture, SDL_Color c, const Affine& world, Rect r);
  void drawParticles(const ParticleSystem& ps, const Affine& world);
  SDL_Texture* textTexture(const Segment& seg);
  Vec2 toPixels(const Affine& world, Vec2 local) const;
  float pixelsPerUnit(const Affine& world, Vec2 localDir) const;
  void geometry(SDL_Texture* texture, const SDL_Vertex* v, int nv, const int* idx, int ni);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen target, owned
  const SpriteRegistry& registry_;
  Options options_;
  Color background_;
  std::unique_ptr<SpriteTextureCache> sprites_;
  TextureLru textTextures_;
  const FontLibrary* ttf_;  // null: no font library, no text
  std::vector<Face> faces_;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  std::unordered_map<std::string, Layout> layouts_;
  bool fontMissingLogged_ = false;
  bool ttfReady_ = false;
  long frame_ = 0;
  Frame cur_;
  Stats stats_;
  bool recordTexts_ = false;
  std::vector<DrawnText> drawnTexts_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  std::vector<Item> items_;                              // this frame's drawings, bottom first
  std::vector<Item> onTop_;                              // those of subtrees drawn on top, gathered apart
  std::vector<SpriteTextureCache::Want> wants_;          // this frame's new pictures
  std::vector<Drawn> lastDrawn_;                         // the last frame's
  std::vector<PixelRect> lastBoxes_;                     // and where they were
  std::unordered_map<const Component*, size_t> lastAt_;  // scratch of findDirty
  std::vector<char> lastKept_;                           // the same
  SDL_Texture* picture_ = nullptr;                       // the whole last frame (partialRedraw)
  SDL_Texture* scratch_ = nullptr;                       // where its changed parts are drawn
  std::uint64_t pictureKey_ = 0;
  DirtyRegion dirty_;
  long redrawnPixels_ = 0;
  std::vector<size_t> steadyRuns_;  // per recent frame: drawings unchanged from the bottom
  SDL_Texture* layer_ = nullptr;
  std::vector<Drawn> layerItems_;  // what the layer holds
  std::uint64_t layerKey_ = 0;     // output, camera and background it was drawn for
  std::uint64_t frameKey_ = 0;
};

}  // namespace plat
