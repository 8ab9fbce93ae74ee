#pragma once
// Frames kept or stored: the frame delay (the frame of n - 1 frames earlier) and the AVI file
// writer (start, one frame per trigger of the image input, stop).
#include <deque>
#include <memory>
#include <string>

#include "io/vision/InstOpenCVProcessor.h"

namespace VideoDelayPins {
namespace In { enum : int { kImage, kDelay }; }
namespace Out { enum : int { kImage }; }
}  // namespace VideoDelayPins

namespace VideoSavePins {
namespace In { enum : int { kImage, kPath, kCodec, kFrameRate, kStart, kStop }; }
namespace Out { enum : int { kRecording }; }
}  // namespace VideoSavePins

class CInstVideoDelay : public CInstOpenCVProcessor {
 public:
  CInstVideoDelay(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool UpdateOnRequest() override { return false; }
  size_t QueuedFrames() const { return m_frames.size(); }

 protected:
  int Process(CVisionImage& in, CVisionImage& out) override;

 private:
  std::deque<CVisionImage> m_frames;  // oldest first
};

class CInstVideoSave : public CInstOpenCVBase {
 public:
  CInstVideoSave(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstVideoSave() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  bool TriggerOnLinkChange(int i) override;

  // The codec code of the codec text: its first four characters, the first in the lowest byte;
  // "IYUV" for a shorter text, an empty one, or -1 (which opens nothing here).
  static int CodecFor(const std::string& text);
  // The file to write for the path: the path itself when it ends in ".avi", the path and ".avi"
  // when its file name has no extension, else none ("").
  static std::string AviPathFor(const std::string& path);
  const std::string& FilePath() const { return m_file; }

 private:
  void Start();
  void Write(const CVisionImage& frame);
  void CloseWriter();

  void* m_writer = nullptr;  // the shim's writer
  int m_rows = 0, m_cols = 0;  // the file's frame size
  std::string m_file;
};
