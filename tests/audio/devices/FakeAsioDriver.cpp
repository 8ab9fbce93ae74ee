/*
 * Stands in for an ASIO driver that has no thread or hardware of its own. Driver objects and the
 * test share one state: the test sets channels, rate and the step that fails there, and the driver
 * writes its counters back. CreateBuffers keeps the callbacks and allocates the sample halves,
 * after which the test fills inputs, calls bufferSwitch and reads outputs. The state outlives each
 * driver object, so its counters run on across reopenings.
 */
#include "tests/audio/devices/FakeAsioDriver.h"

#include <cstdio>

#include "audio/devices/AsioSampleConversion.h"
#include "platform/audiodev/AsioDriverCatalog.h"

namespace {
int TypeOf(const std::vector<int>& types, int channel) {
  return channel < static_cast<int>(types.size()) ? types[static_cast<size_t>(channel)] : asio::ST_Float32LSB;
}
}  // namespace

CFakeAsioDriver::CFakeAsioDriver(std::shared_ptr<SFakeAsioState> state) : m_state(std::move(state)) {
  // The parameter has been moved from by now, so only the member may be used.
  ++m_state->alive;
  ++m_state->created;
}

CFakeAsioDriver::~CFakeAsioDriver() { --m_state->alive; }

bool CFakeAsioDriver::Init(void*) {
  // Counts attempts, including failed ones, whereas Start counts only successes.
  ++m_state->inits;
  return m_state->failAt != "init";
}

int CFakeAsioDriver::Start() {
  if (m_state->failAt == "start") return asio::ASE_HWMalfunction;
  ++m_state->starts;
  m_state->running = true;
  return 0;
}

int CFakeAsioDriver::Stop() {
  ++m_state->stops;
  m_state->running = false;
  return 0;
}

int CFakeAsioDriver::GetChannels(int* inputs, int* outputs) {
  if (m_state->failAt == "channels") return asio::ASE_NotPresent;
  *inputs = m_state->inputs;
  *outputs = m_state->outputs;
  return 0;
}

int CFakeAsioDriver::GetBufferSize(int* minimum, int* maximum, int* preferred, int* granularity) {
  if (m_state->failAt == "buffersize") return asio::ASE_NotPresent;
  *minimum = 32;
  *maximum = m_state->preferred * 2;
  *preferred = m_state->preferred;
  *granularity = -1;
  return 0;
}

int CFakeAsioDriver::GetSampleRate(double* rate) {
  if (m_state->failAt == "samplerate") return asio::ASE_NoClock;
  *rate = m_state->rate;
  return 0;
}

int CFakeAsioDriver::SetSampleRate(double rate) {
  if (m_state->failAt == "setrate") return asio::ASE_NoClock;
  // The rate stays in the shared state, so a driver opened later reports it too.
  m_state->rate = rate;
  return 0;
}

int CFakeAsioDriver::GetChannelInfo(asio::ChannelInfo* info) {
  info->type = TypeOf(info->isInput ? m_state->inputTypes : m_state->outputTypes, info->channel);
  // Channels count from 0 but names from 1: input channel 1 is "Fake In 2".
  std::snprintf(info->name, sizeof info->name, "%s %d", info->isInput ? "Fake In" : "Fake Out", info->channel + 1);
  return 0;
}

int CFakeAsioDriver::CreateBuffers(asio::BufferInfo* infos, int count, int bufferSize, const asio::Callbacks* callbacks) {
  if (m_state->failAt == "create") return asio::ASE_InvalidMode;
  m_state->createCount = count;
  m_state->callbacks = *callbacks;
  // The outer vector gets its full size before pointers into its elements are handed out.
  m_state->storage.assign(static_cast<size_t>(count) * 2, {});
  for (int i = 0; i < count; ++i) {
    const int type = TypeOf(infos[i].isInput ? m_state->inputTypes : m_state->outputTypes, infos[i].channelNum);
    const int size = AsioSampleSize(type) > 0 ? AsioSampleSize(type) : 8;
    for (int h = 0; h < 2; ++h) {
      // One spare sample past the half shows writes that run over.
      auto& bytes = m_state->storage[static_cast<size_t>(2 * i + h)];
      // For 64 frames of 4-byte samples this is 65 * 4 = 260 bytes.
      bytes.assign(static_cast<size_t>(size) * static_cast<size_t>(bufferSize + 1), 0xAB);
      infos[i].buffers[h] = bytes.data();
    }
  }
  m_state->buffers.assign(infos, infos + count);
  return 0;
}

int CFakeAsioDriver::DisposeBuffers() {
  m_state->buffers.clear();
  // Frees the halves, so buffer pointers given out earlier are invalid from here on.
  m_state->storage.clear();
  return 0;
}

std::shared_ptr<SFakeAsioState> InstallFakeAsioDriver(const std::string& name) {
  auto state = std::make_shared<SFakeAsioState>();
  InstallAsioDriver({name, [state] { return static_cast<IAsioDriver*>(new CFakeAsioDriver(state)); }});
  return state;
}
