/*
 * Runs a cascade over the image that arrives and keeps the object count and one box for the output
 * getters. An image trigger pulls the remaining inputs under one new trigger id, loads the cascade
 * if none is held, detects, then fires both outputs. The cascade handle stays with the component
 * until its destructor frees it.
 */
#include "io/vision/InstHaarFace.h"

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/vision/OpenCVInputImage.h"
#include "io/vision/VisionShim.h"

namespace HF = HaarFacePins;

CInstHaarFace::CInstHaarFace(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVBase(typeId, synth, parent, x, y) {}

CInstHaarFace::~CInstHaarFace() {
  if (m_cascade) VisionShim().twcv_cascade_free(m_cascade);
}

// Pruning alone gives 1 | 8 = 9, biggest alone 4, both together 13.
int CInstHaarFace::FlagsFor(bool cannyPruning, bool biggestOnly) {
  // OpenCV's cascade flags: Canny pruning 1, biggest object 4, rough search 8.
  return (cannyPruning ? 1 | 8 : 0) | (biggestOnly ? 4 : 0);
}

AreaValue* CInstHaarFace::R2L_GetArea(TriggerId, int) { return m_count > 0 ? &m_box : nullptr; }
int32_t CInstHaarFace::R2L_GetInt(TriggerId, int o) { return o == HF::Out::kCount ? m_count : 0; }

void CInstHaarFace::L2R_TriggerId(TriggerId, int i) {
  // Changes at the other inputs start nothing by themselves; their values are read when the next
  // image arrives.
  if (i != HF::In::kImage || !GetSynth() || !CheckOpenCVDlls(true, true)) return;
  const TriggerId t = NewTriggerId();
  COpenCVInputImage input(this, t, HF::In::kImage);
  CVisionImage* frame = input.Get();
  if (!frame) return;
  const CString path = InString(this, HF::In::kCascadePath, t);
  const int minSize = InInt(this, HF::In::kMinSize, t);
  const int flags = FlagsFor(InBool(this, HF::In::kCannyPruning, t), InBool(this, HF::In::kBiggestOnly, t));
  (void)InBool(this, HF::In::kUnused, t);
  // Cleared only once an image is there, so a trigger without one keeps the previous result.
  m_count = 0;
  // Loaded once; a later change of the path has no effect while one is loaded.
  if (!m_cascade && !path.IsEmpty()) m_cascade = VisionShim().twcv_cascade_load(Cp1252ToUtf8(path.GetString()).c_str());
  if (m_cascade) {
    const TwImage plain = frame->Plain();
    int box[4] = {0, 0, 0, 0}, count = 0;
    // A damaged cascade or image detects nothing.
    if (VisionShim().twcv_cascade_detect(m_cascade, &plain, flags, minSize, box, &count) == 0 && count > 0) {
      // The count is stored only on success and above zero; otherwise it stays 0 and the box reads
      // as null.
      m_count = count;
      m_box = AreaValue(static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(box[2]),
                        static_cast<float>(box[3]));
    }
  }
  // Fired also when nothing was found or no cascade is loaded, so readers see the count drop to 0.
  FireOut(this, HF::Out::kBox, t);
  FireOut(this, HF::Out::kCount, t);
}
