#include "io/vision/InstHaarFace.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/vision/OpenCVInputImage.h"

namespace HF = HaarFacePins;

CInstHaarFace::CInstHaarFace(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVBase(typeId, synth, parent, x, y) {}

CInstHaarFace::~CInstHaarFace() = default;

int CInstHaarFace::FlagsFor(bool cannyPruning, bool biggestOnly) {
  return (cannyPruning ? cv::CASCADE_DO_CANNY_PRUNING | cv::CASCADE_DO_ROUGH_SEARCH : 0) |
         (biggestOnly ? cv::CASCADE_FIND_BIGGEST_OBJECT : 0);
}

AreaValue* CInstHaarFace::R2L_GetArea(TriggerId, int) { return m_count > 0 ? &m_box : nullptr; }
int32_t CInstHaarFace::R2L_GetInt(TriggerId, int o) { return o == HF::Out::kCount ? m_count : 0; }

void CInstHaarFace::L2R_TriggerId(TriggerId, int i) {
  if (i != HF::In::kImage || !GetSynth() || !CheckOpenCVDlls(true, true)) return;
  const TriggerId t = NewTriggerId();
  COpenCVInputImage input(this, t, HF::In::kImage);
  cv::Mat* frame = input.Get();
  if (!frame) return;
  const CString path = InString(this, HF::In::kCascadePath, t);
  const int minSize = InInt(this, HF::In::kMinSize, t);
  const int flags = FlagsFor(InBool(this, HF::In::kCannyPruning, t), InBool(this, HF::In::kBiggestOnly, t));
  (void)InBool(this, HF::In::kUnused, t);
  m_count = 0;
  try {
    if (!m_cascade) {
      // Loaded once; a later change of the path has no effect while one is loaded.
      auto cascade = std::make_unique<cv::CascadeClassifier>();
      if (!path.IsEmpty() && cascade->load(Cp1252ToUtf8(path.GetString())) && !cascade->empty()) {
        m_cascade = std::move(cascade);
      }
    }
    if (m_cascade) {
      cv::Mat grey = *frame;
      if (frame->channels() == 3) cv::cvtColor(*frame, grey, cv::COLOR_BGR2GRAY);
      if (frame->channels() == 4) cv::cvtColor(*frame, grey, cv::COLOR_BGRA2GRAY);
      std::vector<cv::Rect> objects;
      m_cascade->detectMultiScale(grey, objects, 1.1, 3, flags, cv::Size(minSize, minSize));
      m_count = static_cast<int32_t>(objects.size());
      if (m_count > 0) {
        m_box = AreaValue(static_cast<float>(objects[0].x), static_cast<float>(objects[0].y),
                          static_cast<float>(objects[0].width), static_cast<float>(objects[0].height));
      }
    }
  } catch (const cv::Exception&) {
    m_count = 0;  // a damaged cascade or image detects nothing
  }
  FireOut(this, HF::Out::kBox, t);
  FireOut(this, HF::Out::kCount, t);
}
