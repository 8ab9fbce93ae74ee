/*
 * Opens MIDI inputs and outputs through the back end and shares each one among several users
 * through a table of slots. Open, release and close calls take the input or output table lock,
 * then create, reopen or delete the device in a slot. Incoming notices go from the back-end
 * callback to the device's current receiver, and sends go from the slot to the handle. Long
 * buffers are owned by a queue in the device. The callbacks raise a counting signal for a returned
 * buffer, and a worker thread per device frees the oldest one, so signals and returned buffers
 * must stay in step.
 */
#include "engine/midi/MidiDevices.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/ProcessValues.h"
#include "platform/ui/dialogs/MessageBox.h"

// --- Exceptions and buffers ----------------------------------------------------------------------

CMIDIDeviceException::CMIDIDeviceException(int code) : m_code(code) {
  // The text is copied into a fixed member array, cut to leave room for the closing zero, so the
  // exception needs no heap memory once it is built.
  const std::string text = GetMidiErrorText(code);
  const size_t n = std::min(text.size(), sizeof m_text - 1);
  std::memcpy(m_text, text.data(), n);
  m_text[n] = 0;
}

CMidiLongBuffer::CMidiLongBuffer(uint32_t size) {
  m_header.data = new uint8_t[size];
  m_header.length = size;
}

// The delegated constructor allocates and sets the length first. The caller must supply at least
// `size` readable bytes.
CMidiLongBuffer::CMidiLongBuffer(const uint8_t* bytes, uint32_t size) : CMidiLongBuffer(size) {
  std::memcpy(m_header.data, bytes, size);
}

CMidiLongBuffer::~CMidiLongBuffer() { delete[] m_header.data; }

void CMidiLongBufferQueue::Append(CMidiLongBuffer* buffer) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_buffers.push_back(buffer);
}

// Relies on buffers coming back in the order they were queued, since the caller does not say which
// one is done. The delete runs after the lock is dropped, so a callback appending a buffer doesn't
// wait for it. An empty queue gives false.
bool CMidiLongBufferQueue::ReleaseOldest() {
  CMidiLongBuffer* oldest;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_buffers.empty()) return false;
    oldest = m_buffers.front();
    m_buffers.pop_front();
  }
  delete oldest;
  return true;
}

// Takes the buffer out without deleting it, so ownership goes back to the caller. False means it
// was not in the queue.
bool CMidiLongBufferQueue::Remove(CMidiLongBuffer* buffer) {
  std::lock_guard<std::mutex> lock(m_lock);
  auto it = std::find(m_buffers.begin(), m_buffers.end(), buffer);
  if (it == m_buffers.end()) return false;
  m_buffers.erase(it);
  return true;
}

// Swapping the list out under the lock leaves the queue empty at once, and the deletes then run
// unlocked. The back end must have let go of the buffers before this is called.
void CMidiLongBufferQueue::FreeAll() {
  std::deque<CMidiLongBuffer*> all;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    all.swap(m_buffers);
  }
  for (CMidiLongBuffer* b : all) delete b;
}

size_t CMidiLongBufferQueue::Count() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_buffers.size();
}

// Signals are counted, not merged: three calls before the worker gets to Wait let three Waits
// pass, so three buffers are freed.
void CMidiSignal::Signal() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_count;
  }
  m_cv.notify_one();
}

void CMidiSignal::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_count = 0;
}

void CMidiSignal::Wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The predicate covers both spurious wake-ups and signals raised before the wait began.
  m_cv.wait(lock, [this] { return m_count > 0; });
  --m_count;
}

// --- Input device --------------------------------------------------------------------------------

CMIDIInDevice::CMIDIInDevice() = default;

// Close can throw, and an exception leaving a destructor would end the process. When it throws it
// has not reached its own FreeAll, so the queue is emptied here.
CMIDIInDevice::~CMIDIInDevice() {
  try {
    Close();
  } catch (...) {
  }
  m_buffers.FreeAll();
}

void CMIDIInDevice::SetReceiver(IMIDIInReceiver* receiver) {
  // MidiInProc holds this same lock while it calls the receiver, so a change made from another
  // thread waits for a running delivery to end. After the return, the former receiver gets no more
  // calls from this device. The lock is recursive, so a receiver may also make the change from
  // inside its own callback.
  std::lock_guard<std::recursive_mutex> lock(m_deliver);
  m_receiver.store(receiver);
}

void CMIDIInDevice::Open(int index) {
  Close();
  m_index = index;
  IMidiInHandle* handle = nullptr;
  if (int code = GetMidiBackend()->OpenInput(index, &CMIDIInDevice::MidiInProc, this, &handle)) throw CMIDIInException(code);
  m_handle = handle;
  // Set before the first buffer is added: if that throws, a later Close or the destructor still
  // sees an open device and closes the handle.
  m_state = kOpened;
  AddSysexBuffer(kMidiSysexBufferSize);
}

void CMIDIInDevice::AddSysexBuffer(uint32_t size) {
  // The nothrow form covers the object itself. If the byte array inside the constructor can't be
  // allocated, std::bad_alloc still comes out, so callers must be ready for more than the MIDI
  // exceptions.
  CMidiLongBuffer* buffer = new (std::nothrow) CMidiLongBuffer(size);
  if (!buffer) throw CMIDIInMemFailure();
  // Queued first: once the back end has it, it may hand it back at any moment.
  m_buffers.Append(buffer);
  if (int code = m_handle ? m_handle->AddBuffer(buffer->Header()) : kMidiErrInvalidHandle) {
    m_buffers.Remove(buffer);
    delete buffer;
    throw CMIDIInException(code);
  }
}

void CMIDIInDevice::StartRecording() {
  if (m_state != kOpened) return;
  // Must come before the worker and the handle start: the worker leaves its loop in any other
  // state, and MidiInProc ignores long data that arrives while not recording.
  m_state = kRecording;
  // A stop signal left over from an earlier worker would make the new one free a queued buffer.
  m_event.Clear();
  m_worker = std::thread([this] { HeaderThread(); });
  if (int code = m_handle->Start()) {
    m_state = kOpened;
    m_event.Signal();
    m_worker.join();
    throw CMIDIInException(code);
  }
}

void CMIDIInDevice::StopRecording() {
  if (m_state != kRecording) return;
  // The state changes before the signal, so the woken worker sees it and returns without freeing a
  // buffer the back end still holds.
  m_state = kOpened;
  m_event.Signal();
  if (m_worker.joinable()) {
    m_worker.join();
  } else {
    ShowMessageBox("Thread failed1", GetProductName(), MB_OK);
  }
  // Buffers handed back by the reset arrive while not recording and are ignored.
  m_handle->Reset();
  m_buffers.FreeAll();
}

void CMIDIInDevice::Close() {
  if (m_state == kRecording) StopRecording();
  if (m_state == kOpened) {
    m_handle->Reset();
    // On failure the handle, the buffers and the opened state are kept, so a later Close tries
    // again.
    if (int code = m_handle->Close()) throw CMIDIInException(code);
    m_handle = nullptr;
    m_buffers.FreeAll();
    m_state = kClosed;
  }
}

void CMIDIInDevice::HeaderThread() {
  while (m_state == kRecording) {
    m_event.Wait();
    // Checked again after the wait because the signal that ends the thread looks the same as one
    // for a returned buffer.
    if (m_state != kRecording) return;
    m_buffers.ReleaseOldest();
  }
}

void CMIDIInDevice::HandleLong(SMidiLongBuffer* header, bool error) {
  IMIDIInReceiver* receiver = m_receiver.load();
  CMidiMessage message;
  message.SetSysex(header->data, static_cast<int32_t>(header->recorded));
  if (error) {
    receiver->ReceiveMidiError(m_index, &message);
  } else {
    receiver->ReceiveMidi(m_index, &message);
  }
  // Comes after the receiver calls, since the worker may delete the header and its data as soon as
  // the signal is raised.
  m_event.Signal();  // the worker frees the buffer that came back
  if (error) return;
  try {
    AddSysexBuffer(kMidiSysexBufferSize);
  } catch (...) {
    // No exception may leave the callback: the receiver hears of the failure instead.
    CMidiMessage none;
    none.SetSysex(nullptr, 0);
    receiver->ReceiveMidiError(m_index, &none);
  }
}

void CMIDIInDevice::MidiInProc(void* instance, unsigned notice, uintptr_t param) {
  auto* device = static_cast<CMIDIInDevice*>(instance);
  std::lock_guard<std::recursive_mutex> lock(device->m_deliver);
  IMIDIInReceiver* receiver = device->m_receiver.load();
  if (!receiver) return;
  switch (notice) {
    case kMidiInData: {
      CMidiMessage message = CMidiMessage::FromShortMsg(static_cast<uint32_t>(param));
      receiver->ReceiveMidi(device->m_index, &message);
      break;
    }
    case kMidiInError: {
      CMidiMessage message = CMidiMessage::FromShortMsg(static_cast<uint32_t>(param));
      receiver->ReceiveMidiError(device->m_index, &message);
      break;
    }
    case kMidiInLongData:
    case kMidiInLongError:
      if (device->m_state == kRecording)
        device->HandleLong(reinterpret_cast<SMidiLongBuffer*>(param), notice == kMidiInLongError);
      break;
    default:
      break;
  }
}

// --- Output device -------------------------------------------------------------------------------

CMIDIOutDevice::CMIDIOutDevice() = default;

CMIDIOutDevice::~CMIDIOutDevice() {
  try {
    Shut();
  } catch (...) {
  }
  m_buffers.FreeAll();
}

void CMIDIOutDevice::Shut() {
  // Does nothing unless opened, so Open and the destructor can call it at any time. Clearing the
  // state before the signal makes the worker leave instead of freeing one more buffer.
  if (m_state != kOpened) return;
  m_state = kClosed;
  m_event.Signal();
  if (m_worker.joinable()) m_worker.join();
  // The back end lets go of every buffer before they are freed.
  IMidiOutHandle* handle = m_handle;
  m_handle = nullptr;
  if (handle) handle->Close();
  m_buffers.FreeAll();
}

void CMIDIOutDevice::Open(int index) {
  Shut();
  m_index = index;
  IMidiOutHandle* handle = nullptr;
  if (int code = GetMidiBackend()->OpenOutput(index, &CMIDIOutDevice::MidiOutProc, this, &handle)) {
    m_event.Signal();
    throw CMIDIOutException(code);
  }
  m_handle = handle;
  m_state = kOpened;
  // Counts may be left from done notices of an earlier session or from a failed open. Without the
  // reset, the new worker would free a buffer that is still being sent.
  m_event.Clear();
  m_worker = std::thread([this] { HeaderThread(); });
}

void CMIDIOutDevice::SendMsg(const CMidiMessage& message) {
  std::lock_guard<std::mutex> lock(m_sendLock);
  if (m_state != kOpened) return;
  // Two kinds are sent: a nonzero status that is not sysex, such as 0x90, goes out as a short
  // message, and a zero status marked as sysex goes out as a long buffer. Other combinations
  // return without sending and without an error.
  if (message.GetStatus() != 0 && !message.IsSysEx()) {
    if (int code = m_handle->ShortMsg(message.GetShortMsg())) throw CMIDIOutException(code);
    return;
  }
  if (message.GetStatus() != 0 || !message.IsSysEx()) return;
  CMidiLongBuffer* buffer =
      new (std::nothrow) CMidiLongBuffer(message.GetSysexData(), static_cast<uint32_t>(message.GetSysexLength()));
  if (!buffer) throw CMIDIOutMemFailure();
  // Queued first: the done notice may come before the send returns.
  m_buffers.Append(buffer);
  if (int code = m_handle->LongMsg(buffer->Header())) {
    m_buffers.Remove(buffer);
    delete buffer;
    throw CMIDIOutException(code);
  }
}

void CMIDIOutDevice::HeaderThread() {
  while (m_state == kOpened) {
    m_event.Wait();
    if (m_state != kOpened) return;
    m_buffers.ReleaseOldest();
  }
}

void CMIDIOutDevice::MidiOutProc(void* instance, unsigned notice, uintptr_t) {
  // The callback merely counts the finished buffer; the worker does the freeing. Other notices are
  // ignored.
  if (notice == kMidiOutDone) static_cast<CMIDIOutDevice*>(instance)->m_event.Signal();
}

// --- Tables --------------------------------------------------------------------------------------

namespace {

// The slot owns its device, but the user pointers are not owned, so a user must be released before
// it is destroyed.
template <typename Device>
struct Slot {
  Device* device = nullptr;
  std::vector<const IMIDIInReceiver*> users;  // in order of their latest opening
};

// Inputs and outputs have locks of their own: a send from the audio thread never waits for an
// input being opened or closed (closing an input waits for its callback, which may wait for the
// audio lock).
struct Tables {
  // Recursive because ReleaseMidiDevices and ResetMidiDeviceTables call other functions that take
  // the same lock again.
  std::recursive_mutex inLock;
  std::recursive_mutex outLock;
  Slot<CMIDIInDevice> in[kMidiDeviceSlots];
  Slot<CMIDIOutDevice> out[kMidiDeviceSlots];
  // -1 means the back end has not been asked yet; the count is then kept until the tables are
  // reset.
  int inCount = -1;
  int outCount = -1;
};

Tables& T() {
  static Tables* tables = new Tables();  // lives to the end of the process
  return *tables;
}

template <typename Device>
void AddUser(Slot<Device>& slot, const IMIDIInReceiver* user) {
  if (!user) return;
  // A user is listed at most once. With users A, B, a new opening by A gives B, A, which is the
  // order DetachMidiInReceiver searches from the end.
  slot.users.erase(std::remove(slot.users.begin(), slot.users.end(), user), slot.users.end());
  slot.users.push_back(user);
}

template <typename Device>
void ClearSlot(Slot<Device>& slot) {
  // Deleting the device closes it and joins its worker, so the caller must hold the table lock of
  // this slot.
  delete slot.device;
  slot.device = nullptr;
  slot.users.clear();
}

}  // namespace

int GetMidiInDeviceCount() {
  std::lock_guard<std::recursive_mutex> lock(T().inLock);
  if (T().inCount < 0) T().inCount = std::max(0, GetMidiBackend()->GetInputCount());
  return T().inCount;
}

int GetMidiOutDeviceCount() {
  std::lock_guard<std::recursive_mutex> lock(T().outLock);
  if (T().outCount < 0) T().outCount = std::max(0, GetMidiBackend()->GetOutputCount());
  return T().outCount;
}

CString GetMidiInDeviceName(int index) {
  std::string name;
  if (GetMidiBackend()->GetInputName(index, name) != kMidiNoError) return CString();
  return CString(name.c_str());
}

CString GetMidiOutDeviceName(int index) {
  std::string name;
  if (GetMidiBackend()->GetOutputName(index, name) != kMidiNoError) return CString();
  return CString(name.c_str());
}

bool OpenMidiInDevice(IMIDIInReceiver* receiver, int index) {
  if (index < 0 || index >= kMidiDeviceSlots || index >= GetMidiInDeviceCount()) return false;
  std::lock_guard<std::recursive_mutex> lock(T().inLock);
  Slot<CMIDIInDevice>& slot = T().in[index];
  try {
    if (!slot.device) slot.device = new CMIDIInDevice();
    // Set before opening so that the first message already has a receiver. On a shared device it
    // replaces the former receiver, which stays in the user list as a fallback.
    slot.device->SetReceiver(receiver);
    slot.device->Open(index);
    slot.device->StartRecording();
  } catch (...) {
    // A failed reopening closes the slot for its earlier users as well and empties their list.
    ClearSlot(slot);
    return false;
  }
  AddUser(slot, receiver);
  return true;
}

bool OpenMidiOutDevice(int index, const IMIDIInReceiver* user) {
  if (index < 0 || index >= kMidiDeviceSlots || index >= GetMidiOutDeviceCount()) return false;
  std::lock_guard<std::recursive_mutex> lock(T().outLock);
  Slot<CMIDIOutDevice>& slot = T().out[index];
  try {
    if (!slot.device) slot.device = new CMIDIOutDevice();
    slot.device->Open(index);
  } catch (...) {
    ClearSlot(slot);
    return false;
  }
  // A null user is not listed, so releasing some user does not close a slot that was opened this
  // way alone; closing all outputs does.
  AddUser(slot, user);
  return true;
}

bool SendMidiOutDevice(int index, CMidiMessage* message) {
  // The unsigned cast tests both ends at once: -1 becomes a huge value and fails the comparison.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(kMidiDeviceSlots) || !message) return false;
  // Held during the whole send, so the device can't be deleted by a release or close on another
  // thread meanwhile.
  std::lock_guard<std::recursive_mutex> lock(T().outLock);
  CMIDIOutDevice* device = T().out[index].device;
  if (!device) return false;
  try {
    device->SendMsg(*message);
  } catch (const CMIDIOutException& e) {
    // Posted to the UI thread when this runs on the audio thread or a device thread.
    ShowMessageBox(e.what(), GetProductName(), MB_OK);
    return false;
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Hands each input that delivers to this receiver over to the latest other user. With users A, B,
// C and C detached, B takes over; with no other user the receiver becomes null and messages are
// dropped. The device stays open and the user list is unchanged.
void DetachMidiInReceiver(IMIDIInReceiver* receiver) {
  std::lock_guard<std::recursive_mutex> lock(T().inLock);
  for (auto& slot : T().in) {
    if (!slot.device || slot.device->GetReceiver() != receiver) continue;
    IMIDIInReceiver* next = nullptr;
    for (auto it = slot.users.rbegin(); it != slot.users.rend(); ++it) {
      if (*it != receiver) {
        // The cast is sound because input slots are filled from OpenMidiInDevice, which takes a
        // non-const receiver.
        next = const_cast<IMIDIInReceiver*>(*it);
        break;
      }
    }
    slot.device->SetReceiver(next);
  }
}

void ReleaseMidiDevices(const IMIDIInReceiver* user) {
  if (!user) return;
  auto release = [user](auto& slot) {
    auto it = std::find(slot.users.begin(), slot.users.end(), user);
    if (it == slot.users.end()) return;
    slot.users.erase(it);
    if (slot.users.empty()) ClearSlot(slot);
  };
  {
    std::lock_guard<std::recursive_mutex> lock(T().inLock);
    // Detaching comes first because it needs the list to pick a successor, and an input that stays
    // open for others must stop calling this user. The input lock is dropped before the output
    // lock is taken, so the two are not held together here.
    DetachMidiInReceiver(const_cast<IMIDIInReceiver*>(user));
    for (auto& slot : T().in) release(slot);
  }
  std::lock_guard<std::recursive_mutex> lock(T().outLock);
  for (auto& slot : T().out) release(slot);
}

void CloseAllMidiInDevices() {
  std::lock_guard<std::recursive_mutex> lock(T().inLock);
  for (auto& slot : T().in) ClearSlot(slot);
}

void CloseAllMidiOutDevices() {
  std::lock_guard<std::recursive_mutex> lock(T().outLock);
  for (auto& slot : T().out) ClearSlot(slot);
}

// Closes all devices and forgets the counts, so the next count query asks the back end again.
void ResetMidiDeviceTables() {
  {
    std::lock_guard<std::recursive_mutex> lock(T().inLock);
    CloseAllMidiInDevices();
    T().inCount = -1;
  }
  std::lock_guard<std::recursive_mutex> lock(T().outLock);
  CloseAllMidiOutDevices();
  T().outCount = -1;
}

// The lock covers the lookup alone. The table keeps ownership, and the pointer is valid until the
// slot is cleared. Null means a bad index or a slot with no device.
CMIDIInDevice* GetMidiInDeviceSlot(int index) {
  if (index < 0 || index >= kMidiDeviceSlots) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(T().inLock);
  return T().in[index].device;
}

CMIDIOutDevice* GetMidiOutDeviceSlot(int index) {
  if (index < 0 || index >= kMidiDeviceSlots) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(T().outLock);
  return T().out[index].device;
}
