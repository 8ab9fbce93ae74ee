/*
 * Manages the life of one Phidgets device object: creating it, opening it from a text, following
 * attach and detach, and deleting it. A trigger on the open input creates the device when there is
 * none, closes whatever it had open, and asks the library for the device that the parsed text
 * names. The library's handlers only post events; OnSyncEvent then changes m_attached and fires
 * the output. Derived classes supply the handle, their own handlers and the accepted ids, and
 * their inputs are applied again after an attach.
 */
#include "io/phidgets/InstPhidgets.h"

#include <cstdlib>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "engine/support/TextHelpers.h"
#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"

namespace PP = PhidgetsPins;

bool IsDottedAddress(const CString& text) {
  if (text.IsEmpty()) return false;
  const int first = text.Find('.');
  if (first < 1) return false;
  const int second = text.Find('.', first + 1);
  if (second < 3) return false;
  const int third = text.Find('.', second + 1);
  return third >= 5;
}

PhidgetsOpenRequest ParsePhidgetsOpenText(const CString& text) {
  std::vector<CString> fields;
  SplitString(text, fields, ",", false, true);
  PhidgetsOpenRequest request;
  if (fields.empty()) return request;
  request.serial = std::atoi(fields[0].GetString());
  if (fields.size() == 1) return request;
  request.server = fields[1];
  if (fields.size() == 2) {
    request.kind = PhidgetsOpenRequest::kRemote;
  } else if (fields.size() == 3 && !IsDottedAddress(fields[1])) {
    request.kind = PhidgetsOpenRequest::kRemote;
    request.password = fields[2];
  } else {
    // Reached by three fields with a dotted address second, or by four or more whatever the second
    // looks like.
    request.kind = PhidgetsOpenRequest::kRemoteAddress;
    request.port = std::atoi(fields[2].GetString());
    if (fields.size() >= 4) request.password = fields[3];
  }
  return request;
}

CInstPhidgets::CInstPhidgets(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstIOComponentBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x),
                           static_cast<uint16_t>(y)),
      m_guard(std::make_shared<CPhidgetsGuard>(this)) {
  QueueForRelink();
}

CInstPhidgets::~CInstPhidgets() { ReleaseDevice(); }

const PhidgetsApi* CInstPhidgets::CheckedApi() { return CheckPhidgetsDll(true, true) ? Phidgets() : nullptr; }

void CInstPhidgets::ReleaseDevice() {
  // The guard is cleared before the device is touched, so that a report arriving during the
  // teardown finds no component to call.
  if (m_guard) m_guard->Clear();
  if (m_device) {
    // The library loaded when the device was made and stays loaded.
    if (const PhidgetsApi* api = Phidgets()) {
      // A virtual call: the derived part's handlers are removed only while that part still exists,
      // hence the call from the derived destructors. The base destructor's later call finds
      // m_device null and does nothing more.
      UnsetHandlers();
      if (m_attached) api->close(m_device);
      api->deleteDevice(m_device);
    }
    m_device = nullptr;
  }
  m_attached = false;
  // The handlers hold the guard as a raw pointer, so it is let go only after the device is
  // deleted.
  m_guard.reset();
}

void CInstPhidgets::CreateDevice() {
  CreateHandle();
  if (m_device) SetHandlers();
}

void CInstPhidgets::SetHandlers() {
  const PhidgetsApi* api = Phidgets();
  api->setOnAttach(m_device, &AttachHandler, HandlerContext());
  api->setOnDetach(m_device, &DetachHandler, HandlerContext());
}

void CInstPhidgets::UnsetHandlers() {
  const PhidgetsApi* api = Phidgets();
  api->setOnAttach(m_device, nullptr, nullptr);
  api->setOnDetach(m_device, nullptr, nullptr);
}

int CInstPhidgets::AttachHandler(PhidgetHandle, void* user) {
  return CPhidgetsGuard::Run(user, [](CInstPhidgets* inst) { inst->OnAttach(); });
}

int CInstPhidgets::DetachHandler(PhidgetHandle, void* user) {
  return CPhidgetsGuard::Run(user, [](CInstPhidgets* inst) { inst->OnDetach(); });
}

void CInstPhidgets::OnAttach() { PostSyncEvent(new SyncEventBool(true, kAttachEvent)); }

void CInstPhidgets::OnDetach() { PostSyncEvent(new SyncEventBool(true, kDetachEvent)); }

void CInstPhidgets::OnSyncEvent(SyncEvent* event) {
  switch (event->GetCode()) {
    case kAttachEvent: OnAttachEvent(); break;
    case kDetachEvent:
      m_attached = false;
      FireOut(this, PP::Out::kAttached, NewTriggerId());
      break;
    default: break;
  }
}

void CInstPhidgets::OnAttachEvent() {
  const PhidgetsApi* api = CheckedApi();
  // Cleared first, so that a device with an unexpected id ends up closed and reported as not
  // attached.
  m_attached = false;
  if (api && m_device) {
    int id = 0;
    api->getDeviceID(m_device, &id);
    if (IsExpectedDevice(id)) {
      m_attached = true;
    } else {
      api->close(m_device);
    }
  }
  FireOut(this, PP::Out::kAttached, NewTriggerId());
  // Values that arrived before the attach were dropped by the inputs that need a device. Starting
  // at kFirstDevice leaves out the open trigger, which would close the device again.
  if (m_attached) ReapplyInputs(PP::In::kFirstDevice);
}

void CInstPhidgets::ReapplyInputs(int first) {
  for (int i = first; i < GetInputCount(); ++i) {
    CConnectorIn* in = GetInput(i);
    if (in && in->GetDataType() != CT_Trigger && in->HasLinks()) L2R_TriggerId(NewTriggerId(), i);
  }
}

bool CInstPhidgets::R2L_GetBoolean(TriggerId, int o) { return o == PP::Out::kAttached && m_attached; }

void CInstPhidgets::L2R_TriggerId(TriggerId, int i) {
  if (i == PP::In::kOpen && GetSynth()) Open();
}

void CInstPhidgets::Open() {
  const PhidgetsApi* api = CheckedApi();
  if (!api) return;
  if (!m_device) CreateDevice();
  if (!m_device) return;
  m_attached = false;
  // The same device object is reused for each open, so its former connection is closed first. Its
  // handlers are already in place when the open call is made.
  api->close(m_device);
  FireOut(this, PP::Out::kAttached, NewTriggerId());
  // The password stays in this request alone: it is handed to the library and to nothing else.
  const PhidgetsOpenRequest request = ParsePhidgetsOpenText(InString(this, PP::In::kOpenText, NewTriggerId()));
  switch (request.kind) {
    case PhidgetsOpenRequest::kLocal: api->open(m_device, request.serial); break;
    case PhidgetsOpenRequest::kRemote:
      api->openRemote(m_device, request.serial, request.server.GetString(), request.password.GetString());
      break;
    case PhidgetsOpenRequest::kRemoteAddress:
      api->openRemoteIP(m_device, request.serial, request.server.GetString(), request.port,
                        request.password.GetString());
      break;
  }
}

bool CInstPhidgets::TriggerOnLinkChange(int i) { return i != PP::In::kOpen && InLinked(this, i); }

void CInstPhidgets::RefreshLinks() {
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, NewTriggerId());
}

DllFamily CInstPhidgets::GetRequiredDlls() { return kDllPhidgets; }

void CInstPhidgets::OnRemove() {
  CInstIOComponentBase::OnRemove();
  if (!CheckPhidgetsDll(true, true) || !m_attached || !m_device) return;
  // Cleared so that ReleaseDevice, which deletes the object later, does not close it a second
  // time.
  m_attached = false;
  Phidgets()->close(m_device);
}
