/*
 * Runs a host's double-buffered callbacks on top of a JACK client. Init opens the client and
 * registers its ports, CreateBuffers carves the host's halves out of one float block, and Start
 * activates the client so that libjack calls Process for each block. Process copies input in,
 * calls the host, copies output out and flips the half. The m_running and m_created flags gate
 * that path, so the order is Init, CreateBuffers, Start.
 */
#include "platform/audiodev/JackAsioDriver.h"

#include <cstdio>
#include <cstring>

#include "platform/audiodev/JackApi.h"

CJackAsioDriver::~CJackAsioDriver() {
  // Deactivating first ends the process callbacks before the client and the buffers they use go
  // away.
  if (m_client) {
    Jack().jack_deactivate(m_client);
    Jack().jack_client_close(m_client);
  }
}

bool CJackAsioDriver::Init(void*) {
  if (m_client) return true;
  if (!OpenJackLibrary()) return false;
  jack_status_t status{};
  // With no server name given, libjack takes JACK_DEFAULT_SERVER from the environment.
  m_client = Jack().jack_client_open("tarnwick", JackNoStartServer, &status);
  if (!m_client) return false;
  for (int c = 0; c < kChannels; ++c) {
    char name[16];
    std::snprintf(name, sizeof name, "in_%d", c + 1);
    m_inputs[c] = Jack().jack_port_register(m_client, name, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    std::snprintf(name, sizeof name, "out_%d", c + 1);
    m_outputs[c] = Jack().jack_port_register(m_client, name, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    // Closing the client also drops the ports registered so far, and the null m_client lets Init
    // be tried again.
    if (!m_inputs[c] || !m_outputs[c]) {
      Jack().jack_client_close(m_client);
      m_client = nullptr;
      return false;
    }
  }
  // JACK wants callbacks set while the client is inactive, which holds here because only Start
  // activates it.
  Jack().jack_set_process_callback(m_client, &CJackAsioDriver::OnProcess, this);
  Jack().jack_set_buffer_size_callback(m_client, &CJackAsioDriver::OnBufferSize, this);
  return true;
}

int CJackAsioDriver::Start() {
  if (!m_client || !m_created.load()) return asio::ASE_NotPresent;
  if (m_running.load()) return asio::ASE_OK;
  // Both are set before jack_activate because the JACK thread may enter Process before that call
  // returns; with m_running still false, those first blocks would be silent.
  m_half = 0;
  m_running.store(true);
  if (Jack().jack_activate(m_client) != 0) {
    m_running.store(false);
    return asio::ASE_HWMalfunction;
  }
  return asio::ASE_OK;
}

int CJackAsioDriver::Stop() {
  if (!m_client) return asio::ASE_NotPresent;
  if (m_running.exchange(false)) Jack().jack_deactivate(m_client);
  return asio::ASE_OK;
}

int CJackAsioDriver::GetChannels(int* inputs, int* outputs) {
  if (!m_client) return asio::ASE_NotPresent;
  if (!inputs || !outputs) return asio::ASE_InvalidParameter;
  *inputs = kChannels;
  *outputs = kChannels;
  return asio::ASE_OK;
}

int CJackAsioDriver::GetBufferSize(int* minimum, int* maximum, int* preferred, int* granularity) {
  if (!m_client) return asio::ASE_NotPresent;
  if (!minimum || !maximum || !preferred || !granularity) return asio::ASE_InvalidParameter;
  const int size = static_cast<int>(Jack().jack_get_buffer_size(m_client));
  *minimum = *maximum = *preferred = size;
  *granularity = 0;
  return asio::ASE_OK;
}

int CJackAsioDriver::GetSampleRate(double* rate) {
  if (!m_client) return asio::ASE_NotPresent;
  if (!rate) return asio::ASE_InvalidParameter;
  *rate = static_cast<double>(Jack().jack_get_sample_rate(m_client));
  return asio::ASE_OK;
}

int CJackAsioDriver::SetSampleRate(double rate) {
  if (!m_client) return asio::ASE_NotPresent;
  // Nothing is switched: with the server at 48000, asking for 48000 succeeds and 44100 gives
  // ASE_NoClock.
  return rate == static_cast<double>(Jack().jack_get_sample_rate(m_client)) ? asio::ASE_OK : asio::ASE_NoClock;
}

int CJackAsioDriver::GetChannelInfo(asio::ChannelInfo* info) {
  if (!m_client) return asio::ASE_NotPresent;
  if (!info || info->channel < 0 || info->channel >= kChannels) return asio::ASE_InvalidParameter;
  info->isActive = m_created.load() ? 1 : 0;
  info->channelGroup = 0;
  info->type = asio::ST_Float32LSB;
  std::snprintf(info->name, sizeof info->name, "%s_%d", info->isInput ? "in" : "out", info->channel + 1);
  return asio::ASE_OK;
}

int CJackAsioDriver::CreateBuffers(asio::BufferInfo* infos, int count, int bufferSize, const asio::Callbacks* callbacks) {
  if (!m_client) return asio::ASE_NotPresent;
  // A second call needs DisposeBuffers first, since refilling m_storage could move the halves that
  // Process and the host still use.
  if (m_created.load() || !infos || !callbacks || count <= 0 || bufferSize <= 0) return asio::ASE_InvalidMode;
  if (bufferSize != static_cast<int>(Jack().jack_get_buffer_size(m_client))) return asio::ASE_InvalidMode;
  for (int i = 0; i < count; ++i)
    if (infos[i].channelNum < 0 || infos[i].channelNum >= kChannels) return asio::ASE_InvalidParameter;
  // Each buffer takes two halves: count 4 and bufferSize 256 make 2048 floats, with buffer 1 at
  // 512 and its second half at 768. The full size is set before pointers are taken, because a
  // later reallocation would leave them dangling.
  m_storage.assign(static_cast<size_t>(count) * 2 * static_cast<size_t>(bufferSize), 0.0f);
  m_buffers.clear();
  for (int i = 0; i < count; ++i) {
    float* base = m_storage.data() + static_cast<size_t>(i) * 2 * static_cast<size_t>(bufferSize);
    const bool input = infos[i].isInput != 0;
    m_buffers.push_back({input ? m_inputs[infos[i].channelNum] : m_outputs[infos[i].channelNum], input,
                         {base, base + bufferSize}});
    infos[i].buffers[0] = base;
    infos[i].buffers[1] = base + bufferSize;
  }
  m_callbacks = *callbacks;
  m_bufferSize = bufferSize;
  // Set last, so that Process finds the buffers, callbacks and size complete once it sees the
  // flag.
  m_created.store(true);
  return asio::ASE_OK;
}

int CJackAsioDriver::DisposeBuffers() {
  if (!m_client) return asio::ASE_NotPresent;
  // Stopping comes before the clearing because Process walks these vectors on the JACK thread. The
  // half pointers given to the host end here too.
  Stop();
  m_created.store(false);
  m_buffers.clear();
  m_storage.clear();
  m_bufferSize = 0;
  return asio::ASE_OK;
}

int CJackAsioDriver::OnProcess(unsigned frames, void* self) { return static_cast<CJackAsioDriver*>(self)->Process(frames); }

int CJackAsioDriver::Process(unsigned frames) {
  // A block of another size does not fit the halves, so it is answered with zeros; otherwise the
  // output ports would pass on whatever their memory held.
  const bool usable = m_running.load() && m_created.load() && static_cast<int>(frames) == m_bufferSize;
  if (!usable) {
    for (jack_port_t* port : m_outputs)
      if (port) std::memset(Jack().jack_port_get_buffer(port, frames), 0, sizeof(float) * frames);
    return 0;
  }
  for (SBuffer& b : m_buffers)
    if (b.isInput) std::memcpy(b.halves[m_half], Jack().jack_port_get_buffer(b.port, frames), sizeof(float) * frames);
  // The host must have filled its output half by the time this returns, because the half is copied
  // to the ports right after.
  if (m_callbacks.bufferSwitch) m_callbacks.bufferSwitch(m_half, true);
  for (SBuffer& b : m_buffers)
    if (!b.isInput) std::memcpy(Jack().jack_port_get_buffer(b.port, frames), b.halves[m_half], sizeof(float) * frames);
  m_half ^= 1;
  return 0;
}

int CJackAsioDriver::OnBufferSize(unsigned frames, void* self) {
  auto* driver = static_cast<CJackAsioDriver*>(self);
  // The blocks no longer match the created buffers: the host is asked to reset the driver.
  if (driver->m_created.load() && static_cast<int>(frames) != driver->m_bufferSize && driver->m_callbacks.asioMessage)
    driver->m_callbacks.asioMessage(asio::kResetRequest, 0, nullptr, nullptr);
  return 0;
}
