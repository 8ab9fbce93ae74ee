#pragma once
// The image window: shows the image on its input in a window of the window layer titled with the
// name on input 1 (one window per name, sized to the first image, kept open), and offers the shown
// image on its output.
#include "engine/component/Inst.h"
#include "io/vision/VisionImage.h"

class Window;

namespace ImShowPins {
namespace In { enum : int { kImage, kName }; }
namespace Out { enum : int { kImage }; }
}  // namespace ImShowPins

class CInstImShow : public CInst {
 public:
  CInstImShow(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  DllFamily GetRequiredDlls() override;
  bool TriggerOnLinkChange(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  CVisionImage* R2L_GetMat(TriggerId id, int o) override;

  bool Shown() const { return m_shown; }

 private:
  bool m_shown = false;
  bool m_kept = false;  // the kept image exists (made on first use)
  CVisionImage m_image;
};

// The image window of that name, or null when none was opened.
Window* FindImageWindow(const std::string& name);
