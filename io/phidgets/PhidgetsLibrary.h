#pragma once
// The Phidgets device library (libphidget21.so.0), loaded by absolute path when a component first
// asks for it. Our own declarations of the calls the components make: every device object is an
// opaque handle, every call answers the library's result code, which the components do not read.
using PhidgetHandle = void*;
using PhidgetAttachHandler = int (*)(PhidgetHandle device, void* user);
using PhidgetIndexIntHandler = int (*)(PhidgetHandle device, void* user, int index, int value);

struct PhidgetsApi {
  // Every device kind.
  int (*open)(PhidgetHandle, int serial);
  int (*openRemote)(PhidgetHandle, int serial, const char* server, const char* password);
  int (*openRemoteIP)(PhidgetHandle, int serial, const char* address, int port, const char* password);
  int (*close)(PhidgetHandle);
  int (*deleteDevice)(PhidgetHandle);
  int (*getDeviceID)(PhidgetHandle, int* id);
  int (*setOnAttach)(PhidgetHandle, PhidgetAttachHandler, void*);
  int (*setOnDetach)(PhidgetHandle, PhidgetAttachHandler, void*);
  // Interface kits.
  int (*ifKitCreate)(PhidgetHandle*);
  int (*ifKitSetOnSensorChange)(PhidgetHandle, PhidgetIndexIntHandler, void*);
  int (*ifKitSetOnInputChange)(PhidgetHandle, PhidgetIndexIntHandler, void*);
  int (*ifKitSetOutputState)(PhidgetHandle, int index, int state);
  int (*ifKitSetSensorChangeTrigger)(PhidgetHandle, int index, int trigger);
  // Text displays.
  int (*lcdCreate)(PhidgetHandle*);
  int (*lcdSetDisplayString)(PhidgetHandle, int row, char* text);
  int (*lcdSetDisplayCharacter)(PhidgetHandle, int row, int column, unsigned char character);
  int (*lcdSetCursorOn)(PhidgetHandle, int on);
  int (*lcdSetCursorBlink)(PhidgetHandle, int on);
  int (*lcdSetBacklight)(PhidgetHandle, int on);
  int (*lcdSetContrast)(PhidgetHandle, int value);
  int (*lcdSetBrightness)(PhidgetHandle, int value);
  int (*lcdSetScreen)(PhidgetHandle, int screen);
  int (*lcdSetScreenSize)(PhidgetHandle, int code);
};

// The library's calls once it has loaded with all of them; null when it cannot be loaded (it is
// looked for again on the next call).
const PhidgetsApi* Phidgets();
// One call of the library and where its address goes.
struct PhidgetsCall {
  const char* name;
  void** slot;
};
// Looks the calls up in the loaded library; false (slots unset) when it is not loaded or lacks one.
bool ResolvePhidgetsCalls(const PhidgetsCall* calls, int count);
// Makes the Phidgets library check load the library (registration).
void RegisterPhidgetsFamily();
