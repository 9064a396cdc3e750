#include "engine/sdl_libs.h"

#include <SDL_loadso.h>

#include <mutex>
#include <string>

#include "engine/log.h"

namespace plat {

namespace {

#ifndef __EMSCRIPTEN__
// Fills every call of table from the shared library file; false (logged) on
// anything missing.
template <typename Table>
bool load(Table& table, const char* file, void (*fill)(Table&, void*, bool&)) {
  void* handle = SDL_LoadObject(file);
  if (!handle) {
    Log::error(std::string("Cannot load ") + file + ": " + SDL_GetError());
    return false;
  }
  bool complete = true;
  fill(table, handle, complete);
  if (!complete) {
    Log::error(std::string("Cannot load ") + file + ": " + SDL_GetError());
    return false;
  }
  // The library stays for the rest of the run: its fonts and sounds may be
  // freed as late as the program's own exit.
  return true;
}

#define VARNEL_FIND_CALL(name)                                                       \
  table.name = reinterpret_cast<decltype(&::name)>(SDL_LoadFunction(handle, #name)); \
  complete = complete && table.name;
#endif

#define VARNEL_LINKED_CALL(name) table.name = &::name;

}  // namespace

const FontLibrary* fontLibrary() {
  static FontLibrary table;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
#ifdef __EMSCRIPTEN__
    VARNEL_TTF_CALLS(VARNEL_LINKED_CALL)
    ok = true;
#else
    ok = load<FontLibrary>(table, "libSDL2_ttf-2.0.so.0", [](FontLibrary& table, void* handle, bool& complete) {
      VARNEL_TTF_CALLS(VARNEL_FIND_CALL)
    });
#endif
  });
  return ok ? &table : nullptr;
}

const MixerLibrary* mixerLibrary() {
  static MixerLibrary table;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
#ifdef __EMSCRIPTEN__
    VARNEL_MIXER_CALLS(VARNEL_LINKED_CALL)
    ok = true;
#else
    ok = load<MixerLibrary>(table, "libSDL2_mixer-2.0.so.0", [](MixerLibrary& table, void* handle, bool& complete) {
      VARNEL_MIXER_CALLS(VARNEL_FIND_CALL)
    });
#endif
  });
  return ok ? &table : nullptr;
}

}  // namespace plat
