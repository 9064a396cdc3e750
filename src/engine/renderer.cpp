/*
 * Draws a scene's images, labels and particles through SDL, into a window or an offscreen surface,
 * and can read the frame back. draw() flattens the node tree into an ordered list, compares it
 * with the last frame's list, and from that reuses a layer of steady drawings at the bottom,
 * repaints only the changed rectangles of a kept picture, or paints everything. The camera and
 * scale in cur_ are set when draw() starts and cleared when it ends, so the helpers that map to
 * pixels work only in between. Fonts, text layouts, text textures and sprite textures have
 * separate caches; the textures must go before the SDL renderer that made them. present() follows
 * draw() to bring the frame out.
 */
#include "engine/renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <system_error>

#include "engine/camera.h"
#include "engine/draw_signature.h"
#include "engine/file_bytes.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/png_file.h"
#include "engine/scene.h"
#include "engine/sdl_libs.h"
#include "engine/sprites.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

// Both are looked for in the fonts folder of the options first, then in the system fonts folder.
constexpr const char* kRegularFont = "DejaVuSans.ttf";
constexpr const char* kBoldFont = "DejaVuSans-Bold.ttf";
// Larger labels would make textures bigger than the screen for no gain.
constexpr int kMaxFontPx = 512;
// Open font handles, one per face and pixel size, before they are all closed.
constexpr size_t kMaxOpenFonts = 48;
// Text layouts not used for this many frames are forgotten.
constexpr long kLayoutKeepFrames = 300;

// Clamped before scaling, since a value past 1 would wrap around in 8 bits; 0.5 becomes 127.5 and
// rounds to 128.
Uint8 channel(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color toSdl(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// The first of the files in the folders that exists; empty folders are skipped.
fs::path firstExisting(std::initializer_list<fs::path> dirs, const char* file) {
  // With an error code the check does not throw; a folder that cannot be read counts as not having
  // the file.
  std::error_code ec;
  for (const fs::path& d : dirs)
    if (!d.empty() && fs::is_regular_file(d / file, ec)) return d / file;
  return {};
}

// The part of `box` with the aspect ratio of `natural`, centred.
Rect fitAspect(Rect box, Vec2 natural) {
  // Guards the divisions below. A picture without a known size fills the whole box.
  if (natural.x <= 0 || natural.y <= 0 || box.w == 0 || box.h == 0) return box;
  float want = natural.x / natural.y;
  // A rectangle may have a negative side. The ratio is compared without the sign, which stays in
  // the side computed below.
  float have = std::fabs(box.w / box.h);
  // The box is too wide: keep its height. A 200x100 box and a square picture give have = 2, want =
  // 1, so w = 100 and x moves by 50.
  if (have > want) {
    float w = box.w * want / have;
    return {box.x + (box.w - w) / 2, box.y, w, box.h};
  }
  // The box is too tall: keep its width. A 100x200 box and a square picture give have = 0.5, want
  // = 1, so h = 100 and y moves by 50.
  float h = box.h * have / want;
  return {box.x, box.y + (box.h - h) / 2, box.w, h};
}

// Rounds to hundredths, so 120.004 and 120 give the same key and tiny float noise does not cause a
// new layout. The comma keeps neighbouring numbers from running together.
void appendKey(std::string& key, float v) {
  key += std::to_string(std::lround(v * 100));
  key += ',';
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

Renderer::Renderer(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* surface, const SpriteRegistry& sprites,
                   const Options& options)
    : renderer_(renderer),
      window_(window),
      surface_(surface),
      registry_(sprites),
      options_(options),
      background_(options.background),
      sprites_(std::make_unique<SpriteTextureCache>(renderer, sprites, options.spriteBudgetBytes,
                                                    options.spriteCacheDir, options.spriteDiskBudgetBytes)),
      textTextures_(options.textBudgetBytes),
      ttf_(fontLibrary()) {
  // Translucent solid rectangles depend on this; SDL starts a renderer with blending off.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // ttfReady_ is set only after a successful start. font() returns nothing without it, and the
  // destructor shuts the library down only when it is set.
  if (!ttf_)
    Log::error("Renderer: no font library; text is not drawn");
  else if (ttf_->TTF_Init() == 0)
    ttfReady_ = true;
  else
    Log::error(std::string("Renderer: cannot start the font library: ") + SDL_GetError());
  loadFonts(options.fontsDir);
}

// Returns a renderer the caller owns until it is handed to forWindow(), or null after logging why.
SDL_Renderer* Renderer::openFor(SDL_Window* window) {
  if (!window) {
    Log::error("Renderer: no window");
    return nullptr;
  }
  // Index -1 lets SDL take the first driver that supports the flags.
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!r) r = SDL_CreateRenderer(window, -1, 0);  // whatever the system has, software included
  if (!r) {
    Log::error(std::string("Renderer: cannot draw into the window: ") + SDL_GetError());
    return nullptr;
  }
  // Only for the log: a renderer that cannot describe itself is still used.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) == 0)
    Log::debug(std::string("Renderer: ") + (info.name ? info.name : "?") +
               ((info.flags & SDL_RENDERER_TARGETTEXTURE) ? ", render targets" : ", no render targets"));
  return r;
}

// On success the new object owns the SDL renderer and destroys it in its destructor, but never the
// window. When null is returned, an opened renderer stays with the caller. The null surface marks
// a window renderer, which resizeOffscreen() refuses.
std::unique_ptr<Renderer> Renderer::forWindow(SDL_Window* window, SDL_Renderer* opened, const SpriteRegistry& sprites,
                                              const Options& options) {
  if (!window || !opened) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(opened, window, nullptr, sprites, options));
}

// If opening fails, openFor() has logged it and its null passes through as a null result.
std::unique_ptr<Renderer> Renderer::forWindow(SDL_Window* window, const SpriteRegistry& sprites,
                                              const Options& options) {
  return forWindow(window, openFor(window), sprites, options);
}

// Draws in software into a surface of its own. The object owns both the surface and the renderer,
// and has no window, so present() only flushes.
std::unique_ptr<Renderer> Renderer::offscreen(int width, int height, const SpriteRegistry& sprites,
                                              const Options& options) {
  if (width <= 0 || height <= 0) {
    Log::error("Renderer: bad offscreen size " + std::to_string(width) + "x" + std::to_string(height));
    return nullptr;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
  if (!r) {
    Log::error(std::string("Renderer: cannot make an offscreen target: ") + SDL_GetError());
    // Either step may have failed; freeing a null surface does nothing.
    SDL_FreeSurface(s);
    return nullptr;
  }
  return std::unique_ptr<Renderer>(new Renderer(r, nullptr, s, sprites, options));
}

Renderer::~Renderer() {
  // Textures belong to the SDL renderer and go first.
  dropLayer();
  // The picture and its scratch copy are textures too, so they go while the renderer still exists.
  dropPicture();
  sprites_.reset();
  textTextures_.clear();
  // ttf_ may be null, but then fonts_ is empty, as font() adds handles only once the library runs.
  // Handles must be closed before TTF_Quit().
  for (auto& [key, f] : fonts_) ttf_->TTF_CloseFont(f);
  fonts_.clear();
  if (ttfReady_) ttf_->TTF_Quit();
  // The software renderer draws into the surface, so it goes first. For a window the surface is
  // null.
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
}

// Makes the new target completely before touching the old one, so a failure leaves the renderer
// drawing at its old size. An unchanged size returns true and keeps every cache.
bool Renderer::resizeOffscreen(int width, int height) {
  if (!surface_ || width <= 0 || height <= 0) return false;
  if (surface_->w == width && surface_->h == height) return true;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
  if (!r) {
    Log::error(std::string("Renderer: cannot resize the offscreen target: ") + SDL_GetError());
    SDL_FreeSurface(s);
    return false;
  }
  // Textures cannot move to another SDL renderer, so all of them are dropped. Font handles and
  // layouts do not depend on it and stay. With no picture and no layer left, the next draw()
  // paints in full.
  dropLayer();
  dropPicture();
  sprites_.reset();
  textTextures_.clear();
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
  renderer_ = r;
  surface_ = s;
  // The new renderer starts with SDL's defaults, so the constructor's blend mode is set again.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // A new cache rather than a cleared one, because the old one was built around the destroyed
  // renderer.
  sprites_ = std::make_unique<SpriteTextureCache>(renderer_, registry_, options_.spriteBudgetBytes,
                                                  options_.spriteCacheDir, options_.spriteDiskBudgetBytes);
  return true;
}

// Real output pixels, which on a dense display can be more than the window's own size; 0 when SDL
// cannot tell.
int Renderer::outputWidth() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int Renderer::outputHeight() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

// ---------------------------------------------------------------------------
// Fonts

void Renderer::loadFonts(const fs::path& fontsDir) {
  const fs::path& sys = options_.systemFontsDir;
  fs::path regular = firstExisting({fontsDir, sys}, kRegularFont);
  fs::path bold = firstExisting({fontsDir, sys}, kBoldFont);
  // The last field says that the font library has to thicken the glyphs itself.
  Face r{"", regular.empty() ? nullptr : FileBytes::open(regular), false};
  if (!r.bytes) return;  // hasFont() is false; drawing text logs it once
  Face b{"", bold.empty() ? nullptr : FileBytes::open(bold), false};
  // Without a bold file the regular bytes are shared and thickened.
  if (!b.bytes) b = Face{"", r.bytes, true};
  // The order fixes the indices: 0 is the default regular face and 1 the default bold. faceFor()
  // counts on this pair being first.
  faces_.push_back(std::move(r));
  faces_.push_back(std::move(b));
}

// Returns an index into faces_, loading a named font on first use. Each name takes two
// neighbouring entries, regular then bold, so the first named font gets 2 and 3. The two default
// faces must already be there, because the search starts at 2; drawText() and boundsOf() check
// hasFont() before they get here.
int Renderer::faceFor(const std::string& name, bool bold) {
  if (name.empty()) return bold ? 1 : 0;
  // Named fonts come from the fonts folder; bold is drawn by the font library.
  for (size_t i = 2; i + 1 < faces_.size(); i += 2)
    if (faces_[i].name == name) return !faces_[i].bytes ? (bold ? 1 : 0) : int(i) + (bold ? 1 : 0);
  std::shared_ptr<const FileBytes> bytes;
  if (!options_.fontsDir.empty()) bytes = FileBytes::open(options_.fontsDir / (name + ".ttf"));
  if (!bytes) Log::error("Renderer: no font \"" + name + "\"; using the default font");
  // The pair is stored even when the file could not be read. The search then finds the name with
  // no bytes and answers with a default face, so the file is tried and the error logged once per
  // name.
  faces_.push_back(Face{name, bytes, false});
  faces_.push_back(Face{name, bytes, true});
  // The pair now exists, so this second call ends in the search loop.
  return faceFor(name, bold);
}

// Gives the open handle for a face at a pixel size, or null. The handle is good only until the
// next call for another face or size, which may close them all; fetch it again instead of keeping
// it.
TTF_Font* Renderer::font(int face, int px) {
  if (!ttfReady_) return nullptr;
  auto key = std::make_pair(face, px);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  // Everything is closed at once rather than the oldest first, so no order of use has to be
  // tracked. The handles still needed are opened again on demand.
  if (fonts_.size() >= kMaxOpenFonts) {
    for (auto& [k, f] : fonts_) ttf_->TTF_CloseFont(f);
    fonts_.clear();
  }
  const Face& f = faces_[size_t(face)];
  // The stream reads the face's bytes in place. They must outlive the handle, which holds because
  // faces_ keeps them.
  SDL_RWops* rw = f.bytes ? SDL_RWFromConstMem(f.bytes->data(), int(f.bytes->size())) : nullptr;
  // The 1 hands the stream over to the font library, which closes it.
  TTF_Font* font = rw ? ttf_->TTF_OpenFontRW(rw, 1, px) : nullptr;
  if (!font) {
    Log::error(std::string("Renderer: cannot open a font: ") + SDL_GetError());
    return nullptr;
  }
  // The style belongs to the handle. The thickened face has an index of its own, so its bold never
  // shows up in regular text that shares the same bytes.
  if (f.syntheticBold) ttf_->TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  fonts_.emplace(key, font);
  return font;
}

// Word-wrapped lines of styled segments, in pixels from the rectangle's top
// left corner. Cached by everything that shapes them, so a label that does
// not change is measured once; colours are not among them, so fades reuse it.
const Renderer::Layout* Renderer::layoutFor(const Text& text, const std::vector<TextRun>& runs, float unitPx,
                                            Rect rect) {
  if (runs.empty()) return nullptr;
  // The box in output pixels. Sizes are taken without sign, as a rectangle may be turned over.
  float boxW = std::fabs(rect.w) * unitPx, boxH = std::fabs(rect.h) * unitPx;
  // A run without a size of its own takes the label's: 24 units at 1.5 pixels each give 36. Must
  // match the rule in buildLayout() at shrink 1, or the key would not describe the layout.
  auto pxOf = [&](const TextRun& run) {
    float units = run.size > 0 ? run.size : text.fontSize;
    return std::clamp(int(std::lround(units * unitPx)), 1, kMaxFontPx);
  };

  // The control characters keep fields apart, so the runs "ab", "c" and "a", "bc" get different
  // keys. Labels that agree in all of this share one layout, which is why a layout stores run
  // numbers and no colours.
  std::string key = text.font;
  key += '\x1f';
  appendKey(key, boxW);
  appendKey(key, boxH);
  key += char('0' + int(text.hAlign));
  key += char('0' + int(text.vAlign));
  key += text.shrinkToFit ? 's' : 'n';
  key += text.wrap ? 'w' : 'l';
  for (const TextRun& run : runs) {
    key += '\x1e';
    key += run.text;
    key += '\x1f';
    key += run.bold ? "b" : "r";
    key += std::to_string(pxOf(run));
  }
  key += '\x1f';
  // The label's own size counts even when every run has another: blank lines take their height
  // from it.
  key += std::to_string(int(std::lround(text.fontSize * unitPx)));
  auto found = layouts_.find(key);
  if (found != layouts_.end()) {
    // Keeps the entry from being swept out at the end of draw().
    found->second.lastUsed = frame_;
    return &found->second;
  }

  // A label too big for its box is set smaller, step by step, until no word
  // runs past the sides and its lines (when it has several) fit the height:
  // the first size that fits is the largest.
  Layout layout = buildLayout(text, runs, unitPx, boxW, boxH, 1.0f);
  // Sizes go 0.95, 0.9025, 0.857 and so on, at most 31 further tries. If even the smallest does
  // not fit, it is used all the same and its fits stays false.
  for (float shrink = 0.95f; text.shrinkToFit && !layout.fits && shrink > 0.2f; shrink *= 0.95f)
    layout = buildLayout(text, runs, unitPx, boxW, boxH, shrink);
  layout.lastUsed = frame_;
  return &layouts_.emplace(std::move(key), std::move(layout)).first->second;
}

// Works in three passes: cut the runs into words and break lines, find each line's height and
// baseline, then join the words into segments and place them. x grows to the right and y downwards
// from the box's top left corner.
Renderer::Layout Renderer::buildLayout(const Text& text, const std::vector<TextRun>& runs, float unitPx, float boxW,
                                       float boxH, float shrink) {
  auto pxOf = [&](const TextRun& run) {
    float units = (run.size > 0 ? run.size : text.fontSize) * shrink;
    return std::clamp(int(std::lround(units * unitPx)), 1, kMaxFontPx);
  };
  struct Piece {
    std::string text;  // a word with its trailing spaces
    int face, px;
    int run;
    int wordW = 0, fullW = 0;
  };
  // There is always at least one line, so back() is valid from the start and an empty text still
  // has a height.
  std::vector<std::vector<Piece>> lines(1);
  std::vector<int> lineWidths(1, 0);
  bool wrap = boxW > 0 && text.wrap;
  // Width in pixels. Text that cannot be measured counts as 0 wide, so a font that fails to open
  // does not stop the layout.
  auto measure = [&](int face, int px, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty()) return 0;
    TTF_Font* f = font(face, px);
    if (!f || ttf_->TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
  };
  for (size_t ri = 0; ri < runs.size(); ++ri) {
    const TextRun& run = runs[ri];
    int face = faceFor(text.font, run.bold);
    int px = pxOf(run);
    const std::string& s = run.text;
    size_t i = 0;
    while (i < s.size()) {
      // Two newlines in a row leave a line without pieces, so "a\n\nb" makes three lines.
      if (s[i] == '\n') {
        lines.emplace_back();
        lineWidths.push_back(0);
        ++i;
        continue;
      }
      // Spaces at the start of a run or line give a word of length 0 whose piece is all spaces.
      // The piece still has at least one character, so the loop moves on.
      size_t wordEnd = s.find_first_of(" \n", i);
      if (wordEnd == std::string::npos) wordEnd = s.size();
      // For "hi  there" the word ends at 2 and the piece at 4: the piece is "hi  ", and wordW
      // measures only "hi".
      size_t end = s.find_first_not_of(' ', wordEnd);
      if (end == std::string::npos) end = s.size();
      Piece p{s.substr(i, end - i), face, px, int(ri)};
      p.wordW = measure(face, px, s.substr(i, wordEnd - i));
      p.fullW = end > wordEnd ? measure(face, px, p.text) : p.wordW;
      // Trailing spaces may hang over the edge. With 80 used, a word of 18 (24 with its spaces)
      // and a box of 100, 98 fits and the word stays, though the line then counts 104. The first
      // word of a line never wraps, so a word wider than the box stands alone and makes the layout
      // not fit.
      if (wrap && !lines.back().empty() && lineWidths.back() + p.wordW > boxW) {
        lines.emplace_back();
        lineWidths.push_back(0);
      }
      lineWidths.back() += p.fullW;
      lines.back().push_back(std::move(p));
      i = end;
    }
  }

  // Font handles are fetched where they are used: opening one may close the others.
  int baseFace = faceFor(text.font, text.bold);
  // The label's own font at the shrunken size, for lines that have no piece to take a height from.
  int basePx = std::clamp(int(std::lround(text.fontSize * shrink * unitPx)), 1, kMaxFontPx);
  struct LineMetrics {
    int skip = 0, ascent = 0, width = 0;
  };
  std::vector<LineMetrics> metrics;
  int totalH = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    LineMetrics m;
    // A line mixing sizes takes the largest line skip and the largest ascent among its pieces.
    for (const Piece& p : lines[li]) {
      if (TTF_Font* f = font(p.face, p.px)) {
        m.skip = std::max(m.skip, ttf_->TTF_FontLineSkip(f));
        m.ascent = std::max(m.ascent, ttf_->TTF_FontAscent(f));
      }
    }
    // A blank line, or one whose fonts did not open.
    if (m.skip == 0) {
      if (TTF_Font* f = font(baseFace, basePx)) {
        m.skip = ttf_->TTF_FontLineSkip(f);
        m.ascent = ttf_->TTF_FontAscent(f);
      }
    }
    // Trailing spaces do not count for alignment.
    m.width = lineWidths[li];
    // A line of 104 whose last piece is 24 wide with spaces and 18 without counts as 98.
    if (!lines[li].empty()) m.width -= lines[li].back().fullW - lines[li].back().wordW;
    totalH += m.skip;
    metrics.push_back(m);
  }

  Layout layout;
  // Text taller than its box gives a negative y when centred and spills equally at both ends: a
  // box of 50 and lines of 70 start at -10.
  float y = 0;
  if (text.vAlign == VAlign::Middle) y = (boxH - float(totalH)) / 2;
  if (text.vAlign == VAlign::Bottom) y = boxH - float(totalH);
  for (size_t li = 0; li < lines.size(); ++li) {
    const LineMetrics& m = metrics[li];
    float x = 0;
    if (text.hAlign == HAlign::Center) x = (boxW - float(m.width)) / 2;
    if (text.hAlign == HAlign::Right) x = boxW - float(m.width);
    // Neighbouring pieces of one run join into a single segment, so a line needs one texture per
    // run and not one per word. The pointer goes into layout.segments and is set anew after every
    // push_back, which may move the elements.
    Segment* open = nullptr;  // segments never span lines
    for (const Piece& p : lines[li]) {
      if (!open || open->run != p.run) {
        Segment seg;
        seg.face = p.face;
        seg.px = p.px;
        seg.run = p.run;
        seg.x = x;
        TTF_Font* f = font(p.face, p.px);
        // A font with ascent 24 in a line with ascent 40 starts 16 pixels lower, so both sit on
        // the same line.
        seg.y = y + float(m.ascent - (f ? ttf_->TTF_FontAscent(f) : m.ascent));  // shared baseline
        layout.segments.push_back(seg);
        open = &layout.segments.back();
      }
      open->text += p.text;
      // Advances by the full width, spaces included, so the next run starts after the gap.
      x += float(p.fullW);
    }
    y += float(m.skip);
  }
  // Whitespace-only segments draw nothing; trailing spaces are trimmed so
  // the texture is just the ink.
  std::erase_if(layout.segments, [](Segment& s) {
    size_t last = s.text.find_last_not_of(' ');
    if (last == std::string::npos) return true;
    s.text.resize(last + 1);
    return false;
  });
  int widest = 0;
  for (Segment& s : layout.segments) {
    // Measured again as the joined and trimmed string, exactly what textTexture() renders, so the
    // quad made from w and h matches the texture's size.
    if (TTF_Font* f = font(s.face, s.px)) ttf_->TTF_SizeUTF8(f, s.text.c_str(), &s.w, &s.h);
  }
  for (const LineMetrics& m : metrics) widest = std::max(widest, m.width);
  // A pixel of slack for rounding; one line may be taller than its box
  // (the font's line gap), several may not.
  layout.fits = (boxW <= 0 || float(widest) <= boxW + 1) && (lines.size() < 2 || float(totalH) <= boxH + 1);
  return layout;
}

// Looks the segment up by text, pixel size and face, and renders it on a miss. The cache keeps the
// texture; callers draw with it at once and do not destroy it. Null means it could not be made,
// and the segment is skipped.
SDL_Texture* Renderer::textTexture(const Segment& seg) {
  if (SDL_Texture* t = textTextures_.find({seg.text, seg.px, seg.face})) return t;
  TTF_Font* f = font(seg.face, seg.px);
  if (!f) return nullptr;
  // Rendered white: the colour comes from the vertices, so recolouring a
  // label (fades, theme changes) reuses the same texture.
  SDL_Surface* s = ttf_->TTF_RenderUTF8_Blended(f, seg.text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) {
    Log::error(std::string("Renderer: cannot render text: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  // What the texture counts against the text budget, at 4 bytes a pixel: 200x40 counts 32000. Read
  // before the surface is freed.
  size_t bytes = size_t(s->w) * size_t(s->h) * 4;
  SDL_FreeSurface(s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  textTextures_.insert(TextureKey{seg.text, seg.px, seg.face}, t, bytes);
  return t;
}

// ---------------------------------------------------------------------------
// Drawing

Vec2 Renderer::toPixels(const Affine& world, Vec2 local) const {
  // From local units through the world to camera pixels, then to output pixels. With a camera
  // screen 800 wide and an output 1600 wide, sx is 2 and camera x 100 lands on 200.
  Vec2 s = cur_.camera->worldToScreen(world.apply({local.x, local.y, 0}));
  return {s.x * cur_.sx, s.y * cur_.sy};
}

// The length in output pixels of localDir. The world's translation plays no part, only its scale
// and rotation.
float Renderer::pixelsPerUnit(const Affine& world, Vec2 localDir) const {
  Vec2 v = world.applyVector(localDir);
  float ppu = cur_.camera->pixelsPerUnit();
  return std::hypot(v.x * ppu * cur_.sx, v.y * ppu * cur_.sy);
}

void Renderer::geometry(SDL_Texture* texture, const SDL_Vertex* v, int nv, const int* idx, int ni) {
  // The vertices carry the colour; clear what the rectangle path left on the texture.
  if (texture) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
  if (SDL_RenderGeometry(renderer_, texture, v, nv, idx, ni) == 0) ++stats_.geometryCalls;
}

// The steps depend on each other: the list is collected first, compared with lastDrawn_, and
// lastDrawn_ is replaced only at the end. Component pointers kept from earlier frames are only
// compared, never followed, because their objects may be gone by now.
void Renderer::draw(const Scene& scene, const Camera& camera) {
  ++frame_;
  stats_ = {};
  drawnTexts_.clear();
  cur_.camera = &camera;
  cur_.sx = float(outputWidth()) / float(camera.screenWidth());
  cur_.sy = float(outputHeight()) / float(camera.screenHeight());

  items_.clear();
  onTop_.clear();
  const Node* root = scene.root();
  // The root gives its matrix to its children, but components on the root itself are not drawn.
  Affine rootWorld = root->localMatrix();
  for (size_t i = 0; i < root->childCount(); ++i) collect(*root->child(i), rootWorld, items_);
  // Marked drawings come after all others, so they cover them, and keep their tree order among
  // themselves.
  items_.insert(items_.end(), onTop_.begin(), onTop_.end());

  // How far from the bottom this frame equals the last, and the least of
  // that over the recent frames: the run that stays put.
  size_t same = 0;
  // The look is the signature that drawnLook() makes from the component, its node and its world
  // matrix. Equal looks are taken to mean equal drawing.
  while (same < items_.size() && same < lastDrawn_.size() && lastDrawn_[same].component == items_[same].component &&
         lastDrawn_[same].look == items_[same].look)
    ++same;
  steadyRuns_.push_back(same);
  if (steadyRuns_.size() > size_t(kSteadyFrames)) steadyRuns_.erase(steadyRuns_.begin());
  // If the recent frames matched for 40, 38 and 40 drawings, the steady run is 38.
  size_t steady = *std::min_element(steadyRuns_.begin(), steadyRuns_.end());
  // Nothing counts as steady until enough frames have been seen.
  if (steadyRuns_.size() < size_t(kSteadyFrames)) steady = 0;

  // Pictures the frame draws for the first time are made together, side by
  // side; the drawings that stayed as they were have theirs.
  wants_.clear();
  for (size_t i = same; i < items_.size(); ++i)
    if (auto* image = componentCast<const Image>(items_[i].component)) {
      SpriteTextureCache::Want want;
      Rect r;
      if (spriteWant(*image, *items_[i].node, items_[i].world, r, want)) wants_.push_back(want);
    }
  // A single new picture gains nothing from this; sprites_->get() makes it when it is drawn.
  if (wants_.size() > 1) sprites_->prepare(wants_);

  // Hashes what changes the pixels without being in the item list: output size, camera and
  // background. When it differs, neither the layer nor the kept picture can be reused, even if
  // every look is the same. The background's alpha is left out because it is always painted
  // opaque.
  frameKey_ = 1469598103934665603ull;
  for (float v :
       {float(outputWidth()), float(outputHeight()), float(camera.screenWidth()), float(camera.screenHeight()),
        camera.orthoSize(), camera.position().x, camera.position().y, background_.r, background_.g, background_.b}) {
    // The float's bits (memcpy: the browser's library has no bit_cast).
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    // Multiplying after each value makes the order count, so swapping width and height gives
    // another key.
    frameKey_ = (frameKey_ ^ std::uint64_t(bits)) * 1099511628211ull;
  }
  // Too short a run is not worth the copy of the whole picture.
  constexpr size_t kLeastLayer = 4;
  // Needs this frame's key and list. A layer that still holds is kept even when the steady run has
  // grown past it, which saves rebuilding it again and again.
  if (!layerHolds()) {
    dropLayer();
    if (options_.layerCache && steady >= kLeastLayer) buildLayer(steady);
  }

  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // The layer already shows its items, so painting starts right above them.
  const size_t from = layer_ ? layerItems_.size() : 0;
  // Labels are recorded as they are drawn, so a recording frame draws them all.
  // The first frame is drawn straight out: the picture is kept from the
  // second on, so the first frame costs no more.
  const bool wanted = options_.partialRedraw && !recordTexts_ && frame_ > 1;
  // findDirty() comes last because it has side effects: it fills dirty_ and the box of every item,
  // and it may use last frame's boxes only when the frame key is unchanged.
  const bool partial = wanted && picture_ && pictureKey_ == frameKey_ && findDirty();
  // A frame drawn whole finds every drawing's place for the next to compare.
  if (wanted && !partial)
    for (Item& it : items_) it.box = boundsOf(it);
  const long whole = long(outputWidth()) * long(outputHeight());
  // Only a partial redraw asks for the scratch picture. If the textures cannot be made, the frame
  // is painted straight to the output below.
  if (wanted && ensurePicture(partial)) {
    // Nothing changed (a window uncovered): the picture is shown as it is.
    if (!partial || !dirty_.empty()) {
      // A whole repaint goes into the picture as well, so the next frame has something to start
      // from.
      SDL_SetRenderTarget(renderer_, picture_);
      if (partial)
        for (const PixelRect& r : dirty_.rects()) paint(&r, from);
      else
        paint(nullptr, from);
      SDL_SetRenderTarget(renderer_, nullptr);
    }
    redrawnPixels_ = partial ? dirty_.area() : whole;
    // The full picture is copied every frame, even when nothing changed, because SDL does not keep
    // the output's contents after presenting.
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    pictureKey_ = frameKey_;
  } else {
    // The picture would miss this frame, so it must not serve as a base for the next one.
    dropPicture();
    paint(nullptr, from);
    redrawnPixels_ = whole;
  }
  // What the next frame compares with. The boxes are filled in only on frames that want a picture;
  // on the others the picture has just been dropped, so the next frame does not rely on them.
  lastDrawn_.clear();
  lastBoxes_.clear();
  for (const Item& it : items_) {
    lastDrawn_.push_back({it.component, it.look});
    lastBoxes_.push_back(it.box);
  }

  // The sweep runs only on every 300th frame, so an unused layout goes between 301 and 600 frames
  // after its last use.
  if (frame_ % kLayoutKeepFrames == 0)
    std::erase_if(layouts_, [&](auto& kv) { return frame_ - kv.second.lastUsed > kLayoutKeepFrames; });
  // The camera belongs to the caller and is not kept past this call.
  cur_.camera = nullptr;
}

// Without a window there is nothing to show; flushing carries out the queued drawing so that the
// surface holds the frame.
void Renderer::present() {
  if (window_)
    SDL_RenderPresent(renderer_);
  else
    SDL_RenderFlush(renderer_);
}

// Walks depth first: a node's own components, then its children, so children cover their parent
// and later siblings cover earlier ones. A switched-off or destroyed node hides its whole subtree.
// A node marked to be drawn on top takes its subtree along into onTop_.
void Renderer::collect(const Node& node, const Affine& parentWorld, std::vector<Item>& into) {
  if (!node.activeSelf() || node.isDestroyed()) return;
  // Within a subtree already drawn on top the mark changes nothing.
  std::vector<Item>& out = node.drawnOnTop() && &into == &items_ ? onTop_ : into;
  Affine world = parentWorld * node.localMatrix();
  for (const auto& c : node.components()) {
    // Skips only this component; the node's children are still visited.
    if (c->isDestroyed() || !c->enabled()) continue;
    if (c->hasRole(kRoleImage | kRoleText | kRoleParticles))
      out.push_back({&node, c.get(), world, drawnLook(*c, node, world)});
  }
  for (size_t i = 0; i < node.childCount(); ++i) collect(*node.child(i), world, out);
}

void Renderer::drawItem(const Item& item) {
  const Component* c = item.component;
  if (auto* image = componentCast<const Image>(c))
    drawImage(*image, *item.node, item.world);
  else if (auto* text = componentCast<const Text>(c))
    drawText(*text, *item.node, item.world);
  else if (auto* ps = componentCast<const ParticleSystem>(c))
    drawParticles(*ps, item.world);
}

// Paints the items from `from` on, over the layer or the background. With no part it draws into
// whatever target is set. With a part it goes through scratch_ and leaves picture_ as the target,
// which lets draw() call it for one rectangle after another.
void Renderer::paint(const PixelRect* part, size_t from) {
  if (!part) {
    if (layer_) {
      SDL_RenderCopy(renderer_, layer_, nullptr, nullptr);
    } else {
      SDL_Color bg = toSdl(background_);
      SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
      SDL_RenderClear(renderer_);
    }
    for (size_t i = from; i < items_.size(); ++i) drawItem(items_[i]);
    return;
  }
  // Drawn whole into the scratch picture and only the part copied out: the
  // software renderer samples a clipped, scaled copy differently from the
  // same copy drawn whole, so clipping would change the pixels.
  const SDL_Rect r{part->x, part->y, part->w, part->h};
  // Outside the part the scratch holds leftovers of earlier rectangles. That does no harm, since
  // only the part, filled anew here, is copied out.
  SDL_SetRenderTarget(renderer_, scratch_);
  if (layer_) {
    SDL_RenderCopy(renderer_, layer_, &r, &r);
  } else {
    SDL_Color bg = toSdl(background_);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    // A fill without blending replaces the old pixels. Blending is put back right after, because
    // the items depend on it.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  for (size_t i = from; i < items_.size(); ++i)
    if (items_[i].box.intersects(*part)) drawItem(items_[i]);
  SDL_SetRenderTarget(renderer_, picture_);
  SDL_RenderCopy(renderer_, scratch_, &r, &r);
}

// Sets the box of every item and gathers the areas where this frame differs from the last. True
// when painting only those pays off: at 1000x800, up to 400000 dirty pixels. Valid only while the
// camera and output size are those of the last frame, which the caller checks through the frame
// key.
bool Renderer::findDirty() {
  const int w = outputWidth(), h = outputHeight();
  dirty_.reset(w, h);
  const size_t n = items_.size(), m = lastDrawn_.size();
  // Mostly the same drawings in the same order: compare in step.
  size_t i = 0;
  while (i < n && i < m && items_[i].component == lastDrawn_[i].component) {
    if (items_[i].look == lastDrawn_[i].look) {
      items_[i].box = lastBoxes_[i];
    } else {
      // Both places are needed: the new one to draw the item, the old one to wipe it away.
      items_[i].box = boundsOf(items_[i]);
      dirty_.add(items_[i].box);
      dirty_.add(lastBoxes_[i]);
    }
    ++i;
  }
  // Last A B C D and now A C D B: A matches in step, C and D are found past each other in order
  // and stay. B was at 1, before the last kept one, so its new and its old place are drawn again.
  // Keeping the order matters because overlapping drawings would otherwise cover each other the
  // wrong way round.
  if (i < n || i < m) {
    // Drawings came, went or moved in the order. Those kept as they were,
    // in the same order among themselves, stay; where every other one was
    // and is now is drawn again.
    lastAt_.clear();
    lastKept_.assign(m, 0);
    for (size_t k = i; k < m; ++k) lastAt_.emplace(lastDrawn_[k].component, k);
    size_t after = i;  // kept ones must come from past the last kept
    for (size_t k = i; k < n; ++k) {
      auto found = lastAt_.find(items_[k].component);
      if (found != lastAt_.end() && found->second >= after && lastDrawn_[found->second].look == items_[k].look) {
        items_[k].box = lastBoxes_[found->second];
        lastKept_[found->second] = 1;
        after = found->second + 1;
        continue;
      }
      items_[k].box = boundsOf(items_[k]);
      dirty_.add(items_[k].box);
    }
    // Old drawings that found no partner have gone or moved; their old place must be painted over.
    for (size_t k = i; k < m; ++k)
      if (!lastKept_[k]) dirty_.add(lastBoxes_[k]);
  }
  // Past half the picture, drawing it whole costs no more.
  return dirty_.area() * 2 <= long(w) * long(h);
}

// The pixel rectangle that drawing the item can touch, empty when it draws nothing. It has to
// cover every such pixel, or remains would stay in the kept picture. Its tests for alpha, size and
// fonts therefore follow those of the draw methods and must change along with them.
PixelRect Renderer::boundsOf(const Item& item) {
  // A margin for rounding to pixels, filtering and the snapping of labels.
  constexpr float kMargin = 2;
  // Starts inside out, so if no point is taken x0 stays above x1 and the result is the empty box.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  auto take = [&](const Affine& world, Vec2 local) {
    Vec2 p = toPixels(world, local);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  };
  const Component* c = item.component;
  if (auto* image = componentCast<const Image>(c)) {
    // Every fill and a kept aspect stay within the rectangle.
    const Rect r = item.node->localRect();
    if (image->drawColor().a <= 0 || r.w == 0 || r.h == 0) return {};
    // All four corners, since under a rotation any of them can be the outermost.
    for (Vec2 p : {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x, r.y + r.h}, Vec2{r.x + r.w, r.y + r.h}})
      take(item.world, p);
  } else if (auto* text = componentCast<const Text>(c)) {
    if (text->text.empty() || !hasFont()) return {};
    const float unitPx = pixelsPerUnit(item.world, {0, 1});
    // The same limit as in drawText(), which draws no label below one pixel in height.
    if (!(unitPx * text->fontSize >= 1)) return {};
    const Rect r = item.node->localRect();
    const std::vector<TextRun> runs = text->runs();
    const Layout* layout = layoutFor(*text, runs, unitPx, r);
    if (!layout) return {};
    const float top = r.y + r.h, left = r.x;
    for (const Segment& seg : layout->segments) {
      const float sx0 = left + seg.x / unitPx, sy0 = top - seg.y / unitPx;
      const float sx1 = sx0 + float(seg.w) / unitPx, sy1 = sy0 - float(seg.h) / unitPx;
      for (Vec2 p : {Vec2{sx0, sy0}, Vec2{sx1, sy0}, Vec2{sx0, sy1}, Vec2{sx1, sy1}}) take(item.world, p);
    }
  } else if (auto* ps = componentCast<const ParticleSystem>(c)) {
    // A particle of size 10 reaches 7.072 from its centre, whatever its rotation.
    for (const Particle& p : ps->particles()) {
      // The corners of a turned square lie within its half diagonal.
      const float reach = ps->sizeOf(p) * 0.7072f;
      for (Vec2 d : {Vec2{-reach, -reach}, Vec2{reach, reach}, Vec2{-reach, reach}, Vec2{reach, -reach}})
        take(item.world, p.position + d);
    }
  }
  if (x0 > x1 || y0 > y1) return {};
  // Rounds outwards: from 10.4 to 20.2 gives 8 to 23 with the margin, a width of 15.
  const int ix0 = int(std::floor(x0 - kMargin)), iy0 = int(std::floor(y0 - kMargin));
  const int ix1 = int(std::ceil(x1 + kMargin)), iy1 = int(std::ceil(y1 + kMargin));
  return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

// True when the kept picture, and the scratch picture if asked for, exist at the output's size. If
// one cannot be made both are dropped, and the caller paints without them.
bool Renderer::ensurePicture(bool withScratch) {
  const int w = outputWidth(), h = outputHeight();
  int pw = 0, ph = 0;
  // Dropping takes the scratch along, so the two always have the same size.
  if (picture_ && (SDL_QueryTexture(picture_, nullptr, nullptr, &pw, &ph) != 0 || pw != w || ph != h)) dropPicture();
  // Copied as they are, pixel for pixel. Set once, when made: the graphics
  // driver's renderer binds a texture to set its scale mode without telling
  // its own cache, so the next copy of the texture it thinks bound would
  // draw this one.
  auto make = [&] {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (t) {
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    }
    return t;
  };
  if (!picture_) picture_ = make();
  if (withScratch && picture_ && !scratch_) scratch_ = make();
  if (!picture_ || (withScratch && !scratch_)) {
    dropPicture();
    return false;
  }
  return true;
}

void Renderer::dropPicture() {
  for (SDL_Texture** t : {&picture_, &scratch_}) {
    if (*t) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  pictureKey_ = 0;
}

// The layer is good while the frame key is the same and its items are still the first ones of the
// list, each with the same look. What lies above them does not matter.
bool Renderer::layerHolds() const {
  if (!layer_ || layerKey_ != frameKey_ || layerItems_.size() > items_.size()) return false;
  for (size_t i = 0; i < layerItems_.size(); ++i)
    if (layerItems_[i].component != items_[i].component || layerItems_[i].look != items_[i].look) return false;
  return true;
}

void Renderer::dropLayer() {
  if (layer_) SDL_DestroyTexture(layer_);
  layer_ = nullptr;
  layerItems_.clear();
}

// Paints the background and the first `count` items into a texture of the output's size and sets
// the target back to the output. It must run within draw(), as the items need cur_. On failure
// there is no layer and the frame is painted in full.
void Renderer::buildLayer(size_t count) {
  layer_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outputWidth(), outputHeight());
  if (!layer_ || SDL_SetRenderTarget(renderer_, layer_) != 0) {
    dropLayer();
    return;
  }
  // Copied over the whole picture as it is, pixel for pixel.
  SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(layer_, SDL_ScaleModeNearest);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_Color bg = toSdl(background_);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(renderer_);
  for (size_t i = 0; i < count; ++i) drawItem(items_[i]);
  SDL_SetRenderTarget(renderer_, nullptr);
  // dropLayer() ran just before in draw(), so the list starts empty and matches the texture.
  for (size_t i = 0; i < count; ++i) layerItems_.push_back({items_[i].component, items_[i].look});
  layerKey_ = frameKey_;
}

namespace {

// The picture an image draws and its size in pixels, and the rectangle it
// fills; false when it draws no picture. sx, sy: output pixels per camera pixel.
bool imageWant(const Image& image, const Node& node, const Affine& world, const Camera& camera, float sx, float sy,
               const SpriteRegistry& sprites, Rect& r, SpriteTextureCache::Want& want) {
  // Set even when the result is false: drawImage() then fills this rectangle with plain colour.
  // Both the frame and picturesOf() come through here, so pictures made ahead have the sizes
  // drawing asks for.
  r = node.localRect();
  if (image.drawColor().a <= 0 || r.w == 0 || r.h == 0) return false;
  const std::string& sprite = image.shownSprite();
  if (sprite.empty()) return false;
  if (image.preserveAspect) {
    const SpriteInfo* info = sprites.find(sprite);
    // A sprite the registry does not know has no size, and the rectangle stays as it is.
    r = fitAspect(r, info ? info->size : Vec2{});
  }
  // The same measure as pixelsPerUnit(), but from the arguments, so it also works outside a frame.
  auto along = [&](Vec2 dir) {
    Vec2 v = world.applyVector(dir);
    float ppu = camera.pixelsPerUnit();
    return std::hypot(v.x * ppu * sx, v.y * ppu * sy);
  };
  // A rectangle 100 units wide at 1.5 pixels per unit asks for a picture 150 pixels wide.
  want = {sprite, along({1, 0}) * std::fabs(r.w), along({0, 1}) * std::fabs(r.h)};
  // A sliced picture is made at the size its corners are drawn at.
  if (image.sliceBorder > 0)
    if (const SpriteInfo* info = sprites.find(sprite); info && info->size.x > 0 && info->size.y > 0)
      want = {sprite, along({1, 0}) * info->size.x * image.sliceScale, along({0, 1}) * info->size.y * image.sliceScale};
  return true;
}

// Lists the images as collect() would find them. Drawings marked to be on top are not set apart,
// since the list only tells which pictures are needed.
struct WantWalk {
  const Camera& camera;
  float sx, sy;
  const SpriteRegistry& sprites;
  std::vector<SpriteTextureCache::Want>& out;
  // In the renderer's order, skipping what it skips.
  void walk(const Node& node, const Affine& parentWorld) {
    if (!node.activeSelf() || node.isDestroyed()) return;
    Affine world = parentWorld * node.localMatrix();
    for (const auto& c : node.components()) {
      if (c->isDestroyed() || !c->enabled()) continue;
      if (auto* image = componentCast<const Image>(c.get())) {
        Rect r;
        SpriteTextureCache::Want want;
        if (imageWant(*image, node, world, camera, sx, sy, sprites, r, want)) out.push_back(want);
      }
    }
    for (size_t i = 0; i < node.childCount(); ++i) walk(*node.child(i), world);
  }
};

}  // namespace

// Takes everything from its arguments and nothing from cur_, so it does not need a frame in
// progress.
std::vector<SpriteTextureCache::Want> Renderer::picturesOf(const Scene& scene, const Camera& camera, int outputW,
                                                           int outputH, const SpriteRegistry& sprites) {
  std::vector<SpriteTextureCache::Want> out;
  WantWalk walk{camera, float(outputW) / float(camera.screenWidth()), float(outputH) / float(camera.screenHeight()),
                sprites, out};
  // As in draw(), the root gives only its matrix.
  const Node* root = scene.root();
  Affine rootWorld = root->localMatrix();
  for (size_t i = 0; i < root->childCount(); ++i) walk.walk(*root->child(i), rootWorld);
  return out;
}

bool Renderer::spriteWant(const Image& image, const Node& node, const Affine& world, Rect& r,
                          SpriteTextureCache::Want& want) const {
  return imageWant(image, node, world, *cur_.camera, cur_.sx, cur_.sy, registry_, r, want);
}

// Picks one of three ways: nine parts for a sliced picture, a plain rectangle, or triangles for
// anything rotated, flipped or partly filled.
void Renderer::drawImage(const Image& image, const Node& node, const Affine& world) {
  Color color = image.drawColor();
  if (color.a <= 0) return;
  Rect r = node.localRect();
  if (r.w == 0 || r.h == 0) return;
  SpriteTextureCache::Want want;
  // May shrink r to keep the picture's aspect, so the fill polygon has to be made after this.
  const bool pictured = spriteWant(image, node, world, r, want);
  std::vector<Vec2> poly = image.fillPolygon(r);
  // Fewer than three points enclose nothing, as with an empty fill.
  if (poly.size() < 3) return;

  // A missing picture is logged once and drawn solid.
  SDL_Texture* texture = pictured ? sprites_->get(want.name, want.pixelW, want.pixelH) : nullptr;
  SDL_Color c = toSdl(color);
  // Upright whole rectangles take the renderer's rectangle path, which the
  // software renderer does far faster than triangles.
  bool upright = std::fabs(world.b) < 1e-6f && std::fabs(world.c) < 1e-6f && world.a > 0 && world.d > 0;
  // If drawSliced() cannot tell the sizes it draws nothing and returns false, and the picture is
  // stretched as a whole below.
  if (upright && texture && image.sliceBorder > 0 && image.fillMethod == FillMethod::None && r.w > 0 && r.h > 0 &&
      drawSliced(image, texture, c, world, r))
    return;
  if (upright && poly.size() == 4 && image.fillMethod == FillMethod::None && r.w > 0 && r.h > 0) {
    // Local y points up and the screen's down, so the top left corner on the screen is at r.y +
    // r.h.
    Vec2 tl = toPixels(world, {r.x, r.y + r.h}), br = toPixels(world, {r.x + r.w, r.y});
    SDL_FRect dst{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
    if (texture) {
      // The tint stays on the shared texture after the copy. Every path sets its own before
      // drawing, and geometry() resets it.
      SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(texture, c.a);
      if (SDL_RenderCopyF(renderer_, texture, nullptr, &dst) == 0) ++stats_.geometryCalls;
    } else {
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      if (SDL_RenderFillRectF(renderer_, &dst) == 0) ++stats_.geometryCalls;
    }
    ++stats_.images;
    return;
  }
  verts_.clear();
  indices_.clear();
  for (Vec2 p : poly) {
    Vec2 px = toPixels(world, p);
    // Taken from the place within the whole rectangle, so a partial fill cuts the picture off
    // instead of squeezing it: with r.x = 10 and r.w = 40, a point at 20 gets u = 0.25. The top
    // edge gets v = 0.
    float u = (p.x - r.x) / r.w, v = 1 - (p.y - r.y) / r.h;  // textures run top down
    verts_.push_back(SDL_Vertex{{px.x, px.y}, c, {u, v}});
  }
  // Rectangles and radial fills alike are fans around their first point.
  for (int i = 1; i + 1 < int(poly.size()); ++i) indices_.insert(indices_.end(), {0, i, i + 1});
  geometry(texture, verts_.data(), int(verts_.size()), indices_.data(), int(indices_.size()));
  ++stats_.images;
}

// Draws the picture in nine parts: the corners keep their size, the edges stretch along one
// direction and the middle along both. The caller makes sure that the rectangle is upright with
// positive sides. False means that nothing was drawn.
bool Renderer::drawSliced(const Image& image, SDL_Texture* texture, SDL_Color c, const Affine& world, Rect r) {
  const SpriteInfo* info = registry_.find(image.shownSprite());
  int tw = 0, th = 0;
  if (!info || info->size.x <= 0 || info->size.y <= 0 || SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0)
    return false;
  const Vec2 tl = toPixels(world, {r.x, r.y + r.h}), br = toPixels(world, {r.x + r.w, r.y});
  const float ppuX = (br.x - tl.x) / r.w, ppuY = (br.y - tl.y) / r.h;
  // The border on the screen, never more than half the rectangle.
  const float bx = std::min(image.sliceBorder * image.sliceScale * ppuX, (br.x - tl.x) / 2);
  // A border of 20 pixels on a rectangle 30 high becomes 15, so the top and bottom parts meet
  // without crossing.
  const float by = std::min(image.sliceBorder * image.sliceScale * ppuY, (br.y - tl.y) / 2);
  // Whole pixels, shared by neighbouring parts: no seam and no overlap.
  const int dx[4] = {int(std::lround(tl.x)), int(std::lround(tl.x + bx)), int(std::lround(br.x - bx)),
                     int(std::lround(br.x))};
  const int dy[4] = {int(std::lround(tl.y)), int(std::lround(tl.y + by)), int(std::lround(br.y - by)),
                     int(std::lround(br.y))};
  // The border as texture pixels: 16 of a sprite 64 wide, in a texture 128 wide, is 32. Held to
  // half the texture so that the two sides do not overlap.
  const int sbx = std::clamp(int(std::lround(image.sliceBorder / info->size.x * float(tw))), 0, tw / 2);
  const int sby = std::clamp(int(std::lround(image.sliceBorder / info->size.y * float(th))), 0, th / 2);
  const int sx[4] = {0, sbx, tw - sbx, tw}, sy[4] = {0, sby, th - sby, th};
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const SDL_Rect src{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
      const SDL_Rect dst{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      // Parts with nothing in them, such as a middle squeezed away by its borders.
      if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
      if (SDL_RenderCopy(renderer_, texture, &src, &dst) == 0) ++stats_.geometryCalls;
    }
  ++stats_.images;
  return true;
}

// Draws each visible segment of the label's layout as one textured quad, and notes where the label
// landed when recording is on.
void Renderer::drawText(const Text& text, const Node& node, const Affine& world) {
  if (text.text.empty()) return;
  if (!hasFont()) {
    if (!fontMissingLogged_) {
      fontMissingLogged_ = true;
      Log::error("Renderer: no font found (" + std::string(kRegularFont) + " in " +
                 (options_.fontsDir.empty() ? std::string() : options_.fontsDir.string() + " or ") +
                 options_.systemFontsDir.string() + "); text is not drawn");
    }
    return;
  }
  float unitPx = pixelsPerUnit(world, {0, 1});
  // Written as a negation so that a NaN size is turned away too.
  if (!(unitPx * text.fontSize >= 1)) return;
  Rect r = node.localRect();
  std::vector<TextRun> runs = text.runs();
  const Layout* layout = layoutFor(text, runs, unitPx, r);
  if (!layout) return;
  // Unrotated labels are snapped to whole pixels so glyphs stay crisp.
  bool axisAligned = std::fabs(world.b) < 1e-6f && std::fabs(world.c) < 1e-6f;
  float top = r.y + r.h, left = r.x;
  const bool visible = std::any_of(runs.begin(), runs.end(), [](const TextRun& run) { return run.color.a > 0; });
  if (recordTexts_ && visible) {
    DrawnText* record = nullptr;
    // A rectangle in output pixels with y pointing down. The corners are sorted because the
    // mapping turns y over.
    auto bounds = [&](Vec2 a, Vec2 b) {
      Vec2 p0 = toPixels(world, a), p1 = toPixels(world, b);
      return Rect{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
    };
    drawnTexts_.push_back(
        {&node, richTextPlain(text.text.str()), bounds({r.x, r.y}, {r.x + r.w, r.y + r.h}), {}, layout->fits});
    record = &drawnTexts_.back();
    bool first = true;
    for (const Segment& seg : layout->segments) {
      float x0 = left + seg.x / unitPx, y0 = top - seg.y / unitPx;
      Rect q = bounds({x0, y0}, {x0 + float(seg.w) / unitPx, y0 - float(seg.h) / unitPx});
      if (first) {
        // The ink starts as the first segment's box and then grows to enclose the others.
        record->ink = q;
        first = false;
        continue;
      }
      // The right and bottom edges are worked out before x and y move, as they need the old
      // corner. Ink from 10 to 50 joined with 60 to 90 gives x = 10 and w = 80.
      const float x1 = std::max(record->ink.x + record->ink.w, q.x + q.w);
      const float y1 = std::max(record->ink.y + record->ink.h, q.y + q.h);
      record->ink.x = std::min(record->ink.x, q.x);
      record->ink.y = std::min(record->ink.y, q.y);
      record->ink.w = x1 - record->ink.x;
      record->ink.h = y1 - record->ink.y;
    }
  }
  for (const Segment& seg : layout->segments) {
    // The colour comes from this label's current runs. The cached layout may have been built for
    // other colours, or for another label with the same shape.
    Color color = runs[size_t(seg.run)].color;
    if (color.a <= 0) continue;
    SDL_Texture* t = textTexture(seg);
    if (!t) continue;
    // Layout pixels go back to local units, so the full world matrix applies and a rotated label
    // turns as a whole.
    float x0 = left + seg.x / unitPx, y0 = top - seg.y / unitPx;
    float x1 = x0 + float(seg.w) / unitPx, y1 = y0 - float(seg.h) / unitPx;
    Vec2 p[4] = {toPixels(world, {x0, y0}), toPixels(world, {x1, y0}), toPixels(world, {x1, y1}),
                 toPixels(world, {x0, y1})};
    if (axisAligned) {
      // All corners move by the same amount, which keeps the quad's size: a corner at (10.3, 20.6)
      // shifts everything by (-0.3, 0.4).
      Vec2 d{std::round(p[0].x) - p[0].x, std::round(p[0].y) - p[0].y};
      for (Vec2& q : p) q = q + d;
    }
    SDL_Color c = toSdl(color);
    SDL_Vertex v[4] = {{{p[0].x, p[0].y}, c, {0, 0}},
                       {{p[1].x, p[1].y}, c, {1, 0}},
                       {{p[2].x, p[2].y}, c, {1, 1}},
                       {{p[3].x, p[3].y}, c, {0, 1}}};
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    geometry(t, v, 4, kQuad, 6);
  }
  ++stats_.texts;
}

// Gathers all visible particles of the system into one geometry call. Without a texture they are
// drawn as plain squares.
void Renderer::drawParticles(const ParticleSystem& ps, const Affine& world) {
  const auto& particles = ps.particles();
  if (particles.empty()) return;
  SDL_Texture* texture = nullptr;
  if (!ps.sprite.empty()) {
    // One texture is made for the largest particle and the smaller ones scale it down, so the
    // system does not need a texture for every size.
    float biggest = 0;
    for (const Particle& p : particles) biggest = std::max(biggest, ps.sizeOf(p));
    float px = biggest * pixelsPerUnit(world, {0, 1});
    texture = sprites_->get(ps.sprite, px, px);
  }
  verts_.clear();
  indices_.clear();
  constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
  for (const Particle& p : particles) {
    Color col = ps.colorOf(p);
    if (col.a <= 0) continue;
    float h = ps.sizeOf(p) / 2;
    // Cosine and sine already carry half the size, so the corners are the turned (±h, ±h). At
    // rotation 0, cs is h and sn is 0, and the first corner is (-h, h).
    float cs = std::cos(p.rotation * kRadians) * h, sn = std::sin(p.rotation * kRadians) * h;
    // Corners from the top left, clockwise on screen.
    Vec2 corner[4] = {{-cs - sn, -sn + cs}, {cs - sn, sn + cs}, {cs + sn, sn - cs}, {-cs + sn, -sn - cs}};
    static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    SDL_Color c = toSdl(col);
    // Counts vertices and not particles, since transparent ones are skipped: the third visible
    // particle starts at 8.
    int base = int(verts_.size());
    for (int k = 0; k < 4; ++k) {
      Vec2 px = toPixels(world, p.position + corner[k]);
      verts_.push_back(SDL_Vertex{{px.x, px.y}, c, {kUv[k][0], kUv[k][1]}});
    }
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    ++stats_.particles;
  }
  // If every particle is transparent there is nothing to send.
  if (!verts_.empty()) geometry(texture, verts_.data(), int(verts_.size()), indices_.data(), int(indices_.size()));
}

// ---------------------------------------------------------------------------
// Reading the frame back

SurfacePtr Renderer::capture() const {
  // Reads the output as draw() left it. For a window this belongs before present(), since SDL does
  // not keep the contents after that.
  int w = outputWidth(), h = outputHeight();
  // At least one pixel each way, so an output of size 0 still asks for a valid surface. The format
  // has no alpha: a frame is opaque.
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_RGB888));
  if (!s) return nullptr;
  // The format must be the surface's own, because the pixels are written straight into it, row by
  // row at its pitch.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, s->pixels, s->pitch) != 0) return nullptr;
  return s;
}

// Writes the captured frame as a PNG. Either failure is logged with its reason, so the caller
// needs only the result.
bool Renderer::screenshot(const fs::path& file) const {
  SurfacePtr s = capture();
  if (!s) {
    Log::error(std::string("Screenshot: cannot read the frame: ") + SDL_GetError());
    return false;
  }
  if (std::string why; !savePng(s.get(), file, why)) {
    Log::error("Screenshot: cannot write " + file.string() + ": " + why);
    return false;
  }
  return true;
}

}  // namespace plat
