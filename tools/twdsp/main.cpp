// twdsp: translates DSP code into assembler text and runs it.
//   twdsp translate FILE     prints the assembler text of the DSP code in FILE
//   twdsp run FILE --frames N [--rate HZ] [--raw OUT.f32] [--wav OUT.wav]
//                            runs the code N frames and writes lane 0 of its outputs

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dsp/translator/DspProgramRunner.h"
#include "dsp/translator/DspTranslator.h"
#include "platform/base/DebugOutput.h"
#include "platform/mfc/CString.h"

namespace {

const char kUsage[] =
    "usage: twdsp COMMAND ...\n"
    "commands:\n"
    "  translate FILE   print the assembler text that the DSP code in FILE translates to\n"
    "  run FILE --frames N [--rate HZ] [--raw OUT.f32] [--wav OUT.wav]\n"
    "                   run the code for N frames at HZ (48000 unless given; an input named\n"
    "                   samplerate holds it, every other input is 0) and print\n"
    "                   frames=N outputs=K peak=P wall_ns_per_frame=T; --raw writes lane 0 of\n"
    "                   every float or double output as float32 frame by frame, --wav the same\n"
    "                   as a 32-bit float WAV file, one channel per output\n"
    "  --help           print this list\n";

int Usage() {
  std::cerr << kUsage;
  return 2;
}

bool ReadCode(const std::string& file, std::string* code) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "twdsp: cannot read " << file << "\n";
    return false;
  }
  // The file was opened in binary mode, so the translator sees the line ends just as they are
  // stored.
  code->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return true;
}

// Prints why the last translation failed; true when it did.
bool ReportTranslationFailure(const std::string& file) {
  // The translator keeps the outcome of its last run in static state, so this has to be asked
  // after Translate and before any further translation.
  if (CDspTranslator::LastTranslateFailed()) {
    const CString reason = CDspTranslator::LastFailureText();
    const int line = CDspTranslator::LastParseStopLine();
    // The translator's own reason comes first; without one the line where parsing stopped is
    // named, and without a positive line number only the general message is left.
    if (!reason.IsEmpty())
      std::cerr << "twdsp: " << file << ": translation failed: " << reason.GetString() << "\n";
    else if (line > 0)
      std::cerr << "twdsp: " << file << ":" << line << ": the DSP code does not parse from this line on\n";
    else
      std::cerr << "twdsp: " << file << ": the DSP code does not translate\n";
    return true;
  }
  return false;
}

int Translate(int argc, char** argv) {
  if (argc != 1) return Usage();
  const std::string file = argv[0];
  std::string code;
  if (!ReadCode(file, &code)) return 1;
  CString text;
  CDspTranslator::Translate(text, CString(std::move(code)));
  if (ReportTranslationFailure(file)) return 1;
  // The text exactly as the translator wrote it, CR LF line ends included.
  std::fwrite(text.GetString(), 1, static_cast<size_t>(text.GetLength()), stdout);
  // Flushing here lets a failed write, such as a full disk, show in the exit status.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

constexpr int kDefaultRate = 48000;
// Frames per call of the runner; the output values are checked and written between calls.
constexpr int kChunkFrames = 4096;

void PutLe(std::string& out, uint32_t value, int bytes) {
  // Low byte first, whatever the machine's own order: 48000 (0xBB80) in four bytes gives 80 BB 00
  // 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The header of a 32-bit float WAV file (format 3, with the fact chunk that non-PCM data carries).
std::string WavHeader(int channels, uint64_t frames, uint32_t rate) {
  // Counted in 64 bits so that a long run cannot wrap before the size fields are clamped; 48000
  // frames of 2 channels are 384000 bytes.
  const uint64_t dataBytes = frames * static_cast<uint64_t>(channels) * 4;
  std::string h;
  h += "RIFF";
  // The size covers what follows this field: "WAVE" (4), the fmt chunk (8 + 18), the fact chunk (8
  // + 4), the data chunk's head (8) and the samples. For 384000 sample bytes that is 384050. Sizes
  // beyond 32 bits are held at the largest value.
  PutLe(h, static_cast<uint32_t>(std::min<uint64_t>(4 + 26 + 12 + 8 + dataBytes, UINT32_MAX)), 4);
  h += "WAVEfmt ";
  // 16 bytes of format fields plus the 2-byte extension length, which is written below as 0.
  PutLe(h, 18, 4);
  PutLe(h, 3, 2);  // IEEE float
  PutLe(h, static_cast<uint32_t>(channels), 2);
  PutLe(h, rate, 4);
  PutLe(h, rate * static_cast<uint32_t>(channels) * 4, 4);
  PutLe(h, static_cast<uint32_t>(channels * 4), 2);
  PutLe(h, 32, 2);
  PutLe(h, 0, 2);
  h += "fact";
  PutLe(h, 4, 4);
  PutLe(h, static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX)), 4);
  h += "data";
  PutLe(h, static_cast<uint32_t>(std::min<uint64_t>(dataBytes, UINT32_MAX)), 4);
  return h;
}

// Collects the debug output (assembler errors, fault reports) while it lives.
class DebugLines {
 public:
  // m_text is declared before m_previous, so it already exists when the sink that appends to it is
  // installed.
  DebugLines() : m_previous(SetDebugSink([this](const std::string& text) { m_text += text; })) {}
  // Puts the earlier sink back, so these objects must end in the reverse of the order they began
  // in.
  ~DebugLines() { SetDebugSink(m_previous); }
  // The installed sink holds this object's address; a copy would restore the sink a second time.
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;
  // Prints the collected lines that start with prefix, each after "twdsp: FILE: "; false when
  // there was none.
  bool Print(const std::string& file, const std::string& prefix) const {
    bool any = false;
    size_t start = 0;
    while (start < m_text.size()) {
      // CR and LF each end a line, so CR LF leaves an empty piece between them that the test below
      // skips. Text without a final line end is taken up to its end.
      size_t end = m_text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = m_text.size();
      const std::string line = m_text.substr(start, end - start);
      if (!line.empty() && line.compare(0, prefix.size(), prefix) == 0) {
        std::cerr << "twdsp: " << file << ": " << line << "\n";
        any = true;
      }
      start = end + 1;
    }
    return any;
  }

 private:
  std::string m_text;
  DebugSink m_previous;
};

// A whole number from low to high, digits only.
bool ParseWhole(const std::string& text, long long low, long long high, int* out) {
  // Ten digits hold INT32_MAX (2147483647) and keep strtoll far from overflow. The digit check
  // then refuses the signs and leading blanks that strtoll would accept. On failure *out keeps its
  // value.
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value < low || value > high) return false;
  *out = static_cast<int>(value);
  return true;
}

// Prints why the runner stopped, never an empty message: a runner that gives no reason is
// reported by what failed.
void PrintRunnerError(const std::string& file, const CDspProgramRunner& runner, const char* what) {
  const CString error = runner.Error();
  std::cerr << "twdsp: " << file << ": " << (error.IsEmpty() ? std::string(what) : std::string(error.GetString()))
            << "\n";
}

int Run(int argc, char** argv) {
  if (argc < 1) return Usage();
  const std::string file = argv[0];
  // -1 means not given yet. An option given twice fails its branch's test and falls through to
  // Usage, as an empty output path does.
  int frames = -1;
  int rate = -1;
  std::string rawPath, wavPath;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // Each option takes a value, so one that stands last is an error.
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (option == "--frames" && frames < 0) {
      if (!ParseWhole(value, 0, INT32_MAX, &frames)) {
        std::cerr << "twdsp: --frames takes a whole number from 0 to " << INT32_MAX << "\n";
        return 2;
      }
    } else if (option == "--rate" && rate < 0) {
      if (!ParseWhole(value, 1, 1000000, &rate)) {
        std::cerr << "twdsp: --rate takes a whole number of Hz from 1 to 1000000\n";
        return 2;
      }
    } else if (option == "--raw" && rawPath.empty() && !value.empty()) {
      rawPath = value;
    } else if (option == "--wav" && wavPath.empty() && !value.empty()) {
      wavPath = value;
    } else {
      return Usage();
    }
  }
  // 0 is a valid count: the code is then loaded but no frame is run.
  if (frames < 0) {
    std::cerr << "twdsp: run needs --frames N\n";
    return Usage();
  }
  if (rate < 0) rate = kDefaultRate;

  std::string code;
  if (!ReadCode(file, &code)) return 1;
  CString text;
  CDspTranslator::Translate(text, CString(std::move(code)));
  if (ReportTranslationFailure(file)) return 1;

  // Must be in place before LoadAssembler and stay until the last frame, because both the
  // assembler's errors and later fault reports are picked from it.
  DebugLines debug;
  CDspProgramRunner runner;
  if (!runner.LoadAssembler(text)) {
    // Print writes the lines while it tests for them, so the second prefix is tried only when the
    // first found nothing. The runner's own message is used when neither did, and is added to the
    // printed lines when it tells of a fault.
    if (!debug.Print(file, "ASM Code Error") && !debug.Print(file, "Assembler Exception at"))
      PrintRunnerError(file, runner, "the code could not be prepared to run");
    else if (runner.Error().Find("faulted") >= 0)
      PrintRunnerError(file, runner, "the code faulted");
    return 1;
  }
  // The rate reaches the code as a linked Sample Rate value would, before its first frame; code
  // without such an input runs as it is.
  if (runner.Block()->FindVar("samplerate") && !runner.HoldInput("samplerate", rate)) {
    PrintRunnerError(file, runner, "the input samplerate cannot hold the rate");
    return 1;
  }
  const std::vector<CString>& outputs = runner.CapturedOutputs();
  const size_t columns = outputs.size();
  // Checked before any file is opened, so a refused run does not truncate an existing WAV file.
  if (!wavPath.empty() && columns == 0) {
    std::cerr << "twdsp: " << file << ": no float or double output to write to " << wavPath << "\n";
    return 1;
  }

  std::ofstream raw, wav;
  if (!rawPath.empty()) {
    raw.open(rawPath, std::ios::binary | std::ios::trunc);
    if (!raw) {
      std::cerr << "twdsp: cannot write " << rawPath << "\n";
      return 1;
    }
  }
  if (!wavPath.empty()) {
    wav.open(wavPath, std::ios::binary | std::ios::trunc);
    if (!wav) {
      std::cerr << "twdsp: cannot write " << wavPath << "\n";
      return 1;
    }
    // Holds the place for the final header, since the number of frames written is not known yet.
    // The header's length does not depend on that number, so the later one covers exactly these
    // bytes.
    const std::string header = WavHeader(static_cast<int>(columns), 0, static_cast<uint32_t>(rate));
    wav.write(header.data(), static_cast<std::streamsize>(header.size()));
  }

  // One chunk of values, interleaved by frame: two outputs need 8192 floats. Code without outputs
  // still gets a buffer of one column, so the runner is not handed an empty one.
  std::vector<float> lanes(static_cast<size_t>(kChunkFrames) * (columns ? columns : 1));
  double peak = 0;
  int64_t wallNs = 0;
  int done = 0;
  int status = 0;
  uint64_t framesWritten = 0;
  while (done < frames && status == 0) {
    // The last chunk takes the rest: 10000 frames run as 4096, 4096 and 1808.
    const int chunk = std::min(kChunkFrames, frames - done);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = runner.RunFramesCaptured(chunk, lanes.data());
    // Only the runner's call is timed; checking and writing the values stay out of the figure.
    wallNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    // Can be less than chunk when the code stopped early; the frames finished before that are
    // still checked and written.
    int ran = runner.FramesRun();
    for (int f = 0; f < ran && status == 0; ++f) {
      for (size_t c = 0; c < columns; ++c) {
        // With three outputs, output 1 of frame 2 is at 2 * 3 + 1 = 7.
        const float value = lanes[static_cast<size_t>(f) * columns + c];
        if (!std::isfinite(value)) {
          // done still counts only the earlier chunks, so the sum is the frame within the whole
          // run: f = 10 in the second chunk is frame 4106.
          std::cerr << "twdsp: output " << outputs[c].GetString() << " is not finite at frame " << done + f << "\n";
          status = 3;
          ran = f + 1;  // the frames up to this one are written
          break;
        }
        peak = std::max(peak, static_cast<double>(std::fabs(value)));
      }
    }
    const auto* bytes = reinterpret_cast<const char*>(lanes.data());
    // The lanes already lie frame by frame with one value per output, the sample order of both
    // files, so a chunk goes out in one piece.
    const auto size = static_cast<std::streamsize>(static_cast<size_t>(ran) * columns * sizeof(float));
    if (raw.is_open()) raw.write(bytes, size);
    if (wav.is_open()) wav.write(bytes, size);
    framesWritten += static_cast<uint64_t>(ran);
    // Counts frames run, not ran, which a value that is not finite may have cut; framesWritten
    // follows the files instead.
    done += runner.FramesRun();
    if (!ok) {
      debug.Print(file, "Assembler Exception at");
      PrintRunnerError(file, runner, "the code stopped");
      // Replaces a 3 set in the same chunk: a stop of the code outranks a value that is not
      // finite.
      status = 1;
    }
  }
  // Done after a failed run too, so that the header of a shortened file states the frames it
  // holds.
  if (wav.is_open()) {
    const std::string header = WavHeader(static_cast<int>(columns), framesWritten, static_cast<uint32_t>(rate));
    wav.seekp(0);
    wav.write(header.data(), static_cast<std::streamsize>(header.size()));
  }
  for (std::ofstream* out : {&raw, &wav}) {
    if (!out->is_open()) continue;
    // Closing flushes what is still buffered, so the state is tested only afterwards. A write
    // error does not replace an earlier status.
    out->close();
    if (!*out) {
      std::cerr << "twdsp: cannot write " << (out == &raw ? rawPath : wavPath) << "\n";
      if (status == 0) status = 1;
    }
  }
  // The summary line is printed only for a complete run; scripts can rely on the status to tell 1
  // from 3.
  if (status != 0) return status;
  // The time is the average over all frames, with 0 frames kept from dividing by zero.
  const std::string line = FormatCLocale("frames=%d outputs=%zu peak=%.9g wall_ns_per_frame=%.2f\n", frames, columns,
                                         peak, frames > 0 ? static_cast<double>(wallNs) / frames : 0.0);
  std::fputs(line.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "translate") return Translate(argc - 2, argv + 2);
  if (command == "run") return Run(argc - 2, argv + 2);
  return Usage();
}
