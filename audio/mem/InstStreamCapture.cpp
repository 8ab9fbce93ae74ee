/*
 * Generated stream code writes samples into memory of the instance, and a trigger on the event
 * side turns them into a float or into arrays. The base class registers the instance as an end
 * point, so the engine's compile, offset and init passes enter the stream graph here. The array
 * variant shares its ring buffer, write position and length with the audio code; SetSampleCount
 * and Snapshot take the audio lock for them when there is a synth.
 */
#include "audio/mem/InstStreamCapture.h"

#include <algorithm>
#include <string>

#include "audio/mem/InstMemValueBase.h"
#include "engine/core/EngineAudio.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/mfc/Locks.h"

namespace {

const char kToFloatText[] =
    "__const p_floatOut;streamin in0;"
    "x86_32;fld in0[0];fstp [p_floatOut];"
    "x86_64;mov rax,p_floatOut;movss xmm0,in0[0];movss [rax],xmm0;"
    "x86;";

// Per frame: lane 0 of input i goes to float p + i * n of the capture buffer; p moves on by one
// and wraps at n.
CString ToFloatArrayText(int channels) {
  // The length is read through a pointer, so a new sample count needs no new code. The index
  // starts at the write position p and grows by n per input: with n = 1024 and p = 5, input 2 is
  // stored at float 5 + 2 * 1024 = 2053.
  std::string text = "__const p_buffer;__const p_counter;__const p_nSamples;";
  for (int i = 0; i < channels; ++i) text += "streamin in" + std::to_string(i) + ";";
  text += "x86_32;mov eax,[p_counter];push eax;";
  for (int i = 0; i < channels; ++i) text += "fld in" + std::to_string(i) + "[0];fstp [p_buffer+eax*4];add eax,[p_nSamples];";
  // The saved position comes back before the step, because the index has moved on by n per input.
  // The wrap tests for equality, so the position must stay below n.
  text += "pop eax;inc eax;cmp eax,[p_nSamples];jnz skipReset;xor eax,eax;skipReset:mov [p_counter],eax;";
  text += "x86_64;push rbx;push rsi;mov rsi,p_counter;mov eax,[rsi];mov rbx,p_buffer;mov rsi,p_nSamples;";
  for (int i = 0; i < channels; ++i)
    text += "movss xmm0,in" + std::to_string(i) + "[0];movss [rbx+4*rax],xmm0;add eax,[rsi];";
  text += "mov rsi,p_counter;mov eax,[rsi];inc eax;mov rbx,p_nSamples;cmp eax,[rbx];jnz skipReset64;xor eax,eax;"
          "skipReset64:mov [rsi],eax;pop rsi;pop rbx;x86;";
  return CString(text.c_str());
}

}  // namespace

// ---- end point ----

CString CInstStreamCaptureBase::GetTypeName() { return MemComponentTypeName(GetTypeId()); }

CInstStreamCaptureBase::CInstStreamCaptureBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x,
                                               uint16_t y)
    : CInstStreamBase(typeId, synth, parent, x, y), IStreamEndPoint(synth) {
  Register();
  AddToModuleNotifyList();
}

CInstStreamCaptureBase::~CInstStreamCaptureBase() { Unregister(); }

// The instance leaves the engine's end points before the base class handles the removal; OnInsert
// mirrors this and registers after the base class.
void CInstStreamCaptureBase::OnRemove() {
  Unregister();
  CInstStreamBase::OnRemove();
}

void CInstStreamCaptureBase::OnInsert() {
  CInstStreamBase::OnInsert();
  Register();
}

void CInstStreamCaptureBase::EndPointCompile(TriggerId stamp, int index, uint8_t* code, int32_t* codeSize) {
  R2L_Compile(stamp, index, code, codeSize, 0);
}

void CInstStreamCaptureBase::EndPointAllocateOffsets(TriggerId stamp, int32_t* dataSize) {
  R2L_AllocateOffsets(stamp, dataSize, 0);
}

void CInstStreamCaptureBase::EndPointInit(TriggerId stamp, CMonoSoundProcess* process) {
  R2L_InitData(stamp, process, 0);
}

bool CInstStreamCaptureBase::L2R_StreamIsActive(TriggerId, int) { return true; }

void CInstStreamCaptureBase::L2R_ReLink(TriggerId id, int) {
  // A relink request ends here and becomes a relink of the engine's streams; without engine audio
  // nothing happens.
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) audio->ReLinkStreams(id);
}

// ---- single value ----

CInstStreamToFloat::CInstStreamToFloat(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstStreamCaptureBase(typeId, synth, parent, x, y) {
  // The code is cached under the class name, while the bound address makes each instance capture
  // into its own field.
  if (!UseCachedCode("CInstStreamToFloat")) SetCode("CInstStreamToFloat", kToFloatText);
  BindField("p_floatOut", &m_captured);
}

void CInstStreamToFloat::L2R_TriggerId(TriggerId id, int) {
  RefreshTriggerId(&id);
  // The audio code may store a new value at any moment, so one local copy serves both the
  // comparison and m_sent.
  const float captured = m_captured;
  // m_first lets the first trigger fire even if the captured value equals the initial 0.
  if (captured == m_sent && !m_first) return;
  m_sent = captured;
  m_first = false;
  if (GetOutputCount() > StreamToFloatPins::Out::kValue) GetOutputAt(StreamToFloatPins::Out::kValue)->Trigger(id);
}

// Answers the value last sent and not the live one, so receivers asking at different moments get
// the same number.
float CInstStreamToFloat::R2L_GetFloat(TriggerId, int) { return m_sent; }

// ---- arrays ----

CInstStreamToFloatArray::CInstStreamToFloatArray(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x,
                                                 uint16_t y)
    : CInstStreamCaptureBase(typeId, synth, parent, x, y) {
  // Two inputs are the sample count and the trigger, so 10 inputs give 8 channels.
  m_channels = std::max(1, GetInputCount() - 2);
  // Room for the largest count is taken once, so the address bound to p_buffer holds when n
  // changes.
  const size_t floats = static_cast<size_t>(m_channels) * kMaxFrames;
  m_buffer = std::make_unique<float[]>(floats);
  m_copy = std::make_unique<float[]>(floats);
  m_arrays.assign(8, FloatArray());
  for (int i = 0; i < m_channels; ++i) m_arrays[static_cast<size_t>(i)].assign(kDefaultFrames, 0.0f);
  CString key;
  // The text differs by channel count, so the count has to be part of the cache key.
  key.Format("CInstStreamToFloatArray%d", m_channels);
  if (!UseCachedCode(key)) SetCode(key, ToFloatArrayText(m_channels));
  BindField("p_buffer", m_buffer.get());
  BindField("p_counter", &m_counter);
  BindField("p_nSamples", &m_frames);
  QueueForRelink();
}

void CInstStreamToFloatArray::L2R_TriggerId(TriggerId id, int i) {
  if (i == m_channels) SetSampleCount(id);
  else if (i == m_channels + 1) Snapshot(id);
}

void CInstStreamToFloatArray::RefreshLinks() {
  CInst::RefreshLinks();
  SetSampleCount(NewTriggerId());
}

void CInstStreamToFloatArray::SetSampleCount(TriggerId id) {
  RefreshTriggerId(&id);
  CConnectorIn* in = GetInputCount() > m_channels ? GetInput(m_channels) : nullptr;
  const int32_t m = in ? in->GetInt(id) : 0;
  // A count of 0 or less, or a missing connector, gives 1; 50000 gives 44100, the frames reserved
  // per channel.
  const int32_t n = m > kMaxFrames ? kMaxFrames : (m <= 0 ? 1 : m);
  for (int c = 0; c < m_channels; ++c) m_arrays[static_cast<size_t>(c)].resize(static_cast<size_t>(n), 0.0f);
  // Position and length change under one lock: a position beyond a shortened length would never
  // meet the wrap test.
  CSingleLock lock(&AudioLock(), GetSynth() != nullptr);
  m_counter = 0;
  m_frames = n;
}

void CInstStreamToFloatArray::Snapshot(TriggerId id) {
  RefreshTriggerId(&id);
  int32_t position = 0;
  int32_t n = 0;
  {
    CSingleLock lock(&AudioLock(), GetSynth() != nullptr);
    n = m_frames;
    // Only this copy needs the lock; reordering and triggers come later, so the audio thread is
    // held up briefly.
    std::copy(m_buffer.get(), m_buffer.get() + static_cast<size_t>(n) * m_channels, m_copy.get());
    position = m_counter;
  }
  for (int c = 0; c < m_channels; ++c) {
    const float* channel = m_copy.get() + static_cast<size_t>(c) * n;
    FloatArray& out = m_arrays[static_cast<size_t>(c)];
    out.resize(static_cast<size_t>(n));
    // Oldest first: from the write position to the end, then the start up to it.
    std::copy(channel + position, channel + n, out.begin());
    // With n = 4 and position 1, a channel stored as e b c d comes out as b c d e.
    std::copy(channel, channel + position, out.begin() + (n - position));
  }
  // Outputs fire once all arrays are filled, so a receiver reached through the first can read
  // every channel of the same snapshot.
  for (int c = 0; c < m_channels && c < GetOutputCount(); ++c) GetOutputAt(static_cast<int16_t>(c))->Trigger(id);
}

// The pointer leads to the instance's own array, which the next snapshot rewrites; an index
// outside the channels gives null.
FloatArray* CInstStreamToFloatArray::R2L_GetFloatArray(TriggerId, int i) {
  return i >= 0 && i < m_channels ? &m_arrays[static_cast<size_t>(i)] : nullptr;
}
