/*
 * Runs the common cycle of the image components: pull the image on input 0, let the derived
 * class's Process fill the output image, rebuild the bitmap over it. The bitmap may show the
 * output image's own memory, so it is dropped before that image changes and rebuilt afterwards.
 */
#include "io/vision/InstOpenCVProcessor.h"

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/vision/OpenCVInputImage.h"
#include "io/vision/VisionShim.h"
#include "platform/base/DebugOutput.h"

void RegisterOpenCVFamily() { SetDllFamilyLoader(DllCheck::OpenCV, &OpenVisionShim); }

CInstOpenCVBase::CInstOpenCVBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

DllFamily CInstOpenCVBase::GetRequiredDlls() { return kDllOpenCV; }

CInstOpenCVProcessor::CInstOpenCVProcessor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVBase(typeId, synth, parent, x, y) {}

CInstOpenCVProcessor::~CInstOpenCVProcessor() { m_bitmap.Reset(); }

void CInstOpenCVProcessor::L2R_TriggerId(TriggerId id, int i) {
  // Triggers on the other inputs do not process: a changed setting takes effect with the next
  // update.
  if (i != 0) return;
  Update(id);
  FireOut(this, 0, id);
}

Gdiplus::Bitmap* CInstOpenCVProcessor::R2L_GetBitmap(TriggerId id, int) {
  if (m_output.Empty() && UpdateOnRequest()) Update(id);
  return m_bitmap.Get();
}

CVisionImage* CInstOpenCVProcessor::R2L_GetMat(TriggerId id, int) {
  if (m_output.Empty() && UpdateOnRequest()) Update(id);
  return m_output.Empty() ? nullptr : &m_output;
}

// Does nothing and reports success, which leaves the output image as it was.
int CInstOpenCVProcessor::Process(CVisionImage&, CVisionImage&) { return 0; }

void CInstOpenCVProcessor::Update(TriggerId id) {
  if (!CheckOpenCVDlls(true, true)) return;
  COpenCVInputImage input(this, id, 0);
  if (CVisionImage* in = input.Get()) {
    // A frame of another size than the output image gets a new output image.
    if (GetSynth() && (m_output.Empty() || !m_output.SameShape(*in))) {
      m_bitmap.Reset();
      // Made with four channels whatever the input has; a Process that needs another count, as for
      // Canny edges, creates the image anew.
      m_output = CVisionImage(in->Rows(), in->Cols(), 4);
    }
    if (!m_output.Empty()) {
      m_bitmap.Reset();  // the bitmap may show memory that processing replaces
      // An OpenCV error ends this step only; the output keeps what it holds.
      if (Process(*in, m_output) != 0) DebugOutput(std::string("OpenCV: ") + VisionShim().twcv_error());
    }
  } else {
    // Without an input image the output is emptied too. The rebuild below then leaves no bitmap,
    // and the next pull may try again.
    m_output.Release();
  }
  RebuildOutputBitmap();
}

void CInstOpenCVProcessor::RebuildOutputBitmap() { m_bitmap.Rebuild(m_output); }
