#pragma once
// The four ZigBee device components: power outlet, temperature sensor, alarm zone and light
// sensor, each reading its device class after a report.
#include "io/zigbee/InstNetvox.h"

namespace NetvoxOutletPins {
namespace In { enum : int { kSwitch = 3, kToggle }; }
namespace Out { enum : int { kOn = 2, kCurrent, kVoltage, kPower, kEnergy }; }
}  // namespace NetvoxOutletPins
namespace NetvoxReportPins {  // the temperature and light sensors' report settings
namespace In { enum : int { kMinInterval = 3, kMaxInterval, kChange }; }
}  // namespace NetvoxReportPins
namespace NetvoxTempPins {
namespace Out { enum : int { kTemperature = 2, kHumidity, kUltraViolet }; }
}  // namespace NetvoxTempPins
namespace NetvoxAlarmPins {
namespace In { enum : int { kHeartBeat = 3 }; }
namespace Out { enum : int { kZoneType = 2, kHeartBeat, kAlarm1, kAlarm2, kAlarm3 }; }
}  // namespace NetvoxAlarmPins
namespace NetvoxLightPins {
namespace Out { enum : int { kBrightness = 2 }; }
}  // namespace NetvoxLightPins

// The zone type text of a zone type value; null for values outside the table.
const char* ZigBeeZoneTypeText(int type);

class CInstNetvoxPowerOutlet : public CInstNetvox {
 public:
  using CInstNetvox::CInstNetvox;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;

 protected:
  void ClearValues() override;
  void ReadDevice() override;
  void OnDeviceInput(int i) override;

 private:
  bool m_on = false;
  int m_current = 0, m_voltage = 0, m_power = 0;
  float m_energy = 0.0f;
};

// The sensors that take report settings: any input from 3 on configures reporting.
class CInstNetvoxReporting : public CInstNetvox {
 public:
  CInstNetvoxReporting(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int cluster, uint8_t dataType);

 protected:
  void OnDeviceInput(int i) override;

 private:
  int m_cluster;
  uint8_t m_dataType;
};

class CInstNetvoxTempSensor : public CInstNetvoxReporting {
 public:
  CInstNetvoxTempSensor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  int32_t R2L_GetInt(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;

 protected:
  void ClearValues() override;
  void ReadDevice() override;

 private:
  float m_temperature = 0.0f, m_humidity = 0.0f;
  int m_ultraViolet = 0;
};

class CInstNetvoxLightSensor : public CInstNetvoxReporting {
 public:
  CInstNetvoxLightSensor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  int32_t R2L_GetInt(TriggerId id, int o) override;

 protected:
  void ClearValues() override;
  void ReadDevice() override;

 private:
  int m_brightness = 0;
};

class CInstNetvoxAlarmSecurity : public CInstNetvox {
 public:
  using CInstNetvox::CInstNetvox;
  CString R2L_GetString(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;

 protected:
  void ClearValues() override;
  void ReadDevice() override;
  bool QueuesInput(int) const override { return true; }
  void OnInputEvent(int code) override;

 private:
  CString m_zoneType = "Unknown";
  int m_heartBeat = 0;
  bool m_alarms[3] = {};
};
