/*
 * Connects Phidgets sensor boards to the patch. Static device callbacks check and pack each
 * reading into a sync event and store nothing themselves; OnSyncEvent later saves the value in a
 * field and fires the output, and the R2L getters return that field or, for a few outputs, ask the
 * device again. In the other direction, L2R_TriggerId turns an input pin number into a channel and
 * a device call. Event codes double as output pin numbers, so the pin order in the enums is part
 * of the logic. Events and inputs that a class doesn't recognise go on to CInstPhidgets.
 */
#include "io/phidgets/InstPhidgetsSensors.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/support/TextHelpers.h"
#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"

namespace AccelPin = PhidgetsAccelPins;
namespace BridgePin = PhidgetsBridgePins;
namespace TempPin = PhidgetsTempPins;
namespace FreqPin = PhidgetsFreqPins;
namespace EncoderPin = PhidgetsEncoderPins;
namespace GpsPin = PhidgetsGpsPins;
namespace RfidPin = PhidgetsRfidPins;

namespace {

// The accessors return null when the event holds another type, so a mismatched event reads as zero
// or false.
float EventFloat(SyncEvent* event) { return event->AsFloat() ? *event->AsFloat() : 0.0f; }
int32_t EventInt(SyncEvent* event) { return event->AsInt() ? *event->AsInt() : 0; }
bool EventBool(SyncEvent* event) { return event->AsBool() && *event->AsBool(); }
bool IsAttachOrDetachEvent(SyncEvent* event) {
  return event->GetCode() == CInstPhidgets::kAttachEvent || event->GetCode() == CInstPhidgets::kDetachEvent;
}
// A change trigger is sent unless it is negative, or 0 on an unlinked input.
bool SendsChangeTrigger(CInst* inst, int i, float v) { return v >= 0 && (v != 0 || InLinked(inst, i)); }

// The GPS position record, owned by its event.
struct GpsRecord : SyncRecord {
  double latitude, longitude, altitude, heading, velocity;
};

}  // namespace

// Rounds to the nearest multiple of 8, halves upward, then limits to 8 to 1000: 100 gives 12.5 +
// 0.5 = 13, so 104, while 3 gives 0 and is raised to 8.
int BridgeDataRate(int32_t value) {
  // 64 bits are needed because rounding up can leave the int range: 2147483647 becomes 2147483648
  // before the clamp.
  const int64_t rate = static_cast<int64_t>(static_cast<double>(value) * 0.125 + 0.5) * 8;
  return static_cast<int>(std::clamp<int64_t>(rate, 8, 1000));
}

// Returns the position, counted from 1, of the nearest supported gain. For 12, both 8 and 16 are 4
// away, the later one wins, and the result is 3.
int BridgeGainCode(int32_t gain) {
  constexpr int kGains[] = {1, 8, 16, 32, 64, 128};
  // The two early exits also keep the subtraction below from overflowing on extreme values.
  if (gain <= 1) return 1;
  if (gain >= 128) return 6;
  int best = 0;
  for (int k = 1; k < 6; ++k) {
    // Ties go to the larger gain.
    if (std::abs(gain - kGains[k]) <= std::abs(gain - kGains[best])) best = k;
  }
  return best + 1;
}

// Keeps only hexadecimal digits, in lower case, and stops after ten of them; skipped characters
// don't count. "01:0A-FF" becomes "010aff", and a null tag gives an empty text.
CString RfidTagText(const char* tag) {
  CString text;
  for (int k = 0; tag && tag[k] && text.GetLength() < 10; ++k) {
    // isxdigit and tolower are undefined for negative values, which a plain char above 127 can be.
    const unsigned char c = static_cast<unsigned char>(tag[k]);
    if (std::isxdigit(c)) text += static_cast<char>(std::tolower(c));
  }
  return text;
}

// ---- Accelerometer ----

CInstPhidgetsAccel::CInstPhidgetsAccel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
// Released here, while the object is still of this class, so that virtual calls made during the
// release still reach its overrides. In the base destructor they no longer would. The same holds
// for the other sensor classes.
CInstPhidgetsAccel::~CInstPhidgetsAccel() { ReleaseDevice(); }
void CInstPhidgetsAccel::CreateHandle() {
  // Without the library table no call is made and m_device keeps its value.
  if (const PhidgetsInputApi* p = PhidgetsInputs()) p->accelCreate(&m_device);
}
void CInstPhidgetsAccel::SetHandlers() {
  // The table is used unchecked, so the handlers may be set only once the library is loaded and
  // the handle created.
  PhidgetsInputs()->accelSetOnAccelerationChange(m_device, &AccelerationHandler, HandlerContext());
  CInstPhidgets::SetHandlers();
}
void CInstPhidgetsAccel::UnsetHandlers() {
  // A null function removes the callback, so the device no longer calls in with this instrument's
  // context.
  PhidgetsInputs()->accelSetOnAccelerationChange(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}
int CInstPhidgetsAccel::AccelerationHandler(PhidgetHandle, void* user, int index, double value) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    // index + 1 has to equal kAxis0 + index, since OnSyncEvent takes the code as the output pin.
    // Other indexes are dropped here, which keeps them out of m_axes.
    if (index >= 0 && index < 3) inst->PostSyncEvent(new SyncEventFloat(static_cast<float>(value), index + 1));
  });
}
void CInstPhidgetsAccel::OnSyncEvent(SyncEvent* event) {
  const int code = event->GetCode();
  if (code < AccelPin::Out::kAxis0 || code > AccelPin::Out::kAxis2) {
    CInstPhidgets::OnSyncEvent(event);
    return;
  }
  // Stored before firing, so whoever pulls the output in response to the trigger gets the new
  // value.
  m_axes[code - AccelPin::Out::kAxis0] = EventFloat(event);
  FireOut(this, code, NewTriggerId());
}
float CInstPhidgetsAccel::R2L_GetFloat(TriggerId, int o) {
  return o >= AccelPin::Out::kAxis0 && o <= AccelPin::Out::kAxis2 ? m_axes[o - AccelPin::Out::kAxis0] : 0.0f;
}
void CInstPhidgetsAccel::L2R_TriggerId(TriggerId id, int i) {
  if (i < AccelPin::In::kTrigger0 || i > AccelPin::In::kTrigger2) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  const PhidgetsInputApi* p = PhidgetsInputs();
  if (!GetSynth() || !m_attached || !CheckPhidgetsDll(true, true) || !p) return;
  const float v = InFloat(this, i, id);
  // An unlinked input reading 0 means that no threshold was given, so the device keeps its own; a
  // linked 0 is passed on.
  if (SendsChangeTrigger(this, i, v)) p->accelSetAccelerationChangeTrigger(m_device, i - AccelPin::In::kTrigger0, v);
}

// ---- Bridge ----

CInstPhidgetsBridge::CInstPhidgetsBridge(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
CInstPhidgetsBridge::~CInstPhidgetsBridge() { ReleaseDevice(); }
void CInstPhidgetsBridge::CreateHandle() {
  if (const PhidgetsInputApi* p = PhidgetsInputs()) p->bridgeCreate(&m_device);
}
void CInstPhidgetsBridge::SetHandlers() {
  PhidgetsInputs()->bridgeSetOnBridgeData(m_device, &DataHandler, HandlerContext());
  CInstPhidgets::SetHandlers();
}
void CInstPhidgetsBridge::UnsetHandlers() {
  PhidgetsInputs()->bridgeSetOnBridgeData(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}
int CInstPhidgetsBridge::DataHandler(PhidgetHandle, void* user, int index, double value) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    // The same pin rule as for the accelerometer, with four channels: index 3 is posted with code
    // 4.
    if (index >= 0 && index < 4) inst->PostSyncEvent(new SyncEventFloat(static_cast<float>(value), index + 1));
  });
}
void CInstPhidgetsBridge::OnSyncEvent(SyncEvent* event) {
  const int code = event->GetCode();
  if (code < BridgePin::Out::kValue0 || code > BridgePin::Out::kValue3) {
    CInstPhidgets::OnSyncEvent(event);
    return;
  }
  m_values[code - BridgePin::Out::kValue0] = EventFloat(event);
  FireOut(this, code, NewTriggerId());
}
float CInstPhidgetsBridge::R2L_GetFloat(TriggerId, int o) {
  return o >= BridgePin::Out::kValue0 && o <= BridgePin::Out::kValue3 ? m_values[o - BridgePin::Out::kValue0] : 0.0f;
}
void CInstPhidgetsBridge::L2R_TriggerId(TriggerId id, int i) {
  if (i < BridgePin::In::kDataRate || i > BridgePin::In::kGain3) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  const PhidgetsInputApi* p = PhidgetsInputs();
  if (!GetSynth() || !m_attached || !p) return;
  // The data rate belongs to the whole board, so it is handled before any channel is worked out.
  if (i == BridgePin::In::kDataRate) {
    p->bridgeSetDataRate(m_device, BridgeDataRate(InInt(this, i, id)));
  } else if ((i - BridgePin::In::kEnable0) % 2 == 0) {
    // Enable and gain inputs alternate, so an even distance from kEnable0 is an enable and half of
    // it is the channel: distance 4 is the enable of channel 2, distance 5 its gain.
    p->bridgeSetEnabled(m_device, (i - BridgePin::In::kEnable0) / 2, InBool(this, i, id) ? 1 : 0);
  } else {
    p->bridgeSetGain(m_device, (i - BridgePin::In::kGain0) / 2, BridgeGainCode(InInt(this, i, id)));
  }
}

// ---- Temperature sensor ----

CInstPhidgetsTemp::CInstPhidgetsTemp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
CInstPhidgetsTemp::~CInstPhidgetsTemp() { ReleaseDevice(); }
void CInstPhidgetsTemp::CreateHandle() {
  if (const PhidgetsInputApi* p = PhidgetsInputs()) p->tempCreate(&m_device);
}
void CInstPhidgetsTemp::SetHandlers() {
  PhidgetsInputs()->tempSetOnTemperatureChange(m_device, &TemperatureHandler, HandlerContext());
  CInstPhidgets::SetHandlers();
}
void CInstPhidgetsTemp::UnsetHandlers() {
  PhidgetsInputs()->tempSetOnTemperatureChange(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}
int CInstPhidgetsTemp::TemperatureHandler(PhidgetHandle, void* user, int index, double value) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    if (index >= 0 && index < 4) {
      // Built from the pin name, so this code follows if the channel pins move, as OnSyncEvent
      // subtracts the same constant.
      inst->PostSyncEvent(new SyncEventFloat(static_cast<float>(value), TempPin::Out::kChannel0 + index));
    }
  });
}
void CInstPhidgetsTemp::OnSyncEvent(SyncEvent* event) {
  const int code = event->GetCode();
  if (code < TempPin::Out::kChannel0 || code > TempPin::Out::kChannel3) {
    CInstPhidgets::OnSyncEvent(event);
    return;
  }
  m_channels[code - TempPin::Out::kChannel0] = EventFloat(event);
  FireOut(this, code, NewTriggerId());
}
float CInstPhidgetsTemp::R2L_GetFloat(TriggerId, int o) {
  if (o == TempPin::Out::kAmbient) {
    // Read from the device when pulled.
    const PhidgetsInputApi* p = PhidgetsInputs();
    double ambient = 0.0;
    // Ambient temperature has no stored copy: every pull is a device call, and without an attached
    // device the result stays 0.
    if (m_attached && CheckPhidgetsDll(true, true) && p) p->tempGetAmbientTemperature(m_device, &ambient);
    return static_cast<float>(ambient);
  }
  return o >= TempPin::Out::kChannel0 && o <= TempPin::Out::kChannel3 ? m_channels[o - TempPin::Out::kChannel0] : 0.0f;
}
void CInstPhidgetsTemp::L2R_TriggerId(TriggerId id, int i) {
  if (i < TempPin::In::kType0 || i > TempPin::In::kTrigger3) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  const PhidgetsInputApi* p = PhidgetsInputs();
  if (!GetSynth() || !m_attached || !CheckPhidgetsDll(true, true) || !p) return;
  // The type pins come before the trigger pins, so after the range check above this one comparison
  // separates them.
  if (i <= TempPin::In::kType3) {
    // Exact texts: "J", "E" and "T"; anything else is type K.
    const CString type = InString(this, i, id);
    const int code = type == "J" ? 2 : type == "E" ? 3 : type == "T" ? 4 : 1;
    p->tempSetThermocoupleType(m_device, i - TempPin::In::kType0, code);
    return;
  }
  const float v = InFloat(this, i, id);
  if (SendsChangeTrigger(this, i, v)) p->tempSetTemperatureChangeTrigger(m_device, i - TempPin::In::kTrigger0, v);
}

// ---- Frequency counter ----

CInstPhidgetsFreqCtr::CInstPhidgetsFreqCtr(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
CInstPhidgetsFreqCtr::~CInstPhidgetsFreqCtr() { ReleaseDevice(); }
void CInstPhidgetsFreqCtr::CreateHandle() {
  if (const PhidgetsInputApi* p = PhidgetsInputs()) p->freqCreate(&m_device);
}
void CInstPhidgetsFreqCtr::SetHandlers() {
  PhidgetsInputs()->freqSetOnCount(m_device, &CountHandler, HandlerContext());
  CInstPhidgets::SetHandlers();
}
void CInstPhidgetsFreqCtr::UnsetHandlers() {
  PhidgetsInputs()->freqSetOnCount(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}
// The counts passed to the callback are ignored; frequency and totals are asked from the device
// instead.
int CInstPhidgetsFreqCtr::CountHandler(PhidgetHandle device, void* user, int index, int, int) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    double frequency = 0.0;
    PhidgetsInputs()->freqGetFrequency(device, index, &frequency);
    // The downcast holds because only this class registers CountHandler, with its own context.
    static_cast<CInstPhidgetsFreqCtr*>(inst)->PostCounts(index, frequency);
  });
}
// Shared by the count callback and the reset input. The frequency is a parameter so that a reset
// can report 0 without asking the device.
void CInstPhidgetsFreqCtr::PostCounts(int channel, double frequency) {
  // Keeps the event codes within the six pins of the two channels, and so the array indexes in
  // OnSyncEvent within range.
  if (channel < 0 || channel > 1) return;
  const PhidgetsInputApi* p = PhidgetsInputs();
  int64_t count = 0, time = 0;
  p->freqGetTotalCount(m_device, channel, &count);
  p->freqGetTotalTime(m_device, channel, &time);
  // Each channel has three consecutive outputs, so channel 1 adds 3 to the pins of channel 0.
  const int base = 3 * channel;
  PostSyncEvent(new SyncEventFloat(static_cast<float>(frequency), base + FreqPin::Out::kFrequency0));
  // Only the low 32 bits fit the integer output. Larger totals wrap: 3000000000 appears as
  // -1294967296, and 4294967297 as 1.
  PostSyncEvent(new SyncEventInt(static_cast<int32_t>(static_cast<uint32_t>(time)), base + FreqPin::Out::kTime0));
  PostSyncEvent(new SyncEventInt(static_cast<int32_t>(static_cast<uint32_t>(count)), base + FreqPin::Out::kCount0));
}
void CInstPhidgetsFreqCtr::OnSyncEvent(SyncEvent* event) {
  const int code = event->GetCode();
  if (code < FreqPin::Out::kFrequency0 || code > FreqPin::Out::kCount1) {
    CInstPhidgets::OnSyncEvent(event);
    return;
  }
  // Relies on the first frequency pin being 1: codes 1 to 3 give channel 0, codes 4 to 6 channel
  // 1.
  const int channel = (code - 1) / 3;
  // A frequency event matches neither test, so its value isn't kept; it only fires the output, and
  // R2L_GetFloat reads the frequency afresh.
  if (code == FreqPin::Out::kTime0 || code == FreqPin::Out::kTime1) m_times[channel] = EventInt(event);
  if (code == FreqPin::Out::kCount0 || code == FreqPin::Out::kCount1) m_counts[channel] = EventInt(event);
  FireOut(this, code, NewTriggerId());
}
int32_t CInstPhidgetsFreqCtr::R2L_GetInt(TriggerId, int o) {
  switch (o) {
    case FreqPin::Out::kTime0: return m_times[0];
    case FreqPin::Out::kCount0: return m_counts[0];
    case FreqPin::Out::kTime1: return m_times[1];
    case FreqPin::Out::kCount1: return m_counts[1];
    default: return 0;
  }
}
float CInstPhidgetsFreqCtr::R2L_GetFloat(TriggerId, int o) {
  if (o != FreqPin::Out::kFrequency0 && o != FreqPin::Out::kFrequency1) return 0.0f;
  // Read from the device when pulled.
  const PhidgetsInputApi* p = PhidgetsInputs();
  double frequency = 0.0;
  // Needs a handle but no attach; without a handle the result is 0.
  if (p && m_device) p->freqGetFrequency(m_device, o == FreqPin::Out::kFrequency0 ? 0 : 1, &frequency);
  return static_cast<float>(frequency);
}
void CInstPhidgetsFreqCtr::L2R_TriggerId(TriggerId id, int i) {
  if (i < FreqPin::In::kEnable0 || i > FreqPin::In::kReset1) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  const PhidgetsInputApi* p = PhidgetsInputs();
  if (!GetSynth() || !m_attached || !p) return;
  const int channel = i >= FreqPin::In::kEnable1 ? 1 : 0;
  // Each channel has four inputs in the order enable, filter, timeout, reset. A distance of 6 from
  // kEnable0 leaves 2, the timeout, and lies past kEnable1, so it belongs to channel 1.
  switch ((i - FreqPin::In::kEnable0) % 4) {
    case 0: p->freqSetEnabled(m_device, channel, InBool(this, i, id) ? 1 : 0); break;
    case 1: {
      const int32_t v = InInt(this, i, id);
      // Shifts a choice counted from 0 to a code counted from 1 and limits it at both ends: -5 and
      // 0 give 1, 1 gives 2, and 2 or more gives 3.
      p->freqSetFilter(m_device, channel, v == 1 ? 2 : v < 1 ? 1 : 3);
      break;
    }
    // 1000 is the default for an unlinked input; a linked value is passed on unchanged, even 0.
    case 2: p->freqSetTimeout(m_device, channel, InLinked(this, i) ? InInt(this, i, id) : 1000); break;
    default:
      // Reset comes first, so that PostCounts reads the totals as they are afterwards and the
      // outputs update without waiting for the next count.
      p->freqReset(m_device, channel);
      PostCounts(channel, 0.0);
      break;
  }
}

// ---- Encoder ----

CInstPhidgetsEncoder::CInstPhidgetsEncoder(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
CInstPhidgetsEncoder::~CInstPhidgetsEncoder() { ReleaseDevice(); }
void CInstPhidgetsEncoder::CreateHandle() {
  if (const PhidgetsInputApi* p = PhidgetsInputs()) p->encoderCreate(&m_device);
}
void CInstPhidgetsEncoder::SetHandlers() {
  const PhidgetsInputApi* p = PhidgetsInputs();
  p->encoderSetOnPositionChange(m_device, &PositionHandler, HandlerContext());
  p->encoderSetOnInputChange(m_device, &InputHandler, HandlerContext());
  CInstPhidgets::SetHandlers();
}
void CInstPhidgetsEncoder::UnsetHandlers() {
  const PhidgetsInputApi* p = PhidgetsInputs();
  p->encoderSetOnPositionChange(m_device, nullptr, nullptr);
  p->encoderSetOnInputChange(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}
// A time above 600000 is sent as 0, so index 0, time 700000 and change 4 travel as "0,0,4".
int CInstPhidgetsEncoder::PositionHandler(PhidgetHandle, void* user, int index, int time, int change) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    // The three values travel as one text so that they arrive together.
    inst->PostSyncEvent(
        new SyncEventString(FormatString("%d,%d,%d", index, time > 600000 ? 0 : time, change), EncoderPin::Out::kPosition));
  });
}
int CInstPhidgetsEncoder::InputHandler(PhidgetHandle, void* user, int index, int state) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    if (index >= 0 && index < 4) inst->PostSyncEvent(new SyncEventBool(state == 1, EncoderPin::Out::kInput0 + index));
  });
}
// Reads the position of the encoder in m_encoder, so callers set that field first. All outputs
// fire with the one id passed in, which marks them as a single update; without a device they fire
// with the old values.
void CInstPhidgetsEncoder::ReadPosition(TriggerId id) {
  const PhidgetsInputApi* p = PhidgetsInputs();
  if (p && m_device) {
    p->encoderGetPosition(m_device, m_encoder, &m_position);
    int index = 0;
    // A return of 9 gives 0 whatever index holds. Any other code passes index on, which is still 0
    // if the call wrote nothing.
    m_indexPosition = p->encoderGetIndexPosition(m_device, m_encoder, &index) == 9 ? 0 : index;
  }
  for (int o = EncoderPin::Out::kEncoder; o <= EncoderPin::Out::kIndexPosition; ++o) FireOut(this, o, id);
}
void CInstPhidgetsEncoder::OnSyncEvent(SyncEvent* event) {
  const int code = event->GetCode();
  if (IsAttachOrDetachEvent(event)) {
    // The base handles the event first, so the count below is read after its work is done.
    CInstPhidgets::OnSyncEvent(event);
    const PhidgetsInputApi* p = PhidgetsInputs();
    if (p && m_device) p->encoderGetEncoderCount(m_device, &m_encoderCount);
    FireOut(this, EncoderPin::Out::kEncoderCount, NewTriggerId());
    FireOut(this, EncoderPin::Out::kEncoder, NewTriggerId());
  } else if (code == EncoderPin::Out::kPosition && event->AsString()) {
    std::vector<CString> fields;
    SplitString(*event->AsString(), fields, ",");
    // A text with fewer than three fields is dropped before any field changes.
    if (fields.size() < 3) return;
    // The encoder that moved becomes the selected one, replacing the choice made at the input
    // until an input is next triggered.
    m_encoder = std::atoi(fields[0].GetString());
    m_time = std::atoi(fields[1].GetString());
    m_change = std::atoi(fields[2].GetString());
    // The text carries no position; it is read from the device now and may already include later
    // movement than m_change.
    ReadPosition(NewTriggerId());
  } else if (code >= EncoderPin::Out::kInput0 && code <= EncoderPin::Out::kInput3) {
    m_inputs[code - EncoderPin::Out::kInput0] = EventBool(event);
    FireOut(this, code, NewTriggerId());
  } else {
    CInstPhidgets::OnSyncEvent(event);
  }
}
bool CInstPhidgetsEncoder::R2L_GetBoolean(TriggerId id, int o) {
  if (o >= EncoderPin::Out::kInput0 && o <= EncoderPin::Out::kInput3) return m_inputs[o - EncoderPin::Out::kInput0];
  return CInstPhidgets::R2L_GetBoolean(id, o);
}
int32_t CInstPhidgetsEncoder::R2L_GetInt(TriggerId, int o) {
  switch (o) {
    case EncoderPin::Out::kEncoderCount: return m_encoderCount;
    case EncoderPin::Out::kEncoder: return m_encoder;
    case EncoderPin::Out::kPosition: return m_position;
    case EncoderPin::Out::kChange: return m_change;
    case EncoderPin::Out::kTime: return m_time;
    case EncoderPin::Out::kIndexPosition: return m_indexPosition;
    default: return 0;
  }
}
void CInstPhidgetsEncoder::L2R_TriggerId(TriggerId id, int i) {
  if (i < EncoderPin::In::kEncoder || i > EncoderPin::In::kSetPosition) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  const PhidgetsInputApi* p = PhidgetsInputs();
  if (!GetSynth() || !m_attached || !p) return;
  // Read again on every trigger, whichever input fired, because a position event may have switched
  // m_encoder to another encoder.
  m_encoder = InInt(this, EncoderPin::In::kEncoder, id);
  if (i == EncoderPin::In::kEnabled) {
    p->encoderSetEnabled(m_device, m_encoder, InBool(this, i, id) ? 1 : 0);
    // Enabling changes no reading, so it leaves without firing outputs.
    return;
  }
  if (i == EncoderPin::In::kSetPosition) p->encoderSetPosition(m_device, m_encoder, InInt(this, i, id));
  // No movement caused this update, so the change and time of an earlier event must not be
  // reported with it.
  m_change = 0;
  m_time = 0;
  ReadPosition(id);
}

// ---- GPS ----

CInstPhidgetsGPS::CInstPhidgetsGPS(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
CInstPhidgetsGPS::~CInstPhidgetsGPS() { ReleaseDevice(); }
void CInstPhidgetsGPS::CreateHandle() {
  if (const PhidgetsInputApi* p = PhidgetsInputs()) p->gpsCreate(&m_device);
}
void CInstPhidgetsGPS::SetHandlers() {
  const PhidgetsInputApi* p = PhidgetsInputs();
  p->gpsSetOnPositionChange(m_device, &PositionHandler, HandlerContext());
  p->gpsSetOnPositionFixStatusChange(m_device, &FixHandler, HandlerContext());
  CInstPhidgets::SetHandlers();
}
void CInstPhidgetsGPS::UnsetHandlers() {
  const PhidgetsInputApi* p = PhidgetsInputs();
  p->gpsSetOnPositionChange(m_device, nullptr, nullptr);
  p->gpsSetOnPositionFixStatusChange(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}
int CInstPhidgetsGPS::PositionHandler(PhidgetHandle device, void* user, double latitude, double longitude,
                                      double altitude) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    // The record rides in an event that owns it: delivered or dropped, it is freed with the event.
    auto record = std::make_unique<GpsRecord>();
    record->latitude = latitude;
    record->longitude = longitude;
    record->altitude = altitude;
    // Heading and velocity aren't among the callback's arguments. They start at 0 and are then
    // asked from the device, so an unanswered call leaves 0.
    record->heading = record->velocity = 0.0;
    PhidgetsInputs()->gpsGetHeading(device, &record->heading);
    PhidgetsInputs()->gpsGetVelocity(device, &record->velocity);
    inst->PostSyncEvent(new SyncEventRecord(std::move(record), kPositionEvent));
  });
}
int CInstPhidgetsGPS::FixHandler(PhidgetHandle, void* user, int status) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    inst->PostSyncEvent(new SyncEventBool(status == 1, GpsPin::Out::kFix));
  });
}
void CInstPhidgetsGPS::OnSyncEvent(SyncEvent* event) {
  if (event->GetCode() == kPositionEvent && event->AsRecord()) {
    // The cast is valid because kPositionEvent is posted only with a GpsRecord.
    const auto* record = static_cast<const GpsRecord*>(event->AsRecord());
    // Listed in output pin order, where velocity comes before heading; the record itself has them
    // the other way round.
    const double values[5] = {record->latitude, record->longitude, record->altitude, record->velocity,
                              record->heading};
    // The values become floats only here. Near 180 degrees a float moves in steps of about
    // 0.000015.
    for (int k = 0; k < 5; ++k) m_values[k] = static_cast<float>(values[k]);
    // A separate loop, so that all five values belong to the same fix before the first output
    // fires and a pull can't mix old and new coordinates.
    for (int o = GpsPin::Out::kLatitude; o <= GpsPin::Out::kHeading; ++o) FireOut(this, o, NewTriggerId());
  } else if (event->GetCode() == GpsPin::Out::kFix) {
    m_fix = EventBool(event);
    FireOut(this, GpsPin::Out::kFix, NewTriggerId());
  } else {
    CInstPhidgets::OnSyncEvent(event);
  }
}
bool CInstPhidgetsGPS::R2L_GetBoolean(TriggerId id, int o) {
  return o == GpsPin::Out::kFix ? m_fix : CInstPhidgets::R2L_GetBoolean(id, o);
}
float CInstPhidgetsGPS::R2L_GetFloat(TriggerId, int o) {
  return o >= GpsPin::Out::kLatitude && o <= GpsPin::Out::kHeading ? m_values[o - GpsPin::Out::kLatitude] : 0.0f;
}

// ---- RFID reader ----

CInstPhidgetsRFID::CInstPhidgetsRFID(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
CInstPhidgetsRFID::~CInstPhidgetsRFID() { ReleaseDevice(); }
void CInstPhidgetsRFID::CreateHandle() {
  if (const PhidgetsInputApi* p = PhidgetsInputs()) p->rfidCreate(&m_device);
}
void CInstPhidgetsRFID::SetHandlers() {
  const PhidgetsInputApi* p = PhidgetsInputs();
  p->rfidSetOnTag2(m_device, &TagHandler, HandlerContext());
  p->rfidSetOnTagLost2(m_device, &TagLostHandler, HandlerContext());
  CInstPhidgets::SetHandlers();
}
void CInstPhidgetsRFID::UnsetHandlers() {
  const PhidgetsInputApi* p = PhidgetsInputs();
  p->rfidSetOnTag2(m_device, nullptr, nullptr);
  p->rfidSetOnTagLost2(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}
int CInstPhidgetsRFID::TagHandler(PhidgetHandle, void* user, char* tag, int) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    inst->PostSyncEvent(new SyncEventBool(true, RfidPin::Out::kTagPresent));
    // The text is built inside the callback, so the event doesn't depend on the library's tag
    // pointer. Presence is posted first and the text second.
    inst->PostSyncEvent(new SyncEventString(RfidTagText(tag), RfidPin::Out::kTag));
  });
}
int CInstPhidgetsRFID::TagLostHandler(PhidgetHandle, void* user, char*, int) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    inst->PostSyncEvent(new SyncEventBool(false, RfidPin::Out::kTagPresent));
    // The empty text clears m_tag and fires the tag output too, so a lost tag doesn't linger
    // there.
    inst->PostSyncEvent(new SyncEventString(CString(), RfidPin::Out::kTag));
  });
}
void CInstPhidgetsRFID::OnSyncEvent(SyncEvent* event) {
  const int code = event->GetCode();
  if (IsAttachOrDetachEvent(event)) {
    CInstPhidgets::OnSyncEvent(event);
    const PhidgetsInputApi* p = PhidgetsInputs();
    int on = 0;
    // The antenna state comes from the device on attach and detach; with no handle, on stays 0 and
    // the output turns false.
    if (p && m_device) p->rfidGetAntennaOn(m_device, &on);
    m_antenna = on == 1;
    FireOut(this, RfidPin::Out::kAntenna, NewTriggerId());
  } else if (code == RfidPin::Out::kTagPresent) {
    m_present = EventBool(event);
    FireOut(this, code, NewTriggerId());
  } else if (code == RfidPin::Out::kTag && event->AsString()) {
    m_tag = *event->AsString();
    FireOut(this, code, NewTriggerId());
  } else {
    CInstPhidgets::OnSyncEvent(event);
  }
}
bool CInstPhidgetsRFID::R2L_GetBoolean(TriggerId id, int o) {
  if (o == RfidPin::Out::kAntenna) return m_antenna;
  if (o == RfidPin::Out::kTagPresent) return m_present;
  return CInstPhidgets::R2L_GetBoolean(id, o);
}
CString CInstPhidgetsRFID::R2L_GetString(TriggerId, int o) { return o == RfidPin::Out::kTag ? m_tag : CString(); }
void CInstPhidgetsRFID::L2R_TriggerId(TriggerId id, int i) {
  if (i < RfidPin::In::kAntenna || i > RfidPin::In::kOutput1) {
    CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  // The reader does not wait for an attach.
  if (!GetSynth() || !CheckedApi() || !m_device) return;
  const PhidgetsInputApi* p = PhidgetsInputs();
  if (!p) return;
  const int value = InBool(this, i, id) ? 1 : 0;
  switch (i) {
    case RfidPin::In::kAntenna:
      // Records the requested state without reading it back; the next attach or detach event
      // replaces it with the device's answer.
      m_antenna = value != 0;
      p->rfidSetAntennaOn(m_device, value);
      FireOut(this, RfidPin::Out::kAntenna, id);
      break;
    case RfidPin::In::kLed: p->rfidSetLEDOn(m_device, value); break;
    // The remaining pins are the digital outputs, numbered from 0 by their distance from kOutput0.
    default: p->rfidSetOutputState(m_device, i - RfidPin::In::kOutput0, value); break;
  }
}
