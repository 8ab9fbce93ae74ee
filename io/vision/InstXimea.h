#pragma once
// The industrial camera: open, close and grab triggers; linked parameter inputs are sent to the
// camera when they are triggered or linked, and all of them after an open. The frame bitmap is a
// view of the library's image buffer where GDI+ can show it, else a copy.
#include <memory>

#include "engine/component/Inst.h"
#include "io/vision/MatBitmap.h"

namespace XimeaPins {
namespace In {
enum : int { kDevice, kOpen, kClose, kGrab, kWidth, kHeight, kFormat, kFrameRate, kExposure, kGain, kDownsampling };
}
namespace Out { enum : int { kFrame }; }
}  // namespace XimeaPins

class CInstXimea : public CInst {
 public:
  CInstXimea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstXimea() override;

  DllFamily GetRequiredDlls() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int o) override;
  bool TriggerOnLinkChange(int i) override;
  virtual void GrabFrame();

  // The downsampling value sent for the input: 1, 2 or 4.
  static int DownsamplingFor(int value);
  bool IsOpen() const { return m_handle != nullptr; }

 private:
  void Open(TriggerId id);
  void Close();
  void DropFrame();
  void ApplyParameters(TriggerId id, int i);

  void* m_handle = nullptr;
  bool m_applyAll = false;
  std::unique_ptr<CMatBitmap> m_frame;
};
