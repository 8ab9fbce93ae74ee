#include "io/gameinput/SdlApi.h"

namespace {

SdlApi g_sdlTable;

COnDemandLibrary& SdlLibrary() {
  static COnDemandLibrary library = [] {
    SdlApi& t = g_sdlTable;
    return COnDemandLibrary("libSDL2-2.0.so.0", {TW_SDL_CALLS(TW_LIBRARY_CALL)});
  }();
  return library;
}

}  // namespace

bool OpenSdlLibrary() { return SdlLibrary().Open(); }
const SdlApi& Sdl() { return g_sdlTable; }
