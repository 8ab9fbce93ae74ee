/*
 * Opens one ASIO driver at a time and moves its audio through the engine. The driver list owns the
 * driver objects; the host, a single shared instance, borrows the open one, creates its buffers
 * and keeps a float buffer for each channel. On each callback the input samples are converted to
 * float, the engine processes the block, and the result is converted back to the driver's format.
 * Pause and Resume are counted, and one engine at a time is the owner.
 */
#include "audio/devices/AsioHost.h"

#include <algorithm>
#include <cstring>

#include "audio/devices/AsioSampleConversion.h"
#include "audio/devices/DeviceThreadLock.h"
#include "engine/core/EngineAudio.h"
#include "platform/audiodev/AsioDriverCatalog.h"
#include "platform/base/UiThread.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/Window.h"

namespace {
void ErrorBox(const char* text) { AfxMessageBox(text, MB_ICONERROR); }
}  // namespace

// --- Driver list ---------------------------------------------------------------------------------

int CAsioDriverList::Count() const { return static_cast<int>(GetAsioDriverEntries().size()); }

// Creates the driver and keeps it in the m_open slot of the same index; the caller gets a borrowed
// pointer that CloseDriver ends. On failure *driver is left untouched.
int CAsioDriverList::OpenDriver(int index, IAsioDriver** driver) {
  if (!driver) return kNullPointer;
  const std::vector<SAsioDriverEntry> entries = GetAsioDriverEntries();
  if (index < 0 || index >= static_cast<int>(entries.size())) return kNoSuchDriver;
  // Grows but never shrinks, so the slots of open drivers survive when the catalogue gets shorter.
  if (m_open.size() < entries.size()) m_open.resize(entries.size());
  if (m_open[static_cast<size_t>(index)]) return kAlreadyOpen;
  IAsioDriver* made = entries[static_cast<size_t>(index)].create ? entries[static_cast<size_t>(index)].create() : nullptr;
  if (!made) return kCreateFailed;
  m_open[static_cast<size_t>(index)].reset(made);
  *driver = made;
  return kOk;
}

// Deletes the driver object. An index out of range or an empty slot is ignored and still gives
// kOk.
int CAsioDriverList::CloseDriver(int index) {
  if (index >= 0 && index < static_cast<int>(m_open.size())) m_open[static_cast<size_t>(index)].reset();
  return kOk;
}

// Copies the name with its terminator, or shortens it to fit: with size 8, "Long driver" becomes
// "Long...". Below 4 bytes there is no room for the dots, and the result is an empty string.
int CAsioDriverList::GetDriverName(int index, char* buffer, int size) const {
  if (!buffer) return kNullPointer;
  const std::vector<SAsioDriverEntry> entries = GetAsioDriverEntries();
  if (index < 0 || index >= static_cast<int>(entries.size())) return kNoSuchDriver;
  if (size <= 0) return kOk;
  const std::string& name = entries[static_cast<size_t>(index)].name;
  if (static_cast<int>(name.size()) < size) {
    std::memcpy(buffer, name.c_str(), name.size() + 1);
  } else if (size >= 4) {
    const size_t keep = static_cast<size_t>(size - 4);
    std::memcpy(buffer, name.data(), keep);
    std::memcpy(buffer + keep, "...", 4);
  } else {
    buffer[0] = '\0';
  }
  return kOk;
}

// --- Host ----------------------------------------------------------------------------------------

CAsioHost& CAsioHost::Instance() {
  static CAsioHost host;
  return host;
}

// Appends to names without clearing it, which the combined device list relies on. Names over 127
// characters are cut to 124 plus three dots.
void CAsioHost::GetDriverNames(std::vector<CString>& names) {
  const int count = m_list.Count();
  for (int i = 0; i < count; ++i) {
    char name[128];
    if (m_list.GetDriverName(i, name, sizeof name) == 0) names.emplace_back(name);
  }
}

// Asking again for the open driver with the same handle changes nothing. Otherwise the old driver
// is stopped, loses its buffers and is closed, in that order, since closing deletes the object
// that the first two steps call.
bool CAsioHost::OpenDriver(int index, void* systemHandle) {
  if (m_driver) {
    if (index == m_openIndex && systemHandle == m_systemHandle) return true;
    StopDriver();
  }
  DisposeBuffers();
  if (m_openIndex >= 0) m_list.CloseDriver(m_openIndex);
  m_driver = nullptr;
  m_openIndex = -1;
  m_systemHandle = systemHandle;
  IAsioDriver* driver = nullptr;
  if (m_list.OpenDriver(index, &driver) != 0 || !driver) {
    ErrorBox("ASIO Error: Couldn't open driver");
    return false;
  }
  m_driver = driver;
  m_openIndex = index;
  const char* failure = nullptr;
  if (!m_driver->Init(systemHandle)) {
    failure = "ASIO Error: Couldn't initialise driver";
  } else if (m_driver->GetChannels(&m_inputs, &m_outputs) != 0) {
    failure = "ASIO Error: getChannels call failed";
  } else {
    m_inputs = std::clamp(m_inputs, 0, kMaxChannels);
    m_outputs = std::clamp(m_outputs, 0, kMaxChannels);
    // A block must fit the components' channel buffers.
    if (m_driver->GetBufferSize(&m_minSize, &m_maxSize, &m_preferred, &m_granularity) != 0 || m_preferred <= 0 ||
        m_preferred > kMaxBlockFrames)
      failure = "ASIO Error: getBufferSize call failed";
    else if (m_driver->GetSampleRate(&m_sampleRate) != 0)
      failure = "ASIO Error: getSampleRate call failed";
    else if (!CreateBuffers())
      failure = "ASIO Error: Failed to create buffers";
  }
  // Close puts the host back to no driver before the message appears, whichever step failed.
  if (failure) {
    Close();
    ErrorBox(failure);
    return false;
  }
  return true;
}

// Lists the inputs first and the outputs after them, each numbered from 0. With 2 inputs and 2
// outputs, entry 3 is output 1; SwitchBuffers relies on this when it looks up outputs at m_inputs
// + i.
bool CAsioHost::CreateBuffers() {
  m_callbacks = asio::Callbacks{};
  m_callbacks.bufferSwitch = &CAsioHost::BufferSwitch;
  m_callbacks.sampleRateDidChange = [](double) {};
  m_callbacks.asioMessage = &CAsioHost::AsioMessage;
  m_callbacks.bufferSwitchTimeInfo = [](void*, int, bool) -> void* { return nullptr; };
  const int count = m_inputs + m_outputs;
  for (int i = 0; i < count; ++i) {
    m_bufferInfos[i] = asio::BufferInfo{};
    m_bufferInfos[i].isInput = i < m_inputs ? 1 : 0;
    m_bufferInfos[i].channelNum = i < m_inputs ? i : i - m_inputs;
  }
  if (m_driver->CreateBuffers(m_bufferInfos, count, m_preferred, &m_callbacks) != 0) return false;
  for (int i = 0; i < count; ++i) {
    m_channelInfos[i] = asio::ChannelInfo{};
    m_channelInfos[i].channel = m_bufferInfos[i].channelNum;
    m_channelInfos[i].isInput = m_bufferInfos[i].isInput;
    if (m_driver->GetChannelInfo(&m_channelInfos[i]) != 0) {
      m_driver->DisposeBuffers();
      return false;
    }
  }
  // One block of memory holds all channels in the same order: with 2 + 2 channels of 256 frames it
  // has 1024 floats, and output 1 starts at (2 + 1) * 256 = 768.
  m_floatStorage.assign(static_cast<size_t>(count) * static_cast<size_t>(m_preferred), 0.0f);
  for (int i = 0; i < m_inputs; ++i) m_inputBuffers[i] = m_floatStorage.data() + static_cast<size_t>(i) * static_cast<size_t>(m_preferred);
  for (int i = 0; i < m_outputs; ++i)
    m_outputBuffers[i] = m_floatStorage.data() + static_cast<size_t>(m_inputs + i) * static_cast<size_t>(m_preferred);
  return true;
}

void CAsioHost::DisposeBuffers() {
  if (!m_driver) return;
  m_driver->DisposeBuffers();
  m_floatStorage.clear();
  for (int i = 0; i < kMaxChannels; ++i) m_inputBuffers[i] = m_outputBuffers[i] = nullptr;
}

bool CAsioHost::StartDriver() {
  if (!m_driver) return false;
  // While paused this reports success without starting; the last Resume starts the driver.
  if (m_pause != 0) return true;
  if (m_driver->Start() != 0) {
    ErrorBox("ASIO Error : Couldn't start audio stream");
    return false;
  }
  return true;
}

void CAsioHost::StopDriver() {
  if (!m_driver) return;
  // Raised only while Stop runs. SwitchBuffers hands the flag to its lock and plays silence when
  // it does not get the lock.
  m_stopping.store(true);
  m_driver->Stop();
  m_stopping.store(false);
}

void CAsioHost::Close() {
  StopDriver();
  DisposeBuffers();
  if (m_openIndex >= 0) m_list.CloseDriver(m_openIndex);
  m_driver = nullptr;
  m_openIndex = -1;
  m_minSize = m_maxSize = m_preferred = m_granularity = 0;
}

// Only the first of several nested calls stops the driver, and only the matching last Resume
// starts it again.
void CAsioHost::Pause() {
  if (m_pause++ == 0) StopDriver();
}

void CAsioHost::Resume() {
  if (m_pause <= 0) return;
  if (--m_pause == 0 && m_driver) m_driver->Start();
}

CString CAsioHost::ChannelName(int channel, bool input) {
  if (!m_driver) return CString();
  asio::ChannelInfo info;
  info.channel = channel;
  info.isInput = input ? 1 : 0;
  if (m_driver->GetChannelInfo(&info) != 0) return CString();
  info.name[sizeof info.name - 1] = '\0';
  return CString(info.name);
}

// Without a driver the rate is just remembered. With one, the rate is read back afterwards, so
// m_sampleRate follows what the driver really uses even if it refused.
bool CAsioHost::SetSampleRate(int rate) {
  m_sampleRate = rate;
  if (!m_driver) return true;
  const bool ok = m_driver->SetSampleRate(rate) == 0;
  m_driver->GetSampleRate(&m_sampleRate);
  return ok;
}

void CAsioHost::ShowControlPanel() {
  if (!m_driver) {
    ErrorBox("ASIO Error: No driver open");
    return;
  }
  m_driver->ControlPanel();
  m_driver->GetSampleRate(&m_sampleRate);
}

void CAsioHost::ReleaseEngine(void* engine) {
  if (engine && AsioBindings().engine == engine) Close();
}

// The new owner is stored before the previous engine stops, so m_owner already names the new one
// during both calls. Setting the same engine again does nothing.
void CAsioHost::SetOwnerEngine(IEngineAudio* engine) {
  if (!engine || engine == m_owner) return;
  IEngineAudio* previous = m_owner;
  m_owner = engine;
  if (previous) previous->StopAsio(false);
  engine->StartAsio(false);
}

void CAsioHost::ForgetOwnerEngine(IEngineAudio* engine) {
  if (engine && engine == m_owner) m_owner = nullptr;
}

// The driver's callback carries no pointer to an object, hence the shared instance. ASIO uses two
// buffers in turn, and the mask keeps the index at 0 or 1.
void CAsioHost::BufferSwitch(int index, bool) { Instance().SwitchBuffers(index & 1); }

void CAsioHost::SwitchBuffers(int index) {
  const int frames = m_preferred;
  for (int i = 0; i < m_inputs; ++i)
    AsioToFloat(m_channelInfos[i].type, m_bufferInfos[i].buffers[index], m_inputBuffers[i], frames);
  {
    CDeviceThreadLock lock(m_stopping, [](void*) { return AsioEngineBlockLock(); }, nullptr);
    if (lock.Owns()) {
      ProcessAsioBlock(m_inputBuffers, m_outputBuffers, frames, m_inputs, m_outputs);
    } else {
      // Without the lock the engine is skipped, and the outputs are zeroed so that the previous
      // block is not played again.
      for (int i = 0; i < m_outputs; ++i) std::memset(m_outputBuffers[i], 0, sizeof(float) * static_cast<size_t>(frames));
    }
  }
  // Runs in both cases, as the driver must get its buffer filled either way.
  for (int i = 0; i < m_outputs; ++i)
    FloatToAsio(m_channelInfos[m_inputs + i].type, m_outputBuffers[i], m_bufferInfos[m_inputs + i].buffers[index], frames);
  if (m_driver) m_driver->OutputReady();
}

void CAsioHost::PostReset() {
  auto* target = static_cast<Window*>(m_systemHandle);
  // Windows belong to the UI thread: the command is posted from there.
  RunOrPostToUiThread([target] {
    Window* window = target ? target : AfxGetMainWnd();
    if (window && Window::IsWindow(window)) window->PostMessage(WM_COMMAND, CAsioHost::kResetCommand, 0);
  });
}

// Answers the driver's questions; 1 means supported or accepted, 0 not. A reset is only posted to
// the window, because the driver cannot be closed from within its own callback. Resync and latency
// changes are acknowledged without further action.
long CAsioHost::AsioMessage(long selector, long value, void*, double*) {
  switch (selector) {
    case asio::kSelectorSupported:
      return value == asio::kEngineVersion || value == asio::kResetRequest || value == asio::kResyncRequest ||
                     value == asio::kLatenciesChanged
                 ? 1
                 : 0;
    case asio::kEngineVersion:
      return 2;
    case asio::kResetRequest:
      Instance().PostReset();
      return 1;
    case asio::kResyncRequest:
    case asio::kLatenciesChanged:
      return 1;
    default:
      return 0;
  }
}
