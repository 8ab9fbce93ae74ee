/*
 * Defines the on-demand loader that fills the cwiid function table.
 */
#include "io/wii/CwiidApi.h"

TW_ON_DEMAND_TABLE(CwiidApi, TW_CWIID_CALLS, "libcwiid.so.1", OpenCwiidLibrary, Cwiid)
