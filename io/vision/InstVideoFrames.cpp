/*
 * Delays frames in memory and records frames to an AVI file. The delay queues copies and puts out
 * the oldest. The recorder opens its file on the start trigger, at the size of the frame then on
 * the input, and adds a frame per image trigger until a stop, a new start or destruction closes
 * it. A non-null m_writer is the recording state.
 */
#include "io/vision/InstVideoFrames.h"

#include <cstdlib>

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/vision/OpenCVInputImage.h"
#include "io/vision/VisionShim.h"

namespace VS = VideoSavePins;

CInstVideoDelay::CInstVideoDelay(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVProcessor(typeId, synth, parent, x, y) {}

int CInstVideoDelay::Process(CVisionImage& in, CVisionImage& out) {
  const int delay = InInt(this, VideoDelayPins::In::kDelay, NewTriggerId());
  // Room is made before the new frame goes in, so at most `delay` frames are queued. With a delay
  // of 3, frames 1 to 3 all put out frame 1; frame 4 drops frame 1 and puts out frame 2, two
  // frames late.
  if (delay > 0) {
    while (m_frames.size() >= static_cast<size_t>(delay)) m_frames.pop_front();
    // Cloned because the source may reuse its memory for the next frame, as a camera's view can.
    m_frames.push_back(in.Clone());
    out = m_frames.front();
  } else {
    out = in;
  }
  return 0;
}

CInstVideoSave::CInstVideoSave(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVBase(typeId, synth, parent, x, y) {}

CInstVideoSave::~CInstVideoSave() { CloseWriter(); }

// Does nothing without a writer. Clearing the pointer prevents a second free and ends the
// recording state.
void CInstVideoSave::CloseWriter() {
  if (m_writer) VisionShim().twcv_writer_free(m_writer);
  m_writer = nullptr;
}

bool CInstVideoSave::TriggerOnLinkChange(int) { return false; }
bool CInstVideoSave::R2L_GetBoolean(TriggerId, int) { return m_writer != nullptr; }

int CInstVideoSave::CodecFor(const std::string& text) {
  char* end = nullptr;
  const long number = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
  // Only text that is a number to its very end counts: "-001" reads as -1 and gives IYUV, while
  // "-1xy" is used as a code of four characters.
  const bool minusOne = !text.empty() && end && *end == '\0' && number == -1;
  const auto fourcc = [](char a, char b, char c, char d) {
    // Each character passes through uint8_t so that one above 127 does not spread its sign into
    // the other bytes. 'I', 'Y', 'U', 'V' give 0x56555949.
    return static_cast<int>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b) << 8 | static_cast<uint8_t>(c) << 16 |
                            static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
  };
  if (text.size() < 4 || minusOne) return fourcc('I', 'Y', 'U', 'V');
  return fourcc(text[0], text[1], text[2], text[3]);
}

std::string CInstVideoSave::AviPathFor(const std::string& path) {
  if (path.empty()) return std::string();
  // The extension is looked for in the file name only, not in the folders above it.
  const size_t name = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // "clips/take.1/run" has its last dot in a folder name and becomes "clips/take.1/run.avi". The
  // comparison below is exact, so "run.mp4" and "run.AVI" both give no path.
  if (dot == std::string::npos || (name != std::string::npos && dot < name)) return path + ".avi";
  return path.compare(dot, std::string::npos, ".avi") == 0 ? path : std::string();
}

void CInstVideoSave::L2R_TriggerId(TriggerId id, int i) {
  // These settings are read by Start only; changing them does not touch a running recording.
  if (i == VS::In::kPath || i == VS::In::kCodec || i == VS::In::kFrameRate) return;
  if (!CheckOpenCVDlls(true, true) || !GetSynth()) return;
  switch (i) {
    case VS::In::kImage:
      if (m_writer) {
        COpenCVInputImage input(this, NewTriggerId(), VS::In::kImage);
        if (CVisionImage* frame = input.Get()) Write(*frame);
      }
      return;
    case VS::In::kStart:
      Start();
      // Fired whether or not the file opened, so that consumers pull the actual state.
      FireOut(this, VS::Out::kRecording, id);
      return;
    case VS::In::kStop:
      CloseWriter();
      FireOut(this, VS::Out::kRecording, id);
      return;
    default:
      return;
  }
}

void CInstVideoSave::Start() {
  // A running recording ends here even if the new one then fails for want of an image or a path.
  CloseWriter();
  m_file.clear();
  const TriggerId t = NewTriggerId();
  COpenCVInputImage input(this, t, VS::In::kImage);
  CVisionImage* frame = input.Get();
  if (!frame) return;
  const std::string path = Cp1252ToUtf8(InString(this, VS::In::kPath, t).GetString());
  const int codec = CodecFor(InString(this, VS::In::kCodec, t).GetString());
  int rate = InInt(this, VS::In::kFrameRate, t);
  if (rate <= 0) rate = 30;
  const std::string file = AviPathFor(path);
  if (file.empty()) return;
  m_writer = VisionShim().twcv_writer_open(file.c_str(), codec, rate, frame->Cols(), frame->Rows());
  if (!m_writer) return;
  // Set before the first Write, which compares the frame with this size.
  m_rows = frame->Rows();
  m_cols = frame->Cols();
  m_file = file;
  Write(*frame);
}

void CInstVideoSave::Write(const CVisionImage& frame) {
  // Frames of another size than the file's are left out: the file keeps one frame size. A frame
  // OpenCV cannot write is skipped.
  if (!m_writer || frame.Rows() != m_rows || frame.Cols() != m_cols) return;
  const TwImage plain = frame.Plain();
  VisionShim().twcv_writer_write(m_writer, &plain);
}
