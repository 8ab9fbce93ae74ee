#pragma once
// libmpg123, the MP3 decoder of the wave file readers: opened the first time an MP3 file is read
// (see platform/base/OnDemandLibrary.h), through this table of the functions the reader calls, so
// that a schematic without MP3 files never maps it. Mpg123() is the bound table, used only after
// OpenMpg123Library answered true.
#include <mpg123.h>

#include "platform/base/OnDemandLibrary.h"

#define TW_MPG123_CALLS(X) \
  X(mpg123_decode_frame) \
  X(mpg123_delete) \
  X(mpg123_feed) \
  X(mpg123_format) \
  X(mpg123_format_none) \
  X(mpg123_getformat) \
  X(mpg123_init) \
  X(mpg123_new) \
  X(mpg123_open_feed) \
  X(mpg123_param) \
  X(mpg123_rates)

struct Mpg123Api {
  TW_MPG123_CALLS(TW_LIBRARY_MEMBER)
};

// Opens the library and binds the table on the first call (serialised); false when the library
// cannot be opened or lacks a function (reported once in the debug output).
bool OpenMpg123Library();
// The bound table.
const Mpg123Api& Mpg123();
