#pragma once
// Phidgets interface kits and the touch sensor: digital outputs driven from inputs, digital inputs
// and analogue sensors reported on outputs. One shape per kind says where each group sits.
#include <atomic>

#include "io/phidgets/InstPhidgets.h"

// Where a kind's pins sit; a group of zero pins is absent.
struct PhidgetsKitShape {
  int digitalOutputs;   // inputs from PhidgetsPins::In::kFirstDevice on
  int sensors;          // reported sensors
  int firstSensorOut;   // output of sensor 0
  int digitalInputs;    // reported digital inputs
  int firstInputOut;    // output of digital input 0
  int deviceIds[2];     // accepted device ids (0: none)
};

class CInstPhidgetsIfKit : public CInstPhidgets {
 public:
  CInstPhidgetsIfKit(const PhidgetsKitShape& shape, int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsIfKit() override;

  void OnSyncEvent(SyncEvent* event) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  void CreateHandle() override;
  void SetHandlers() override;
  void UnsetHandlers() override;
  void OnAttach() override;
  bool IsExpectedDevice(int id) override;
  // Library thread: post the change when the index is one of the kind's.
  virtual void OnSensorChange(int index, int value);
  virtual void OnInputChange(int index, int state);

 private:
  static int SensorHandler(PhidgetHandle, void* user, int index, int value);
  static int InputHandler(PhidgetHandle, void* user, int index, int state);

  const PhidgetsKitShape& m_shape;
  int32_t m_sensorValues[8] = {};
  bool m_inputStates[16] = {};
};

// The kinds, each pinned as its symbol row.
namespace Phidgets004Pins { namespace In { enum : int { kOutput0 = 2, kOutput3 = 5 }; } }
namespace Phidgets008Pins { namespace In { enum : int { kOutput0 = 2, kOutput7 = 9 }; } }
namespace Phidgets01616Pins {
namespace In { enum : int { kOutput0 = 2, kOutput15 = 17 }; }
namespace Out { enum : int { kInput0 = 1, kInput15 = 16 }; }
}  // namespace Phidgets01616Pins
namespace Phidgets222Pins {
namespace In { enum : int { kOutput0 = 2, kOutput1 = 3 }; }
namespace Out { enum : int { kSensor0 = 1, kSensor1 = 2, kInput0 = 3, kInput1 = 4 }; }
}  // namespace Phidgets222Pins
namespace Phidgets888Pins {
namespace In { enum : int { kOutput0 = 2, kOutput7 = 9 }; }
namespace Out { enum : int { kSensor0 = 1, kSensor7 = 8, kInput0 = 9, kInput7 = 16 }; }
}  // namespace Phidgets888Pins
namespace PhidgetsTouchPins {
namespace Out { enum : int { kInput0 = 1, kInput1 = 2, kSensor0 = 3 }; }
}  // namespace PhidgetsTouchPins

class CInstPhidgets0_0_4 : public CInstPhidgetsIfKit {
 public:
  CInstPhidgets0_0_4(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgets0_0_4() override { ReleaseDevice(); }
};
class CInstPhidgets0_0_8 : public CInstPhidgetsIfKit {
 public:
  CInstPhidgets0_0_8(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgets0_0_8() override { ReleaseDevice(); }
};
class CInstPhidgets0_16_16 : public CInstPhidgetsIfKit {
 public:
  CInstPhidgets0_16_16(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgets0_16_16() override { ReleaseDevice(); }
};
class CInstPhidgets2_2_2 : public CInstPhidgetsIfKit {
 public:
  CInstPhidgets2_2_2(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgets2_2_2() override { ReleaseDevice(); }
};
class CInstPhidgets8_8_8 : public CInstPhidgetsIfKit {
 public:
  CInstPhidgets8_8_8(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgets8_8_8() override { ReleaseDevice(); }
};
class CInstPhidgetsTouch : public CInstPhidgetsIfKit {
 public:
  CInstPhidgetsTouch(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPhidgetsTouch() override { ReleaseDevice(); }
};
