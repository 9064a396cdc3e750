/*
 * Reads the piece catalogues and the hexagonal board's lines into one shared object. The first
 * loadCatalogues call does the reading and must come before catalogues() is of use, since that
 * returns the object as it stands, empty until then. Failures gather in its `problem` text, which
 * assetProblem passes on.
 */
#include "templates/catalogues.h"

#include "engine/assets.h"
#include "engine/log.h"

namespace varnel {

namespace {
Catalogues g_catalogues;
bool g_loaded = false;

}  // namespace

const Catalogues& loadCatalogues(const plat::Assets& assets) {
  if (g_loaded) return g_catalogues;
  // Set before reading, so a failed load is not tried again: later calls return the same object
  // and problem, whatever assets they pass.
  g_loaded = true;
  auto fail = [&](const std::string& what, const std::string& error) {
    const std::string line = what + " in " + assets.root().string() + " cannot be used: " + error;
    plat::Log::error(line);
    if (!g_catalogues.problem.empty()) g_catalogues.problem += "\n";
    g_catalogues.problem += line;
  };
  std::string error;
  auto square = loadCatalogue(assets.path("pieces/square.xml"), &error);
  // A catalogue that loads but holds no pieces is a failure too, with its own words in place of
  // `error`.
  if (square && !square->empty())
    g_catalogues.square = std::move(*square);
  else
    fail("The square piece catalogue pieces/square.xml", square ? "it has no pieces" : error);
  auto hex = loadCatalogue(assets.path("pieces/hex.xml"), &error);
  if (hex && !hex->empty())
    g_catalogues.hex = std::move(*hex);
  else
    fail("The hexagonal piece catalogue pieces/hex.xml", hex ? "it has no pieces" : error);
  auto layout = loadHexLayout(assets.path("boards/hex.xml"), &error);
  if (layout)
    g_catalogues.hexLayout = std::move(*layout);
  else
    fail("The hexagonal board's lines boards/hex.xml", error);
  for (Shape& s : g_catalogues.square) s.prepare();
  for (Shape& s : g_catalogues.hex) s.prepare();
  return g_catalogues;
}

const Catalogues& catalogues() { return g_catalogues; }

std::string assetProblem(const plat::Assets& assets) {
  if (!assets.found()) return assets.problem();
  return loadCatalogues(assets).problem;
}

}  // namespace varnel
