#pragma once
// ALSA (libasound), under the sound service, the MIDI devices and the DirectSound-shaped device
// layer: opened the first time one of them asks (see OnDemandLibrary.h), through this table of the
// functions they call, so that a plug-in that plays no sound file and opens no device never maps
// it. Alsa() is the bound table, used only after OpenAlsaLibrary answered true.
#include <alsa/asoundlib.h>

#include <cstring>

#include "platform/base/OnDemandLibrary.h"

#define TW_ALSA_CALLS(X)                 \
  X(snd_device_name_free_hint)           \
  X(snd_device_name_get_hint)            \
  X(snd_device_name_hint)                \
  X(snd_lib_error_set_handler)           \
  X(snd_midi_event_decode)               \
  X(snd_midi_event_encode)               \
  X(snd_midi_event_free)                 \
  X(snd_midi_event_new)                  \
  X(snd_midi_event_no_status)            \
  X(snd_midi_event_reset_encode)         \
  X(snd_pcm_avail_update)                \
  X(snd_pcm_close)                       \
  X(snd_pcm_delay)                       \
  X(snd_pcm_drain)                       \
  X(snd_pcm_drop)                        \
  X(snd_pcm_hw_params)                   \
  X(snd_pcm_hw_params_any)               \
  X(snd_pcm_hw_params_set_access)        \
  X(snd_pcm_hw_params_set_buffer_size_near) \
  X(snd_pcm_hw_params_set_channels)      \
  X(snd_pcm_hw_params_set_format)        \
  X(snd_pcm_hw_params_set_period_size_near) \
  X(snd_pcm_hw_params_set_rate)          \
  X(snd_pcm_hw_params_sizeof)            \
  X(snd_pcm_hw_params_test_channels)     \
  X(snd_pcm_nonblock)                    \
  X(snd_pcm_open)                        \
  X(snd_pcm_prepare)                     \
  X(snd_pcm_readi)                       \
  X(snd_pcm_recover)                     \
  X(snd_pcm_set_params)                  \
  X(snd_pcm_start)                       \
  X(snd_pcm_state)                       \
  X(snd_pcm_sw_params)                   \
  X(snd_pcm_sw_params_current)           \
  X(snd_pcm_sw_params_set_start_threshold) \
  X(snd_pcm_sw_params_sizeof)            \
  X(snd_pcm_writei)                      \
  X(snd_seq_client_id)                   \
  X(snd_seq_client_info_get_client)      \
  X(snd_seq_client_info_set_client)      \
  X(snd_seq_client_info_sizeof)          \
  X(snd_seq_close)                       \
  X(snd_seq_connect_from)                \
  X(snd_seq_connect_to)                  \
  X(snd_seq_create_simple_port)          \
  X(snd_seq_event_input)                 \
  X(snd_seq_event_output_direct)         \
  X(snd_seq_nonblock)                    \
  X(snd_seq_open)                        \
  X(snd_seq_poll_descriptors)            \
  X(snd_seq_poll_descriptors_count)      \
  X(snd_seq_port_info_get_capability)    \
  X(snd_seq_port_info_get_name)          \
  X(snd_seq_port_info_get_port)          \
  X(snd_seq_port_info_set_client)        \
  X(snd_seq_port_info_set_port)          \
  X(snd_seq_port_info_sizeof)            \
  X(snd_seq_query_next_client)           \
  X(snd_seq_query_next_port)             \
  X(snd_seq_set_client_name)             \
  X(snd_strerror)

struct AlsaApi {
  TW_ALSA_CALLS(TW_LIBRARY_MEMBER)
};

// Opens the library and binds the table on the first call (serialised); false when the library
// cannot be opened or lacks a function (reported once in the debug output).
bool OpenAlsaLibrary();
// The bound table.
const AlsaApi& Alsa();

// ALSA's own *_alloca macros call the library's size functions directly: this form takes the size
// from the table. `TW_ALSA_ALLOCA(snd_pcm_hw_params, &params)` gives params a zeroed record on the
// caller's stack.
#define TW_ALSA_ALLOCA(type, ptr)                                     \
  do {                                                                \
    const size_t tw_alsa_size = Alsa().type##_sizeof();               \
    *(ptr) = static_cast<type##_t*>(__builtin_alloca(tw_alsa_size)); \
    std::memset(*(ptr), 0, tw_alsa_size);                             \
  } while (0)
