// A stand-in for the Phidgets device library, built as libphidget21.so.0 for the tests: it records
// every call the components make as one line of text, and fires the handlers they install from
// threads of its own when a test asks (fake_phidgets_* calls, found with dlsym).
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Handler2 = int (*)(void*, void*);
using Handler4 = int (*)(void*, void*, int, int);

struct Device {
  std::string kind;
  std::map<std::string, std::pair<void*, void*>> handlers;  // event -> (function, user pointer)
  int deviceId = 0;
  std::thread storm;
  std::atomic<bool> stop{false};
};

std::mutex g_lock;
std::vector<std::string> g_calls;
Device* g_last = nullptr;

void Log(const std::string& line) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_calls.push_back(line);
}
std::string N(long long v) { return std::to_string(v); }
Device* D(void* h) { return static_cast<Device*>(h); }

int SetHandler(void* h, const char* event, void* fn, void* user) {
  std::lock_guard<std::mutex> hold(g_lock);
  D(h)->handlers[event] = {fn, user};
  g_calls.push_back(std::string("handler ") + event + (fn ? " set" : " cleared"));
  return 0;
}

std::pair<void*, void*> HandlerOf(Device* d, const std::string& event) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = d->handlers.find(event);
  return it == d->handlers.end() ? std::pair<void*, void*>{nullptr, nullptr} : it->second;
}

// Calls the handler of the event as the library's thread would; answers whether one was set.
bool Call(Device* d, const std::string& event, int a, int b) {
  const auto [fn, user] = HandlerOf(d, event);
  if (!fn) return false;
  if (event == "attach" || event == "detach") {
    reinterpret_cast<Handler2>(fn)(d, user);
  } else {
    reinterpret_cast<Handler4>(fn)(d, user, a, b);
  }
  return true;
}

int Create(void** h, const char* kind) {
  auto* d = new Device;
  d->kind = kind;
  *h = d;
  std::lock_guard<std::mutex> hold(g_lock);
  g_last = d;
  g_calls.push_back(std::string("create ") + kind);
  return 0;
}

}  // namespace

// Test controls.
EXPORT int fake_phidgets_calls(char* out, int size) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::string all;
  for (const std::string& c : g_calls) all += c + "\n";
  std::snprintf(out, static_cast<size_t>(size), "%s", all.c_str());
  return static_cast<int>(all.size());
}
EXPORT void fake_phidgets_clear() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_calls.clear();
}
EXPORT void* fake_phidgets_last_device() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_last;
}
// Fires one event from a thread of the fake's and waits for it; "attach" sets the device id to a.
EXPORT int fake_phidgets_fire(void* h, const char* event, int a, int b) {
  Device* d = D(h);
  if (std::strcmp(event, "attach") == 0) d->deviceId = a;
  bool called = false;
  std::thread t([&] { called = Call(d, event, a, b); });
  t.join();
  return called ? 1 : 0;
}
// Keeps firing sensor, input, attach and detach events until the device is deleted.
EXPORT void fake_phidgets_storm(void* h) {
  Device* d = D(h);
  d->storm = std::thread([d] {
    for (int k = 0; !d->stop.load(); ++k) {
      Call(d, "sensor", k % 8, k);
      Call(d, "input", k % 8, k & 1);
      if (k % 16 == 0) Call(d, k % 32 ? "detach" : "attach", 0, 0);
    }
  });
}

// The library's calls.
EXPORT int CPhidget_open(void*, int serial) { return Log("open " + N(serial)), 0; }
EXPORT int CPhidget_openRemote(void*, int serial, const char* server, const char* password) {
  return Log("openRemote " + N(serial) + " [" + server + "] [" + password + "]"), 0;
}
EXPORT int CPhidget_openRemoteIP(void*, int serial, const char* address, int port, const char* password) {
  return Log("openRemoteIP " + N(serial) + " [" + address + "] " + N(port) + " [" + password + "]"), 0;
}
EXPORT int CPhidget_close(void*) { return Log("close"), 0; }
EXPORT int CPhidget_delete(void* h) {
  Device* d = D(h);
  d->stop = true;
  if (d->storm.joinable()) d->storm.join();
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_last == d) g_last = nullptr;
  }
  delete d;
  return Log("delete"), 0;
}
EXPORT int CPhidget_getDeviceID(void* h, int* id) {
  *id = D(h)->deviceId;
  return 0;
}
EXPORT int CPhidget_set_OnAttach_Handler(void* h, void* fn, void* user) { return SetHandler(h, "attach", fn, user); }
EXPORT int CPhidget_set_OnDetach_Handler(void* h, void* fn, void* user) { return SetHandler(h, "detach", fn, user); }

EXPORT int CPhidgetInterfaceKit_create(void** h) { return Create(h, "ifkit"); }
EXPORT int CPhidgetInterfaceKit_set_OnSensorChange_Handler(void* h, void* fn, void* user) {
  return SetHandler(h, "sensor", fn, user);
}
EXPORT int CPhidgetInterfaceKit_set_OnInputChange_Handler(void* h, void* fn, void* user) {
  return SetHandler(h, "input", fn, user);
}
EXPORT int CPhidgetInterfaceKit_setOutputState(void*, int index, int state) {
  return Log("output " + N(index) + " " + N(state)), 0;
}
EXPORT int CPhidgetInterfaceKit_setSensorChangeTrigger(void*, int index, int trigger) {
  return Log("trigger " + N(index) + " " + N(trigger)), 0;
}

EXPORT int CPhidgetTextLCD_create(void** h) { return Create(h, "lcd"); }
EXPORT int CPhidgetTextLCD_setDisplayString(void*, int row, char* text) {
  return Log("string " + N(row) + " [" + text + "]"), 0;
}
EXPORT int CPhidgetTextLCD_setDisplayCharacter(void*, int row, int column, unsigned char c) {
  return Log("char " + N(row) + " " + N(column) + " " + std::string(1, static_cast<char>(c))), 0;
}
EXPORT int CPhidgetTextLCD_setCursorOn(void*, int v) { return Log("cursor " + N(v)), 0; }
EXPORT int CPhidgetTextLCD_setCursorBlink(void*, int v) { return Log("blink " + N(v)), 0; }
EXPORT int CPhidgetTextLCD_setBacklight(void*, int v) { return Log("backlight " + N(v)), 0; }
EXPORT int CPhidgetTextLCD_setContrast(void*, int v) { return Log("contrast " + N(v)), 0; }
EXPORT int CPhidgetTextLCD_setBrightness(void*, int v) { return Log("brightness " + N(v)), 0; }
EXPORT int CPhidgetTextLCD_setScreen(void*, int v) { return Log("screen " + N(v)), 0; }
EXPORT int CPhidgetTextLCD_setScreenSize(void*, int v) { return Log("size " + N(v)), 0; }
