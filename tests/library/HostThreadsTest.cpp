// The exported demo plug-in driven the way hosts split their calls: an audio thread renders
// blocks, sets parameters and sends its own dispatcher calls, while the host's GUI thread reads
// parameters, changes programs and chunks and idles the plug-in. Every call the plug-in makes
// into the host must arrive on one of these two threads, never on the plug-in's own UI thread;
// those that arise from a GUI-thread dispatcher call arrive on the GUI thread.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Vst2Abi.h"
#include "tests/support/TestSupport.h"

namespace host_threads_test {

struct Callback {
  VstInt32 opcode;
  std::thread::id thread;
};

std::mutex g_lock;
std::vector<Callback> g_callbacks;  // under g_lock
std::atomic<bool> g_recording{false};

// The calls a plug-in makes of its own accord (the answers it asks for are not among them).
bool IsNotice(VstInt32 opcode) {
  return opcode == audioMasterAutomate || opcode == audioMasterWantMidi || opcode == audioMasterIOChanged ||
         opcode == audioMasterSizeWindow || opcode == audioMasterUpdateDisplay || opcode == audioMasterBeginEdit ||
         opcode == audioMasterEndEdit || opcode == audioMasterProcessEvents;
}

VstIntPtr RecordingHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  if (g_recording && IsNotice(opcode)) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_callbacks.push_back({opcode, std::this_thread::get_id()});
  }
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterGetProductString:
    case audioMasterGetVendorString:
      std::strcpy(static_cast<char*>(ptr), "threads test");
      return 1;
    default:
      return 0;
  }
}

VstIntPtr Call(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
               float opt = 0.0f) {
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

std::vector<Callback> Recorded() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_callbacks;
}

size_t CountOn(const std::vector<Callback>& calls, VstInt32 opcode, std::thread::id thread) {
  size_t n = 0;
  for (const Callback& c : calls) n += c.opcode == opcode && c.thread == thread;
  return n;
}

TEST(HostThreadsTest, CallsIntoTheHostArriveOnTheHostsThreads) {
  const std::string path = twtest::MakeTempSubdir("threads") + "/Threads.so";
  ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, path}), 0);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(handle, "VSTPluginMain"));
  ASSERT_NE(entry, nullptr);
  AEffect* e = entry(&RecordingHost);
  ASSERT_NE(e, nullptr);
  ASSERT_GE(e->numParams, 3);
  const std::thread::id gui = std::this_thread::get_id();

  g_recording = true;
  Call(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  Call(e, effSetBlockSize, 0, 256);
  // Resuming an instrument asks the host for MIDI: the request is made on the UI thread, the
  // host hears it before this dispatcher call returns.
  Call(e, effMainsChanged, 0, 1);
  ASSERT_EQ(CountOn(Recorded(), audioMasterWantMidi, gui), 1u);

  std::atomic<bool> done{false};
  std::thread::id audioId;
  std::thread audio([&] {
    audioId = std::this_thread::get_id();
    std::vector<std::vector<float>> in(2, std::vector<float>(256, 0.25f)), out(2, std::vector<float>(256, 1.0f));
    float* ip[2] = {in[0].data(), in[1].data()};
    float* op[2] = {out[0].data(), out[1].data()};
    for (int block = 0; block < 1500; ++block) {
      e->setParameter(e, block % 3, static_cast<float>(block % 101) / 100.0f);
      e->processReplacing(e, ip, op, 256);
      // Dispatcher calls hosts make from their audio thread: none of them waits for the UI thread.
      if (block % 50 == 0) Call(e, effSetProgram, 0, (block / 50) % 3);
      if (block % 7 == 0) {
        char text[64] = {};
        Call(e, effGetParamDisplay, block % 3, 0, text);
        (void)Call(e, effGetProgram);
      }
    }
    done = true;
  });

  std::vector<uint8_t> bank;
  // At least a few rounds of program and chunk changes, however fast the audio thread is.
  for (int n = 0; !done || n < 120; ++n) {
    const float value = e->getParameter(e, n % 3);
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, 1.0f);
    char text[64] = {};
    Call(e, effGetParamDisplay, n % 3, 0, text);
    EXPECT_NE(text[0], '\0');
    Call(e, effEditIdle);
    if (n % 40 == 0) {
      void* data = nullptr;
      const VstIntPtr size = Call(e, effGetChunk, 0, 0, &data);
      if (size > 0 && data) bank.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    if (n % 40 == 20 && !bank.empty()) Call(e, effSetChunk, 0, static_cast<VstIntPtr>(bank.size()), bank.data());
    if (n % 40 == 30) Call(e, effSetProgram, 0, n % 3);
  }
  audio.join();
  Call(e, effIdle);
  g_recording = false;

  const std::vector<Callback> calls = Recorded();
  for (const Callback& c : calls)
    EXPECT_TRUE(c.thread == gui || c.thread == audioId) << "host call " << c.opcode << " on a thread of the plug-in";
  // Program changes and chunks from the GUI thread update the host's display from there.
  EXPECT_GE(CountOn(calls, audioMasterUpdateDisplay, gui), 1u);

  Call(e, effMainsChanged, 0, 0);
  Call(e, effClose);
}

}  // namespace host_threads_test
