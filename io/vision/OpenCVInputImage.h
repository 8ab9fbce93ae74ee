#pragma once
// The image read from one input for one processing step: the source's matrix when it offers one
// (borrowed, no copy), else its bitmap converted to a new 3-channel matrix (owned).
#include <opencv2/core/mat.hpp>

#include "engine/core/TriggerId.h"

class CInst;

class COpenCVInputImage {
 public:
  COpenCVInputImage(CInst* inst, TriggerId id, int input);
  COpenCVInputImage(const COpenCVInputImage&) = delete;
  COpenCVInputImage& operator=(const COpenCVInputImage&) = delete;

  // Null when the input delivered nothing.
  cv::Mat* Get() { return m_mat; }
  bool Owned() const { return m_mat == &m_owned; }

 private:
  cv::Mat m_owned;
  cv::Mat* m_mat = nullptr;
};
