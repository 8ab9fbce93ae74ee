#pragma once
// The energy monitor component: starts the monitor through its bridge object and turns the
// bridge's query text (a count, then an id and a value per sensor) into sensor ids, values and the
// value of one chosen sensor. Every call runs on the UI thread inside an input's trigger.
#include <memory>

#include "engine/runtime/InstIOComponentBase.h"
#include "io/energy/EnergyBridge.h"

namespace OwlPins {
namespace In { enum : int { kStart, kQuery, kSensor }; }
namespace Out { enum : int { kStarted, kStatus, kSensorIds, kValues, kReading }; }
}  // namespace OwlPins

class CInstOWL : public CInstIOComponentBase {
 public:
  CInstOWL(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstOWL() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  void RefreshLinks() override;
  DllFamily GetRequiredDlls() override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  CString R2L_GetString(TriggerId id, int o) override;
  IntArray* R2L_GetIntArray(TriggerId id, int o) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;

  bool IsConnected() const { return m_connected; }

 private:
  void Start();
  bool CheckAvailable();
  void Query();
  // Parses a query text into the ids, values and reading (selected id 0: the first sensor).
  void ReadQueryText(const CString& text);
  void Empty();
  // The one road to the bridge: hosts the runtime and creates the object when needed, then calls
  // the member. A failed call stops and releases the runtime; the object stays.
  int32_t CallBridge(const char* member, bool wantText, EnergyAnswer* answer);
  void StopHost();

  std::unique_ptr<IEnergyBridge> m_bridge;
  bool m_hosted = false;
  bool m_haveObject = false;
  bool m_connected = false;
  bool m_started = false;
  CString m_status = "Not Started";
  float m_reading = 0.0f;
  FloatArray m_values;
  IntArray m_sensorIds;
};
