#pragma once
// libVLC as this system uses it: the checks of the video and audio families (libVLC opens on the
// first check; a family is there when its plug-ins are in libVLC's plug-in folder) and how a media text opens.
#include <string>
#include <vector>

struct libvlc_instance_t;
struct libvlc_media_t;
struct libvlc_media_player_t;
struct libvlc_event_t;

// libVLC's plug-in folder (beside the library: <libdir>/vlc/plugins), or "" when unknown.
std::string VlcPluginFolder();
// True when every plug-in "lib<name>_plugin.so" is somewhere below the plug-in folder.
bool VlcPluginsPresent(const std::vector<std::string>& names);
// A libVLC instance made with these arguments, or null when libVLC is missing or refuses them. The
// first instance of the process is kept to its end (see the definition).
libvlc_instance_t* NewVlcInstance(int count, const char* const* arguments);
// A "scheme://" text opens as a location; anything else as a file path.
libvlc_media_t* NewVlcMedia(libvlc_instance_t* instance, const std::string& text);
// Calls back on libVLC's event thread when the player's media ends or fails (the player reports a
// stopped state from then on); true when watched. A watched player must be unwatched (once) before
// it stops or goes; once UnwatchVlcEnd has returned, no call runs.
using VlcEndCall = void (*)(const libvlc_event_t* event, void* data);
bool WatchVlcEnd(libvlc_media_player_t* player, VlcEndCall call, void* data);
void UnwatchVlcEnd(libvlc_media_player_t* player, VlcEndCall call, void* data);
// Installs the loaders of the two VLC checks.
void RegisterVlcFamilies();
