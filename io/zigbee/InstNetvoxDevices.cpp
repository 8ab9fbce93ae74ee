/*
 * Moves device readings to component outputs and component inputs to device commands. ReadDevice
 * copies the library's values for m_endPoint into members, or resets them through ClearValues when
 * DeviceLibrary() gives null, and then fires outputs. The R2L_ getters answer for the device's own
 * outputs from those members, so an output shows the last reading until the next one. Commands go
 * through OnDeviceInput or, for the alarm zone, OnInputEvent, and are dropped when there is no
 * library.
 */
#include "io/zigbee/InstNetvoxDevices.h"

#include <iterator>

#include "io/base/IoPins.h"

namespace NP = NetvoxPins;
namespace NO = NetvoxOutletPins;
namespace NR = NetvoxReportPins;
namespace NT = NetvoxTempPins;
namespace NA = NetvoxAlarmPins;
namespace NL = NetvoxLightPins;

namespace {

// Fires the outputs from the first device output on with one new id.
void FireDeviceOutputs(CInst* inst) {
  const TriggerId id = inst->NewTriggerId();
  for (int o = NP::Out::kFirstDevice; o < inst->GetOutputCount(); ++o) FireOut(inst, o, id);
}

}  // namespace

// The position in the table is the type value, so the entries must keep their order: 0 gives
// "Standard CIE", 12 gives "Invalid", and -1 or 13 gives null. The texts are static, so a caller
// may keep the pointer.
const char* ZigBeeZoneTypeText(int type) {
  static const char* const kTexts[] = {"Standard CIE",     "Motion Sensor",   "Contact Switch", "Fire Sensor",
                                       "Water Sensor",     "Gas Sensor",      "Personal Emergence",
                                       "Movement Sensor",  "Remote Control",  "Key Fob",        "KeyPad",
                                       "Standard Warning", "Invalid"};
  return type >= 0 && type < static_cast<int>(std::size(kTexts)) ? kTexts[type] : nullptr;
}

// --- Power outlet -------------------------------------------------------------------------------

void CInstNetvoxPowerOutlet::ClearValues() {
  CInstNetvox::ClearValues();
  m_on = false;
  m_current = m_voltage = m_power = 0;
  m_energy = 0.0f;
}

void CInstNetvoxPowerOutlet::ReadDevice() {
  CInstNetvox::ReadDevice();
  if (IZigBeeLibrary* library = DeviceLibrary()) {
    // Only a status of exactly 1 counts as on.
    m_on = library->OutletStatus(m_endPoint) == 1;
    m_current = library->Current(m_endPoint);
    m_voltage = library->Voltage(m_endPoint);
    m_power = library->Power(m_endPoint);
    m_energy = library->Energy(m_endPoint);
  } else {
    ClearValues();
  }
  // Fired after both branches, so a getter called in response finds the new values, and a cleared
  // reading is announced too.
  FireDeviceOutputs(this);
}

void CInstNetvoxPowerOutlet::OnDeviceInput(int i) {
  IZigBeeLibrary* library = DeviceLibrary();
  if (!library) return;
  if (i == NO::In::kSwitch) {
    // The switch input is read and the outlet set to match; the toggle input below acts without
    // its value being read.
    if (InBool(this, i, NewTriggerId())) {
      library->TurnOn(m_endPoint);
    } else {
      library->TurnOff(m_endPoint);
    }
  } else if (i == NO::In::kToggle) {
    library->Toggle(m_endPoint);
  }
}

int32_t CInstNetvoxPowerOutlet::R2L_GetInt(TriggerId id, int o) {
  switch (o) {
    case NO::Out::kCurrent: return m_current;
    case NO::Out::kVoltage: return m_voltage;
    case NO::Out::kPower: return m_power;
    default: return CInstNetvox::R2L_GetInt(id, o);
  }
}

float CInstNetvoxPowerOutlet::R2L_GetFloat(TriggerId, int o) { return o == NO::Out::kEnergy ? m_energy : 0.0f; }

bool CInstNetvoxPowerOutlet::R2L_GetBoolean(TriggerId, int o) { return o == NO::Out::kOn && m_on; }

// --- Reporting sensors --------------------------------------------------------------------------

CInstNetvoxReporting::CInstNetvoxReporting(int typeId, CSynth* synth, CInstCustom* parent, int x, int y,
                                           int cluster, uint8_t dataType)
    : CInstNetvox(typeId, synth, parent, x, y), m_cluster(cluster), m_dataType(dataType) {}

void CInstNetvoxReporting::OnDeviceInput(int) {
  IZigBeeLibrary* library = DeviceLibrary();
  if (!library) return;
  // Whichever input arrived, all three settings are read again and sent as one complete record.
  // Fields not set here, such as attribute and timeout, stay 0.
  ZigBeeReportConfig config;
  config.dataType = m_dataType;
  // The intervals are 16-bit fields, so the cast keeps the low 16 bits: 300 stays 300, but 65537
  // becomes 1.
  config.minInterval = static_cast<uint16_t>(InInt(this, NR::In::kMinInterval, NewTriggerId()));
  config.maxInterval = static_cast<uint16_t>(InInt(this, NR::In::kMaxInterval, NewTriggerId()));
  config.reportableChange = InInt(this, NR::In::kChange, NewTriggerId());
  library->ConfigureReport(m_endPoint, m_cluster, 1, config);
}

// --- Temperature sensor -------------------------------------------------------------------------

CInstNetvoxTempSensor::CInstNetvoxTempSensor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstNetvoxReporting(typeId, synth, parent, x, y, kZigBeeTemperatureCluster, 0x29) {}

void CInstNetvoxTempSensor::ClearValues() {
  // CInstNetvoxReporting has no ClearValues or ReadDevice of its own, so both are called on
  // CInstNetvox directly; an override added in between would be bypassed.
  CInstNetvox::ClearValues();
  m_temperature = m_humidity = 0.0f;
  m_ultraViolet = 0;
}

void CInstNetvoxTempSensor::ReadDevice() {
  CInstNetvox::ReadDevice();
  if (IZigBeeLibrary* library = DeviceLibrary()) {
    m_temperature = library->Temperature(m_endPoint);
    m_humidity = library->Humidity(m_endPoint);
    m_ultraViolet = library->UltraViolet(m_endPoint);
  } else {
    ClearValues();
  }
  FireDeviceOutputs(this);
}

int32_t CInstNetvoxTempSensor::R2L_GetInt(TriggerId id, int o) {
  return o == NT::Out::kUltraViolet ? m_ultraViolet : CInstNetvox::R2L_GetInt(id, o);
}

float CInstNetvoxTempSensor::R2L_GetFloat(TriggerId, int o) {
  if (o == NT::Out::kTemperature) return m_temperature;
  return o == NT::Out::kHumidity ? m_humidity : 0.0f;
}

// --- Light sensor -------------------------------------------------------------------------------

CInstNetvoxLightSensor::CInstNetvoxLightSensor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstNetvoxReporting(typeId, synth, parent, x, y, kZigBeeLightCluster, 0x21) {}

void CInstNetvoxLightSensor::ClearValues() {
  CInstNetvox::ClearValues();
  m_brightness = 0;
}

void CInstNetvoxLightSensor::ReadDevice() {
  CInstNetvox::ReadDevice();
  if (IZigBeeLibrary* library = DeviceLibrary()) {
    m_brightness = library->Brightness(m_endPoint);
  } else {
    ClearValues();
  }
  FireDeviceOutputs(this);
}

int32_t CInstNetvoxLightSensor::R2L_GetInt(TriggerId id, int o) {
  return o == NL::Out::kBrightness ? m_brightness : CInstNetvox::R2L_GetInt(id, o);
}

// --- Alarm zone ---------------------------------------------------------------------------------

void CInstNetvoxAlarmSecurity::ClearValues() {
  CInstNetvox::ClearValues();
  m_zoneType = "Unknown";
  m_heartBeat = 0;
  for (bool& alarm : m_alarms) alarm = false;
}

// Does not call the base ReadDevice, unlike the other components: it takes the power level from
// the zone status itself and fires every output from 0 on with one id.
void CInstNetvoxAlarmSecurity::ReadDevice() {
  if (IZigBeeLibrary* library = DeviceLibrary()) {
    // A type outside the table leaves the previous text in place.
    if (const char* text = ZigBeeZoneTypeText(library->ZoneType(m_endPoint))) m_zoneType = text;
    const ZigBeeZoneStatus status = library->ZoneStatus(m_endPoint);
    // Alarms 1 to 3 come from fields 0, 2 and 6 of the status record, each set only when its field
    // is exactly 1.
    m_alarms[0] = status.fields[0] == 1;
    m_alarms[1] = status.fields[2] == 1;
    m_alarms[2] = status.fields[6] == 1;
    // Keeps the low byte only: 0x0164 gives 0x64, which is 100.
    m_powerLevel = status.fields[8] & 0xFF;
    m_heartBeat = library->HeartBeatPeriod(m_endPoint);
  } else {
    ClearValues();
  }
  const TriggerId id = NewTriggerId();
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, id);
}

void CInstNetvoxAlarmSecurity::OnInputEvent(int code) {
  if (code != NA::In::kHeartBeat) return;
  if (IZigBeeLibrary* library = DeviceLibrary()) {
    // Goes to the device only; m_heartBeat changes at the next ReadDevice.
    library->WriteHeartBeatPeriod(m_endPoint, InInt(this, NA::In::kHeartBeat, NewTriggerId()));
  }
}

CString CInstNetvoxAlarmSecurity::R2L_GetString(TriggerId id, int o) {
  return o == NA::Out::kZoneType ? m_zoneType : CInstNetvox::R2L_GetString(id, o);
}

int32_t CInstNetvoxAlarmSecurity::R2L_GetInt(TriggerId id, int o) {
  return o == NA::Out::kHeartBeat ? m_heartBeat : CInstNetvox::R2L_GetInt(id, o);
}

bool CInstNetvoxAlarmSecurity::R2L_GetBoolean(TriggerId, int o) {
  // The range test must come first because it guards the array index: kAlarm1 is 4, so output 5
  // reads m_alarms[1].
  return o >= NA::Out::kAlarm1 && o <= NA::Out::kAlarm3 && m_alarms[o - NA::Out::kAlarm1];
}
