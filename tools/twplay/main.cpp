// twplay: lists the audio devices, or builds a sine tone in code (a DSP code component linked to
// the first two inputs of an ASIO or DirectSound output component), chooses a device on that
// component as a user would, runs for a while in run mode 1 and reports what ran. With a
// DirectSound input the captured left and right channels are added to the tone.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/devices/AsioHost.h"
#include "audio/devices/DirectSound.h"
#include "audio/devices/InstStreamDeviceIn.h"
#include "audio/devices/InstStreamDeviceOut.h"
#include "catalogue/PrimitiveFactory.h"
#include "dsp/component/InstStreamCode.h"
#include "codeedit/text/MultiLineStateData.h"
#include "engine/core/Listeners.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "plugin/classes/SystemStart.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/mfc/CString.h"

namespace {

constexpr int kDspCodeId = 154;
constexpr int kAsioOutId = 160;
constexpr int kDirectSoundOutId = 169;
constexpr int kDirectSoundInId = 552;
// The code component's output 0 is its error text; its stream outputs follow.
constexpr int kCodeLeft = 1;
constexpr int kCodeRight = 2;

int Usage(FILE* to, int code) {
  std::fprintf(to,
               "usage: twplay --list\n"
               "       twplay --asio NAME|N [--tone HZ] [--seconds S]\n"
               "       twplay --ds-out NAME|N [--ds-in NAME|N] [--tone HZ] [--seconds S]\n");
  return code;
}

// Device boxes go to stderr; the tool never waits for an answer.
class CStderrBoxes : public IMessageBoxBackend {
 public:
  int Show(const MessageBoxRequest& request) override {
    std::fprintf(stderr, "%s\n", request.text.c_str());
    failed.store(true);
    return DefaultMessageBoxAnswer(request.type);
  }
  std::atomic<bool> failed{false};
};

// Counts the device blocks the engine runs.
class CBlockCounter : public IStreamEndPoint {
 public:
  using IStreamEndPoint::IStreamEndPoint;
  void EndPointCompile(TriggerId, int, uint8_t*, int32_t*) override {}
  void EndPointAllocateOffsets(TriggerId, int32_t*) override {}
  void EndPointInit(TriggerId, CMonoSoundProcess*) override {}
  void OnBlockDone(int) override { blocks.fetch_add(1); }
  std::atomic<long> blocks{0};
};

// An option by its index or its name; -1 when none matches.
int FindOption(const std::vector<CString>& names, const std::string& wanted) {
  for (size_t i = 0; i < names.size(); ++i)
    if (wanted == names[i].GetString()) return static_cast<int>(i);
  char* end = nullptr;
  const long n = std::strtol(wanted.c_str(), &end, 10);
  if (!wanted.empty() && end && *end == '\0' && n >= 0 && n < static_cast<long>(names.size())) return static_cast<int>(n);
  return -1;
}

// A sine from a two-term recurrence (no table): y[n] = k y[n-1] - y[n-2], started at the values
// of 0.5 sin(n w) for n = -1 and -2. With input, the two captured channels are added.
CString SineText(double hz, double rate, bool withInput) {
  const double w = 2.0 * 3.14159265358979323846 * hz / rate;
  CString text;
  text.Format(
      "%sstreamout left, right;\nfloat y, y1, y2, k;\nstage(0) { k = %.12f; y1 = %.12f; y2 = %.12f; }\n"
      "y = k * y1 - y2;\ny2 = y1;\ny1 = y;\nleft = y%s;\nright = y%s;\n",
      withInput ? "streamin inLeft, inRight;\n" : "", 2.0 * std::cos(w), -0.5 * std::sin(w), -0.5 * std::sin(2.0 * w),
      withInput ? " + inLeft" : "", withInput ? " + inRight" : "");
  return text;
}

int List() {
  std::vector<CString> asio;
  CAsioHost::Instance().GetDriverNames(asio);
  for (size_t i = 0; i < asio.size(); ++i) std::printf("asio %zu: %s\n", i, asio[i].GetString());
  std::vector<CString> names;
  std::vector<int> ids;
  CDirectSound::Instance().GetOutputDeviceNames(names, ids);
  for (size_t i = 0; i < names.size(); ++i) std::printf("ds-out %zu: %s\n", i, names[i].GetString());
  names.clear();
  ids.clear();
  CDirectSound::Instance().GetInputDeviceNames(names, ids);
  for (size_t i = 0; i < names.size(); ++i) std::printf("ds-in %zu: %s\n", i, names[i].GetString());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string asio, dsOut, dsIn;
  double hz = 441.0;
  double seconds = 2.0;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--list") list = true;
    else if (a == "--asio" && hasValue) asio = argv[++i];
    else if (a == "--ds-out" && hasValue) dsOut = argv[++i];
    else if (a == "--ds-in" && hasValue) dsIn = argv[++i];
    else if (a == "--tone" && hasValue) hz = ParseDoubleCLocale(argv[++i]);
    else if (a == "--seconds" && hasValue) seconds = ParseDoubleCLocale(argv[++i]);
    else if (a == "--help") return Usage(stdout, 0);
    else return Usage(stderr, 2);
  }
  if (!list && asio.empty() == dsOut.empty()) return Usage(stderr, 2);
  if (!dsIn.empty() && dsOut.empty()) return Usage(stderr, 2);
  if (!(hz > 0.0) || !(seconds >= 0.0)) return Usage(stderr, 2);

  static CStderrBoxes boxes;
  SetMessageBoxBackend(&boxes);
  SetRunMode(ERunMode::RunTime1);
  StartSystem(kSystemClasses);
  if (list) return List();

  auto synth = std::make_unique<CSynth>();
  CInstCustom* root = synth->GetRootModule();
  auto* code = dynamic_cast<CInstStreamCode*>(CreatePrimitive(kDspCodeId, synth.get(), root, 2, 2));
  CInst* made = CreatePrimitive(asio.empty() ? kDirectSoundOutId : kAsioOutId, synth.get(), root, 40, 2);
  auto* output = dynamic_cast<CInstDeviceOutputBase*>(made);
  if (!code || !output) {
    std::fprintf(stderr, "twplay: the components are not available\n");
    return 1;
  }
  root->GetContents()->AddChild(code);
  root->GetContents()->AddChild(output);
  CMultiLineStateData state;
  const bool withInput = !dsIn.empty();
  state.text = SineText(hz, synth->GetAudio().GetSampleRate(), withInput);
  code->SetStateData(&state);
  if (code->HasError()) {
    std::fprintf(stderr, "twplay: the tone's code does not translate\n");
    return 1;
  }

  const std::string wanted = asio.empty() ? dsOut : asio;
  const int option = FindOption(output->GetOptions(), wanted);
  if (option < 0) {
    std::fprintf(stderr, "twplay: no device %s\n", wanted.c_str());
    return 1;
  }
  CInstStreamDirectSoundIn* input = nullptr;
  int inputOption = -1;
  if (withInput) {
    input = dynamic_cast<CInstStreamDirectSoundIn*>(CreatePrimitive(kDirectSoundInId, synth.get(), root, 2, 20));
    if (!input) {
      std::fprintf(stderr, "twplay: the components are not available\n");
      return 1;
    }
    root->GetContents()->AddChild(input);
    inputOption = FindOption(input->GetOptions(), dsIn);
    if (inputOption < 0) {
      std::fprintf(stderr, "twplay: no input device %s\n", dsIn.c_str());
      return 1;
    }
    root->LinkChildren(input, DeviceInPins::Out::kLeft, code, 0);
    root->LinkChildren(input, DeviceInPins::Out::kRight, code, 1);
  }
  CBlockCounter counter(synth.get());
  counter.Register();
  // The output first: an input chosen alone would open the system's default output with it.
  output->ToggleOption(option);
  if (input && !boxes.failed.load()) input->ToggleOption(inputOption);
  if (boxes.failed.load()) {
    counter.Unregister();
    return 1;
  }
  // The device's rate is known now: the tone is rebuilt for it and linked to the first two inputs.
  const float rate = synth->GetAudio().GetSampleRate();
  state.text = SineText(hz, rate, withInput);
  code->SetStateData(&state);
  if (output->GetInputCount() >= 2) {
    root->LinkChildren(code, kCodeLeft, output, 0);
    root->LinkChildren(code, kCodeRight, output, 1);
  }
  synth->GetAudio().CompileAndInitStreams();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const int buffer = asio.empty() ? CDirectSound::kFramesPerBuffer : CAsioHost::Instance().GetPreferredBufferSize();
  // Both directions stop at once: clearing one choice would restart the stream for the other.
  if (input)
    synth->GetAudio().StopDirectSound(true);
  else
    output->ToggleOption(option);
  counter.Unregister();
  std::printf("device: %s\n", output->GetOptions()[static_cast<size_t>(option)].GetString());
  if (input) std::printf("input: %s\n", input->GetOptions()[static_cast<size_t>(inputOption)].GetString());
  std::printf("rate: %d\n", static_cast<int>(rate));
  std::printf("buffer: %d\n", buffer);
  std::printf("blocks: %ld\n", counter.blocks.load());
  return boxes.failed.load() ? 1 : 0;
}
