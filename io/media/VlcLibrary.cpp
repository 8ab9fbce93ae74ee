#include "io/media/VlcLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "io/base/DllChecks.h"
#include "io/media/VlcApi.h"

std::string VlcPluginFolder() {
  Dl_info info{};
  if (!OpenVlcLibrary()) return std::string();
  if (!::dladdr(reinterpret_cast<void*>(Vlc().libvlc_new), &info) || !info.dli_fname) return std::string();
  std::error_code error;
  const std::filesystem::path library = std::filesystem::canonical(info.dli_fname, error);
  if (error) return std::string();
  return (library.parent_path() / "vlc" / "plugins").string();
}

bool VlcPluginsPresent(const std::vector<std::string>& names) {
  const std::string folder = VlcPluginFolder();
  if (folder.empty()) return false;
  std::vector<bool> found(names.size(), false);
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string file = it->path().filename().string();
    for (size_t k = 0; k < names.size(); ++k) {
      if (file == "lib" + names[k] + "_plugin.so") found[k] = true;
    }
  }
  for (bool f : found) {
    if (!f) return false;
  }
  return !error;
}

namespace {

// The instance kept for the process; stored, never read (volatile keeps the store, so the leak
// check finds what the instance holds).
libvlc_instance_t* volatile g_keptInstance = nullptr;

}  // namespace

libvlc_instance_t* NewVlcInstance(int count, const char* const* arguments) {
  if (!OpenVlcLibrary()) return nullptr;
  libvlc_instance_t* instance = Vlc().libvlc_new(count, arguments);
  // libVLC unloads its plug-ins with its last instance: every play would load them all again, and
  // what a plug-in made once for the process would be cut loose. One reference to the first
  // instance is kept for the life of the process, as the library itself is.
  static std::once_flag once;
  if (instance) {
    std::call_once(once, [instance] {
      Vlc().libvlc_retain(instance);
      g_keptInstance = instance;
    });
  }
  return instance;
}

libvlc_media_t* NewVlcMedia(libvlc_instance_t* instance, const std::string& text) {
  if (!instance || text.empty()) return nullptr;
  if (text.find("://") != std::string::npos) return Vlc().libvlc_media_new_location(instance, text.c_str());
  return Vlc().libvlc_media_new_path(instance, text.c_str());
}

namespace {

constexpr libvlc_event_type_t kEndEvents[] = {libvlc_MediaPlayerEndReached, libvlc_MediaPlayerEncounteredError};

}  // namespace

bool WatchVlcEnd(libvlc_media_player_t* player, VlcEndCall call, void* data) {
  libvlc_event_manager_t* events = player ? Vlc().libvlc_media_player_event_manager(player) : nullptr;
  if (!events) return false;
  // Both or neither: a detach of a call that is not attached ends the process.
  if (Vlc().libvlc_event_attach(events, kEndEvents[0], call, data) != 0) return false;
  if (Vlc().libvlc_event_attach(events, kEndEvents[1], call, data) != 0) {
    Vlc().libvlc_event_detach(events, kEndEvents[0], call, data);
    return false;
  }
  return true;
}

void UnwatchVlcEnd(libvlc_media_player_t* player, VlcEndCall call, void* data) {
  libvlc_event_manager_t* events = player ? Vlc().libvlc_media_player_event_manager(player) : nullptr;
  if (!events) return;
  // libVLC calls back under the event manager's lock, which the detach takes: no call runs after it.
  for (libvlc_event_type_t type : kEndEvents) Vlc().libvlc_event_detach(events, type, call, data);
}

namespace {

// The video output wrapper of older versions is part of VLC 3's core and has no file of its own.
bool VlcVideoPresent() {
  static std::atomic<int> known{-1};
  if (known < 0) known = OpenVlcLibrary() && VlcPluginsPresent({"au", "avcodec", "filesystem", "swscale", "vmem"}) ? 1 : 0;
  return known == 1;
}

bool VlcAudioPresent() {
  static std::atomic<int> known{-1};
  if (known < 0) {
    known = OpenVlcLibrary() && VlcPluginsPresent({"au", "filesystem", "amem"}) ? 1 : 0;
  }
  return known == 1;
}

}  // namespace

void RegisterVlcFamilies() {
  SetDllFamilyLoader(DllCheck::VlcVideo, &VlcVideoPresent);
  SetDllFamilyLoader(DllCheck::VlcAudio, &VlcAudioPresent);
}
