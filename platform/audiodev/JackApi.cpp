/*
 * Instantiates the on-demand table for libjack.so.0 behind OpenJackLibrary and Jack.
 */
#include "platform/audiodev/JackApi.h"

TW_ON_DEMAND_TABLE(JackApi, TW_JACK_CALLS, "libjack.so.0", OpenJackLibrary, Jack)
