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

// C linkage keeps the plain names that dlsym and the components look up, and default visibility
// exports them even from a build that hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Handler2 = int (*)(void*, void*);
using Handler4 = int (*)(void*, void*, int, int);

// The object behind every handle. Create allocates it and CPhidget_delete frees it, so a handle
// must not be used after that call.
struct Device {
  std::string kind;
  // Guarded by g_lock. The functions are stored without their type, so whoever fires an event must
  // cast back to the exact signature its handler was written with.
  std::map<std::string, std::pair<void*, void*>> handlers;  // event -> (function, user pointer)
  int deviceId = 0;
  // Runs only after fake_phidgets_storm. It must be joined before the device is destroyed, because
  // destroying a joinable std::thread ends the process.
  std::thread storm;
  // Atomic because the storm thread reads it each round while the deleting thread writes it
  // without taking g_lock.
  std::atomic<bool> stop{false};
};

// Guards the call log, g_last, the stored values and every device's handler map. It is not
// recursive, so it must not be held while a handler runs: a handler that calls back into the
// library would lock it again and hang.
std::mutex g_lock;
std::vector<std::string> g_calls;
// The device created last. It is null before the first create and again once that device is
// deleted, even if older devices are still alive.
Device* g_last = nullptr;

// Takes g_lock itself, so code that already holds the lock appends to g_calls directly instead.
void Log(const std::string& line) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_calls.push_back(line);
}
std::string N(long long v) { return std::to_string(v); }
Device* D(void* h) { return static_cast<Device*>(h); }
// The overloads let every setter below build its line with the same expression, whatever the
// argument type.
std::string N2(int v) { return std::to_string(v); }
// Takes int64_t arguments where that type is long, as on 64-bit Linux, and keeps all their digits.
std::string N2(long v) { return std::to_string(v); }
std::string N2(double v) {
  char text[32];
  // %g drops trailing zeros and keeps six significant digits: 2.5 gives "2.5", 1.0 gives "1" and
  // 1234567 gives "1.23457e+06". Expected lines in tests must be written the same way.
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Keyed by the name of the getter alone, so all devices and all indexes get the same answer.
// Entries last until they are overwritten; clearing the call log does not touch them.
std::map<std::string, double> g_values;
double Value(const char* name) {
  std::lock_guard<std::mutex> hold(g_lock);
  // Uses find because operator[] would add an entry for each getter that is merely asked.
  auto it = g_values.find(name);
  return it == g_values.end() ? 0.0 : it->second;
}

// Installs, replaces or clears the handler of one event. A null function is stored like any other,
// and the fire calls then treat the event as having no handler.
int SetHandler(void* h, const char* event, void* fn, void* user) {
  std::lock_guard<std::mutex> hold(g_lock);
  D(h)->handlers[event] = {fn, user};
  // Appends here rather than through Log, which would try to take the lock already held.
  g_calls.push_back(std::string("handler ") + event + (fn ? " set" : " cleared"));
  return 0;
}

// Returns a copy of the pair, so the lock is released before the caller runs the handler. An event
// never registered gives the same null function as a cleared one.
std::pair<void*, void*> HandlerOf(Device* d, const std::string& event) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = d->handlers.find(event);
  return it == d->handlers.end() ? std::pair<void*, void*>{nullptr, nullptr} : it->second;
}

// Calls the handler of the event as the library's thread would; answers whether one was set.
bool Call(Device* d, const std::string& event, int a, int b) {
  const auto [fn, user] = HandlerOf(d, event);
  if (!fn) return false;
  // These two handlers take no event data, so a and b are dropped. All other events sent through
  // Call must have the two-int form; those with doubles, 64-bit values or more arguments have fire
  // functions of their own.
  if (event == "attach" || event == "detach") {
    reinterpret_cast<Handler2>(fn)(d, user);
  } else {
    reinterpret_cast<Handler4>(fn)(d, user, a, b);
  }
  return true;
}

// Shared by all the create calls: makes the device, remembers it as the newest and logs a line
// such as "create ifkit". The caller owns the device until CPhidget_delete.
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
  // Each call ends with a newline, so "open 5" and "close" come out as 13 characters.
  for (const std::string& c : g_calls) all += c + "\n";
  // Writes at most size - 1 characters and a terminator, but the function returns the full length.
  // A result of size or more therefore tells the caller that the text was cut.
  std::snprintf(out, static_cast<size_t>(size), "%s", all.c_str());
  return static_cast<int>(all.size());
}
// Empties the log only; devices, handlers and stored values stay as they are.
EXPORT void fake_phidgets_clear() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_calls.clear();
}
// The pointer is only lent: the component that created the device still deletes it.
EXPORT void* fake_phidgets_last_device() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_last;
}
// Fires one event from a thread of the fake's and waits for it; "attach" sets the device id to a.
EXPORT int fake_phidgets_fire(void* h, const char* event, int a, int b) {
  Device* d = D(h);
  // Set before the thread starts, so an attach handler that asks CPhidget_getDeviceID already gets
  // the new id. Firing "attach" with a = 60 makes the id 60, even when no handler is installed.
  if (std::strcmp(event, "attach") == 0) d->deviceId = a;
  bool called = false;
  // The handler runs on a thread other than the test's, which makes components face the same
  // thread change as with real hardware. Capturing locals by reference works because join comes
  // before they go out of scope, and it also makes the write to called visible.
  std::thread t([&] { called = Call(d, event, a, b); });
  t.join();
  return called ? 1 : 0;
}
// The name must be spelled exactly like the getter, for example "CPhidgetEncoder_getPosition"; a
// name that no getter uses is stored without any complaint.
EXPORT void fake_phidgets_set_value(const char* name, double value) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_values[name] = value;
}
// Fires a handler of another form from a thread of the fake's: (index, double), (index, 64-bit
// value) or (index, a, b).
EXPORT int fake_phidgets_fire_double(void* h, const char* event, int index, double value) {
  // The handler is looked up on the calling thread, before the new one starts, so without a
  // handler no thread is made and the answer is 0.
  const auto [fn, user] = HandlerOf(D(h), event);
  if (!fn) return 0;
  // The init captures copy fn and user because C++17 does not allow structured bindings to be
  // captured directly. The other names are captured by reference, which the join right after the
  // call makes possible.
  std::thread([&, fn = fn, user = user] {
    // The cast must name the double: floating-point arguments travel differently from ints, so the
    // Handler4 form would hand over a wrong value. What the handler returns is ignored.
    reinterpret_cast<int (*)(void*, void*, int, double)>(fn)(h, user, index, value);
  }).join();
  return 1;
}
EXPORT int fake_phidgets_fire_int64(void* h, const char* event, int index, long long value) {
  const auto [fn, user] = HandlerOf(D(h), event);
  if (!fn) return 0;
  std::thread([&, fn = fn, user = user] {
    // For handlers that take a 64-bit value after the index, which the two-int form would cut to
    // 32 bits.
    reinterpret_cast<int (*)(void*, void*, int, long long)>(fn)(h, user, index, value);
  }).join();
  return 1;
}
EXPORT int fake_phidgets_fire3(void* h, const char* event, int index, int a, int b) {
  const auto [fn, user] = HandlerOf(D(h), event);
  if (!fn) return 0;
  std::thread([&, fn = fn, user = user] {
    // The three ints arrive in the order index, a, b. The encoder test uses this with 2, 600001
    // and -7 for index, time and change.
    reinterpret_cast<int (*)(void*, void*, int, int, int)>(fn)(h, user, index, a, b);
  }).join();
  return 1;
}
// Keeps firing sensor, input, attach and detach events until the device is deleted.
EXPORT void fake_phidgets_storm(void* h) {
  Device* d = D(h);
  // Returns at once and leaves the thread running, unlike the other fire calls. Start it at most
  // once for a device, since assigning over a running std::thread ends the process.
  d->storm = std::thread([d] {
    // Goes on without a pause until CPhidget_delete sets stop. Sensor values grow with k, while
    // input states alternate between 0 and 1 over indexes 0 to 7.
    for (int k = 0; !d->stop.load(); ++k) {
      Call(d, "sensor", k % 8, k);
      Call(d, "input", k % 8, k & 1);
      // Every sixteenth round changes the attachment: k = 0 attaches, 16 detaches, 32 attaches
      // again. Neither event changes deviceId here.
      if (k % 16 == 0) Call(d, k % 32 ? "detach" : "attach", 0, 0);
    }
  });
}

// The library's calls.
EXPORT int CPhidget_open(void*, int serial) { return Log("open " + N(serial)), 0; }
EXPORT int CPhidget_openRemote(void*, int serial, const char* server, const char* password) {
  // Brackets make empty texts and spaces visible: serial 7 with server "a" and an empty password
  // gives "openRemote 7 [a] []". Both texts must be non-null to be appended.
  return Log("openRemote " + N(serial) + " [" + server + "] [" + password + "]"), 0;
}
EXPORT int CPhidget_openRemoteIP(void*, int serial, const char* address, int port, const char* password) {
  // The port stands between address and password, without brackets, in the order of the arguments.
  return Log("openRemoteIP " + N(serial) + " [" + address + "] " + N(port) + " [" + password + "]"), 0;
}
// Only logs. Handlers stay installed and a storm keeps running, so events can still arrive between
// close and delete.
EXPORT int CPhidget_close(void*) { return Log("close"), 0; }
// Frees the device once its storm has ended. The order is stop, join, forget, delete.
EXPORT int CPhidget_delete(void* h) {
  Device* d = D(h);
  d->stop = true;
  // Joined without holding g_lock, since the storm thread needs that lock to look up handlers and
  // would never finish otherwise. For the same reason a caller must not hold a lock that a handler
  // waits for.
  if (d->storm.joinable()) d->storm.join();
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // Keeps fake_phidgets_last_device from returning a freed pointer. When an older device is
    // deleted, g_last stays as it is.
    if (g_last == d) g_last = nullptr;
  }
  delete d;
  // Logged after the join, so whatever the storm's handlers caused appears before this line.
  return Log("delete"), 0;
}
// Answers 0 until a test fires "attach" with another id.
EXPORT int CPhidget_getDeviceID(void* h, int* id) {
  *id = D(h)->deviceId;
  return 0;
}
// The name given here is the one a test passes to the fire calls. Setting logs "handler attach
// set", and clearing logs "handler attach cleared".
EXPORT int CPhidget_set_OnAttach_Handler(void* h, void* fn, void* user) { return SetHandler(h, "attach", fn, user); }
EXPORT int CPhidget_set_OnDetach_Handler(void* h, void* fn, void* user) { return SetHandler(h, "detach", fn, user); }

EXPORT int CPhidgetInterfaceKit_create(void** h) { return Create(h, "ifkit"); }
// "sensor" and "input" are also the names the storm uses. They must stay the same in both places,
// because firing an unknown event does nothing but report that no handler was set.
EXPORT int CPhidgetInterfaceKit_set_OnSensorChange_Handler(void* h, void* fn, void* user) {
  return SetHandler(h, "sensor", fn, user);
}
EXPORT int CPhidgetInterfaceKit_set_OnInputChange_Handler(void* h, void* fn, void* user) {
  return SetHandler(h, "input", fn, user);
}
// The index is logged as given, without a range check, so a test can see exactly what a component
// asked for: index 3 and state 1 give "output 3 1".
EXPORT int CPhidgetInterfaceKit_setOutputState(void*, int index, int state) {
  return Log("output " + N(index) + " " + N(state)), 0;
}
EXPORT int CPhidgetInterfaceKit_setSensorChangeTrigger(void*, int index, int trigger) {
  return Log("trigger " + N(index) + " " + N(trigger)), 0;
}

EXPORT int CPhidgetTextLCD_create(void** h) { return Create(h, "lcd"); }
// The text is copied into the log during the call, so the caller may reuse its buffer afterwards.
EXPORT int CPhidgetTextLCD_setDisplayString(void*, int row, char* text) {
  return Log("string " + N(row) + " [" + text + "]"), 0;
}
EXPORT int CPhidgetTextLCD_setDisplayCharacter(void*, int row, int column, unsigned char c) {
  // Writes the character itself, not its code: row 0, column 2 and 65 give "char 0 2 A".
  return Log("char " + N(row) + " " + N(column) + " " + std::string(1, static_cast<char>(c))), 0;
}
// This and the setters that follow log the plain number, so a flag passed as 2 would show as 2 and
// not as 1.
EXPORT int CPhidgetTextLCD_setCursorOn(void*, int v) { return Log("cursor " + N(v)), 0; }
EXPORT int CPhidgetTextLCD_setCursorBlink(void*, int v) { return Log("blink " + N(v)), 0; }
EXPORT int CPhidgetTextLCD_setBacklight(void*, int v) { return Log("backlight " + N(v)), 0; }
EXPORT int CPhidgetTextLCD_setContrast(void*, int v) { return Log("contrast " + N(v)), 0; }
EXPORT int CPhidgetTextLCD_setBrightness(void*, int v) { return Log("brightness " + N(v)), 0; }
EXPORT int CPhidgetTextLCD_setScreen(void*, int v) { return Log("screen " + N(v)), 0; }
EXPORT int CPhidgetTextLCD_setScreenSize(void*, int v) { return Log("size " + N(v)), 0; }

// Motion and output devices: setters are recorded by their field name in the components' table,
// getters answer what fake_phidgets_set_value stored under the call's name (0 otherwise).
EXPORT int CPhidgetAdvancedServo_create(void** h) { return Create(h, "servo"); }
// The event name is the setter's name in the components' table, which is also what tests pass to
// the fire functions. SetHandler checks no signature, so a test must pick the fire function whose
// arguments match the handler.
EXPORT int CPhidgetAdvancedServo_set_OnPositionChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "servoSetOnPositionChange", fn, user); }
EXPORT int CPhidgetAdvancedServo_set_OnVelocityChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "servoSetOnVelocityChange", fn, user); }
// The stored double is cut toward zero, so 7.9 would answer 7. With nothing stored the count is 0,
// and a test that needs motors must set it first.
EXPORT int CPhidgetAdvancedServo_getMotorCount(void*, int* a0) { return *a0 = static_cast<int>(Value("CPhidgetAdvancedServo_getMotorCount")), 0; }
// The index is ignored, so all motors report the same state.
EXPORT int CPhidgetAdvancedServo_getStopped(void*, int, int* a1) { return *a1 = static_cast<int>(Value("CPhidgetAdvancedServo_getStopped")), 0; }
// Lines of this kind read name, index, value: index 0 and type 3 give "servoSetServoType 0 3".
EXPORT int CPhidgetAdvancedServo_setServoType(void*, int a0, int a1) { return Log(std::string("servoSetServoType ") + N2(a0) + " " + N2(a1)), 0; }
// Each limit has its own entry. With neither stored, minimum and maximum are both 0, so a test of
// a range has to set the two of them.
EXPORT int CPhidgetAdvancedServo_getVelocityMin(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetAdvancedServo_getVelocityMin")), 0; }
EXPORT int CPhidgetAdvancedServo_getVelocityMax(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetAdvancedServo_getVelocityMax")), 0; }
EXPORT int CPhidgetAdvancedServo_getAccelerationMin(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetAdvancedServo_getAccelerationMin")), 0; }
EXPORT int CPhidgetAdvancedServo_getAccelerationMax(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetAdvancedServo_getAccelerationMax")), 0; }
EXPORT int CPhidgetAdvancedServo_getPositionMin(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetAdvancedServo_getPositionMin")), 0; }
EXPORT int CPhidgetAdvancedServo_getPositionMax(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetAdvancedServo_getPositionMax")), 0; }
EXPORT int CPhidgetAdvancedServo_setEngaged(void*, int a0, int a1) { return Log(std::string("servoSetEngaged ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetAdvancedServo_setSpeedRampingOn(void*, int a0, int a1) { return Log(std::string("servoSetSpeedRampingOn ") + N2(a0) + " " + N2(a1)), 0; }
// The position is a double and goes through %g, so 90.0 is logged as "servoSetPosition 0 90".
EXPORT int CPhidgetAdvancedServo_setPosition(void*, int a0, double a1) { return Log(std::string("servoSetPosition ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetAdvancedServo_setVelocityLimit(void*, int a0, double a1) { return Log(std::string("servoSetVelocityLimit ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetAdvancedServo_setAcceleration(void*, int a0, double a1) { return Log(std::string("servoSetAcceleration ") + N2(a0) + " " + N2(a1)), 0; }
// Does not change what CPhidgetAdvancedServo_getPositionMin answers; only a stored value does.
EXPORT int CPhidgetAdvancedServo_setPositionMin(void*, int a0, double a1) { return Log(std::string("servoSetPositionMin ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetAdvancedServo_setPositionMax(void*, int a0, double a1) { return Log(std::string("servoSetPositionMax ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetMotorControl_create(void** h) { return Create(h, "motor"); }
// Motor events have their own names, separate from the servo and stepper events, even where the
// library's calls end alike.
EXPORT int CPhidgetMotorControl_set_OnVelocityChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "motorSetOnVelocityChange", fn, user); }
EXPORT int CPhidgetMotorControl_set_OnInputChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "motorSetOnInputChange", fn, user); }
EXPORT int CPhidgetMotorControl_set_OnSensorUpdate_Handler(void* h, void* fn, void* user) { return SetHandler(h, "motorSetOnSensorUpdate", fn, user); }
EXPORT int CPhidgetMotorControl_set_OnEncoderPositionChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "motorSetOnEncoderPositionChange", fn, user); }
EXPORT int CPhidgetMotorControl_set_OnBackEMFUpdate_Handler(void* h, void* fn, void* user) { return SetHandler(h, "motorSetOnBackEMFUpdate", fn, user); }
EXPORT int CPhidgetMotorControl_getMotorCount(void*, int* a0) { return *a0 = static_cast<int>(Value("CPhidgetMotorControl_getMotorCount")), 0; }
// One answer for all encoder indexes, cut to int from the stored double.
EXPORT int CPhidgetMotorControl_getEncoderPosition(void*, int, int* a1) { return *a1 = static_cast<int>(Value("CPhidgetMotorControl_getEncoderPosition")), 0; }
EXPORT int CPhidgetMotorControl_getVelocity(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetMotorControl_getVelocity")), 0; }
EXPORT int CPhidgetMotorControl_getAccelerationMin(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetMotorControl_getAccelerationMin")), 0; }
EXPORT int CPhidgetMotorControl_getAccelerationMax(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetMotorControl_getAccelerationMax")), 0; }
// Setters and getters are not connected: after this call CPhidgetMotorControl_getVelocity still
// answers the stored value, or 0.
EXPORT int CPhidgetMotorControl_setVelocity(void*, int a0, double a1) { return Log(std::string("motorSetVelocity ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetMotorControl_setAcceleration(void*, int a0, double a1) { return Log(std::string("motorSetAcceleration ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetMotorControl_setBraking(void*, int a0, double a1) { return Log(std::string("motorSetBraking ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetMotorControl_setEncoderPosition(void*, int a0, int a1) { return Log(std::string("motorSetEncoderPosition ") + N2(a0) + " " + N2(a1)), 0; }
// The state is logged after the index, so turning index 1 on gives "motorSetBackEMFSensingState 1
// 1".
EXPORT int CPhidgetMotorControl_setBackEMFSensingState(void*, int a0, int a1) { return Log(std::string("motorSetBackEMFSensingState ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetStepper_create(void** h) { return Create(h, "stepper"); }
EXPORT int CPhidgetStepper_set_OnPositionChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "stepperSetOnPositionChange", fn, user); }
EXPORT int CPhidgetStepper_set_OnVelocityChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "stepperSetOnVelocityChange", fn, user); }
EXPORT int CPhidgetStepper_set_OnInputChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "stepperSetOnInputChange", fn, user); }
EXPORT int CPhidgetStepper_getMotorCount(void*, int* a0) { return *a0 = static_cast<int>(Value("CPhidgetStepper_getMotorCount")), 0; }
EXPORT int CPhidgetStepper_getStopped(void*, int, int* a1) { return *a1 = static_cast<int>(Value("CPhidgetStepper_getStopped")), 0; }
// Stored as a double, the position is exact for whole numbers up to 2^53, well past the int range.
EXPORT int CPhidgetStepper_getCurrentPosition(void*, int, int64_t* a1) { return *a1 = static_cast<int64_t>(Value("CPhidgetStepper_getCurrentPosition")), 0; }
EXPORT int CPhidgetStepper_getVelocity(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetStepper_getVelocity")), 0; }
EXPORT int CPhidgetStepper_getVelocityMin(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetStepper_getVelocityMin")), 0; }
EXPORT int CPhidgetStepper_getVelocityMax(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetStepper_getVelocityMax")), 0; }
EXPORT int CPhidgetStepper_getAccelerationMin(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetStepper_getAccelerationMin")), 0; }
EXPORT int CPhidgetStepper_getAccelerationMax(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetStepper_getAccelerationMax")), 0; }
EXPORT int CPhidgetStepper_getCurrentMin(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetStepper_getCurrentMin")), 0; }
EXPORT int CPhidgetStepper_getCurrentMax(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetStepper_getCurrentMax")), 0; }
// Position limits are 64-bit integers here, whereas the velocity, acceleration and current limits
// are doubles.
EXPORT int CPhidgetStepper_getPositionMin(void*, int, int64_t* a1) { return *a1 = static_cast<int64_t>(Value("CPhidgetStepper_getPositionMin")), 0; }
EXPORT int CPhidgetStepper_getPositionMax(void*, int, int64_t* a1) { return *a1 = static_cast<int64_t>(Value("CPhidgetStepper_getPositionMax")), 0; }
EXPORT int CPhidgetStepper_setEngaged(void*, int a0, int a1) { return Log(std::string("stepperSetEngaged ") + N2(a0) + " " + N2(a1)), 0; }
// Being an integer, the target is logged in full: 1234567 stays "1234567", where a double would be
// shortened to "1.23457e+06".
EXPORT int CPhidgetStepper_setTargetPosition(void*, int a0, int64_t a1) { return Log(std::string("stepperSetTargetPosition ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetStepper_setVelocityLimit(void*, int a0, double a1) { return Log(std::string("stepperSetVelocityLimit ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetStepper_setAcceleration(void*, int a0, double a1) { return Log(std::string("stepperSetAcceleration ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetStepper_setCurrentLimit(void*, int a0, double a1) { return Log(std::string("stepperSetCurrentLimit ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetStepper_setCurrentPosition(void*, int a0, int64_t a1) { return Log(std::string("stepperSetCurrentPosition ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetAnalog_create(void** h) { return Create(h, "analog"); }
EXPORT int CPhidgetAnalog_setEnabled(void*, int a0, int a1) { return Log(std::string("analogSetEnabled ") + N2(a0) + " " + N2(a1)), 0; }
// Sign and fraction are kept: index 1 at -2.5 gives "analogSetVoltage 1 -2.5".
EXPORT int CPhidgetAnalog_setVoltage(void*, int a0, double a1) { return Log(std::string("analogSetVoltage ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetLED_create(void** h) { return Create(h, "led"); }
EXPORT int CPhidgetLED_getLEDCount(void*, int* a0) { return *a0 = static_cast<int>(Value("CPhidgetLED_getLEDCount")), 0; }
// Answers the stored value for every LED, whatever CPhidgetLED_setBrightness was given.
EXPORT int CPhidgetLED_getBrightness(void*, int, double* a1) { return *a1 = static_cast<double>(Value("CPhidgetLED_getBrightness")), 0; }
EXPORT int CPhidgetLED_setBrightness(void*, int a0, double a1) { return Log(std::string("ledSetBrightness ") + N2(a0) + " " + N2(a1)), 0; }
// This setting and the current limit apply to the whole device, so their lines carry one number
// and no index.
EXPORT int CPhidgetLED_setVoltage(void*, int a0) { return Log(std::string("ledSetVoltage ") + N2(a0)), 0; }
EXPORT int CPhidgetLED_setCurrentLimit(void*, int a0) { return Log(std::string("ledSetCurrentLimit ") + N2(a0)), 0; }

// Infra-red and spatial devices. The code information is the library's record: eleven timing ints,
// 26 repeat ints, the minimum repeat, a 16-byte toggle mask, carrier frequency and duty cycle.
struct IrInfo {
  // The first entry is the code's bit count, which the transmit call uses to decide how many data
  // bytes to read.
  int timing[11];
  int repeat[26];
  int minRepeat;
  // Need not end in a zero byte; all 16 may be used. Ints around it leave no padding, so with
  // 4-byte ints the record takes 176 bytes.
  unsigned char toggleMask[16];
  int carrierFrequency, dutyCycle;
};
EXPORT int CPhidgetIR_create(void** h) { return Create(h, "ir"); }
// Fired by fake_phidgets_fire_ir_code, and "irLearn" by fake_phidgets_fire_ir_learn; both look the
// event up by its fixed name.
EXPORT int CPhidgetIR_set_OnCode_Handler(void* h, void* fn, void* user) { return SetHandler(h, "irCode", fn, user); }
EXPORT int CPhidgetIR_set_OnLearn_Handler(void* h, void* fn, void* user) { return SetHandler(h, "irLearn", fn, user); }
// Records the code bytes its bit count covers and the record's fields.
EXPORT int CPhidgetIR_Transmit(void*, unsigned char* data, IrInfo* info) {
  std::string line = "transmit ";
  char hex[4];
  // Rounds the bit count up to whole bytes: 12 bits read 2 bytes and 0 bits read none. The data
  // must be at least that long.
  for (int k = 0; k < (info->timing[0] + 7) / 8; ++k) {
    // Two digits for each byte keep the positions fixed, so 5 becomes "05". The buffer holds them
    // with their terminator.
    std::snprintf(hex, sizeof hex, "%02x", data[k]);
    line += hex;
  }
  for (int v : info->timing) line += " " + N(v);
  line += " /";
  for (int v : info->repeat) line += " " + N(v);
  // The string is first built from exactly 16 bytes, so a full mask without a terminator is not
  // overrun. Going through c_str() then drops everything from the first zero byte on.
  line += " / " + N(info->minRepeat) + " [" + std::string(reinterpret_cast<char*>(info->toggleMask), 16).c_str() +
          "] " + N(info->carrierFrequency) + " " + N(info->dutyCycle);
  return Log(line), 0;
}
EXPORT int fake_phidgets_fire_ir_code(void* h, const unsigned char* data, int length, int repeat) {
  const auto [fn, user] = HandlerOf(D(h), "irCode");
  if (!fn) return 0;
  // The handler's parameter is not const, so it gets a copy and cannot change the caller's bytes.
  std::vector<unsigned char> bytes(data, data + length);
  std::thread([&, fn = fn, user = user] {
    // The bit count passed is always 8 times the length, so 5 bytes arrive as 40 bits; codes that
    // end within a byte cannot be fired.
    reinterpret_cast<int (*)(void*, void*, unsigned char*, int, int, int)>(fn)(h, user, bytes.data(), length,
                                                                                8 * length, repeat);
  }).join();
  return 1;
}
EXPORT int fake_phidgets_fire_ir_learn(void* h, const unsigned char* data, int length, const void* info) {
  const auto [fn, user] = HandlerOf(D(h), "irLearn");
  if (!fn) return 0;
  std::vector<unsigned char> bytes(data, data + length);
  IrInfo copy;
  // The caller passes the record as untyped memory, which must hold at least sizeof(IrInfo) bytes
  // in the same layout. The handler receives the copy, so its changes do not flow back.
  std::memcpy(&copy, info, sizeof copy);
  std::thread([&, fn = fn, user = user] {
    // Both the bytes and the record live only until this function returns, so a handler that
    // defers its work has to copy them.
    reinterpret_cast<int (*)(void*, void*, unsigned char*, int, IrInfo*)>(fn)(h, user, bytes.data(), length, &copy);
  }).join();
  return 1;
}

EXPORT int CPhidgetSpatial_create(void** h) { return Create(h, "spatial"); }
EXPORT int CPhidgetSpatial_set_OnSpatialData_Handler(void* h, void* fn, void* user) {
  return SetHandler(h, "spatialData", fn, user);
}
// The rate is logged exactly as received, so any limiting seen in a test was done by the
// component.
EXPORT int CPhidgetSpatial_setDataRate(void*, int ms) { return Log("dataRate " + N(ms)), 0; }
EXPORT int CPhidgetSpatial_zeroGyro(void*) { return Log("zeroGyro"), 0; }
EXPORT int CPhidgetSpatial_getAccelerationAxisCount(void*, int* n) {
  // The three axis counts have separate entries, so a test can describe a device that has
  // acceleration axes and, with the others left at 0, no gyro or compass.
  return *n = static_cast<int>(Value("CPhidgetSpatial_getAccelerationAxisCount")), 0;
}
EXPORT int CPhidgetSpatial_getGyroAxisCount(void*, int* n) {
  return *n = static_cast<int>(Value("CPhidgetSpatial_getGyroAxisCount")), 0;
}
EXPORT int CPhidgetSpatial_getCompassAxisCount(void*, int* n) {
  return *n = static_cast<int>(Value("CPhidgetSpatial_getCompassAxisCount")), 0;
}
// Hands the handler an array of pointers to the 80-byte samples (null entries as given).
EXPORT int fake_phidgets_fire_spatial(void* h, void** samples, int count) {
  const auto [fn, user] = HandlerOf(D(h), "spatialData");
  if (!fn) return 0;
  std::thread([&, fn = fn, user = user] {
    // The array is passed on without a copy, so it and its samples must stay valid until this call
    // returns. The join ensures that the handler has finished by then.
    reinterpret_cast<int (*)(void*, void*, void**, int)>(fn)(h, user, samples, count);
  }).join();
  return 1;
}

// Measuring and identifying devices, recorded and answered as the motion devices are.
EXPORT int CPhidgetAccelerometer_create(void** h) { return Create(h, "accel"); }
// Fired with fake_phidgets_fire_double, which passes the axis index and the value. The index is
// not checked, so a test can also send an axis that the component does not have.
EXPORT int CPhidgetAccelerometer_set_OnAccelerationChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "accelSetOnAccelerationChange", fn, user); }
// Zero is logged like any other trigger, as "accelSetAccelerationChangeTrigger 1 0", so a skipped
// call and a call with 0 can be told apart.
EXPORT int CPhidgetAccelerometer_setAccelerationChangeTrigger(void*, int a0, double a1) { return Log(std::string("accelSetAccelerationChangeTrigger ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetBridge_create(void** h) { return Create(h, "bridge"); }
EXPORT int CPhidgetBridge_set_OnBridgeData_Handler(void* h, void* fn, void* user) { return SetHandler(h, "bridgeSetOnBridgeData", fn, user); }
// Applies to the whole bridge, so the line has the rate alone, such as "bridgeSetDataRate 24".
EXPORT int CPhidgetBridge_setDataRate(void*, int a0) { return Log(std::string("bridgeSetDataRate ") + N2(a0)), 0; }
EXPORT int CPhidgetBridge_setEnabled(void*, int a0, int a1) { return Log(std::string("bridgeSetEnabled ") + N2(a0) + " " + N2(a1)), 0; }
// The second number is the gain code the library takes, not the amplification factor.
EXPORT int CPhidgetBridge_setGain(void*, int a0, int a1) { return Log(std::string("bridgeSetGain ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetTemperatureSensor_create(void** h) { return Create(h, "temp"); }
EXPORT int CPhidgetTemperatureSensor_set_OnTemperatureChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "tempSetOnTemperatureChange", fn, user); }
// Logs the numeric type, so tests can check how a component turned its text into a code.
EXPORT int CPhidgetTemperatureSensor_setThermocoupleType(void*, int a0, int a1) { return Log(std::string("tempSetThermocoupleType ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetTemperatureSensor_setTemperatureChangeTrigger(void*, int a0, double a1) { return Log(std::string("tempSetTemperatureChangeTrigger ") + N2(a0) + " " + N2(a1)), 0; }
// Has no index, as it belongs to the device rather than to one input.
EXPORT int CPhidgetTemperatureSensor_getAmbientTemperature(void*, double* out) { return *out = static_cast<double>(Value("CPhidgetTemperatureSensor_getAmbientTemperature")), 0; }
EXPORT int CPhidgetFrequencyCounter_create(void** h) { return Create(h, "freq"); }
EXPORT int CPhidgetFrequencyCounter_set_OnCount_Handler(void* h, void* fn, void* user) { return SetHandler(h, "freqSetOnCount", fn, user); }
EXPORT int CPhidgetFrequencyCounter_getFrequency(void*, int, double* out) { return *out = static_cast<double>(Value("CPhidgetFrequencyCounter_getFrequency")), 0; }
// Returns the full 64-bit count, so a stored 2^32 + 12 arrives whole and any narrowing to int
// happens in the component.
EXPORT int CPhidgetFrequencyCounter_getTotalCount(void*, int, int64_t* out) { return *out = static_cast<int64_t>(Value("CPhidgetFrequencyCounter_getTotalCount")), 0; }
EXPORT int CPhidgetFrequencyCounter_getTotalTime(void*, int, int64_t* out) { return *out = static_cast<int64_t>(Value("CPhidgetFrequencyCounter_getTotalTime")), 0; }
EXPORT int CPhidgetFrequencyCounter_setEnabled(void*, int a0, int a1) { return Log(std::string("freqSetEnabled ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetFrequencyCounter_setFilter(void*, int a0, int a1) { return Log(std::string("freqSetFilter ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetFrequencyCounter_setTimeout(void*, int a0, int a1) { return Log(std::string("freqSetTimeout ") + N2(a0) + " " + N2(a1)), 0; }
// Records the call without changing the stored count or time. A component that reads them right
// after a reset gets what the test stored.
EXPORT int CPhidgetFrequencyCounter_reset(void*, int a0) { return Log(std::string("freqReset ") + N2(a0)), 0; }
EXPORT int CPhidgetEncoder_create(void** h) { return Create(h, "encoder"); }
// Its handler takes three ints and is fired with fake_phidgets_fire3.
EXPORT int CPhidgetEncoder_set_OnPositionChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "encoderSetOnPositionChange", fn, user); }
EXPORT int CPhidgetEncoder_set_OnInputChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "encoderSetOnInputChange", fn, user); }
// Separate from the event: the change travels in the handler's arguments, while the position comes
// from the stored value.
EXPORT int CPhidgetEncoder_getPosition(void*, int, int* out) { return *out = static_cast<int>(Value("CPhidgetEncoder_getPosition")), 0; }
EXPORT int CPhidgetEncoder_getIndexPosition(void*, int, int* out) { return *out = static_cast<int>(Value("CPhidgetEncoder_getIndexPosition")), 0; }
EXPORT int CPhidgetEncoder_getEncoderCount(void*, int* out) { return *out = static_cast<int>(Value("CPhidgetEncoder_getEncoderCount")), 0; }
EXPORT int CPhidgetEncoder_setEnabled(void*, int a0, int a1) { return Log(std::string("encoderSetEnabled ") + N2(a0) + " " + N2(a1)), 0; }
// The new position is only logged; reading it back gives the stored value.
EXPORT int CPhidgetEncoder_setPosition(void*, int a0, int a1) { return Log(std::string("encoderSetPosition ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int CPhidgetGPS_create(void** h) { return Create(h, "gps"); }
// Fired by fake_phidgets_fire_gps, while the fix status goes through fake_phidgets_fire_status
// with its event name.
EXPORT int CPhidgetGPS_set_OnPositionChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "gpsSetOnPositionChange", fn, user); }
EXPORT int CPhidgetGPS_set_OnPositionFixStatusChange_Handler(void* h, void* fn, void* user) { return SetHandler(h, "gpsSetOnPositionFixStatusChange", fn, user); }
// Heading and velocity are not part of the position event, so a test stores them before it fires
// one.
EXPORT int CPhidgetGPS_getHeading(void*, double* out) { return *out = static_cast<double>(Value("CPhidgetGPS_getHeading")), 0; }
EXPORT int CPhidgetGPS_getVelocity(void*, double* out) { return *out = static_cast<double>(Value("CPhidgetGPS_getVelocity")), 0; }
EXPORT int CPhidgetRFID_create(void** h) { return Create(h, "rfid"); }
// Tag and tag-lost handlers have the same form, so fake_phidgets_fire_tag serves both and the
// event name selects one.
EXPORT int CPhidgetRFID_set_OnTag2_Handler(void* h, void* fn, void* user) { return SetHandler(h, "rfidSetOnTag2", fn, user); }
EXPORT int CPhidgetRFID_set_OnTagLost2_Handler(void* h, void* fn, void* user) { return SetHandler(h, "rfidSetOnTagLost2", fn, user); }
EXPORT int CPhidgetRFID_setAntennaOn(void*, int a0) { return Log(std::string("rfidSetAntennaOn ") + N2(a0)), 0; }
// Follows the stored value, not CPhidgetRFID_setAntennaOn, so a test that expects the antenna on
// must store 1.
EXPORT int CPhidgetRFID_getAntennaOn(void*, int* out) { return *out = static_cast<int>(Value("CPhidgetRFID_getAntennaOn")), 0; }
EXPORT int CPhidgetRFID_setLEDOn(void*, int a0) { return Log(std::string("rfidSetLEDOn ") + N2(a0)), 0; }
EXPORT int CPhidgetRFID_setOutputState(void*, int a0, int a1) { return Log(std::string("rfidSetOutputState ") + N2(a0) + " " + N2(a1)), 0; }
EXPORT int fake_phidgets_fire_gps(void* h, double latitude, double longitude, double altitude) {
  const auto [fn, user] = HandlerOf(D(h), "gpsSetOnPositionChange");
  if (!fn) return 0;
  std::thread([&, fn = fn, user = user] {
    // Three doubles without an index, in the order latitude, longitude, altitude. No other fire
    // function has this form.
    reinterpret_cast<int (*)(void*, void*, double, double, double)>(fn)(h, user, latitude, longitude, altitude);
  }).join();
  return 1;
}
EXPORT int fake_phidgets_fire_status(void* h, const char* event, int status) {
  const auto [fn, user] = HandlerOf(D(h), event);
  if (!fn) return 0;
  // For handlers that take a single int and no index.
  std::thread([&, fn = fn, user = user] { reinterpret_cast<int (*)(void*, void*, int)>(fn)(h, user, status); }).join();
  return 1;
}
EXPORT int fake_phidgets_fire_tag(void* h, const char* event, const char* tag) {
  const auto [fn, user] = HandlerOf(D(h), event);
  if (!fn) return 0;
  // A std::string cannot be built from a null pointer, so null becomes an empty copy here while
  // the check at the call still passes null on. The copy also gives the handler the writable text
  // its signature asks for.
  std::string copy = tag ? tag : "";
  std::thread([&, fn = fn, user = user] {
    // The text lives only until the join, so a handler must copy what it wants to keep. The last
    // argument is fixed at 0.
    reinterpret_cast<int (*)(void*, void*, char*, int)>(fn)(h, user, tag ? copy.data() : nullptr, 0);
  }).join();
  return 1;
}
