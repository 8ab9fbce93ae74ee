/*
 * Instantiates the SDL function table that OpenSdlLibrary binds and Sdl returns.
 */
#include "io/gameinput/SdlApi.h"

TW_ON_DEMAND_TABLE(SdlApi, TW_SDL_CALLS, "libSDL2-2.0.so.0", OpenSdlLibrary, Sdl)
