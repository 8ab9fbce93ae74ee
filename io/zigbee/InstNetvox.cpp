/*
 * Links a component to one ZigBee device and keeps its status and readings. Queued inputs and
 * library reports become worker events, which OnSyncEvent turns into Connect, CheckAlive or
 * ReadDevice. Connect looks up the address, registers the report callback and settles the end
 * point; when no node is found it starts a chain of timed events, and T_Event repeats the search
 * until it succeeds or the retries run out. Derived components plug in through the virtual hooks.
 */
#include "io/zigbee/InstNetvox.h"

#include <cstring>

#include "engine/core/EngineServices.h"
#include "engine/runtime/TimedEvent.h"
#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/zigbee/InstNetvoxUSB.h"

namespace NP = NetvoxPins;

namespace {

// An address in the library's writable buffer, always terminated.
struct AddressBuffer {
  explicit AddressBuffer(const CString& text) {
    std::strncpy(chars, text.GetString(), sizeof chars - 1);
  }
  char* Get() {
    // The library gets a writable pointer, so the end mark is set again before each use.
    chars[sizeof chars - 1] = 0;
    return chars;
  }
  char chars[CInstNetvox::kMaxAddress + 1] = {};
};

}  // namespace

CInstNetvox::CInstNetvox(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstIOComponentBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x),
                           static_cast<uint16_t>(y)),
      m_engine(synth),
      m_guard(std::make_shared<CZigBeeGuard>(this)) {}

CInstNetvox::~CInstNetvox() {
  // Cleared first, so a report arriving during the teardown finds no component to post to.
  m_guard->Clear();
  Unregister();
  if (IEngineServices* engine = GetEngineServices(m_engine)) engine->CancelTimedEvents(this, true);
}

void CInstNetvox::Register(IZigBeeLibrary* library, ZigBeeEndPoint endPoint) {
  if (m_registered == endPoint && m_registeredLibrary == library) return;
  // The old registration goes first, so the guard sits in one end point's callback list at most.
  Unregister();
  library->AddCallback(endPoint, m_guard.get(), &ReportCallback);
  m_registered = endPoint;
  m_registeredLibrary = library;
}

void CInstNetvox::Unregister() {
  // Uses the library that took the callback, since m_library may already be another or null.
  if (m_registered && m_registeredLibrary) m_registeredLibrary->DelCallback(m_registered, m_guard.get());
  m_registered = nullptr;
  m_registeredLibrary = nullptr;
}

// An end point that the component lets go of is unregistered at once, so that no report of it
// outlives the component.
void CInstNetvox::KeepEndPoint(IZigBeeLibrary* library, ZigBeeEndPoint endPoint) {
  m_endPoint = endPoint;
  m_library = endPoint ? library : nullptr;
  if (m_registered != endPoint || m_registeredLibrary != m_library) Unregister();
}

int CInstNetvox::ReportCallback(void* user, int32_t, int32_t, int32_t, int32_t report) {
  // Posts the report and leaves the reading to OnSyncEvent; kReportEvent is -1 and so cannot match
  // an input number.
  return CZigBeeGuard::Run(user, [report](CInstNetvox* inst) {
    inst->PostSyncEvent(new SyncEventInt(report, kReportEvent));
  });
}

void CInstNetvox::L2R_TriggerId(TriggerId, int i) {
  if (QueuesInput(i)) {
    PostSyncEvent(new SyncEventInt(0, i));
  } else {
    OnDeviceInput(i);
  }
}

void CInstNetvox::OnSyncEvent(SyncEvent* event) {
  switch (event->GetCode()) {
    case NP::In::kConnect: Connect(); break;
    case NP::In::kCheck:
      Connect();
      CheckAlive();
      break;
    case kReportEvent: ReadDevice(); break;
    default: OnInputEvent(event->GetCode()); break;
  }
}

void CInstNetvox::Connect() {
  if (!GetSynth()) {
    KeepEndPoint(nullptr, nullptr);
    return;
  }
  IZigBeeLibrary* library = ZigBeeLibrary();
  if (!ZigBeeNetworkUp() || !library) {
    m_status = "No Network Found";
    ClearValues();
    FireOut(this, NP::Out::kStatus, NewTriggerId());
    KeepEndPoint(nullptr, nullptr);
    return;
  }
  const CString address = InString(this, NP::In::kAddress, NewTriggerId());
  // Starting from the current status means that a search still under way stays Searching and fires
  // nothing.
  CString next = m_status;
  ZigBeeEndPoint found = nullptr;
  if (address.GetLength() > kMaxAddress) {
    next = "Not Found";
  } else {
    AddressBuffer buffer(address);
    ZigBeeNode node = library->FindNode(buffer.Get());
    // Entered once per search: the status becomes Searching below and T_Event posts the later
    // retries, so no second chain starts.
    if (!node && m_status != "Searching") {
      library->AddDevice(buffer.Get());
      PostRetry();
      next = "Searching";
      m_retries = 0;
      node = library->FindNode(buffer.Get());
    }
    if (node) {
      if (library->EndPointCount(node) < 1) {
        next = "Not Found";
      } else {
        found = library->EndPointAt(node, 0);
        // Registered before KeepEndPoint, which can drop a registration but does not make one.
        Register(library, found);
        if (m_status == "Lost Connection") {
          SetStatus("Reconnecting");
          if (library->CheckAlive(node, 3) == 0) {
            next = "Connected";
          } else {
            next = "Lost Connection";
            // With no end point kept, the KeepEndPoint call below also undoes the registration
            // just made.
            found = nullptr;
          }
        } else {
          next = "Connected";
        }
      }
    }
  }
  // Settled before the status fires, so a reaction to that output meets the new end point.
  KeepEndPoint(library, found);
  SetStatus(next);
}

void CInstNetvox::CheckAlive() {
  IZigBeeLibrary* library = DeviceLibrary();
  if (!library) return;
  AddressBuffer buffer(CString(library->EndPointAddress(m_endPoint).c_str()));
  ZigBeeNode node = library->FindNode(buffer.Get());
  if (node && library->CheckAlive(node, 3) == 0) {
    library->Refresh(m_endPoint, 0);
  } else {
    // The end point stays; the next Connect sees this status and tests the node before calling it
    // connected.
    SetStatus("Lost Connection");
  }
}

void CInstNetvox::SetStatus(const CString& status) {
  if (status == m_status) return;
  m_status = status;
  FireOut(this, NP::Out::kStatus, NewTriggerId());
}

void CInstNetvox::PostRetry() {
  IEngineServices* engine = GetEngine();
  if (!engine) return;
  auto* retry = new CTimedEventString(this);
  retry->SetIndex(0);
  retry->SetTime(engine->GetEventTime() + 1.0);
  engine->PostGuiEvent(retry);
}

void CInstNetvox::T_Event(CTimedEventBase*, int i) {
  // A retry left over from a search that has since ended is ignored.
  if (i != 0 || m_status != "Searching") return;
  Connect();
  if (m_endPoint) {
    m_retries = 0;
    return;
  }
  ++m_retries;
  // Connect posts the first retry and this branch up to 30 more, so the 31st failure gives up.
  if (m_retries < kMaxRetries) {
    PostRetry();
  } else {
    SetStatus("Not Found");
  }
}

void CInstNetvox::ReadDevice() {
  if (IZigBeeLibrary* library = DeviceLibrary()) {
    AddressBuffer buffer(CString(library->EndPointAddress(m_endPoint).c_str()));
    // A node that cannot be found leaves the last power level in place.
    if (ZigBeeNode node = library->FindNode(buffer.Get())) m_powerLevel = library->PowerLevel(node);
  } else {
    ClearValues();
  }
  const TriggerId id = NewTriggerId();
  FireOut(this, NP::Out::kStatus, id);
  FireOut(this, NP::Out::kPowerLevel, id);
}

// Relinking the address, connect or check input answers false, so it starts no search by itself.
bool CInstNetvox::TriggerOnLinkChange(int i) { return i > NP::In::kCheck && InLinked(this, i); }

void CInstNetvox::RefreshLinks() {
  const TriggerId id = NewTriggerId();
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, id);
}

DllFamily CInstNetvox::GetRequiredDlls() { return kDllZigBee; }

void CInstNetvox::OnRemove() {
  CInstIOComponentBase::OnRemove();
  Unregister();
}

CString CInstNetvox::R2L_GetString(TriggerId, int o) { return o == NP::Out::kStatus ? m_status : CString(); }

int32_t CInstNetvox::R2L_GetInt(TriggerId, int o) { return o == NP::Out::kPowerLevel ? m_powerLevel : 0; }
