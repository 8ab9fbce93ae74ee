/*
 * Instantiates the libmpg123 function table and its two access functions.
 */
#include "audio/wavefile/Mpg123Api.h"

TW_ON_DEMAND_TABLE(Mpg123Api, TW_MPG123_CALLS, "libmpg123.so.0", OpenMpg123Library, Mpg123)
