#pragma once
// Bases of the vision components. CInstOpenCVBase names the OpenCV library family; a processor turns
// the image on its input 0 into an image on its output 0, offered as a matrix and as a bitmap over
// that matrix. A trigger on input 0 processes and fires output 0; a pull of the output processes on
// demand while there is no output image yet.
#include <opencv2/core/mat.hpp>

#include "engine/component/Inst.h"
#include "io/vision/MatBitmap.h"

class CInstOpenCVBase : public CInst {
 public:
  CInstOpenCVBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  DllFamily GetRequiredDlls() override;
};

class CInstOpenCVProcessor : public CInstOpenCVBase {
 public:
  CInstOpenCVProcessor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstOpenCVProcessor() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int o) override;
  cv::Mat* R2L_GetMat(TriggerId id, int o) override;

  // Pulls input 0, processes it into the output image and rebuilds the output bitmap.
  virtual void Update(TriggerId id);
  // Whether a pull may process while there is no output image.
  virtual bool UpdateOnRequest() { return true; }

  const cv::Mat& OutputImage() const { return m_output; }
  bool OutputBitmapSharesMemory() const { return m_bitmap.SharesMemory(); }

 protected:
  // The component's own work: may reallocate `out` to another size or type.
  virtual void Process(cv::Mat& in, cv::Mat& out);
  void RebuildOutputBitmap();
  // The output image (empty: none) for components that make it their own way.
  cv::Mat& Output() { return m_output; }
  void DropOutputBitmap() { m_bitmap.Reset(); }

 private:
  cv::Mat m_output;  // empty: no output image
  CMatBitmap m_bitmap;
};

// Installs the OpenCV family's loader for the library check (the libraries are linked in).
void RegisterOpenCVFamily();
