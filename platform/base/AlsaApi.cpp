/*
 * Instantiates the on-demand table for libasound.so.2 behind OpenAlsaLibrary and Alsa.
 */
#include "platform/base/AlsaApi.h"

TW_ON_DEMAND_TABLE(AlsaApi, TW_ALSA_CALLS, "libasound.so.2", OpenAlsaLibrary, Alsa)
