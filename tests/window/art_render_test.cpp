// Every picture under assets/art, loaded the way the game loads it (SDL_image's
// SVG rasterizer), must draw something. The rasterizer is small: it silently
// drops what it does not understand, so the files keep to the features it
// handles. Set VARNEL_ART_SHEET (a folder, or anything for the temp folder) to
// get contact sheets of all art on dark, light and checked backgrounds.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path artDir() { return fs::path(VARNEL_SOURCE_ASSETS) / "art"; }

// Directory iteration has no fixed order, so sorting keeps failure messages and contact sheet
// positions the same from run to run.
std::vector<fs::path> svgFiles() {
  std::vector<fs::path> out;
  for (auto& e : fs::recursive_directory_iterator(artDir()))
    if (e.is_regular_file() && e.path().extension() == ".svg") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which rootTag() and attribute() then turn into a width and height of 0.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// SDL surfaces must be released with SDL_FreeSurface, not delete, so Surface carries this deleter.
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// As RGBA32 so pixels can be read the same way whatever the loader returns.
Surface rgba(SDL_Surface* s) {
  // A failed load passes through as null, so callers can wrap the loader's call directly and test
  // only the final result.
  if (!s) return nullptr;
  // Takes ownership at once, so the loader's surface is freed on return whether or not the
  // conversion succeeds. The caller must not use s afterwards.
  Surface owned(s);
  return Surface(SDL_ConvertSurfaceFormat(owned.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// The stream reads straight from the memory of text without copying it, so text must outlive rw.
// The loader leaves the stream open, hence the explicit close.
Surface loadSized(const fs::path& file, int w, int h) {
  const std::string text = readText(file);
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
  Surface s = rgba(IMG_LoadSizedSVG_RW(rw, w, h));
  SDL_RWclose(rw);
  return s;
}

// The colour fields hold sums while stats() runs and means once it returns; they stay 0 when no
// pixel is opaque.
struct PixelStats {
  int visible = 0;             // alpha > 0
  int opaque = 0;              // alpha == 255
  double r = 0, g = 0, b = 0;  // mean colour of the opaque pixels
};

// Expects a surface from rgba(). Partly transparent pixels, such as smoothed edges, count as
// visible but stay out of the mean colour.
PixelStats stats(SDL_Surface* s) {
  PixelStats st;
  for (int y = 0; y < s->h; ++y) {
    // Rows can be padded, so the step is the pitch in bytes, not the width times 4.
    auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      // RGBA32 fixes the order of the bytes in memory on any machine, so p[3] is alpha.
      const Uint8* p = row + x * 4;
      if (p[3] > 0) ++st.visible;
      if (p[3] == 255) {
        ++st.opaque;
        st.r += p[0];
        st.g += p[1];
        st.b += p[2];
      }
    }
  }
  if (st.opaque) {
    st.r /= st.opaque;
    st.g /= st.opaque;
    st.b /= st.opaque;
  }
  return st;
}

// Reads a plain number: width="24" gives 24, while a missing attribute or width="24px" gives 0,
// because the closing quote must follow the digits. The leading \s keeps "width" from matching
// inside "stroke-width".
double attribute(const std::string& tag, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(tag, m, std::regex("\\s" + name + "=\"([0-9.]+)\""))) return 0;
  return std::stod(m[1]);
}

// Cuts from "<svg" up to the first '>', which skips an XML header and keeps attribute() from
// picking up the width of a shape further down.
std::string rootTag(const std::string& text) {
  auto at = text.find("<svg");
  if (at == std::string::npos) return {};
  return text.substr(at, text.find('>', at) - at);
}

// Drawn on purpose as faint glass; everything else has a solid body.
const std::set<std::string> kTranslucent{"tray_bar", "tray_slot"};

class ArtRender : public ::testing::Test {
 protected:
  // Passing 0 asks for no optional codecs; IMG_Init has no flag for SVG.
  static void SetUpTestSuite() { IMG_Init(0); }
};

TEST_F(ArtRender, EveryFileLoadsAtItsNaturalSizeAndDrawsPixels) {
  const auto files = svgFiles();
  // Without this, an empty folder would pass, since the loop would never run.
  ASSERT_FALSE(files.empty()) << "no art below " << artDir();
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string tag = rootTag(readText(file));
    const double w = attribute(tag, "width"), h = attribute(tag, "height");
    Surface s = rgba(IMG_Load(file.c_str()));
    ASSERT_TRUE(s) << IMG_GetError();
    // The sprite registry sizes sprites from width/height; the raster must agree.
    EXPECT_EQ(s->w, int(std::ceil(w)));
    EXPECT_EQ(s->h, int(std::ceil(h)));
    const PixelStats st = stats(s.get());
    // A 100 by 100 picture must show more than 200 of its 10000 pixels.
    EXPECT_GT(st.visible, s->w * s->h / 50) << "next to nothing is drawn";
    if (!kTranslucent.count(file.stem().string())) {
      EXPECT_GT(st.opaque, 0) << "no solid pixel";
    }
  }
}

TEST_F(ArtRender, KeepsToFeaturesTheRasterizerDraws) {
  const std::regex gradient("<(linear|radial)Gradient\\b[^>]*>");
  const std::regex unsupported("<(text|filter|mask|clipPath|style|use|image|pattern|symbol)\\b|\\sclass=|\\sstyle=");
  const std::regex idDef("\\sid=\"([^\"]+)\"");
  const std::regex idUse("url\\(#([^)]+)\\)");
  for (const auto& file : svgFiles()) {
    SCOPED_TRACE(file.filename().string());
    const std::string text = readText(file);
    const std::string tag = rootTag(text);
    // attribute() returns 0 for a missing value or one with a unit, so this demands a plain
    // number.
    EXPECT_GT(attribute(tag, "width"), 0);
    EXPECT_GT(attribute(tag, "height"), 0);
    EXPECT_NE(tag.find("viewBox=\""), std::string::npos);
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, unsupported)) << "uses " << m.str();
    // SVG falls back to bounding-box units when gradientUnits is left out, so a gradient that says
    // nothing fails as well.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), gradient); it != std::sregex_iterator(); ++it)
      EXPECT_NE(it->str().find("gradientUnits=\"userSpaceOnUse\""), std::string::npos)
          << "bounding-box gradients render wrong: " << it->str();
    // The ids are gathered before any reference is checked, so a url(#...) may stand earlier in
    // the file than the gradient it names.
    std::set<std::string> ids;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), idDef); it != std::sregex_iterator(); ++it)
      ids.insert((*it)[1]);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), idUse); it != std::sregex_iterator(); ++it)
      EXPECT_TRUE(ids.count((*it)[1])) << "refers to missing #" << (*it)[1];
  }
}

TEST_F(ArtRender, SpritesTheGameNamesExistOnce) {
  // Keyed by file name without folder or extension, so a GemBlue.svg in two folders counts 2 and
  // fails.
  std::map<std::string, int> stems;
  for (const auto& file : svgFiles()) ++stems[file.stem().string()];
  for (const auto& [stem, count] : stems) EXPECT_EQ(count, 1) << stem << " is in more than one folder";

  // Extra files are allowed; only a name from this list that has no file fails.
  std::vector<std::string> required{"cell",
                                    "cell_hex",
                                    "overlay",
                                    "overlay_hex",
                                    "board_panel",
                                    "board_panel_hex",
                                    "bomb_overlay",
                                    "tray_slot",
                                    "tray_bar",
                                    "background_dark",
                                    "background_light",
                                    "panel",
                                    "badge",
                                    "title_logo",
                                    "title_gems",
                                    "hand_pointer",
                                    "help_frame",
                                    "button_pill",
                                    "button_round",
                                    "mode_card",
                                    "mode_highlight",
                                    "ring",
                                    "glow",
                                    "sparkle",
                                    "bar_frame",
                                    "bar_frame_light",
                                    "bar_fill"};
  // Each gem needs a pair, such as GemBlue and GemBlueHex, and the colour test below loads both by
  // the same suffix.
  for (const char* gem : {"GemBlue", "GemDark", "GemGreen", "GemPink", "GemYellow", "GemRed"}) {
    required.push_back(gem);
    required.push_back(std::string(gem) + "Hex");
  }
  for (const char* colour : {"blue", "green", "orange", "red", "purple"}) {
    required.push_back(std::string("button_pill_") + colour);
    required.push_back(std::string("button_round_") + colour);
  }
  for (const char* icon :
       {"pause",    "play",      "home",     "retry",     "close",        "share",     "rate",      "leaderboard",
        "sound_on", "sound_off", "music_on", "music_off", "theme",        "undo",      "bomb",      "row",
        "column",   "clock",     "crown",    "back",      "mode_classic", "mode_hexa", "mode_boom", "mode_time"})
    required.push_back(std::string("icon_") + icon);
  // count() looks a name up without adding it, and EXPECT carries on after a failure, so one run
  // reports every missing picture.
  for (const auto& name : required) EXPECT_TRUE(stems.count(name)) << "missing " << name;
}

// A gem keeps its id across the two boards, so each hexagonal gem must read as
// the same colour as its square twin and as no other gem.
TEST_F(ArtRender, HexGemsMatchTheirSquareTwinsInColour) {
  const std::vector<std::string> gems{"GemBlue", "GemDark", "GemGreen", "GemPink", "GemYellow", "GemRed"};
  // ASSERT cannot be used in a lambda that returns a value, so a failed load is recorded by EXPECT
  // and zero stats take its place.
  auto meanColour = [](const std::string& name) {
    Surface s = loadSized(artDir() / "gems" / (name + ".svg"), 60, 60);
    EXPECT_TRUE(s) << name << ": " << IMG_GetError();
    return s ? stats(s.get()) : PixelStats{};
  };
  std::vector<PixelStats> square, hex;
  for (const auto& g : gems) {
    square.push_back(meanColour(g));
    hex.push_back(meanColour(g + "Hex"));
  }
  // Straight-line distance in RGB with channels from 0 to 255. Differences of 20, 20 and 10 give
  // the root of 900, which is 30 and just misses the limit below.
  auto distance = [](const PixelStats& a, const PixelStats& b) { return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b); };
  for (size_t i = 0; i < gems.size(); ++i) {
    SCOPED_TRACE(gems[i]);
    for (size_t j = 0; j < gems.size(); ++j) {
      if (j == i) continue;
      EXPECT_LT(distance(hex[i], square[i]), distance(hex[i], square[j])) << "looks more like " << gems[j];
      EXPECT_GT(distance(square[i], square[j]), 30.0) << "hard to tell from " << gems[j];
    }
  }
}

// Lays the pictures out in a grid over a checkerboard of the two colours; passing the same colour
// twice gives a plain background.
void writeSheet(const std::vector<fs::path>& files, const fs::path& out, Uint8 r1, Uint8 g1, Uint8 b1, Uint8 r2,
                Uint8 g2, Uint8 b2) {
  constexpr int kCell = 112, kPad = 8, kCols = 10;
  // Rounds up: 23 files give 32 / 10 = 3 rows and a sheet 3 * 120 + 8 = 368 pixels high.
  const int rows = int(files.size() + kCols - 1) / kCols;
  const int w = kCols * (kCell + kPad) + kPad, h = rows * (kCell + kPad) + kPad;
  Surface sheet(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  ASSERT_TRUE(sheet);
  for (int y = 0; y < h; y += 14)
    for (int x = 0; x < w; x += 14) {
      // Tiles reaching past the right or bottom edge are clipped by SDL_FillRect.
      SDL_Rect tile{x, y, 14, 14};
      const bool odd = (x / 14 + y / 14) % 2;
      SDL_FillRect(sheet.get(), &tile,
                   odd ? SDL_MapRGB(sheet->format, r1, g1, b1) : SDL_MapRGB(sheet->format, r2, g2, b2));
    }
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string tag = rootTag(readText(files[i]));
    const double sw = attribute(tag, "width"), sh = attribute(tag, "height");
    // The longer side fills the cell: 224 by 56 is scaled by 0.5 to 112 by 28. The lower bound of
    // 1 keeps a very thin picture from asking for 0 pixels.
    const double scale = kCell / std::max(sw, sh);
    Surface s = loadSized(files[i], std::max(1, int(sw * scale)), std::max(1, int(sh * scale)));
    // The cell stays empty, and since positions come from i, the other pictures do not shift.
    if (!s) continue;
    SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
    // For i = 23 this is column 3, row 2, so the cell starts at 368, 248.
    const int cx = kPad + int(i % kCols) * (kCell + kPad), cy = kPad + int(i / kCols) * (kCell + kPad);
    // Centres the picture by its real size: one 28 pixels high starts 42 below the top of its
    // cell.
    SDL_Rect dst{cx + (kCell - s->w) / 2, cy + (kCell - s->h) / 2, s->w, s->h};
    SDL_BlitSurface(s.get(), nullptr, sheet.get(), &dst);
  }
  EXPECT_EQ(IMG_SavePNG(sheet.get(), out.c_str()), 0) << IMG_GetError();
  std::cout << "contact sheet: " << out.string() << "\n";
}

TEST_F(ArtRender, ContactSheetOnRequest) {
  const char* where = std::getenv("VARNEL_ART_SHEET");
  if (!where) GTEST_SKIP() << "set VARNEL_ART_SHEET to write contact sheets";
  fs::path dir = where;
  std::error_code ec;
  // The error_code overloads do not throw, so a value that is no folder leads here, and a folder
  // that cannot be made shows up when the PNG is saved.
  if (!fs::is_directory(dir, ec)) dir = fs::temp_directory_path() / "varnel-art";
  fs::create_directories(dir, ec);
  const auto files = svgFiles();
  writeSheet(files, dir / "art_dark.png", 0x1b, 0x1f, 0x3a, 0x1b, 0x1f, 0x3a);
  writeSheet(files, dir / "art_light.png", 0xee, 0xf1, 0xf8, 0xee, 0xf1, 0xf8);
  writeSheet(files, dir / "art_checked.png", 0x80, 0x80, 0x80, 0x60, 0x60, 0x60);
}

}  // namespace
