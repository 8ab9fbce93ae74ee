// An exported plug-in between two host threads at once: the audio thread sets parameters and
// renders blocks while the GUI thread reads parameter values and display texts, as hosts do.
// The thread sanitizer pass of scripts/test.sh runs it; in the other builds it checks that the
// readers always get an answer and that a display text follows its value.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Vst2Abi.h"
#include "tests/support/TestSupport.h"

namespace host_stress_test {

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterGetProductString:
    case audioMasterGetVendorString:
      std::strcpy(static_cast<char*>(ptr), "stress test");
      return 1;
    default:
      return 0;
  }
}

VstIntPtr Call(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
               float opt = 0.0f) {
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

std::string Display(AEffect* e, VstInt32 index) {
  char text[64] = {};
  Call(e, effGetParamDisplay, index, 0, text);
  return text;
}

// Exports a plug-in with twmkplugin's extra arguments and opens one instance of it, resumed.
AEffect* Export(const std::string& name, std::vector<std::string> args) {
  const std::string path = twtest::MakeTempSubdir("stress-" + name) + "/" + name + ".so";
  args.insert(args.begin(), {TW_TWMKPLUGIN, path, "--name", name});
  if (twtest::RunCommand(args) != 0) return nullptr;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto entry = library ? reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain")) : nullptr;
  AEffect* e = entry ? entry(&Host) : nullptr;
  if (!e) return nullptr;
  Call(e, effOpen);
  Call(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  Call(e, effSetBlockSize, 0, 128);
  Call(e, effMainsChanged, 0, 1);
  return e;
}

// The audio thread: notes, parameter changes and blocks; the calling thread reads meanwhile.
void Stress(AEffect* e, int blocks) {
  const VstInt32 params = e->numParams > 0 ? e->numParams : 1;
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> in(128, 0.25f), left(128), right(128);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    for (int block = 0; block < blocks; ++block) {
      if (block % 16 == 0) {
        VstMidiEvent note{};
        note.type = kVstMidiType;
        note.byteSize = sizeof note;
        note.deltaFrames = block % 128;
        note.midiData[0] = static_cast<char>(block % 32 == 0 ? 0x90 : 0x80);
        note.midiData[1] = static_cast<char>(48 + block % 24);
        note.midiData[2] = 100;
        VstEvents events{};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&note);
        Call(e, effProcessEvents, 0, 0, &events);
      }
      e->setParameter(e, block % params, static_cast<float>(block % 101) / 100.0f);
      e->processReplacing(e, inputs, outputs, 128);
    }
    done = true;
  });
  int reads = 0;
  while (!done || reads < 100) {
    const VstInt32 index = reads % params;
    const float value = e->getParameter(e, index);
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, 1.0f);
    EXPECT_FALSE(Display(e, index).empty()) << index;
    ++reads;
  }
  audio.join();
}

void Close(AEffect* e) {
  Call(e, effMainsChanged, 0, 0);
  Call(e, effClose);
}

TEST(HostStress, PolyDemoReadersMeetTheAudioThread) {
  AEffect* e = Export("StressPoly", {"--demo", "poly"});
  ASSERT_NE(e, nullptr);
  Stress(e, 400);
  Close(e);
}

// The plain demo's parameters show their values as their display texts.
TEST(HostStress, DemoTextsFollowTheirValues) {
  AEffect* e = Export("StressDemo", {});
  ASSERT_NE(e, nullptr);
  ASSERT_GE(e->numParams, 3);
  Stress(e, 400);
  // The text the host reads follows a value set from its audio thread.
  e->setParameter(e, 0, 0.0f);
  const std::string low = Display(e, 0);
  e->setParameter(e, 0, 1.0f);
  const std::string high = Display(e, 0);
  EXPECT_NE(low, high);
  e->setParameter(e, 0, 0.0f);
  EXPECT_EQ(Display(e, 0), low);
  Close(e);
}

TEST(HostStress, DspPluginReadersMeetTheAudioThread) {
  const std::string code = twtest::MakeTempSubdir("stress-dsp-code") + "/half.dsp";
  std::ofstream(code) << "streamin x; streamout y;\ny = x * 0.5;\n";
  AEffect* e = Export("StressDsp", {"--dsp", code});
  ASSERT_NE(e, nullptr);
  Stress(e, 400);
  Close(e);
}

}  // namespace host_stress_test
