#pragma once
// The sound service: plays a sound file, or stops the one playing, in the shape of the platform's
// PlaySoundA. One backend answers every call: a recorder in tests, otherwise the WAV player that
// streams PCM WAV files to the default ALSA device on a worker thread (silent without a device).
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// Flags of PlaySoundA that the service honours.
enum : unsigned {
  SND_SYNC = 0x0,
  SND_ASYNC = 0x1,
  SND_NODEFAULT = 0x2,
  SND_LOOP = 0x8,
  SND_FILENAME = 0x20000,
};

struct SoundRequest {
  std::string path;  // empty: stop any sound
  unsigned flags = 0;
};

class ISoundBackend {
 public:
  virtual ~ISoundBackend() = default;
  // True when the sound started (or, for a stop, always).
  virtual bool Play(const SoundRequest& request) = 0;
};

// Installs a backend (null restores the default) and returns the previous one.
ISoundBackend* SetSoundBackend(ISoundBackend* backend);

// Plays the file (a path; no search) with the flags; a null or empty path stops any sound. With
// SND_ASYNC the call returns at once, else once the sound has ended; SND_LOOP repeats it until
// the next call.
bool PlaySoundA(const char* path, unsigned flags);

// Test backend: records every call and answers true.
class SoundRecorder : public ISoundBackend {
 public:
  SoundRecorder();
  ~SoundRecorder() override;
  bool Play(const SoundRequest& request) override;
  std::vector<SoundRequest> Requests() const;
  void Clear();

 private:
  mutable std::mutex m_mutex;
  std::vector<SoundRequest> m_requests;
  ISoundBackend* m_previous;
};
