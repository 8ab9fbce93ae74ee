// An exported plug-in between two host threads at once: the audio thread sets parameters and
// renders blocks while the GUI thread reads parameter values and display texts, as hosts do.
// The editor mode adds the plug-in's own UI thread with its editor open under a private X server:
// every demo, each with a front panel, while the host's main thread opens, clicks, drags over and
// closes the editor, its control thread changes parameters and programs and its audio thread
// renders. The thread sanitizer pass of scripts/test.sh runs it (any report ends the program
// there); in the other builds it checks that every call gets its answer and the host survives.
// The parallel mode runs several instances of one exported plug-in, each on a host thread of its
// own, with the editor open on one of them; alone and in parallel they sound the same, bit for bit.
// TW_STRESS_SECONDS sets how long each editor-mode demo runs (default 2).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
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
#include "tests/support/MinimalVstHost.h"

// Last: Xlib's macros would reach the headers above.
#include <X11/Xlib.h>

namespace host_stress_test {

VstIntPtr Call(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
               float opt = 0.0f) {
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

std::string Display(AEffect* e, VstInt32 index) {
  char text[64] = {};
  Call(e, effGetParamDisplay, index, 0, text);
  return text;
}

// Loads an exported plug-in: its entry point.
VstPluginMainProc LoadEntry(const std::string& path) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return library ? reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain")) : nullptr;
}

// One more instance from a loaded plug-in, resumed.
AEffect* Open(VstPluginMainProc entry, audioMasterCallback host = &twtest::MinimalVstHost) {
  AEffect* e = entry ? entry(host) : nullptr;
  if (!e) return nullptr;
  Call(e, effOpen);
  Call(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  Call(e, effSetBlockSize, 0, 128);
  Call(e, effMainsChanged, 0, 1);
  return e;
}

// A host whose transport plays: each instance's time information (its AEffect's host field
// points at it) is the same song position at the same block, as a host gives every track.
VstIntPtr PlayingHost(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (opcode == audioMasterGetTime) return e ? e->resvd1 : 0;
  return twtest::MinimalVstHost(e, opcode, index, value, ptr, opt);
}

AEffect* OpenPlaying(VstPluginMainProc entry, VstTimeInfo* time) {
  *time = VstTimeInfo{};
  time->sampleRate = 44100.0;
  time->tempo = 132.0;
  time->timeSigNumerator = 3;
  time->timeSigDenominator = 4;
  time->flags = kVstTransportChanged | kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid | kVstBarsValid |
                kVstTimeSigValid;
  AEffect* e = Open(entry, &PlayingHost);
  if (e) e->resvd1 = reinterpret_cast<VstIntPtr>(time);
  return e;
}

// After a block of an instance opened playing: its transport moves on by the block's frames.
void AdvanceTransport(AEffect* e, int frames) {
  auto* time = reinterpret_cast<VstTimeInfo*>(e->resvd1);
  if (!time) return;
  time->flags &= ~kVstTransportChanged;
  time->samplePos += frames;
  time->ppqPos += frames * time->tempo / (60.0 * time->sampleRate);
  time->barStartPos = 3.0 * std::floor(time->ppqPos / 3.0);
}

// Opens one more instance of an exported plug-in, resumed.
AEffect* OpenInstance(const std::string& path) { return Open(LoadEntry(path)); }

// Exports a plug-in with twmkplugin's extra arguments; its path, empty when the export failed.
std::string ExportFile(const std::string& name, std::vector<std::string> args) {
  const std::string file = twtest::MakeTempSubdir("stress-" + name) + "/" + name + ".so";
  args.insert(args.begin(), {TW_TWMKPLUGIN, file, "--name", name});
  return twtest::RunCommand(args) == 0 ? file : std::string();
}

VstPluginMainProc ExportEntry(const std::string& name, std::vector<std::string> args) {
  const std::string file = ExportFile(name, std::move(args));
  return file.empty() ? nullptr : LoadEntry(file);
}

// Exports a plug-in (its path in *path) and opens one instance.
AEffect* Export(const std::string& name, std::vector<std::string> args, std::string* path = nullptr) {
  const std::string file = ExportFile(name, std::move(args));
  if (file.empty()) return nullptr;
  if (path) *path = file;
  return OpenInstance(file);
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
    AdvanceTransport(e, 128);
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
// With two instances, the second is made while the first one runs, each has an audio and a
// control thread of its own, and their editors take turns.
void StressWithEditor(const std::string& name, const std::vector<std::string>& args, int instances = 1) {
  // The plug-in's UI thread keeps its connection until the process ends (its display side closes
  // at exit): the server stays as long, stopped after that at exit.
  static twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  // The plug-in's UI thread connects to this display when its first instance is made.
  ASSERT_EQ(setenv("DISPLAY", server.display().c_str(), 1), 0);
  XSession x;
  x.Open(server.display().c_str());
  std::string path;
  AEffect* first = Export(name, args, &path);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->flags & effFlagsHasEditor) << "the demo has a front panel";
  std::atomic<bool> stop{false};
  struct Instance {
    AEffect* effect;
    std::atomic<int> rounds{0}, blocks{0};
    std::thread audio, control;
  };
  std::vector<std::unique_ptr<Instance>> running;
  auto start = [&](AEffect* e) {
    auto& i = *running.emplace_back(std::make_unique<Instance>());
    i.effect = e;
    i.audio = std::thread(AudioLoop, e, std::cref(stop), &i.blocks);
    i.control = std::thread(ControlLoop, e, std::cref(stop), &i.rounds);
  };
  start(first);
  for (int k = 1; k < instances; ++k) {
    AEffect* another = OpenInstance(path);
    EXPECT_NE(another, nullptr);
    if (another) start(another);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
  int sessions = 0;
  while (sessions < 2 * instances || std::chrono::steady_clock::now() < end) {
    EditorSession(running[static_cast<size_t>(sessions) % running.size()]->effect, x, sessions);
    ++sessions;
    if (::testing::Test::HasFatalFailure()) break;
  }
  stop = true;
  for (auto& i : running) {
    i->audio.join();
    i->control.join();
    EXPECT_GT(i->blocks.load(), 0);
    EXPECT_GT(i->rounds.load(), 0);
    Close(i->effect);
  }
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
TEST(StressEditorTwoInstances, IoFamiliesDemoTwice) {
  StressWithEditor("EdTwice", {"--demo", "panel", "--demo", "iofamilies"}, 2);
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

// --- Parallel mode -----------------------------------------------------------------------------

constexpr int kInstances = 4;

// The instance's blocks as a host's track renders them: a parameter of the instance's own
// pattern moves before each block, the transport (if the instance has one) after it; both
// channels of every block are kept.
std::vector<float> Render(AEffect* e, int instance, int blocks) {
  std::vector<float> in(128), left(128), right(128), kept;
  for (size_t f = 0; f < in.size(); ++f) in[f] = 0.5f * std::sin(0.03f * static_cast<float>(f + 7 * instance));
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {left.data(), right.data()};
  for (int block = 0; block < blocks; ++block) {
    if (e->numParams > 0)
      e->setParameter(e, (block + instance) % e->numParams, static_cast<float>((block * (instance + 3)) % 101) / 100.0f);
    e->processReplacing(e, inputs, outputs, 128);
    kept.insert(kept.end(), left.begin(), left.end());
    kept.insert(kept.end(), right.begin(), right.end());
    AdvanceTransport(e, 128);
  }
  return kept;
}

struct ParallelDemo {
  const char* name;
  std::vector<std::string> args;
  bool playing;  // the host's transport plays
};

std::vector<ParallelDemo> ParallelDemos() {
  return {{"ParOsc", {"--demo", "osc"}, false},
          {"ParWavetable", {"--demo", "wavetable"}, false},
          {"ParDsp", {"--dsp", WriteHalfCode()}, false},
          {"ParEffect", {}, false},
          {"ParEffectPlaying", {}, true},
          // Out L is the play position, which every instance's blocks move frame by frame.
          {"ParHostTime", {"--demo", "hosttime"}, true}};
}

// Instances of one library rendered one at a time and then each on its own thread at once: every
// instance sounds the same either way, bit for bit, and not like silence.
TEST(ParallelSound, InstancesSoundInParallelAsAlone) {
  constexpr int kBlocks = 150;
  for (const ParallelDemo& demo : ParallelDemos()) {
    SCOPED_TRACE(demo.name);
    VstPluginMainProc entry = ExportEntry(demo.name, demo.args);
    ASSERT_NE(entry, nullptr);
    std::vector<std::vector<float>> alone(kInstances), parallel(kInstances);
    std::vector<AEffect*> effects;
    std::vector<VstTimeInfo> times(2 * kInstances);
    auto open = [&](size_t k) { return demo.playing ? OpenPlaying(entry, &times[k]) : Open(entry); };
    for (int k = 0; k < kInstances; ++k) {
      AEffect* e = open(static_cast<size_t>(k));
      ASSERT_NE(e, nullptr);
      alone[static_cast<size_t>(k)] = Render(e, k, kBlocks);
      effects.push_back(e);
    }
    for (int k = 0; k < kInstances; ++k) {
      effects.push_back(open(static_cast<size_t>(kInstances + k)));
      ASSERT_NE(effects.back(), nullptr);
    }
    std::vector<std::thread> threads;
    for (int k = 0; k < kInstances; ++k)
      threads.emplace_back([&, k] {
        parallel[static_cast<size_t>(k)] = Render(effects[static_cast<size_t>(kInstances + k)], k, kBlocks);
      });
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < kInstances; ++k) {
      const std::vector<float>& a = alone[static_cast<size_t>(k)];
      const std::vector<float>& b = parallel[static_cast<size_t>(k)];
      ASSERT_EQ(a.size(), b.size());
      EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "instance " << k;
      EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](float v) { return v != 0.0f; })) << "instance " << k;
    }
    for (AEffect* e : effects) Close(e);
  }
}

// Instances of one library on a host thread each, the host's transport playing, with parameter
// automation in every block and a control thread each (program changes recompile their streams
// side by side), the first one's editor coming and going on the host's main thread.
void StressInParallel(const std::string& name, const std::vector<std::string>& args) {
  static twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  ASSERT_EQ(setenv("DISPLAY", server.display().c_str(), 1), 0);
  XSession x;
  x.Open(server.display().c_str());
  VstPluginMainProc entry = ExportEntry(name, args);
  ASSERT_NE(entry, nullptr);
  std::vector<AEffect*> effects;
  std::vector<VstTimeInfo> times(kInstances);
  for (int k = 0; k < kInstances; ++k) {
    effects.push_back(OpenPlaying(entry, &times[static_cast<size_t>(k)]));
    ASSERT_NE(effects.back(), nullptr);
  }
  ASSERT_TRUE(effects[0]->flags & effFlagsHasEditor) << "the demo has a front panel";
  std::atomic<bool> stop{false};
  std::atomic<int> rounds[kInstances] = {}, blocks[kInstances] = {};
  std::vector<std::thread> threads;
  for (int k = 0; k < kInstances; ++k) {
    threads.emplace_back(AudioLoop, effects[static_cast<size_t>(k)], std::cref(stop), &blocks[k]);
    threads.emplace_back(ControlLoop, effects[static_cast<size_t>(k)], std::cref(stop), &rounds[k]);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
  int sessions = 0;
  while (sessions < 2 || std::chrono::steady_clock::now() < end) {
    EditorSession(effects[0], x, sessions);
    ++sessions;
    if (::testing::Test::HasFatalFailure()) break;
  }
  stop = true;
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < kInstances; ++k) {
    EXPECT_GT(blocks[k].load(), 0) << "instance " << k;
    EXPECT_GT(rounds[k].load(), 0) << "instance " << k;
  }
  for (AEffect* e : effects) Close(e);
}

TEST(StressParallelOsc, OscDemo) { StressInParallel("PsOsc", {"--demo", "osc", "--demo", "panel"}); }
TEST(StressParallelWavetable, WavetableDemo) { StressInParallel("PsWavetable", {"--demo", "wavetable", "--demo", "panel"}); }
TEST(StressParallelDsp, DspDemo) { StressInParallel("PsDsp", {"--dsp", WriteHalfCode(), "--demo", "panel"}); }
TEST(StressParallelEffect, EffectDemo) { StressInParallel("PsEffect", {"--demo", "panel"}); }
TEST(StressParallelHostTime, HostTimeDemo) { StressInParallel("PsHostTime", {"--demo", "hosttime", "--demo", "panel"}); }

}  // namespace host_stress_test
