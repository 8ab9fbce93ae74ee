#pragma once
// SDL2, the game controllers' library: opened the first time a component asks (see
// platform/base/OnDemandLibrary.h), through this table of the functions the room calls. Call
// OpenSdlLibrary where a component starts its work; Sdl() is the bound table, used only after that
// answered true.
#include <SDL.h>

#include "platform/base/OnDemandLibrary.h"

#define TW_SDL_CALLS(X) \
  X(SDL_GameControllerClose) \
  X(SDL_GameControllerGetAttached) \
  X(SDL_GameControllerGetAxis) \
  X(SDL_GameControllerGetButton) \
  X(SDL_GameControllerOpen) \
  X(SDL_GameControllerRumble) \
  X(SDL_GameControllerUpdate) \
  X(SDL_GetTicks64) \
  X(SDL_InitSubSystem) \
  X(SDL_IsGameController) \
  X(SDL_JoystickClose) \
  X(SDL_JoystickGetAttached) \
  X(SDL_JoystickGetAxis) \
  X(SDL_JoystickGetButton) \
  X(SDL_JoystickGetDeviceGUID) \
  X(SDL_JoystickGetDeviceInstanceID) \
  X(SDL_JoystickGetHat) \
  X(SDL_JoystickNameForIndex) \
  X(SDL_JoystickNumAxes) \
  X(SDL_JoystickNumButtons) \
  X(SDL_JoystickNumHats) \
  X(SDL_JoystickOpen) \
  X(SDL_JoystickPathForIndex) \
  X(SDL_JoystickUpdate) \
  X(SDL_NumJoysticks) \
  X(SDL_SetHint)

struct SdlApi {
  TW_SDL_CALLS(TW_LIBRARY_MEMBER)
};

// Opens the library and binds the table on the first call (serialised); false when the library
// cannot be opened or lacks a function (reported once in the debug output).
bool OpenSdlLibrary();
// The bound table.
const SdlApi& Sdl();
