#pragma once
// libVLC, the media components' library: opened the first time a component asks (see
// platform/base/OnDemandLibrary.h), through this table of the functions the room calls. Call
// OpenVlcLibrary where a component starts its work; Vlc() is the bound table, used only after that
// answered true.
#include <vlc/vlc.h>

#include "platform/base/OnDemandLibrary.h"

#define TW_VLC_CALLS(X) \
  X(libvlc_audio_set_callbacks) \
  X(libvlc_audio_set_format_callbacks) \
  X(libvlc_audio_set_mute) \
  X(libvlc_event_attach) \
  X(libvlc_event_detach) \
  X(libvlc_media_add_option) \
  X(libvlc_media_new_location) \
  X(libvlc_media_new_path) \
  X(libvlc_media_player_event_manager) \
  X(libvlc_media_player_get_position) \
  X(libvlc_media_player_get_state) \
  X(libvlc_media_player_new) \
  X(libvlc_media_player_new_from_media) \
  X(libvlc_media_player_next_frame) \
  X(libvlc_media_player_pause) \
  X(libvlc_media_player_play) \
  X(libvlc_media_player_release) \
  X(libvlc_media_player_set_media) \
  X(libvlc_media_player_stop) \
  X(libvlc_media_release) \
  X(libvlc_new) \
  X(libvlc_release) \
  X(libvlc_retain) \
  X(libvlc_video_get_size) \
  X(libvlc_video_set_callbacks) \
  X(libvlc_video_set_format) \
  X(libvlc_video_set_format_callbacks)

struct VlcApi {
  TW_VLC_CALLS(TW_LIBRARY_MEMBER)
};

// Opens the library and binds the table on the first call (serialised); false when the library
// cannot be opened or lacks a function (reported once in the debug output).
bool OpenVlcLibrary();
// The bound table.
const VlcApi& Vlc();
