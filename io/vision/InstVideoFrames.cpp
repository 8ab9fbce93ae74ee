#include "io/vision/InstVideoFrames.h"

#include <cstdlib>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/vision/OpenCVInputImage.h"

namespace VS = VideoSavePins;

CInstVideoDelay::CInstVideoDelay(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVProcessor(typeId, synth, parent, x, y) {}

void CInstVideoDelay::Process(cv::Mat& in, cv::Mat& out) {
  const int delay = InInt(this, VideoDelayPins::In::kDelay, NewTriggerId());
  if (delay > 0) {
    while (m_frames.size() >= static_cast<size_t>(delay)) m_frames.pop_front();
    m_frames.push_back(in.clone());
    out = m_frames.front();
  } else {
    out = in;
  }
}

CInstVideoSave::CInstVideoSave(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVBase(typeId, synth, parent, x, y) {}

CInstVideoSave::~CInstVideoSave() = default;

bool CInstVideoSave::TriggerOnLinkChange(int) { return false; }
bool CInstVideoSave::R2L_GetBoolean(TriggerId, int) { return m_writer != nullptr; }

int CInstVideoSave::CodecFor(const std::string& text) {
  char* end = nullptr;
  const long number = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
  const bool minusOne = !text.empty() && end && *end == '\0' && number == -1;
  if (text.size() < 4 || minusOne) return cv::VideoWriter::fourcc('I', 'Y', 'U', 'V');
  return cv::VideoWriter::fourcc(text[0], text[1], text[2], text[3]);
}

std::string CInstVideoSave::AviPathFor(const std::string& path) {
  if (path.empty()) return std::string();
  // The extension is looked for in the file name only, not in the folders above it.
  const size_t name = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (name != std::string::npos && dot < name)) return path + ".avi";
  return path.compare(dot, std::string::npos, ".avi") == 0 ? path : std::string();
}

void CInstVideoSave::L2R_TriggerId(TriggerId id, int i) {
  if (i == VS::In::kPath || i == VS::In::kCodec || i == VS::In::kFrameRate) return;
  if (!CheckOpenCVDlls(true, true) || !GetSynth()) return;
  switch (i) {
    case VS::In::kImage:
      if (m_writer) {
        COpenCVInputImage input(this, NewTriggerId(), VS::In::kImage);
        if (cv::Mat* frame = input.Get()) Write(*frame);
      }
      return;
    case VS::In::kStart:
      Start();
      FireOut(this, VS::Out::kRecording, id);
      return;
    case VS::In::kStop:
      m_writer.reset();
      FireOut(this, VS::Out::kRecording, id);
      return;
    default:
      return;
  }
}

void CInstVideoSave::Start() {
  m_writer.reset();
  m_file.clear();
  const TriggerId t = NewTriggerId();
  COpenCVInputImage input(this, t, VS::In::kImage);
  cv::Mat* frame = input.Get();
  if (!frame) return;
  const std::string path = Cp1252ToUtf8(InString(this, VS::In::kPath, t).GetString());
  const int codec = CodecFor(InString(this, VS::In::kCodec, t).GetString());
  int rate = InInt(this, VS::In::kFrameRate, t);
  if (rate <= 0) rate = 30;
  const std::string file = AviPathFor(path);
  if (file.empty()) return;
  try {
    auto writer = std::make_unique<cv::VideoWriter>(file, cv::CAP_FFMPEG, codec, rate, frame->size(), true);
    if (!writer->isOpened()) return;
    m_writer = std::move(writer);
    m_size = frame->size();
    m_file = file;
    Write(*frame);
  } catch (const cv::Exception&) {
    m_writer.reset();
  }
}

void CInstVideoSave::Write(const cv::Mat& frame) {
  // Frames of another size than the file's are left out: the file keeps one frame size.
  if (!m_writer || frame.size() != m_size) return;
  try {
    if (frame.channels() == 3) {
      m_writer->write(frame);
    } else {
      cv::Mat bgr;
      cv::cvtColor(frame, bgr, frame.channels() == 4 ? cv::COLOR_BGRA2BGR : cv::COLOR_GRAY2BGR);
      m_writer->write(bgr);
    }
  } catch (const cv::Exception&) {
    // A frame OpenCV cannot write is skipped.
  }
}
