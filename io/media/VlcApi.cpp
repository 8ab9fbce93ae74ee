/*
 * Defines OpenVlcLibrary and Vlc over the listed calls of libvlc.so.5.
 */
#include "io/media/VlcApi.h"

TW_ON_DEMAND_TABLE(VlcApi, TW_VLC_CALLS, "libvlc.so.5", OpenVlcLibrary, Vlc)
