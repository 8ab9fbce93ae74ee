#include "io/vision/InstOpenCVProcessor.h"

#include <opencv2/core.hpp>

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/vision/OpenCVInputImage.h"
#include "platform/base/DebugOutput.h"

namespace {

bool OpenCVLinked() { return true; }

}  // namespace

void RegisterOpenCVFamily() { SetDllFamilyLoader(DllCheck::OpenCV, &OpenCVLinked); }

CInstOpenCVBase::CInstOpenCVBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

DllFamily CInstOpenCVBase::GetRequiredDlls() { return kDllOpenCV; }

CInstOpenCVProcessor::CInstOpenCVProcessor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVBase(typeId, synth, parent, x, y) {}

CInstOpenCVProcessor::~CInstOpenCVProcessor() { m_bitmap.Reset(); }

void CInstOpenCVProcessor::L2R_TriggerId(TriggerId id, int i) {
  if (i != 0) return;
  Update(id);
  FireOut(this, 0, id);
}

Gdiplus::Bitmap* CInstOpenCVProcessor::R2L_GetBitmap(TriggerId id, int) {
  if (m_output.empty() && UpdateOnRequest()) Update(id);
  return m_bitmap.Get();
}

cv::Mat* CInstOpenCVProcessor::R2L_GetMat(TriggerId id, int) {
  if (m_output.empty() && UpdateOnRequest()) Update(id);
  return m_output.empty() ? nullptr : &m_output;
}

void CInstOpenCVProcessor::Process(cv::Mat&, cv::Mat&) {}

void CInstOpenCVProcessor::Update(TriggerId id) {
  if (!CheckOpenCVDlls(true, true)) return;
  COpenCVInputImage input(this, id, 0);
  if (cv::Mat* in = input.Get()) {
    // A frame of another size than the output image gets a new output image.
    if (GetSynth() && (m_output.empty() || m_output.size() != in->size())) {
      m_bitmap.Reset();
      m_output.create(in->rows, in->cols, CV_8UC4);
    }
    if (!m_output.empty()) {
      m_bitmap.Reset();  // the bitmap may show memory that processing replaces
      try {
        Process(*in, m_output);
      } catch (const cv::Exception& e) {
        // An OpenCV error ends this step only; the output keeps what it holds.
        DebugOutput(std::string("OpenCV: ") + e.what());
      }
    }
  } else {
    m_output.release();
  }
  RebuildOutputBitmap();
}

void CInstOpenCVProcessor::RebuildOutputBitmap() { m_bitmap.Rebuild(m_output); }
