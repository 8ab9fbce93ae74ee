#pragma once
// Bases of the vision components. CInstOpenCVBase names the OpenCV library family; a processor turns
// the image on its input 0 into an image on its output 0, offered as an image and as a bitmap over
// that image. A trigger on input 0 processes and fires output 0; a pull of the output processes on
// demand while there is no output image yet.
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
  CVisionImage* R2L_GetMat(TriggerId id, int o) override;

  // Pulls input 0, processes it into the output image and rebuilds the output bitmap.
  virtual void Update(TriggerId id);
  // Whether a pull may process while there is no output image.
  virtual bool UpdateOnRequest() { return true; }

  const CVisionImage& OutputImage() const { return m_output; }
  bool OutputBitmapSharesMemory() const { return m_bitmap.SharesMemory(); }

 protected:
  // The component's own work: may make `out` anew with another size or channel count. Answers 0,
  // or -1 after an OpenCV error (the shim's error text tells which).
  virtual int Process(CVisionImage& in, CVisionImage& out);
  void RebuildOutputBitmap();
  // The output image (empty: none) for components that make it their own way.
  CVisionImage& Output() { return m_output; }
  void DropOutputBitmap() { m_bitmap.Reset(); }

 private:
  CVisionImage m_output;  // empty: no output image
  CMatBitmap m_bitmap;
};

// Installs the OpenCV family's loader for the library check: it opens the OpenCV shim.
void RegisterOpenCVFamily();
