/*
 * Streams host values by giving the frame code the address of a cell, so each frame reads the
 * current value without calling back into C++. The shared constructor picks a text by value type
 * and output count, then binds the one or two names that text declares. The play position also
 * joins the module notify list and answers direct reads. The sample position goes through a
 * pointer member, because the process it reads from can change while the component lives.
 */
#include "audio/primitives/InstStreamHostValue.h"

#include "engine/core/MonoSoundProcess.h"
#include "engine/core/PlaybackInfo.h"
#include "engine/component/RuntimeContext.h"
#include "engine/core/EngineServices.h"

namespace {

// The float 0 a sample-position cell points at while its engine has no active process.
const float kNoPosition = 0.0f;

// One x87 load fills all four lanes: three fst keep the value on the stack and the last fstp pops
// it, so the x87 stack ends as it began. In 64-bit code the address goes through rax.
#define TW_COPY_F(sym, out)                                                                               \
  "x86_32;fld [" sym "];x86_64;mov rax," sym ";fld [rax];x86;fst " out "[0];fst " out "[1];fst " out "[2];fstp " out \
  "[3];"
#define TW_COPY_D(sym, out)                                                                                 \
  "x86_32;dfld [" sym "];x86_64;mov rax," sym ";dfld [rax];x86;dfst " out "[0];dfst " out "[1];dfst " out \
  "[2];dfstp " out "[3];"

}  // namespace

// The names declared here must match those the constructor binds: a new text needs its own
// BindField calls.
const char* CInstStreamHostValue::Text(bool isDouble, bool twoOutputs) {
  static const char* const kTexts[4] = {
      "__const p_address;" TW_COPY_F("p_address", "out0"),
      "__const p_addressNum;__const p_addressDen;" TW_COPY_F("p_addressNum", "out0") TW_COPY_F("p_addressDen", "out1"),
      "streamdoubleout out0;__const p_address;" TW_COPY_D("p_address", "out0"),
      "streamdoubleout out0;streamdoubleout out1;__const p_addressNum;__const p_addressDen;" TW_COPY_D(
          "p_addressNum", "out0") TW_COPY_D("p_addressDen", "out1"),
  };
  // Double adds 2 and a second output adds 1, so a double time signature takes text 3.
  return kTexts[(isDouble ? 2 : 0) + (twoOutputs ? 1 : 0)];
}

// A negative secondKind means one output; it selects both the text and the names bound below,
// which keeps the two in step.
CInstStreamHostValue::CInstStreamHostValue(const char* className, bool isDouble, int kind, int secondKind, int nameId,
                                           int helpId, int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed(className, Text(isDouble, secondKind >= 0), nameId, helpId, typeId, synth, parent, x, y) {
  // The play position is the engine's own (each engine's blocks move it); the rest is the host's,
  // alike for every engine of the process.
  IEngineServices* engine = GetEngine();
  CRuntimeContext* context = engine ? engine->GetRuntimeContext() : nullptr;
  // The address is chosen once, at construction, and must stay valid as long as the frame code
  // reads it. Without a context the play position falls back to the process-wide cell.
  auto cell = [isDouble, context](int k) -> const void* {
    if (k == kPlaybackPpqPosition && context)
      return isDouble ? static_cast<const void*>(context->GetPlayPositionCell()) : context->GetPlayPositionFloatCell();
    // The cast on one arm gives both arms a common type, since the cells are double and float
    // pointers.
    return isDouble ? static_cast<const void*>(GetPlaybackValueAddress(k)) : GetPlaybackFloatAddress(k);
  };
  if (secondKind < 0) {
    BindField("p_address", cell(kind));
  } else {
    BindField("p_addressNum", cell(kind));
    BindField("p_addressDen", cell(secondKind));
  }
}

// The second argument pair is the playback kind for output 0 and for output 1, with -1 for no
// second output. In 6/8 time the time signature classes give 6 on the first output and 8 on the
// second.
#define TW_HOST_VALUE_CTOR(Class, isDouble, kind, second, nameId, helpId)                                   \
  Class::Class(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)                                \
      : CInstStreamHostValue(#Class, isDouble, kind, second, nameId, helpId, typeId, synth, parent, x, y) {}

TW_HOST_VALUE_CTOR(CInstStreamBarStartPos, false, kPlaybackBarStart, -1, 20865, 20866)
TW_HOST_VALUE_CTOR(CInstStreamBarStartPosDouble, true, kPlaybackBarStart, -1, 20869, 20870)
// The playing word is all ones while the host plays: x87 copies it unchanged as a lane mask.
TW_HOST_VALUE_CTOR(CInstStreamIsPlaying, false, kPlaybackPlaying, -1, 22619, 22620)
TW_HOST_VALUE_CTOR(CInstStreamTempo, false, kPlaybackTempo, -1, 25663, 25663)
TW_HOST_VALUE_CTOR(CInstStreamTempoDouble, true, kPlaybackTempo, -1, 25668, 25668)
TW_HOST_VALUE_CTOR(CInstStreamTimeSignature, false, kPlaybackTimeSigNumerator, kPlaybackTimeSigDenominator, 25643, 25643)
TW_HOST_VALUE_CTOR(CInstStreamTimeSignatureDouble, true, kPlaybackTimeSigNumerator, kPlaybackTimeSigDenominator, 25653,
                   25653)

CInstStreamPPQPos::CInstStreamPPQPos(const char* className, bool isDouble, int nameId, int helpId, int typeId,
                                     CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamHostValue(className, isDouble, kPlaybackPpqPosition, -1, nameId, helpId, typeId, synth, parent, x, y) {
  // DetachLinks takes this entry off the list and ReattachLinks puts it back, so the three calls
  // have to stay paired.
  AddToModuleNotifyList();
}

CInstStreamPPQPos::CInstStreamPPQPos(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamPPQPos("CInstStreamPPQPos", false, 24732, 24730, typeId, synth, parent, x, y) {}

CInstStreamPPQPosDouble::CInstStreamPPQPosDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamPPQPos("CInstStreamPPQPosDouble", true, 24739, 24737, typeId, synth, parent, x, y) {}

float CInstStreamPPQPos::R2L_GetFloat(TriggerId, int) {
  IEngineServices* engine = GetEngine();
  CRuntimeContext* context = engine ? engine->GetRuntimeContext() : nullptr;
  // Makes the same choice as the constructor's cell, so a direct read and the stream use the same
  // source. The result is a float for the double class too.
  return static_cast<float>(context ? context->GetPlayPosition() : GetPlaybackValue(kPlaybackPpqPosition));
}

void CInstStreamPPQPos::DetachLinks() {
  CInstStreamHostValue::DetachLinks();
  RemoveFromModuleNotifyList();
}

void CInstStreamPPQPos::ReattachLinks() {
  CInstStreamHostValue::ReattachLinks();
  AddToModuleNotifyList();
}

// The bound constant is the address of m_cell, not of the position, so the text loads the pointer
// first and the float behind it second. Changing m_cell therefore takes effect without a new text.
// The double form still loads a float and widens it when storing.
const char* CInstStreamSamplePos::Text(bool isDouble) {
  static const char* const kTexts[2] = {
      "__const p_sampleIndexAddress;x86_32;mov rax,[p_sampleIndexAddress];x86_64;mov rax,p_sampleIndexAddress;"
      "mov rax,[rax];x86;fld [rax];fst out0[0];fst out0[1];fst out0[2];fstp out0[3];",
      "streamdoubleout out0;__const p_sampleIndexAddress;x86_32;mov rax,[p_sampleIndexAddress];x86_64;"
      "mov rax,p_sampleIndexAddress;mov rax,[rax];x86;fld [rax];dfst out0[0];dfst out0[1];dfst out0[2];dfstp out0[3];",
  };
  return kTexts[isDouble ? 1 : 0];
}

CInstStreamSamplePos::CInstStreamSamplePos(const char* className, bool isDouble, int nameId, int typeId, CSynth* synth,
                                           CInstCustom* parent, int x, int y)
    : CInstStreamFixed(className, Text(isDouble), nameId, nameId, typeId, synth, parent, x, y),
      IMainSoundProcessListener(synth),
      m_cell(&kNoPosition) {
  // Binds the member's own address, which stays fixed while the object lives; only the pointer
  // held in it moves.
  BindField("p_sampleIndexAddress", &m_cell);
  IMainSoundProcessListener::Register();
  // A process may already be active, and its notice would have come before this registration, so
  // the cell is set once by hand.
  OnMainSoundProcess();
}

CInstStreamSamplePos::CInstStreamSamplePos(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamSamplePos("CInstStreamSamplePos", false, 25132, typeId, synth, parent, x, y) {}

CInstStreamSamplePosDouble::CInstStreamSamplePosDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamSamplePos("CInstStreamSamplePosDouble", true, 25135, typeId, synth, parent, x, y) {}

CInstStreamSamplePos::~CInstStreamSamplePos() { IMainSoundProcessListener::Unregister(); }

void CInstStreamSamplePos::OnMainSoundProcess() {
  IEngineServices* engine = GetEngine();
  CMonoSoundProcess* process = engine ? engine->GetActiveSoundProcess() : nullptr;
  // The position is read as a 32-bit float inside the process's data block. Falling back to
  // kNoPosition rather than null matters because the frame code follows the pointer without a
  // test.
  m_cell = process ? reinterpret_cast<const float*>(process->GetData() + SoundDataHeader::kFramePosition) : &kNoPosition;
}

// OnRemove dropped the registration and the cell, so both are set up again; the process may have
// changed in between.
void CInstStreamSamplePos::OnInsert() {
  CInstStreamFixed::OnInsert();
  IMainSoundProcessListener::Register();
  OnMainSoundProcess();
}

void CInstStreamSamplePos::OnRemove() {
  // Unregistering comes first, so that no later notice can point the cell back at a process after
  // it is reset.
  IMainSoundProcessListener::Unregister();
  m_cell = &kNoPosition;
  CInstStreamFixed::OnRemove();
}
