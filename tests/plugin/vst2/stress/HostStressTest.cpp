// An exported plug-in between two host threads at once: the audio thread sets parameters and
// renders blocks while the GUI thread reads parameter values and display texts, as hosts do.
// The editor mode adds the plug-in's own UI thread with its editor open under a private X server:
// every demo, each with a front panel, while the host's main thread opens, clicks, drags over and
// closes the editor, its control thread changes parameters and programs and its audio thread
// renders. The thread sanitizer pass of scripts/test.sh runs it (any report ends the program
// there); in the other builds it checks that every call gets its answer and the host survives.
// TW_STRESS_SECONDS sets how long each editor-mode demo runs (default 2).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Vst2Abi.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"
#include "tools/xsession/XSession.h"

// Last: Xlib's macros would reach the headers above.
#include <X11/Xlib.h>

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

// --- Editor mode -----------------------------------------------------------------------------

double StressSeconds() {
  const char* text = std::getenv("TW_STRESS_SECONDS");
  const double seconds = text ? std::atof(text) : 0.0;
  return seconds > 0.0 ? seconds : 2.0;
}

// The host's window for the editor: mapped before the plug-in's child goes in.
class HostWindow {
 public:
  HostWindow(::Display* display, int width, int height) : m_display(display) {
    const int screen = DefaultScreen(display);
    m_window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, 0, BlackPixel(display, screen));
    XSelectInput(display, m_window, StructureNotifyMask);
    XMapWindow(display, m_window);
    for (;;) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.window == m_window) break;
    }
  }
  ~HostWindow() {
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
  }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  unsigned long Id() const { return m_window; }

 private:
  ::Display* m_display;
  unsigned long m_window;
};

// The host's control thread: parameter values, texts and changes, program changes and names.
void ControlLoop(AEffect* e, const std::atomic<bool>& stop, std::atomic<int>* rounds) {
  for (uint32_t n = 0; !stop.load(); ++n) {
    if (e->numParams > 0) {
      const VstInt32 index = static_cast<VstInt32>(n % static_cast<uint32_t>(e->numParams));
      e->setParameter(e, index, static_cast<float>(n % 101) / 100.0f);
      const float value = e->getParameter(e, index);
      EXPECT_TRUE(std::isfinite(value)) << value;
      (void)Display(e, index);
    }
    if (e->numPrograms > 1 && n % 8 == 0) {
      Call(e, effBeginSetProgram);
      Call(e, effSetProgram, 0, static_cast<VstIntPtr>((n / 8) % static_cast<uint32_t>(e->numPrograms)));
      Call(e, effEndSetProgram);
      char name[64] = {};
      Call(e, effGetProgramName, 0, 0, name);
    }
    ++*rounds;
  }
}

// The host's audio thread: notes, parameter changes and blocks until told to stop.
void AudioLoop(AEffect* e, const std::atomic<bool>& stop, std::atomic<int>* blocks) {
  const VstInt32 params = e->numParams > 0 ? e->numParams : 1;
  std::vector<float> in(128, 0.25f), left(128), right(128);
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {left.data(), right.data()};
  for (int block = 0; !stop.load(); ++block) {
    if (block % 8 == 0) {
      VstMidiEvent note{};
      note.type = kVstMidiType;
      note.byteSize = sizeof note;
      note.deltaFrames = block % 128;
      note.midiData[0] = static_cast<char>(block % 16 == 0 ? 0x90 : 0x80);
      note.midiData[1] = static_cast<char>(48 + block % 24);
      note.midiData[2] = 100;
      VstEvents events{};
      events.numEvents = 1;
      events.events[0] = reinterpret_cast<VstEvent*>(&note);
      Call(e, effProcessEvents, 0, 0, &events);
    }
    e->setParameter(e, block % params, static_cast<float>(block % 101) / 100.0f);
    e->processReplacing(e, inputs, outputs, 128);
    for (float v : left) EXPECT_TRUE(std::isfinite(v));
    ++*blocks;
  }
}

// One editor session: opened in a window of the host's, played through XTest (moves over a grid,
// clicks, a drag, a double click and the wheel), closed again.
void EditorSession(AEffect* e, XSession& x, int session) {
  ERect* rect = nullptr;
  ASSERT_NE(Call(e, effEditGetRect, 0, 0, &rect), 0);
  ASSERT_NE(rect, nullptr);
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  auto* display = static_cast<::Display*>(x.DisplayHandle());
  HostWindow window(display, width, height);
  ASSERT_NE(Call(e, effEditOpen, 0, 0, reinterpret_cast<void*>(window.Id())), 0);
  const int step = std::max(8, std::min(width, height) / 6);
  for (int y = step / 2; y < height; y += step) {
    for (int px = step / 2 + (session % 2) * step / 4; px < width; px += step) {
      x.Mouse(window.Id(), "move", px, y, 1);
      if ((px / step + y / step + session) % 3 == 0) {
        x.Mouse(window.Id(), "down", px, y, 1);
        x.Mouse(window.Id(), "move", std::min(width - 1, px + step / 2), std::min(height - 1, y + step / 2), 1);
        x.Mouse(window.Id(), "up", std::min(width - 1, px + step / 2), std::min(height - 1, y + step / 2), 1);
      }
    }
    Call(e, effEditIdle);
  }
  x.Mouse(window.Id(), "dbl", width / 3, height / 3, 1);
  x.Mouse(window.Id(), "wheel", width / 2, height / 2, session % 2 ? 2 : -2);
  x.Sync();
  Call(e, effEditClose);
}

// A demo with a front panel under the three host threads and the plug-in's UI thread for the
// stress time: the editor comes and goes on the host's main thread as long as the time lasts.
void StressWithEditor(const std::string& name, const std::vector<std::string>& args) {
  // The plug-in's UI thread keeps its connection until the process ends (its display side closes
  // at exit): the server stays as long, stopped after that at exit.
  static twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  // The plug-in's UI thread connects to this display when its first instance is made.
  ASSERT_EQ(setenv("DISPLAY", server.display().c_str(), 1), 0);
  XSession x;
  x.Open(server.display().c_str());
  AEffect* e = Export(name, args);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->flags & effFlagsHasEditor) << "the demo has a front panel";
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0}, blocks{0};
  std::thread audio(AudioLoop, e, std::cref(stop), &blocks);
  std::thread control(ControlLoop, e, std::cref(stop), &rounds);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
  int sessions = 0;
  while (sessions < 2 || std::chrono::steady_clock::now() < end) {
    EditorSession(e, x, sessions);
    ++sessions;
    if (::testing::Test::HasFatalFailure()) break;
  }
  stop = true;
  audio.join();
  control.join();
  EXPECT_GT(blocks.load(), 0);
  EXPECT_GT(rounds.load(), 0);
  Close(e);
}

// The demos that twmkplugin makes, each with the front panel added (after the demo, so that the
// panel belongs to the module the demo built; the effect demo with a panel is the panel demo).
std::string WriteHalfCode() {
  const std::string code = twtest::MakeTempSubdir("stress-editor-dsp") + "/half.dsp";
  std::ofstream(code) << "streamin x; streamout y;\ny = x * 0.5;\n";
  return code;
}

std::string WriteSample() {
  const std::string path = twtest::MakeTempSubdir("stress-editor-sample") + "/tone.wav";
  std::vector<int16_t> frames;
  for (int k = 0; k < 4000; ++k) {
    const auto v = static_cast<int16_t>(8000.0 * std::sin(k * 0.05));
    frames.push_back(v);
    frames.push_back(static_cast<int16_t>(-v));
  }
  const uint32_t bytes = static_cast<uint32_t>(frames.size() * 2);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(2), u32(44100),
      u32(44100 * 4), u16(4), u16(16), out.write("data", 4), u32(bytes);
  out.write(reinterpret_cast<const char*>(frames.data()), bytes);
  return path;
}

std::string BuildUserLibrary() {
  const std::string dir = twtest::MakeTempSubdir("stress-editor-userlib");
  std::ofstream(dir + "/scale.c") << "#include <stdint.h>\n"
                                     "typedef union { float f; int32_t i; void* p; } slot;\n"
                                     "void process(int32_t n, slot* ins, slot* outs) {\n"
                                     "  if (n > 0) outs[0].f = ins[0].f * 2.0f;\n}\n";
  if (twtest::RunCommand({"/usr/bin/cc", "-shared", "-fPIC", "-o", dir + "/scale.so", dir + "/scale.c"}) != 0)
    return std::string();
  return dir + "/scale.so";
}

TEST(StressEditorDsp, DspDemo) { StressWithEditor("EdDsp", {"--dsp", WriteHalfCode(), "--demo", "panel"}); }
TEST(StressEditorPanel, PanelDemo) { StressWithEditor("EdPanel", {"--demo", "panel"}); }
TEST(StressEditorViews, ViewsDemo) { StressWithEditor("EdViews", {"--demo", "views"}); }
TEST(StressEditorIoFamilies, IoFamiliesDemo) {
  StressWithEditor("EdIoFamilies", {"--demo", "panel", "--demo", "iofamilies"});
}
TEST(StressEditorOsc, OscDemo) { StressWithEditor("EdOsc", {"--demo", "osc", "--demo", "panel"}); }
TEST(StressEditorHostTime, HostTimeDemo) { StressWithEditor("EdHostTime", {"--demo", "hosttime", "--demo", "panel"}); }
TEST(StressEditorPoly, PolyDemo) { StressWithEditor("EdPoly", {"--demo", "poly", "--demo", "panel"}); }
TEST(StressEditorSample, SampleDemo) {
  StressWithEditor("EdSample", {"--demo", "sample", "--sample", WriteSample(), "--demo", "panel"});
}
TEST(StressEditorWavetable, WavetableDemo) {
  StressWithEditor("EdWavetable", {"--demo", "wavetable", "--demo", "panel"});
}
TEST(StressEditorRuby, RubyDemo) { StressWithEditor("EdRuby", {"--demo", "panel", "--demo", "ruby"}); }
TEST(StressEditorUserlib, UserlibDemo) {
  const std::string library = BuildUserLibrary();
  ASSERT_FALSE(library.empty()) << "cc built the user library";
  StressWithEditor("EdUserlib", {"--demo", "userlib", "--lib", library, "--demo", "panel"});
}

}  // namespace host_stress_test
