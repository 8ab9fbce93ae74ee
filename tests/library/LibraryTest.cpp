// The shared library as a host meets it: its exported symbols and link flags, the bare template,
// exported plug-ins loaded side by side, and the entry's refusals.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Vst2Abi.h"
#include "tests/support/ChildTest.h"
#include "tests/support/TestSupport.h"


namespace {

// A host callback that answers the version request with `version`.
VstIntPtr g_version = 2400;
VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return g_version;
    case audioMasterGetProductString:
    case audioMasterGetVendorString:
      std::strcpy(static_cast<char*>(ptr), "library test");
      return 1;
    default:
      return 0;
  }
}

std::string Export(const std::string& name, const std::vector<std::string>& options = {}) {
  static int counter = 0;
  const std::string path = twtest::MakeTempSubdir("export" + std::to_string(++counter)) + "/" + name + ".so";
  std::vector<std::string> argv = {TW_TWMKPLUGIN, path};
  argv.insert(argv.end(), options.begin(), options.end());
  EXPECT_EQ(twtest::RunCommand(argv), 0);
  return path;
}

VstPluginMainProc Entry(const std::string& path, void** handle) {
  *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!*handle) return nullptr;
  return reinterpret_cast<VstPluginMainProc>(dlsym(*handle, "VSTPluginMain"));
}

VstIntPtr Dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f) {
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// What the demo's effect settles to for a constant input x under the instance's parameters: the
// low-pass passes a constant whole, then the gain (2 Gain)^2 on the filtered share Mix.
float SettledOutput(AEffect* e, float x) {
  const double gain = 2.0 * e->getParameter(e, 0), mix = e->getParameter(e, 2);
  return static_cast<float>(x * ((1.0 - mix) + mix * gain * gain));
}

void RunBlocks(AEffect* e, int blocks) {
  std::vector<std::vector<float>> in(static_cast<size_t>(e->numInputs), std::vector<float>(256, 0.1f));
  std::vector<std::vector<float>> out(static_cast<size_t>(e->numOutputs), std::vector<float>(256, 1.0f));
  std::vector<float*> ip, op;
  for (auto& c : in) ip.push_back(c.data());
  for (auto& c : out) op.push_back(c.data());
  for (int b = 0; b < blocks; ++b) e->processReplacing(e, ip.data(), op.data(), 256);
  for (auto& c : out) EXPECT_NEAR(c[255], SettledOutput(e, 0.1f), 1e-6f);  // each instance its own values
}

TEST(LibraryTest, ExportsTheEntryUnderItsTwoNamesAndTheRubySlot) {
  std::string out;
  ASSERT_EQ(twtest::RunCommand({"nm", "-D", "--defined-only", TW_VST2_LIBRARY}, &out), 0);
  std::istringstream lines(out);
  std::map<std::string, std::pair<std::string, std::string>> symbols;  // name: address, kind
  std::set<std::string> names;
  std::string address, kind, name;
  while (lines >> address >> kind >> name) {
    names.insert(name);
    symbols[name] = {address, kind};
  }
  // Beside the entry only the slot in which the copies of the library that host Ruby meet: a
  // unique symbol, which the loader binds once per process.
  const std::string slot = "_ZN16TwRubyRendezvous6serverE";
  EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "main", slot}));
  EXPECT_EQ(symbols["main"].first, symbols["VSTPluginMain"].first) << "main is not an alias of VSTPluginMain";
  EXPECT_EQ(symbols[slot].second, "u");

  ASSERT_EQ(twtest::RunCommand({"readelf", "-d", TW_VST2_LIBRARY}, &out), 0);
  EXPECT_NE(out.find("NODELETE"), std::string::npos);
  EXPECT_NE(out.find("SYMBOLIC"), std::string::npos);
  // Static TLS has room for only a few libraries per process: hosts load many plug-ins.
  EXPECT_EQ(out.find("STATIC_TLS"), std::string::npos);
}

// Hosts load every plug-in when they scan: the device and media libraries are opened on first use,
// never named as direct dependencies of the template library or of the tools; nor, in the
// template, Xlib and its extensions (opened when a window back end first connects) and the Ruby
// interpreter (opened when the Ruby thread starts).
TEST(LibraryTest, OnDemandLibrariesAreNoDirectDependencies) {
  const std::vector<std::string> onDemand = {"libopencv", "libvlc", "libSDL2", "libcwiid", "libhidapi", "libftdi",
                                             "libcurl"};
  std::vector<std::string> templateOnDemand = onDemand;
  templateOnDemand.insert(templateOnDemand.end(), {"libX11", "libXext", "libxcb", "libruby"});
  for (const char* binary : {TW_VST2_LIBRARY, TW_TWHOST, TW_TWMKPLUGIN}) {
    std::string out;
    ASSERT_EQ(twtest::RunCommand({"readelf", "-d", "-W", binary}, &out), 0);
    std::istringstream lines(out);
    int needed = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("(NEEDED)") == std::string::npos) continue;
      ++needed;
      for (const std::string& name : binary == std::string(TW_VST2_LIBRARY) ? templateOnDemand : onDemand) {
        EXPECT_EQ(line.find("[" + name), std::string::npos) << binary << ": " << line;
      }
    }
    EXPECT_GT(needed, 0) << binary;
  }
}

// The template's relative relocations are packed (the loader walks a bitmap instead of one entry
// per pointer), and so are an exported plug-in's, which is a copy of it.
TEST(LibraryTest, TheTemplateCarriesItsRelativeRelocationsPacked) {
  for (const std::string& binary : {std::string(TW_VST2_LIBRARY), Export("Packed", {})}) {
    std::string dynamic, relocations;
    ASSERT_EQ(twtest::RunCommand({"readelf", "-d", "-W", binary}, &dynamic), 0);
    EXPECT_NE(dynamic.find("(RELR)"), std::string::npos) << binary << "\n" << dynamic;
    ASSERT_EQ(twtest::RunCommand({"readelf", "-r", "-W", binary}, &relocations), 0);
    size_t unpacked = 0;
    for (size_t at = relocations.find("R_X86_64_RELATIVE"); at != std::string::npos;
         at = relocations.find("R_X86_64_RELATIVE", at + 1))
      ++unpacked;
    // A handful stay unpacked (odd addresses); tens of thousands did before.
    EXPECT_LT(unpacked, 1000u) << binary;
  }
}

// The libraries of a process, by file name, from /proc/self/maps.
std::set<std::string> MappedLibraryNames() {
  std::ifstream maps("/proc/self/maps");
  std::set<std::string> names;
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.rfind('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) names.insert(line.substr(slash + 1));
  }
  return names;
}

// A schematic of an HID device, an I/O board and a Frame DLL component, linked to nothing, made
// and exported as a user does it in the editor.
std::string ExportIdleDevices() {
  const std::string folder = twtest::MakeTempSubdir("idle-devices");
  const std::string script = folder + "/idle.twe";
  std::ofstream(script) << "add 1065 2 2\nadd 1074 2 12\nadd 1069 2 24\nexport " << folder << "\n";
  EXPECT_EQ(twtest::RunCommand({TW_TWSCHEM, "edit", "--empty", folder + "/idle.rec", script}), 0);
  return folder + "/Tarnwick VST (64).so";
}

// The script interpreter as anyone outside the plug-in sees it: its thread by name, and the
// interpreter library's root class, which stays unset until the interpreter is set up.
bool InterpreterThreadRuns() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return false;
  bool found = false;
  while (dirent* entry = readdir(tasks)) {
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    if (std::getline(comm, name) && name == "tarnwick-ruby") found = true;
  }
  closedir(tasks);
  return found;
}

bool InterpreterSetUp() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t path = line.find('/');
    if (path == std::string::npos || line.find("/libruby", path) == std::string::npos) continue;
    void* ruby = dlopen(line.substr(path).c_str(), RTLD_NOLOAD | RTLD_LAZY);
    if (!ruby) return false;
    const auto* rootClass = static_cast<const uintptr_t*>(dlsym(ruby, "rb_cObject"));
    const bool up = rootClass && *rootClass != 0;
    dlclose(ruby);
    return up;
  }
  return false;
}

// A host's scan (load, open, one block, close) draws nothing, with or without a front panel whose
// editor the instance makes, with a script component and with pictures: the drawing library,
// fontconfig and the libraries below them are not mapped, nor the sound-device, MIDI, HID,
// device-list, MP3 and SVG libraries that nothing in these schematics uses; the script
// interpreter's library is opened and its interpreter started only for the script component.
// Each demo is scanned in a process of its own.
void ScanMapsNoDrawingLibraries(const std::vector<std::string>& options, const std::string& exported = {}) {
  const std::string plugin = exported.empty() ? Export("Scanned", options) : exported;
  const bool scripted = std::find(options.begin(), options.end(), "ruby") != options.end();
  void* handle = nullptr;
  VstPluginMainProc entry = Entry(plugin, &handle);
  ASSERT_NE(entry, nullptr) << dlerror();
  AEffect* e = entry(&Host);
  ASSERT_NE(e, nullptr);
  Dispatch(e, effOpen);
  Dispatch(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  Dispatch(e, effSetBlockSize, 0, 256);
  Dispatch(e, effMainsChanged, 0, 1);
  std::vector<std::vector<float>> in(static_cast<size_t>(e->numInputs), std::vector<float>(256, 0.1f));
  std::vector<std::vector<float>> out(static_cast<size_t>(e->numOutputs), std::vector<float>(256, 1.0f));
  std::vector<float*> ip, op;
  for (auto& c : in) ip.push_back(c.data());
  for (auto& c : out) op.push_back(c.data());
  e->processReplacing(e, ip.data(), op.data(), 256);
  for (const std::string& name : MappedLibraryNames()) {
    for (const char* unused : {"libgdiplus", "libfontconfig", "libcairo", "libpango", "libjack", "libasound",
                               "libhidapi", "libudev", "libmpg123", "libxml2"})
      EXPECT_NE(name.rfind(unused, 0), 0u) << name << " is mapped by a scan";
    if (!scripted) {
      EXPECT_NE(name.rfind("libruby", 0), 0u) << name << " is mapped by a scan";
    }
  }
  EXPECT_EQ(InterpreterThreadRuns(), scripted);
  EXPECT_EQ(InterpreterSetUp(), scripted);
  Dispatch(e, effMainsChanged, 0, 0);
  Dispatch(e, effClose);
}

TW_CHILD_TEST(LibraryScanChild, ScanMapsNoDrawingLibraries) { ScanMapsNoDrawingLibraries({}); }
TW_CHILD_TEST(LibraryScanChild, PanelScanMapsNoDrawingLibraries) {
  ScanMapsNoDrawingLibraries({"--demo", "panel"});
}
TW_CHILD_TEST(LibraryScanChild, RubyScanMapsNoDrawingLibraries) { ScanMapsNoDrawingLibraries({"--demo", "ruby"}); }
TW_CHILD_TEST(LibraryScanChild, OscScanMapsNoDrawingLibraries) { ScanMapsNoDrawingLibraries({"--demo", "osc"}); }
// A pooled picture and an SVG drawing: their pictures are read, not decoded, until drawn.
TW_CHILD_TEST(LibraryScanChild, ViewsScanMapsNoDrawingLibraries) { ScanMapsNoDrawingLibraries({"--demo", "views"}); }
TW_CHILD_TEST(LibraryScanChild, IdleDevicesScanMapsNoDrawingLibraries) {
  ScanMapsNoDrawingLibraries({}, ExportIdleDevices());
}

TEST(LibraryTest, ScanMapsNoDrawingLibraries) {
  twtest::RunChildTest("LibraryScanChild", "ScanMapsNoDrawingLibraries");
  twtest::RunChildTest("LibraryScanChild", "PanelScanMapsNoDrawingLibraries");
  twtest::RunChildTest("LibraryScanChild", "RubyScanMapsNoDrawingLibraries");
  twtest::RunChildTest("LibraryScanChild", "OscScanMapsNoDrawingLibraries");
  twtest::RunChildTest("LibraryScanChild", "ViewsScanMapsNoDrawingLibraries");
  twtest::RunChildTest("LibraryScanChild", "IdleDevicesScanMapsNoDrawingLibraries");
}

TEST(LibraryTest, BareTemplateAnswersNull) {
  void* handle = nullptr;
  VstPluginMainProc entry = Entry(TW_VST2_LIBRARY, &handle);
  ASSERT_NE(entry, nullptr) << dlerror();
  EXPECT_EQ(entry(&Host), nullptr);
  EXPECT_EQ(entry(&Host), nullptr);
  auto alias = reinterpret_cast<VstPluginMainProc>(dlsym(handle, "main"));
  EXPECT_EQ(alias, entry);
}

TEST(LibraryTest, TwoInstancesAndTwoDifferentPluginsSideBySide) {
  // The demo as an effect and again as an instrument under another name and id.
  const std::string demo = Export("Demo", {"--id", "TwDm"});
  const std::string other = Export("Other", {"--name", "Other Synth", "--id", "TwOt", "--instrument"});
  void* h1 = nullptr;
  void* h2 = nullptr;
  VstPluginMainProc e1 = Entry(demo, &h1);
  VstPluginMainProc e2 = Entry(other, &h2);
  ASSERT_TRUE(e1 && e2);
  ASSERT_NE(h1, h2);

  AEffect* a = e1(&Host);
  AEffect* b = e1(&Host);
  AEffect* c = e2(&Host);
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->uniqueID, CCONST('T', 'w', 'D', 'm'));
  EXPECT_EQ(b->uniqueID, CCONST('T', 'w', 'D', 'm'));
  EXPECT_EQ(c->uniqueID, CCONST('T', 'w', 'O', 't'));
  EXPECT_EQ(Dispatch(a, effGetPlugCategory), kPlugCategEffect);
  EXPECT_EQ(Dispatch(c, effGetPlugCategory), kPlugCategSynth);

  // Each instance keeps its own parameters and programs.
  a->setParameter(a, 0, 0.125f);
  Dispatch(b, effSetProgram, 0, 2);
  EXPECT_FLOAT_EQ(a->getParameter(a, 0), 0.125f);
  EXPECT_FLOAT_EQ(b->getParameter(b, 0), 0.25f);
  EXPECT_EQ(Dispatch(a, effGetProgram), 0);
  EXPECT_EQ(Dispatch(b, effGetProgram), 2);
  char name[65] = {};
  Dispatch(c, effGetEffectName, 0, 0, name);
  EXPECT_STREQ(name, "Other Synth");
  // Pins from the module's boundary components, programs from its preset manager.
  EXPECT_EQ(c->numInputs, 2);
  EXPECT_EQ(c->numOutputs, 2);
  VstPinProperties pin{};
  EXPECT_EQ(Dispatch(c, effGetOutputProperties, 1, 0, &pin), 1);
  EXPECT_STREQ(pin.label, "Out R");
  EXPECT_EQ(Dispatch(c, effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);
  EXPECT_EQ(Dispatch(c, effGetProgramName, 0, 0, name), 0);
  EXPECT_STREQ(name, "Init");

  for (AEffect* e : {a, b, c}) {
    Dispatch(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Dispatch(e, effSetBlockSize, 0, 256);
    Dispatch(e, effMainsChanged, 0, 1);
  }
  RunBlocks(a, 8);
  RunBlocks(c, 8);
  RunBlocks(b, 8);
  Dispatch(b, effClose);
  RunBlocks(a, 4);
  Dispatch(a, effClose);
  Dispatch(c, effClose);
}

TEST(LibraryTest, TenSecondsOfBlocksWhileAnotherThreadChangesParametersAndPrograms) {
  const std::string path = Export("Busy", {});
  void* handle = nullptr;
  VstPluginMainProc entry = Entry(path, &handle);
  ASSERT_NE(entry, nullptr);
  AEffect* e = entry(&Host);
  ASSERT_NE(e, nullptr);
  Dispatch(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  Dispatch(e, effSetBlockSize, 0, 512);
  Dispatch(e, effMainsChanged, 0, 1);
  std::atomic<bool> done{false};
  std::thread other([&] {
    for (int n = 0; !done; ++n) {
      e->setParameter(e, n % 3, static_cast<float>(n % 100) / 100.0f);
      (void)e->getParameter(e, n % 3);
      Dispatch(e, effSetProgram, 0, n % 3);
      char name[32] = {};
      Dispatch(e, effGetProgramName, 0, 0, name);
    }
  });
  std::vector<std::vector<float>> in(2, std::vector<float>(512, 0.25f)), out(2, std::vector<float>(512, 1.0f));
  float* ip[2] = {in[0].data(), in[1].data()};
  float* op[2] = {out[0].data(), out[1].data()};
  for (int frames = 0; frames < 441000; frames += 512) e->processReplacing(e, ip, op, 512);
  done = true;
  other.join();
  // The Init program's values pass the input unchanged from the next block on.
  for (int k = 0; k < 3; ++k) e->setParameter(e, k, k == 0 ? 0.5f : 1.0f);
  e->processReplacing(e, ip, op, 512);
  EXPECT_EQ(out[0][511], 0.25f);
  Dispatch(e, effMainsChanged, 0, 0);
  Dispatch(e, effClose);
}

// The split hosts make: the audio thread sets parameters and renders blocks while the GUI thread
// reads values and display texts of the same parameters.
TEST(LibraryTest, GuiThreadReadsParametersWhileTheAudioThreadSetsThem) {
  const std::string path = Export("Split", {});
  void* handle = nullptr;
  VstPluginMainProc entry = Entry(path, &handle);
  ASSERT_NE(entry, nullptr);
  AEffect* e = entry(&Host);
  ASSERT_NE(e, nullptr);
  Dispatch(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  Dispatch(e, effSetBlockSize, 0, 256);
  Dispatch(e, effMainsChanged, 0, 1);
  std::atomic<bool> done{false};
  std::thread gui([&] {
    for (int n = 0; !done; ++n) {
      const float value = e->getParameter(e, n % 3);
      EXPECT_GE(value, 0.0f);
      EXPECT_LE(value, 1.0f);
      char text[64] = {};
      Dispatch(e, effGetParamDisplay, n % 3, 0, text);
      Dispatch(e, effEditIdle);
    }
  });
  std::vector<std::vector<float>> in(2, std::vector<float>(256, 0.25f)), out(2, std::vector<float>(256, 1.0f));
  float* ip[2] = {in[0].data(), in[1].data()};
  float* op[2] = {out[0].data(), out[1].data()};
  for (int block = 0; block < 2000; ++block) {
    e->setParameter(e, block % 3, static_cast<float>(block % 101) / 100.0f);
    e->processReplacing(e, ip, op, 256);
  }
  done = true;
  gui.join();
  Dispatch(e, effMainsChanged, 0, 0);
  Dispatch(e, effClose);
}

TEST(LibraryTest, HostRefusingTheVersionKeepsThePayloadForTheNextCall) {
  const std::string demo = Export("Pending", {});
  void* handle = nullptr;
  VstPluginMainProc entry = Entry(demo, &handle);
  ASSERT_NE(entry, nullptr);
  g_version = 0;
  EXPECT_EQ(entry(&Host), nullptr);
  g_version = 2400;
  AEffect* e = entry(&Host);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->numPrograms, 3);
  Dispatch(e, effClose);
  EXPECT_EQ(entry(nullptr), nullptr);
}

TEST(LibraryTest, TwelveCopiesOfAPluginLoadInOneProcess) {
  const std::vector<uint8_t> bytes = twtest::ReadFileBytes(Export("Copy", {}));
  const std::string dir = twtest::MakeTempSubdir("copies");
  for (int i = 0; i < 12; ++i) {
    const std::string path = dir + "/Copy" + std::to_string(i) + ".so";
    twtest::WriteFileBytes(path, bytes);
    void* handle = nullptr;
    VstPluginMainProc entry = Entry(path, &handle);
    ASSERT_NE(entry, nullptr) << "copy " << i << ": " << dlerror();
    AEffect* e = entry(&Host);
    ASSERT_NE(e, nullptr) << "copy " << i;
    Dispatch(e, effClose);
  }
}

TEST(LibraryTest, DamagedPayloadGivesNull) {
  const std::string demo = Export("Damaged");
  std::vector<uint8_t> bytes = twtest::ReadFileBytes(demo);
  ASSERT_GT(bytes.size(), 64u);
  // The last directory entry's size field is 4 + 4 + name + 4 bytes before the count and magic:
  // make the item far larger than the file.
  const std::string damaged = twtest::MakeTempSubdir("damaged") + "/Damaged.so";
  const size_t sizeField = bytes.size() - 8 - 4 - 7 - 4;
  bytes[sizeField + 3] = 0x7F;
  twtest::WriteFileBytes(damaged, bytes);
  void* handle = nullptr;
  VstPluginMainProc entry = Entry(damaged, &handle);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(&Host), nullptr);
}

}  // namespace
