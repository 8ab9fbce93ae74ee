#pragma once
// A libVLC instance with one media player, for the video input.
#include <string>

struct libvlc_instance_t;
struct libvlc_media_t;
struct libvlc_media_player_t;

class CVlcPlayer {
 public:
  CVlcPlayer();
  ~CVlcPlayer();
  CVlcPlayer(const CVlcPlayer&) = delete;
  CVlcPlayer& operator=(const CVlcPlayer&) = delete;

  bool IsValid() const { return m_player != nullptr; }
  // Sets the media of the text (a path, or a "scheme://" location); false when none came.
  bool Open(const std::string& text);
  void Play();
  void Pause();  // toggles
  void Stop();
  void NextFrame();
  void SetMute(bool mute);
  bool IsPlaying() const;
  bool IsPaused() const;
  float GetPosition() const;
  libvlc_media_player_t* Native() const { return m_player; }

 private:
  libvlc_instance_t* m_instance = nullptr;
  libvlc_media_t* m_media = nullptr;
  libvlc_media_player_t* m_player = nullptr;
};

// Plays the media muted until its picture size is known (polled every 10 ms for at most 30 s);
// its video output is refused, so no picture is drawn. True when both sides are at least 1.
bool ProbeVlcVideoSize(const std::string& text, unsigned* width, unsigned* height);
