// The browser's languages, for the browser build only.
#include <emscripten.h>

#include "engine/languages.h"

namespace plat {

namespace {

// navigator.languages joined by commas, into `out` (cut to `size` bytes).
EM_JS(void, webLanguages, (char* out, int size), {
  var list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
  stringToUTF8(list.join(','), out, size);
});

}  // namespace

std::vector<std::string> Languages::systemWanted() {
  char buffer[512] = {};
  webLanguages(buffer, int(sizeof buffer));
  return fromBrowser(buffer);
}

}  // namespace plat
