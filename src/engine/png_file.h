#pragma once
// PNG pictures read and written whole: screenshots, the window's icon and
// any PNG sprite. On the desktop through libpng itself: SDL_image's general
// loader would bring every format it knows (and their libraries) into each
// start, where the game needs only its SVG rasterizer.
#include <SDL.h>

#include <filesystem>
#include <string>

namespace plat {

// A new surface (ARGB8888) of the picture, or null with why.
SDL_Surface* loadPng(const std::filesystem::path& file, std::string& why);
// The surface as a PNG file (without its alpha when it has none); false with why.
bool savePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& why);

}  // namespace plat
