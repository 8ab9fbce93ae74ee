/*
 * Two schematic components carry four-channel audio between sequencer tracks and the running
 * stream code through a shared frame buffer. BeginBlock prepares m_counter, the stream code moves
 * one frame per pass and advances the counter, and EndBlock turns the result into a level. A
 * negative counter switches the transfer off for the block. The counter counts floats, not frames,
 * so it moves in steps of four. The code works directly on the bound counter and buffer, so both
 * must stay at their addresses while it can run.
 */
#include "audio/sequencer/SeqStreamComponents.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "audio/sequencer/SeqTrack.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/RunMode.h"
#include "engine/core/EngineServices.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"

namespace {

// The texts are written for x86_64 registers. Per frame, with the counter not negative: the
// frame at float index counter moves between the stream and the buffer, and the counter moves
// on by one frame, wrapping with the mask.
const char kSeqToSchHead[] =
    "__const p_counter;__const p_buffer;mov rax,p_counter;mov eax,[rax];cmp eax,0;jl bypass;push rcx;"
    "mov rcx,p_buffer;movaps xmm0,[rax*4+rcx];add eax,4;";
// The jump to output skips the clearing of xmm0, so only the bypass path gives silence. That path
// leaves the head before rcx is pushed, so it must not reach the pop.
const char kSeqToSchTail[] =
    "mov rcx,p_counter;mov [rcx],eax;pop rcx;jmp output;bypass:xorps xmm0, xmm0;output:movaps out0,xmm0;";
// Stores the incoming frame at the counter's place. movaps needs a 16-byte aligned address, which
// holds because the buffer is aligned and four floats are 16 bytes.
const char kSchToSeqHead[] =
    "__const p_counter;__const p_buffer;mov rax,p_counter;mov eax,[rax];cmp eax,0;jl bypass;push rcx;"
    "mov rcx,p_buffer;movaps xmm0,in0;movaps [rax*4+rcx],xmm0;add eax,4;";
const char kSchToSeqTail[] = "mov rcx,p_counter;mov [rcx],eax;pop rcx;bypass:";

// Puts the wrap step between the head, which adds 4 to the counter, and the tail, which writes it
// back. Taking the mask from the class constant ties the text to the C++ side.
CString BuildText(const char* head, const char* tail) {
  CString mask;
  mask.Format("and eax,%d;", CInstStreamSeqBase::kCounterMask);
  return CString(head) + mask + CString(tail);
}

// Four floats per frame whatever the number of channels in use, aligned for movaps and zeroed so
// that no stray data is heard before the first block.
float* NewFrameBuffer() {
  const size_t bytes = static_cast<size_t>(CInstStreamSeqBase::kBufferFrames) * 4 * sizeof(float);
  void* p = std::aligned_alloc(16, bytes);
  if (!p) throw std::bad_alloc();
  std::memset(p, 0, bytes);
  return static_cast<float*>(p);
}

}  // namespace

// ---- shared part ----

void CInstStreamSeqBase::AlignedFree::operator()(float* p) const { std::free(p); }

CInstStreamSeqBase::CInstStreamSeqBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y,
                                       CSeqTrack* track)
    : CInstStreamBase(typeId, synth, parent, x, y), ISeqIO(synth, track), m_buffer(NewFrameBuffer()) {}

CInstStreamSeqBase::~CInstStreamSeqBase() = default;

// The code is looked up by class name, so its text has to be the same for every instance of a
// class. What differs per instance is bound afterwards: its own counter and buffer. Without code
// there is nothing to bind.
void CInstStreamSeqBase::SetUpCode(const char* className, const CString& text) {
  if (!UseCachedCode(className)) SetCode(className, text);
  if (!GetCode()) return;
  BindField("p_counter", &m_counter);
  BindField("p_buffer", m_buffer.get());
}

void CInstStreamSeqBase::LoadState(CArchive& ar, int version) {
  // Schematics of the other run modes were saved for export, without track data.
  if (RunMode != ERunMode::Editor) return;
  if (CSeqTrack* track = GetTrack()) track->Load(ar, version);
}

// Exported streams carry no track data, which is why LoadState reads it only in editor mode.
void CInstStreamSeqBase::SaveState(CArchive& ar) {
  IEngineServices* engine = GetEngineServices(ISeqIO::GetSynth());
  if (!engine || engine->IsExportedStream()) return;
  if (CSeqTrack* track = GetTrack()) track->Save(ar);
}

// An unchanged label returns early and sends no notification. The new label is stored before the
// notification, so a listener asking for it gets the new one.
void CInstStreamSeqBase::SetLabel(const CString& label) {
  if (label == GetLabel()) return;
  CInst::SetLabel(label);
  NotifyNameChanged();
}

// Follows the summed channel magnitudes with a fast rise and a slow fall. The work is done on the
// sum and divided only at the end, so four channels at 0.5 approach a sum of 2 and a level of 0.5.
// Unusable input leaves the level as it was.
void CInstStreamSeqBase::UpdateLevel(const SeqBlockInfo& info, int32_t channels, int32_t frames, float divisor) {
  const float rate = static_cast<float>(info.sampleRate);
  if (channels <= 0 || frames <= 0 || !(rate > 0.0f)) return;
  // The factor per frame that shrinks the remaining distance to 1 percent in 5 ms, or 240 frames
  // at 48000 Hz. The release factor below takes half a second, 24000 frames.
  const float attack = std::pow(0.01f, 1.0f / (rate * 0.005f));
  const float release = std::pow(0.01f, 1.0f / (rate * 0.5f));
  frames = std::min(frames, kBufferFrames);
  float d = m_level * divisor;
  const float* frame = m_buffer.get();
  for (int32_t i = 0; i < frames; ++i, frame += 4) {
    float s = 0.0f;
    for (int32_t c = 0; c < channels; ++c) s += std::fabs(frame[c]);
    d = (d - s) * (d < s ? attack : release) + s;
  }
  m_level = d / divisor;
}

// ---- 800: sequencer to schematic ----

CString CInstStreamSeqToSch::CodeText() { return BuildText(kSeqToSchHead, kSeqToSchTail); }

CInstStreamSeqToSch::CInstStreamSeqToSch(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstStreamSeqBase(typeId, synth, parent, x, y, new CSeqTrackStreamSeqToSch(this)) {
  SetUpCode("CInstStreamSeqToSch", CodeText());
  // Attaching comes last, once the buffer exists and the code is bound.
  Attach();
}

CInstStreamSeqToSch::~CInstStreamSeqToSch() { Detach(); }

// Detach runs here and again in the destructor, so it has to bear repeated calls.
void CInstStreamSeqToSch::OnRemove() {
  Detach();
  CInstStreamBase::OnRemove();
}

void CInstStreamSeqToSch::OnInsert() {
  CInstStreamBase::OnInsert();
  Attach();
}

Gdiplus::RectF CInstStreamSeqToSch::GetLabelRect(Gdiplus::PointF point) {
  if (CPrimitiveSymbol* symbol = GetSymbol())
    return Gdiplus::RectF(point.X - 1.0f, point.Y - 1.5f, symbol->m_bounds.Width - 1.0f, 2.0f);
  return Gdiplus::RectF(point.X, point.Y - 1.5f, 6.0f, 2.0f);
}

// Starts the block silent: the stream code gives zeros until a MixIn sets the counter to 0. The
// buffer is cleared because MixIn adds to what is there, and old frames would be heard again.
void CInstStreamSeqToSch::BeginBlock(const SeqBlockInfo& info) {
  m_counter = -1;
  m_channels = 0;
  const int32_t frames = std::clamp(info.blockLength, 0, kBufferFrames);
  std::memset(m_buffer.get(), 0, static_cast<size_t>(frames) * 4 * sizeof(float));
}

void CInstStreamSeqToSch::EndBlock(const SeqBlockInfo& info) {
  // No channels means nothing was mixed in this block, so the level drops to zero at once and
  // skips the slow release.
  if (m_channels == 0) {
    m_level = 0.0f;
    return;
  }
  UpdateLevel(info, m_channels, info.blockLength, static_cast<float>(m_channels));
}

void CInstStreamSeqToSch::MixIn(const SeqBlockInfo&, int32_t first, int32_t count, int32_t channels,
                                const float* source) {
  if (count <= 0 || channels <= 0 || !source || first < 0) return;
  const int32_t ch = std::min(channels, 4);
  m_channels = std::max(m_channels, ch);
  // Reading starts at frame 0 even when the mix begins later; the frames before it are still zero
  // from BeginBlock, which keeps the timing right.
  m_counter = 0;
  const int32_t last = std::min(first + count, kBufferFrames);
  for (int32_t k = first; k < last; ++k) {
    float* out = m_buffer.get() + 4 * static_cast<size_t>(k);
    // Source and buffer share the frame index k, so source points to the start of the block and
    // not to the first mixed frame. Both use four floats per frame even with fewer channels: first
    // 64 and count 32 add frames 64 to 95.
    const float* in = source + 4 * static_cast<size_t>(k);
    for (int32_t c = 0; c < ch; ++c) out[c] += in[c];
  }
}

// ---- 801: schematic to sequencer ----

CString CInstStreamSchToSeq::CodeText() { return BuildText(kSchToSeqHead, kSchToSeqTail); }

CInstStreamSchToSeq::CInstStreamSchToSeq(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstStreamSeqBase(typeId, synth, parent, x, y, new CSeqTrackStreamSchToSeq(this)), IStreamEndPoint(synth) {
  SetUpCode("CInstStreamSchToSeq", CodeText());
  Register();
  Attach();
}

// Undoes the constructor's steps in reverse: away from the sequencer first, then out of the end
// points.
CInstStreamSchToSeq::~CInstStreamSchToSeq() {
  Detach();
  Unregister();
}

void CInstStreamSchToSeq::OnRemove() {
  Detach();
  Unregister();
  CInstStreamBase::OnRemove();
}

void CInstStreamSchToSeq::OnInsert() {
  CInstStreamBase::OnInsert();
  Register();
  Attach();
}

Gdiplus::RectF CInstStreamSchToSeq::GetLabelRect(Gdiplus::PointF point) {
  if (CPrimitiveSymbol* symbol = GetSymbol())
    return Gdiplus::RectF(point.X, point.Y - 1.5f, symbol->m_bounds.Width - 1.0f, 2.0f);
  return Gdiplus::RectF(point.X, point.Y - 1.5f, 6.0f, 2.0f);
}

// Only an active track opens the buffer for writing; in other states, or without a track, the
// stream code skips the store.
void CInstStreamSchToSeq::BeginBlock(const SeqBlockInfo&) {
  CSeqTrack* track = GetTrack();
  m_counter = track && track->GetState() == CSeqTrack::kActive ? 0 : -1;
}

void CInstStreamSchToSeq::EndBlock(const SeqBlockInfo& info) {
  if (m_counter < 0) {
    m_level = 0.0f;
    return;
  }
  // The counter left by the stream code tells how much was written: 1024 floats are 256 frames.
  UpdateLevel(info, 4, m_counter / 4, 4.0f);
}

// The component keeps the buffer. The pointer is returned even when nothing was recorded, so
// callers must go by the frame count, which is then 0; frames itself may be null.
float* CInstStreamSchToSeq::GetRecordBuffer(int32_t* frames) {
  if (frames) *frames = m_counter < 0 ? 0 : m_counter / 4;
  return m_buffer.get();
}

// Passes the end point's compile step to R2L_Compile with a fixed 0 as last argument; the offset
// and init steps below use the same 0.
void CInstStreamSchToSeq::EndPointCompile(TriggerId stamp, int index, uint8_t* code, int32_t* codeSize) {
  R2L_Compile(stamp, index, code, codeSize, 0);
}

void CInstStreamSchToSeq::EndPointAllocateOffsets(TriggerId stamp, int32_t* dataSize) {
  R2L_AllocateOffsets(stamp, dataSize, 0);
}

void CInstStreamSchToSeq::EndPointInit(TriggerId stamp, CMonoSoundProcess* process) {
  R2L_InitData(stamp, process, 0);
}
