#pragma once
// The video input: plays a file through libVLC and offers its pictures as a bitmap and a 4-channel
// matrix on output 0, continuously or one per request, with state and position. libVLC's decoding
// thread only writes the frame store's buffers and posts events; the rest runs on the UI thread.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/runtime/SyncInst.h"
#include "io/vision/VisionImage.h"

class CVlcPlayer;
class CInstVlcVideoStreamIn;
namespace Gdiplus {
class Bitmap;
}

namespace VlcVideoPins {
namespace In {
enum : int { kPath, kUnused1, kUnused2, kOpen, kNextFrame, kPause, kStop, kOnRequest, kRequest, kMute };
}
namespace Out { enum : int { kPicture, kState, kPosition }; }
}  // namespace VlcVideoPins

// The buffers libVLC draws into: pictures nobody asked for go to the spare one.
struct SVlcFrameStore {
  std::vector<uint8_t> front;
  std::vector<uint8_t> spare;
  std::mutex mutex;
  CInstVlcVideoStreamIn* owner = nullptr;
};

class CInstVlcVideoStreamIn : public CSyncInst {
 public:
  static constexpr int kMaxWidth = 1600;
  static constexpr int kMaxHeight = 1200;
  // Code of the event posted when the media has ended or failed (a picture posts code 0).
  static constexpr int32_t kEndEvent = 1;

  CInstVlcVideoStreamIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstVlcVideoStreamIn() override;

  DllFamily GetRequiredDlls() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnSyncEvent(SyncEvent* event) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int o) override;
  CVisionImage* R2L_GetMat(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  bool TriggerOnLinkChange(int i) override;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int ProbeCount() const { return m_probes; }

  // Decoding thread.
  void* LockPicture();
  void PictureDone();

 private:
  void Open(const std::string& path);
  void AllocateStore();
  void FreePicture();
  void Stop();
  void RefreshState();
  void WatchEnd();
  void UnwatchEnd();

  std::unique_ptr<SVlcFrameStore> m_store;
  std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
  CVisionImage m_picture;
  std::unique_ptr<CVlcPlayer> m_player;
  bool m_playing = false;         // guarded by the store's mutex once a store exists
  bool m_onRequest = false;
  bool m_requested = false;       // set on the UI thread, read by the decoding thread
  int m_width = 0;
  int m_height = 0;
  std::string m_path;
  int32_t m_state = 0;
  float m_position = 0.0f;
  int m_probes = 0;
  bool m_watchingEnd = false;  // the player's end and failure call us
};
