/*
 * Reads and writes whole PNG files as SDL surfaces, through SDL_image under Emscripten and through
 * libpng's simplified API elsewhere. Both builds offer the same two functions, which set `why`
 * only on failure. A loaded surface belongs to the caller, who frees it with SDL_FreeSurface.
 */
#include "engine/png_file.h"

#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#else
#include <png.h>
#endif

#include <memory>

namespace plat {

#ifdef __EMSCRIPTEN__

SDL_Surface* loadPng(const std::filesystem::path& file, std::string& why) {
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) why = IMG_GetError();
  return s;
}

bool savePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& why) {
  if (IMG_SavePNG(surface, file.c_str()) == 0) return true;
  why = IMG_GetError();
  return false;
}

#else

namespace {

// libpng requires a zeroed struct with the version set before its first call. The destructor
// releases the reader's state on early returns too.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  std::string why() const { return image.message[0] ? image.message : "not a PNG picture"; }
};

}  // namespace

SDL_Surface* loadPng(const std::filesystem::path& file, std::string& why) {
  PngImage png;
  if (!png_image_begin_read_from_file(&png.image, file.c_str())) {
    why = png.why();
    return nullptr;
  }
  // Bytes B, G, R, A: ARGB8888 on this machine, what textures take as they are.
  png.image.format = PNG_FORMAT_BGRA;
  // The size is known once the header has been read, so the pixels can be decoded straight into
  // the surface.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, int(png.image.width), int(png.image.height), 32, SDL_PIXELFORMAT_BGRA32);
  if (!s) {
    why = SDL_GetError();
    return nullptr;
  }
  if (!png_image_finish_read(&png.image, nullptr, s->pixels, s->pitch, nullptr)) {
    why = png.why();
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool savePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& why) {
  const bool alpha = surface->format->Amask != 0;
  // Byte-ordered formats, the same in memory on every machine.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> bytes(
      SDL_ConvertSurfaceFormat(surface, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24, 0), &SDL_FreeSurface);
  if (!bytes) {
    why = SDL_GetError();
    return false;
  }
  PngImage png;
  png.image.width = png_uint_32(bytes->w);
  png.image.height = png_uint_32(bytes->h);
  png.image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // The pitch matters because SDL may pad rows: five RGB pixels take 15 bytes, but the row can
  // occupy 16.
  if (!png_image_write_to_file(&png.image, file.c_str(), 0, bytes->pixels, bytes->pitch, nullptr)) {
    why = png.why();
    return false;
  }
  return true;
}

#endif

}  // namespace plat
