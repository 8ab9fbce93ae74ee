/*
 * Runs an energy monitor through a bridge object and shows its answers on the component's outputs.
 * A start trigger calls init; a query or sensor trigger asks available and then query, whose text
 * ReadQueryText splits into sensor ids, values and the selected reading. These calls go through
 * CallBridge, which sets up what is still lacking, and a failed one stops the runtime. Until a
 * start has succeeded, a query empties the stored data and calls no bridge member.
 */
#include "io/energy/InstOWL.h"

#include <cstdlib>
#include <vector>

#include "engine/support/TextHelpers.h"
#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "platform/base/StringTable.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace OP = OwlPins;

namespace {

constexpr const char* kAssembly = "theowl";
constexpr const char* kBridgeType = "owl.Bridge";
constexpr unsigned kObjectMissingText = 19235;

}  // namespace

CInstOWL::CInstOWL(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstIOComponentBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x),
                           static_cast<uint16_t>(y)) {}

CInstOWL::~CInstOWL() {
  StopHost();
  Empty();
  if (m_bridge && m_haveObject) m_bridge->ReleaseObject();
}

void CInstOWL::StopHost() {
  if (m_bridge && m_hosted) m_bridge->StopRuntime();
  m_hosted = false;
}

// Works in a fixed order: bridge, runtime, object, member id, call. The first three are kept for
// later calls, and a step that fails is tried again at the next call, because its flag is set only
// on success.
int32_t CInstOWL::CallBridge(const char* member, bool wantText, EnergyAnswer* answer) {
  if (!m_bridge) m_bridge = MakeEnergyBridge();
  if (!m_bridge) return kBridgeFail;
  if (!m_hosted) {
    if (const int32_t result = m_bridge->StartRuntime(); result != kBridgeOk) return result;
    m_hosted = true;
  }
  if (!m_haveObject) {
    if (const int32_t result = m_bridge->CreateObject(kAssembly, kBridgeType); result != kBridgeOk) {
      m_status = LoadResString(kObjectMissingText).c_str();
      ShowMessageBox(m_status, CString(), MB_OK);
      return result;
    }
    m_haveObject = true;
  }
  int32_t id = 0;
  if (const int32_t result = m_bridge->FindMember(member, &id); result != kBridgeOk) return result;
  if (const int32_t result = m_bridge->Invoke(id, wantText, answer); result != kBridgeOk) {
    // Start and CheckAvailable replace this status with their own; after a failed query it stays.
    m_status = m_started ? "Not Connected" : "Not Started";
    return result;
  }
  return kBridgeOk;
}

void CInstOWL::Empty() {
  m_values.clear();
  m_sensorIds.clear();
  m_reading = 0.0f;
}

void CInstOWL::Start() {
  Empty();
  m_started = m_connected = false;
  EnergyAnswer answer;
  if (CallBridge("init", false, &answer) == kBridgeOk) {
    m_started = answer.number == 1;
  } else {
    StopHost();
  }
  m_status = m_started ? "Started" : "Not Started";
}

bool CInstOWL::CheckAvailable() {
  if (!m_started) {
    m_connected = false;
    return false;
  }
  EnergyAnswer answer;
  if (CallBridge("available", false, &answer) == kBridgeOk) {
    m_connected = answer.number == 1;
  } else {
    StopHost();
  }
  m_status = m_connected ? "Connected" : "Not Connected";
  return m_connected;
}

void CInstOWL::Query() {
  Empty();
  if (!CheckAvailable()) return;
  EnergyAnswer answer;
  if (CallBridge("query", true, &answer) != kBridgeOk) {
    StopHost();
    return;
  }
  const CString text(answer.text.c_str());
  m_status = !text.IsEmpty() && text != "0" ? "Connected - Data read successfully" : "Connected - Waiting for OWL data";
  if (!text.IsEmpty()) ReadQueryText(text);
}

// The text is a count followed by pairs of id and value. "2,11,0.5,12,0.75" gives ids 11 and 12;
// with sensor 12 selected the reading becomes 0.75, with 0 selected it is the first sensor's 0.5.
// Without a match it keeps the 0 that Empty set in Query.
void CInstOWL::ReadQueryText(const CString& text) {
  std::vector<CString> pieces;
  SplitString(text, pieces, ",");
  if (pieces.empty()) return;
  const int32_t selected = InInt(this, OP::In::kSensor, NewTriggerId());
  const long count = std::strtol(pieces[0].GetString(), nullptr, 10);
  // The second test guards against a count larger than the data: "3,11,0.5,12" has four pieces, so
  // the second pair fails at 4 < 4 and one sensor is stored.
  for (long i = 0; i < count && static_cast<size_t>(2 * i + 2) < pieces.size(); ++i) {
    const int32_t id = static_cast<int32_t>(std::strtol(pieces[static_cast<size_t>(2 * i + 1)].GetString(), nullptr, 10));
    const float value = static_cast<float>(ParseDoubleCLocale(pieces[static_cast<size_t>(2 * i + 2)].GetString()));
    m_sensorIds.push_back(id);
    m_values.push_back(value);
    if (id == selected || (selected == 0 && i == 0)) m_reading = value;
  }
}

void CInstOWL::L2R_TriggerId(TriggerId id, int i) {
  if (!GetSynth()) return;
  if (i == OP::In::kStart) {
    if (!CheckOwlDlls(true, true)) return;
    Start();
    for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, id);
  } else if (i == OP::In::kQuery || i == OP::In::kSensor) {
    const bool wasConnected = m_connected;
    Query();
    // Output 0 fires only when the query changed the connected state; the others fire each time.
    for (int o = wasConnected != m_connected ? 0 : 1; o < GetOutputCount(); ++o) FireOut(this, o, id);
  }
}

void CInstOWL::RefreshLinks() {
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, NewTriggerId());
}

DllFamily CInstOWL::GetRequiredDlls() { return kDllOwl; }

bool CInstOWL::R2L_GetBoolean(TriggerId, int) { return m_started; }

CString CInstOWL::R2L_GetString(TriggerId, int o) { return o == OP::Out::kStatus ? m_status : CString(); }

// Hands out the address of the component's own array, which the next Start or Query empties; other
// outputs get null.
IntArray* CInstOWL::R2L_GetIntArray(TriggerId, int o) { return o == OP::Out::kSensorIds ? &m_sensorIds : nullptr; }

FloatArray* CInstOWL::R2L_GetFloatArray(TriggerId, int o) { return o == OP::Out::kValues ? &m_values : nullptr; }

float CInstOWL::R2L_GetFloat(TriggerId, int o) { return o == OP::Out::kReading ? m_reading : 0.0f; }
