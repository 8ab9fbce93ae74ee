#pragma once
// HTTP download component: a trigger downloads the file at the URL into a temporary file; when the
// transfer has finished, the file is decoded as an image and offered on the Bitmap output. Failures
// are silent and keep the previous bitmap, except a time-out: no connection within the connect
// time-out, or no byte for the idle time-out (user settings TW_HTTP_CONNECT_TIMEOUT_MS and
// TW_HTTP_IDLE_TIMEOUT_MS), which empties the output, fires it and writes one debug line.
#include <memory>
#include <string>

#include "engine/component/Inst.h"
#include "platform/ui/window/WindowsTimer.h"

class CHttpDownload;
namespace Gdiplus {
class Bitmap;
}

namespace HttpGetPins {
namespace In { enum : int { kUrl, kStart }; }
namespace Out { enum : int { kBitmap }; }
}  // namespace HttpGetPins

class CInstHttpGet : public CInst, public IWindowsTimer {
 public:
  // Files larger than this are not downloaded.
  static constexpr int64_t kMaxBytes = 64 * 1024 * 1024;
  static constexpr long kConnectTimeoutMs = 30000;
  static constexpr long kIdleTimeoutMs = 60000;
  CInstHttpGet(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstHttpGet() override;

  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  // UI thread, every 100 ms while a download runs: moves the received bytes into the file and
  // finishes the download once its thread has ended.
  void OnTimer() override;

  bool IsBusy() const { return m_busy; }
  const std::string& TempFilePath() const { return m_tempPath; }

 private:
  void Start(TriggerId id);
  void MoveBytesToFile();
  void Finish();

  std::string m_tempPath;
  std::string m_url;
  std::unique_ptr<CHttpDownload> m_download;
  std::unique_ptr<CWindowsTimer> m_timer;
  std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
  bool m_busy = false;
};
