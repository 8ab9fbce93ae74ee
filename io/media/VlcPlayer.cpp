/*
 * Drives one libVLC player and, separately, finds a media's picture size by playing it briefly.
 * The class makes its instance and player together; without a player, its calls do nothing and its
 * queries answer false or 0. Open sets the media that Play then starts. The size probe shares no
 * object with the class: it makes an instance and player of its own, polls them and releases both.
 */
#include "io/media/VlcPlayer.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "io/media/VlcApi.h"
#include "io/media/VlcLibrary.h"

namespace {

// Written by libVLC's thread while the probe's loop reads it, hence the atomics.
struct SProbe {
  std::atomic<unsigned> width{0};
  std::atomic<unsigned> height{0};
};

void* NoBuffer(void*, void** planes) {
  *planes = nullptr;
  return nullptr;
}
void NothingUnlocked(void*, void*, void* const*) {}

// The video output asks for a picture format: the size is noted and the output refused, so that no
// picture is ever drawn (the probe has no buffer to draw into).
unsigned NoteSizeAndRefuse(void** opaque, char*, unsigned* width, unsigned* height, unsigned*, unsigned*) {
  // libVLC passes the address of the opaque pointer given to libvlc_video_set_callbacks, so one
  // dereference yields the probe.
  auto* probe = static_cast<SProbe*>(*opaque);
  probe->height = *height;
  probe->width = *width;
  return 0;
}

}  // namespace

CVlcPlayer::CVlcPlayer() {
  // The sound plays nowhere (it can only be muted): no sound server is asked for.
  const char* const arguments[] = {"-I", "dummy", "--ignore-config", "--no-video-title-show", "--aout=adummy"};
  // The count must match the array: five entries here, four in the probe.
  m_instance = NewVlcInstance(5, arguments);
  if (m_instance) m_player = Vlc().libvlc_media_player_new(m_instance);
}

CVlcPlayer::~CVlcPlayer() {
  if (m_media) Vlc().libvlc_media_release(m_media);
  if (m_player) Vlc().libvlc_media_player_release(m_player);
  if (m_instance) Vlc().libvlc_release(m_instance);
}

bool CVlcPlayer::Open(const std::string& text) {
  if (!m_player) return false;
  // This drops only our reference; the player holds its own to the media it has. If the new media
  // fails, m_media is left null, so the destructor releases nothing twice.
  if (m_media) Vlc().libvlc_media_release(m_media);
  m_media = NewVlcMedia(m_instance, text);
  if (m_media) Vlc().libvlc_media_player_set_media(m_player, m_media);
  return m_media != nullptr;
}

void CVlcPlayer::Play() {
  if (m_player) Vlc().libvlc_media_player_play(m_player);
}
void CVlcPlayer::Pause() {
  if (m_player) Vlc().libvlc_media_player_pause(m_player);
}
void CVlcPlayer::Stop() {
  if (m_player) Vlc().libvlc_media_player_stop(m_player);
}
void CVlcPlayer::NextFrame() {
  if (m_player) Vlc().libvlc_media_player_next_frame(m_player);
}
void CVlcPlayer::SetMute(bool mute) {
  if (m_player) Vlc().libvlc_audio_set_mute(m_player, mute ? 1 : 0);
}
bool CVlcPlayer::IsPlaying() const { return m_player && Vlc().libvlc_media_player_get_state(m_player) == libvlc_Playing; }
bool CVlcPlayer::IsPaused() const { return m_player && Vlc().libvlc_media_player_get_state(m_player) == libvlc_Paused; }
float CVlcPlayer::GetPosition() const { return m_player ? Vlc().libvlc_media_player_get_position(m_player) : 0.0f; }

bool ProbeVlcVideoSize(const std::string& text, unsigned* width, unsigned* height) {
  *width = *height = 0;
  const char* const arguments[] = {"-I", "dummy", "--ignore-config", "--aout=adummy"};
  libvlc_instance_t* instance = NewVlcInstance(4, arguments);
  if (!instance) return false;
  libvlc_media_t* media = NewVlcMedia(instance, text);
  libvlc_media_player_t* player = media ? Vlc().libvlc_media_player_new_from_media(media) : nullptr;
  if (player) {
    SProbe probe;
    // libVLC uses the format callbacks only together with these picture callbacks, so they are set
    // although no picture is drawn.
    Vlc().libvlc_video_set_callbacks(player, &NoBuffer, &NothingUnlocked, nullptr, &probe);
    Vlc().libvlc_video_set_format_callbacks(player, &NoteSizeAndRefuse, nullptr);
    Vlc().libvlc_audio_set_mute(player, 1);
    Vlc().libvlc_media_player_play(player);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      unsigned w = 0, h = 0;
      // Zero means success here. Until the player knows its video track, the size noted by the
      // format callback stands in.
      if (Vlc().libvlc_video_get_size(player, 0, &w, &h) == 0 && h != 0) {
        *width = w;
        *height = h;
      } else {
        *width = probe.width;
        *height = probe.height;
      }
      if (*height != 0 || *width != 0 || std::chrono::steady_clock::now() > end) break;
      // The player has not ended with nothing to show.
      const libvlc_state_t state = Vlc().libvlc_media_player_get_state(player);
      if (state == libvlc_Error || state == libvlc_Ended) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The probe is on this block's stack and libVLC's threads write to it, so the player must stop
    // before the block ends.
    Vlc().libvlc_media_player_stop(player);
    Vlc().libvlc_media_player_release(player);
  }
  if (media) Vlc().libvlc_media_release(media);
  Vlc().libvlc_release(instance);
  // One known side ends the loop but is not enough: 640 x 0 answers false, as does a time-out with
  // 0 x 0.
  return *width >= 1 && *height >= 1;
}
