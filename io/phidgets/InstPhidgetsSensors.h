/*
 * Seven device classes share one shape on top of CInstPhidgets. CreateHandle, SetHandlers and
 * UnsetHandlers tie an instance to the library, static handlers receive its callbacks through the
 * user pointer, and private members hold reported values for the R2L getters, which are asked by
 * output number. Settings travel the other way through L2R_TriggerId, which every class here
 * except the GPS one overrides. The pin enums fix the numbering on both sides, and the value
 * arrays follow the same order, so an enum and its array must change together.
 */
#pragma once
// Phidgets measuring and identifying devices: accelerometer, bridge (load cell), temperature
// sensor, frequency counter, encoder, GPS and RFID reader. Their inputs configure the device; their
// outputs carry what the library reports.
#include "io/phidgets/InstPhidgets.h"
#include "io/phidgets/PhidgetsInputApi.h"

namespace PhidgetsAccelPins {
namespace In { enum : int { kTrigger0 = 2, kTrigger2 = 4 }; }
namespace Out { enum : int { kAxis0 = 1, kAxis2 = 3 }; }
}  // namespace PhidgetsAccelPins
namespace PhidgetsBridgePins {
namespace In { enum : int { kDataRate = 2, kEnable0, kGain0, kGain3 = kGain0 + 6 }; }
namespace Out { enum : int { kValue0 = 1, kValue3 = 4 }; }
}  // namespace PhidgetsBridgePins
namespace PhidgetsTempPins {
namespace In { enum : int { kType0 = 2, kType3 = 5, kTrigger0, kTrigger3 = 9 }; }
namespace Out { enum : int { kAmbient = 1, kChannel0, kChannel3 = 5 }; }
}  // namespace PhidgetsTempPins
namespace PhidgetsFreqPins {
// Channel 0's four inputs, then channel 1's.
namespace In { enum : int { kEnable0 = 2, kFilter0, kTimeout0, kReset0, kEnable1, kFilter1, kTimeout1, kReset1 }; }
namespace Out { enum : int { kFrequency0 = 1, kTime0, kCount0, kFrequency1, kTime1, kCount1 }; }
}  // namespace PhidgetsFreqPins
namespace PhidgetsEncoderPins {
namespace In { enum : int { kEncoder = 2, kEnabled, kSetPosition }; }
namespace Out {
enum : int { kEncoderCount = 1, kEncoder, kPosition, kChange, kTime, kIndexPosition, kInput0, kInput3 = kInput0 + 3 };
}
}  // namespace PhidgetsEncoderPins
namespace PhidgetsGpsPins {
namespace Out { enum : int { kFix = 1, kLatitude, kLongitude, kAltitude, kVelocity, kHeading }; }
}  // namespace PhidgetsGpsPins
namespace PhidgetsRfidPins {
namespace In { enum : int { kAntenna = 2, kLed, kOutput0, kOutput1 }; }
namespace Out { enum : int { kAntenna = 1, kTagPresent, kTag }; }
}  // namespace PhidgetsRfidPins

// Bridge settings: the data rate in steps of 8 ms within 8..1000, the gain code nearest a gain.
int BridgeDataRate(int32_t value);
int BridgeGainCode(int32_t gain);
// The tag text an RFID reader hands over: its hexadecimal digits lower-cased, at most ten.
CString RfidTagText(const char* tag);

class CInstPhidgetsAccel : public CInstPhidgets {
 public:
  CInstPhidgetsAccel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsAccel() override;
  void OnSyncEvent(SyncEvent* event) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  // The id is compared with the library's device ids, and one that is not named here gives false,
  // so support for another model starts with this test. The sibling classes keep their own lists
  // in the same way.
  bool IsExpectedDevice(int id) override { return id == 113 || id == 126; }

 private:
  // Static because the library's C callback is a plain function pointer, so the instance has to
  // come back through user. The index must stay within 0 to 2 to fit m_axes, and the double
  // narrows to the float that the outputs return.
  static int AccelerationHandler(PhidgetHandle, void* user, int index, double value);
  float m_axes[3] = {};
};

class CInstPhidgetsBridge : public CInstPhidgets {
 public:
  CInstPhidgetsBridge(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsBridge() override;
  void OnSyncEvent(SyncEvent* event) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  // Enable and gain inputs alternate, so a channel's pins are two apart: kGain0 is 4 and kGain3 is
  // 4 + 6 = 10, which puts channel 2's gain at 8 and its enable at 7.
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  bool IsExpectedDevice(int id) override { return id == 59; }

 private:
  static int DataHandler(PhidgetHandle, void* user, int index, double value);
  float m_values[4] = {};
};

class CInstPhidgetsTemp : public CInstPhidgets {
 public:
  CInstPhidgetsTemp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsTemp() override;
  void OnSyncEvent(SyncEvent* event) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  // The inputs form two blocks of four, types at 2 to 5 and triggers at 6 to 9, so input 4 and
  // input 8 both concern channel 2.
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  bool IsExpectedDevice(int id) override { return id == 50 || id == 60 || id == 112; }

 private:
  static int TemperatureHandler(PhidgetHandle, void* user, int index, double value);
  // These slots match outputs 2 to 5. The ambient output is number 1 and has no slot here, so the
  // index is o - kChannel0: output 4 belongs to slot 2.
  float m_channels[4] = {};
};

class CInstPhidgetsFreqCtr : public CInstPhidgets {
 public:
  CInstPhidgetsFreqCtr(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsFreqCtr() override;
  void OnSyncEvent(SyncEvent* event) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  // With four inputs per channel, (i - 2) / 4 is the channel and (i - 2) % 4 the setting: input 8
  // gives 1 and 2, the timeout of channel 1.
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  bool IsExpectedDevice(int id) override { return id == 53; }

 private:
  static int CountHandler(PhidgetHandle, void* user, int index, int time, int counts);
  // Posts the channel's frequency, total time and total count.
  void PostCounts(int channel, double frequency);
  // Totals per channel, whereas the time and counts passed to CountHandler belong to a single
  // report. The frequency is an argument of PostCounts and has no field here.
  int32_t m_times[2] = {};
  int32_t m_counts[2] = {};
};

class CInstPhidgetsEncoder : public CInstPhidgets {
 public:
  CInstPhidgetsEncoder(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsEncoder() override;
  void OnSyncEvent(SyncEvent* event) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  bool IsExpectedDevice(int id) override { return id == 75 || id == 79 || id == 128; }

 private:
  static int PositionHandler(PhidgetHandle, void* user, int index, int time, int change);
  // An index of 2 belongs to m_inputs[2] and to output kInput0 + 2 = 9.
  static int InputHandler(PhidgetHandle, void* user, int index, int state);
  // Reads position and index position of the selected encoder and fires outputs 2 to 6.
  void ReadPosition(TriggerId id);

  // There is one set of values, not one per encoder. After m_encoder changes, position and index
  // position still describe the former encoder until ReadPosition runs again. The count is output
  // 1 and lies outside the outputs that ReadPosition fires.
  int32_t m_encoder = 0, m_encoderCount = 0, m_position = 0, m_change = 0, m_time = 0, m_indexPosition = 0;
  bool m_inputs[4] = {};
};

class CInstPhidgetsGPS : public CInstPhidgets {
 public:
  // OnSyncEvent receives the base class's events too and tells them apart by code, so this number
  // must stay distinct from theirs, such as kAttachEvent.
  enum : int { kPositionEvent = 2 };
  CInstPhidgetsGPS(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsGPS() override;
  void OnSyncEvent(SyncEvent* event) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  bool IsExpectedDevice(int id) override { return id == 121; }

 private:
  // Position and fix arrive in separate callbacks, so either can change without the other.
  // Velocity and heading are not among these arguments and have to be obtained separately.
  static int PositionHandler(PhidgetHandle, void* user, double latitude, double longitude, double altitude);
  static int FixHandler(PhidgetHandle, void* user, int status);
  bool m_fix = false;
  // The slot is o - kLatitude, so output 6, the heading, is slot 4. A float near 52 degrees
  // resolves about 0.000004 degrees, and near 180 about 0.000015.
  float m_values[5] = {};  // latitude, longitude, altitude, velocity, heading (the outputs' order)
};

class CInstPhidgetsRFID : public CInstPhidgets {
 public:
  CInstPhidgetsRFID(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsRFID() override;
  void OnSyncEvent(SyncEvent* event) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  CString R2L_GetString(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  bool IsExpectedDevice(int id) override { return id == 48 || id == 49; }

 private:
  // The text arrives as the library's char pointer, while m_tag is a CString in the form
  // RfidTagText gives: "0A1B2C3D4E" becomes "0a1b2c3d4e".
  static int TagHandler(PhidgetHandle, void* user, char* tag, int protocol);
  static int TagLostHandler(PhidgetHandle, void* user, char* tag, int protocol);
  CString m_tag;
  bool m_antenna = false;
  bool m_present = false;
};
