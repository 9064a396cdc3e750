#include "templates/catalogues.h"

#include <algorithm>

#include "platform/assets.h"
#include "platform/log.h"

namespace varnel {

namespace {
Catalogues g_catalogues;
bool g_loaded = false;

std::vector<Shape> fallbackShapes() {
  std::vector<Shape> s;
  s.push_back(Shape::make("Single", 4, {{0, 0}}));
  s.push_back(Shape::make("BarH2", 6, {{0, 0}, {0, 1}}));
  s.push_back(Shape::make("BarV2", 6, {{0, 0}, {1, 0}}));
  return s;
}

HexLayout fallbackHexLayout() {
  HexLayout h;
  for (int k = -4; k <= 4; ++k) h.column1List.push_back({std::max(0, -k), 1, std::max(0, k), 1, 8, 8});
  for (int c = 0; c <= 8; ++c) h.column2List.push_back({0, 1, c, 0, 8, 8});
  return h;
}
}  // namespace

const Catalogues& loadCatalogues(const plat::Assets& assets) {
  if (g_loaded) return g_catalogues;
  g_loaded = true;
  std::string error;
  auto square = loadCatalogue(assets.path("pieces/square.xml"), &error);
  if (square && !square->empty()) {
    g_catalogues.square = std::move(*square);
  } else {
    plat::Log::error("Square piece catalogue unusable, playing with a small built-in set: " + error);
    g_catalogues.square = fallbackShapes();
  }
  auto hex = loadCatalogue(assets.path("pieces/hex.xml"), &error);
  if (hex && !hex->empty()) {
    g_catalogues.hex = std::move(*hex);
  } else {
    plat::Log::error("Hexagonal piece catalogue unusable, playing with a small built-in set: " + error);
    g_catalogues.hex = fallbackShapes();
  }
  auto layout = loadHexLayout(assets.path("boards/hex.xml"), &error);
  if (layout) {
    g_catalogues.hexLayout = std::move(*layout);
  } else {
    plat::Log::error("Hexagonal board lines unusable, using the built-in ones: " + error);
    g_catalogues.hexLayout = fallbackHexLayout();
  }
  for (Shape& s : g_catalogues.square) s.prepare();
  for (Shape& s : g_catalogues.hex) s.prepare();
  return g_catalogues;
}

const Catalogues& catalogues() { return g_catalogues; }

}  // namespace varnel
