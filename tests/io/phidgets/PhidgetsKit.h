#pragma once
// The Phidgets test rig: the components load the stand-in library of the tests' build (it records
// every call and fires handlers from its own threads when asked).
#include <dlfcn.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/base/DllChecks.h"
#include "io/phidgets/InstPhidgets.h"
#include "io/phidgets/PhidgetsLibrary.h"
#include "tests/io/IoTestKit.h"

// The stand-in library if a test of this process loaded it (a handle to close), else null.
inline void* LoadedFakePhidgets() {
  return ::dlopen((std::string(TW_FAKE_PHIDGETS_DIR) + "/libphidget21.so.0").c_str(), RTLD_NOW | RTLD_NOLOAD);
}

class PhidgetsTest : public IoTest {
 public:
  void SetUp() override {
    ::setenv("TW_VENDOR_LIB_PATH", TW_FAKE_PHIDGETS_DIR, 1);
    ASSERT_TRUE(CheckPhidgetsDll(false, false));
    void* fake = LoadedFakePhidgets();
    ASSERT_NE(fake, nullptr);
    calls = reinterpret_cast<int (*)(char*, int)>(::dlsym(fake, "fake_phidgets_calls"));
    clear = reinterpret_cast<void (*)()>(::dlsym(fake, "fake_phidgets_clear"));
    lastDevice = reinterpret_cast<void* (*)()>(::dlsym(fake, "fake_phidgets_last_device"));
    fire = reinterpret_cast<int (*)(void*, const char*, int, int)>(::dlsym(fake, "fake_phidgets_fire"));
    storm = reinterpret_cast<void (*)(void*)>(::dlsym(fake, "fake_phidgets_storm"));
    setValue = reinterpret_cast<void (*)(const char*, double)>(::dlsym(fake, "fake_phidgets_set_value"));
    fireDouble = reinterpret_cast<int (*)(void*, const char*, int, double)>(::dlsym(fake, "fake_phidgets_fire_double"));
    fireInt64 = reinterpret_cast<int (*)(void*, const char*, int, long long)>(::dlsym(fake, "fake_phidgets_fire_int64"));
    fire3 = reinterpret_cast<int (*)(void*, const char*, int, int, int)>(::dlsym(fake, "fake_phidgets_fire3"));
    ::dlclose(fake);
    clear();
  }

  // The calls recorded since the last look, one per entry; handler installs left out unless asked.
  std::vector<std::string> Calls(bool withHandlers = false) {
    std::vector<char> text(static_cast<size_t>(calls(nullptr, 0)) + 1);
    calls(text.data(), static_cast<int>(text.size()));
    clear();
    std::vector<std::string> lines;
    std::istringstream in(text.data());
    for (std::string line; std::getline(in, line);) {
      if (withHandlers || line.rfind("handler ", 0) != 0) lines.push_back(line);
    }
    return lines;
  }

  // Opens the component (the open text as linked) and attaches a device of that id; answers
  // whether output 0 then reads attached.
  bool OpenAndAttach(CInstPhidgets* inst, int deviceId) {
    Fire(inst, PhidgetsPins::In::kOpen);
    if (!inst->GetDevice()) return false;
    fire(inst->GetDevice(), "attach", deviceId, 0);
    PumpUntil([&] { return CSyncEventQueue::Instance().GetCount() == 0; }, 2000);
    PumpUntil([] { return false; }, 30);
    return inst->R2L_GetBoolean(0, PhidgetsPins::Out::kAttached);
  }
  // Lets the UI thread deliver what the library's threads posted.
  void Deliver() {
    PumpUntil([&] { return CSyncEventQueue::Instance().GetCount() == 0; }, 2000);
    PumpUntil([] { return false; }, 30);
  }
  // Fires a device event and lets the UI thread deliver it.
  void Event(CInstPhidgets* inst, const char* event, int a, int b) {
    fire(inst->GetDevice(), event, a, b);
    PumpUntil([&] { return CSyncEventQueue::Instance().GetCount() == 0; }, 2000);
    PumpUntil([] { return false; }, 30);
  }

  int (*calls)(char*, int) = nullptr;
  void (*clear)() = nullptr;
  void* (*lastDevice)() = nullptr;
  int (*fire)(void*, const char*, int, int) = nullptr;
  void (*storm)(void*) = nullptr;
  void (*setValue)(const char*, double) = nullptr;
  int (*fireDouble)(void*, const char*, int, double) = nullptr;
  int (*fireInt64)(void*, const char*, int, long long) = nullptr;
  int (*fire3)(void*, const char*, int, int, int) = nullptr;
};
