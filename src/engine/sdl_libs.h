#pragma once
// SDL_ttf and SDL_mixer, loaded when first needed. Each brings a long chain
// of libraries (the fonts' shaping, every music decoder and their own
// dependencies); linked to the program, all of them would be mapped and
// their symbols looked up before main, at every start and in every headless
// run, though a window's first picture needs only the fonts and no run
// before it needs sound. The browser build links both in, and these tables
// point at them.
#include <SDL_mixer.h>
#include <SDL_ttf.h>

namespace plat {

// clang-format off
#define VARNEL_TTF_CALLS(F) \
  F(TTF_Init) F(TTF_Quit) F(TTF_OpenFontRW) F(TTF_CloseFont) F(TTF_SetFontStyle) \
  F(TTF_SizeUTF8) F(TTF_FontLineSkip) F(TTF_FontAscent) F(TTF_RenderUTF8_Blended) \
  F(TTF_RenderUTF8_Blended_Wrapped)

#define VARNEL_MIXER_CALLS(F) \
  F(Mix_Init) F(Mix_Quit) F(Mix_OpenAudio) F(Mix_CloseAudio) F(Mix_AllocateChannels) \
  F(Mix_LoadWAV_RW) F(Mix_FreeChunk) F(Mix_LoadMUS) F(Mix_FreeMusic) F(Mix_PlayChannelTimed) \
  F(Mix_HaltChannel) F(Mix_PlayMusic) F(Mix_HaltMusic) F(Mix_PauseMusic) F(Mix_ResumeMusic) \
  F(Mix_PlayingMusic) F(Mix_Volume) F(Mix_VolumeMusic) F(Mix_OpenAudioDevice) F(Mix_SetPostMix) F(Mix_QuerySpec)
// clang-format on

#define VARNEL_LIB_CALL(name) decltype(&::name) name = nullptr;
struct FontLibrary {
  VARNEL_TTF_CALLS(VARNEL_LIB_CALL)
};
struct MixerLibrary {
  VARNEL_MIXER_CALLS(VARNEL_LIB_CALL)
};
#undef VARNEL_LIB_CALL

// Loaded once, from any thread (a caller while another loads waits for it);
// null, logged once, when the library or one of its calls is missing. Errors
// of either library are SDL's: SDL_GetError().
const FontLibrary* fontLibrary();
const MixerLibrary* mixerLibrary();

}  // namespace plat
