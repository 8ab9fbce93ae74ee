#pragma once
// The image read from one input for one processing step: the source's image when it offers one
// (borrowed, no copy), else its bitmap converted to a new 3-channel image (owned).
#include "engine/core/TriggerId.h"
#include "io/vision/VisionImage.h"

class CInst;

class COpenCVInputImage {
 public:
  COpenCVInputImage(CInst* inst, TriggerId id, int input);
  COpenCVInputImage(const COpenCVInputImage&) = delete;
  COpenCVInputImage& operator=(const COpenCVInputImage&) = delete;

  // Null when the input delivered nothing.
  CVisionImage* Get() { return m_mat; }
  bool Owned() const { return m_mat == &m_owned; }

 private:
  CVisionImage m_owned;
  CVisionImage* m_mat = nullptr;
};
