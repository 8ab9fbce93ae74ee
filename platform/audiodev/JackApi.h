#pragma once
// JACK, under the ASIO-shaped driver: opened the first time the driver starts (see
// platform/base/OnDemandLibrary.h), through this table of the functions the driver calls, so that
// a plug-in, which plays through its host, never maps it. Jack() is the bound table, used only
// after OpenJackLibrary answered true.
#include <jack/jack.h>

#include "platform/base/OnDemandLibrary.h"

#define TW_JACK_CALLS(X)         \
  X(jack_activate)               \
  X(jack_client_close)           \
  X(jack_client_open)            \
  X(jack_deactivate)             \
  X(jack_get_buffer_size)        \
  X(jack_get_sample_rate)        \
  X(jack_port_get_buffer)        \
  X(jack_port_register)          \
  X(jack_set_buffer_size_callback) \
  X(jack_set_process_callback)

struct JackApi {
  TW_JACK_CALLS(TW_LIBRARY_MEMBER)
};

// Opens the library and binds the table on the first call (serialised); false when the library
// cannot be opened or lacks a function (reported once in the debug output).
bool OpenJackLibrary();
// The bound table.
const JackApi& Jack();
