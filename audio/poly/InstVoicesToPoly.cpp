/*
 * Gives each new voice one of four lanes in a poly sound process and later finds it again by voice
 * id for attack, update and release. Rebuild collects the end points downstream, hands out their
 * data offsets, compiles a main and an init program, and then sizes the process pool. Recompile
 * replaces the programs but keeps the offsets, so sounding voices carry on with their data. The
 * init program runs here when a voice starts, while the main one is given out by TakeCodePointer.
 * Both rebuilds and the voice notices hold the audio lock while they touch the processes.
 */
#include "audio/poly/InstVoicesToPoly.h"

#include <cstring>
#include <utility>
#include <vector>

#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"
#include "asm/code/CodeDataArea.h"
#include "asm/run/CodeFaultRecord.h"
#include "asm/run/CodeRunner.h"
#include "asm/run/SnippetCache.h"
#include "engine/core/EngineAudio.h"
#include "engine/core/EngineSettings.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/base/UiThread.h"
#include "platform/mfc/Locks.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace {
// Indexed by output pin, so the order has to follow the Out enum: pin 3 is kGate there and the
// gate offset here. A swapped entry would give a pin another pin's data.
const int32_t kOutputOffsets[VoicesToPolyPins::Out::kCount] = {
    PolyVoiceData::kFrequency, PolyVoiceData::kPitch, PolyVoiceData::kVelocity,  SoundDataHeader::kGate,
    SoundDataHeader::kTrigger, PolyVoiceData::kTag,   PolyVoiceData::kChannelId, SoundDataHeader::kGlobalChannelId};

int32_t SnippetSize(int32_t number) {
  CAsmMem* block = GetStandardCodeSnippet(number, false);
  return block ? block->GetStageSize(1) : 0;
}
}  // namespace

const char* const CInstVoicesToPoly::kMainTooLarge =
    "The poly code is larger than the maximum code size. The previous code keeps running.";
const char* const CInstVoicesToPoly::kInitTooLarge =
    "The poly initialisation code is larger than the maximum code size. The previous code keeps running.";

CInstVoicesToPoly::CInstVoicesToPoly(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_processes(synth) {
  NoteFrequencyTable();
  if (IEngineAudio* audio = GetEngineAudio(GetEngineServices(synth))) audio->AddVoicesToPoly(this);
  AddToModuleNotifyList();
}

CInstVoicesToPoly::~CInstVoicesToPoly() {
  // Deleting the processes reports their voices as finished to the owners, so it is done first,
  // while this object is still whole.
  CSingleLock lock(&AudioLock(), true);
  m_processes.Clear();
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) audio->RemoveVoicesToPoly(this);
  // The loop walks a copy because RemoveEndPoint erases from m_endPoints, and such a call during
  // DetachSection would invalidate the iterator.
  for (IPolyStreamEndPoint* end : std::set<IPolyStreamEndPoint*>(m_endPoints)) end->DetachSection(this);
  m_endPoints.clear();
  m_scratch.Free();
  UnregisterCalledCode(m_main.code.Code());
}

void CInstVoicesToPoly::DetachLinks() {
  CInst::DetachLinks();
  OnRemove();
  RemoveFromModuleNotifyList();
}

void CInstVoicesToPoly::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

void CInstVoicesToPoly::OnRemove() {
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) {
    CSingleLock lock(&AudioLock(), true);
    m_processes.Clear();
    audio->RemoveVoicesToPoly(this);
    for (IPolyStreamEndPoint* end : std::set<IPolyStreamEndPoint*>(m_endPoints)) end->DetachSection(this);
  }
  m_endPoints.clear();
}

void CInstVoicesToPoly::OnInsert() {
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) audio->AddVoicesToPoly(this);
}

int32_t CInstVoicesToPoly::R2L_GetOffset(TriggerId, int i) {
  if (i < 0 || i >= VoicesToPolyPins::Out::kCount) return 0;
  return kOutputOffsets[i];
}

CString CInstVoicesToPoly::R2L_GetString(TriggerId, int) { return m_processes.DebugText(); }

// --- Rebuild and recompile -------------------------------------------------------------------

void CInstVoicesToPoly::CollectEndPoints(TriggerId id) {
  // End points that compile themselves or have no active stream are left out, and one reached
  // through several outputs is kept once. The set stays unchanged while a program is built, so the
  // measuring and the emitting pass visit the end points in the same order.
  PolyEndPointSet collected;
  for (CConnectorOut* out : GetOutputs()) out->L2R_GetPolyStreamEndPoints(id, &collected);
  m_endPoints.clear();
  for (IPolyStreamEndPoint* end : collected)
    if (!end->IsSelfCompiling() && end->StreamIsActive()) m_endPoints.insert(end);
}

namespace {

// The main program is called from the per-frame block, not entered through a guard of its own:
// the fault guard is told where it lives for as long as it does.
void PutProgramCode(ExecutableMemory* target, ExecutableMemory&& code, bool calledFromMain) {
  // The old address has to leave the guard before the move replaces its memory. The init program
  // skips this because RunInit passes its address and size to CallGeneratedCode directly.
  if (calledFromMain) UnregisterCalledCode(target->Code());
  *target = std::move(code);
  if (calledFromMain && target->IsExecutable())
    RegisterCalledCode(target->Code(), static_cast<uint32_t>(target->Size()));
}

}  // namespace

// Lays out snippet 0, the end points' code and snippet 1; the main program adds snippet 2 after
// the head and a pop before the tail. It returns false if the program is too large, the lengths
// disagree or loading fails, and code that could already run then stays in place.
bool CInstVoicesToPoly::BuildProgram(bool main, SProgram* program) {
  // A first pass with its own id and no buffer adds up the sizes, so the buffer is made exactly
  // as large as the program and nothing is ever written past it.
  const auto emitEnds = [this, main](TriggerId pass, uint8_t* code, int32_t* size) {
    for (IPolyStreamEndPoint* end : m_endPoints) {
      if (main) {
        // One end point emits its three stages in the order 2, 1, 3 before the next begins. With a
        // null code pointer the same calls only add up size.
        for (int stage : {2, 1, 3}) end->Compile(pass, stage, code, size);
      } else {
        end->Compile(pass, 0, code, size);
      }
    }
  };
  const CString popText("pop rcx;");
  uint8_t probe[64];
  const int32_t head = SnippetSize(0);
  const int32_t frame = main ? SnippetSize(2) : 0;
  const int32_t pop = main ? CopyCachedCode(popText, probe, 1) : 0;
  const int32_t tail = SnippetSize(1);
  int32_t bodySize = 0;
  emitEnds(NewTriggerId(), nullptr, &bodySize);
  const int32_t needed = head + frame + bodySize + pop + tail;
  if (needed > EngineSettings().GetMaxCodeSize()) {
    const CString text(main ? kMainTooLarge : kInitTooLarge);
    RunOrPostToUiThread([text] { ShowMessageBox(text, "Stream code", MB_OK); });
    if (!program->code.IsExecutable()) {
      // With no earlier program to keep, a single x86 return instruction is loaded, so a call to
      // this address comes straight back.
      const uint8_t ret = 0xC3;
      ExecutableMemory empty;
      empty.Load(&ret, 1);
      PutProgramCode(&program->code, std::move(empty), main);
    }
    program->compiled = 1;
    return false;
  }
  std::vector<uint8_t> code(static_cast<size_t>(needed), 0);
  int32_t size = CopyStandardSnippetCode(0, code.data(), 1);
  if (main) size += CopyStandardSnippetCode(2, code.data() + size, 1);
  const int32_t before = size;
  emitEnds(m_rebuildId, code.data(), &size);
  program->empty = size == before ? 1 : 0;
  if (main) size += CopyCachedCode(popText, code.data() + size, 1);
  size += CopyStandardSnippetCode(1, code.data() + size, 1);
  program->compiled = 1;
  ExecutableMemory fresh;
  // If 300 bytes were measured but 296 emitted, the former code is kept.
  if (size != needed || !fresh.Load(code.data(), static_cast<size_t>(size))) return false;
  PutProgramCode(&program->code, std::move(fresh), main);
  return true;
}

void CInstVoicesToPoly::CompileSection(TriggerId id) {
  BuildProgram(true, &m_main);
  BuildProgram(false, &m_init);
  for (IPolyStreamEndPoint* end : m_endPoints) end->Refresh(id);
}

// Called twice, each time with a fresh id. The first pass empties the record before the end points
// see it; the second keeps its contents and clears firstPass, so the two can be told apart.
void CInstVoicesToPoly::InitPass(TriggerId id, bool first) {
  if (first) {
    m_record.Reset();
    m_record.collecting = 1;
    m_record.passId = id;
  }
  m_record.firstPass = first ? 1 : 0;
  m_record.head = this;
  m_record.polySection = this;
  for (IPolyStreamEndPoint* end : m_endPoints) end->InitSound(id, &m_record);
}

// A repeated call with the same id does nothing. The order of steps matters: offsets must exist
// before code is emitted, and the record must be gathered before Allocate reads it.
void CInstVoicesToPoly::Rebuild(TriggerId id) {
  IEngineServices* engine = GetEngine();
  IEngineAudio* audio = GetEngineAudio(engine);
  if (!audio || !audio->IsAudioActive() || id == m_rebuildId) return;
  m_rebuildId = id;
  CSingleLock lock(&AudioLock(), true);
  engine->SetCompilingPoly(true);
  CollectEndPoints(id);
  // Section data begins behind the fixed header. The end points advance offset in turn, and its
  // final value is the byte size of one process.
  int32_t offset = SoundDataHeader::kSize;
  for (IPolyStreamEndPoint* end : m_endPoints) {
    end->AttachSection(this);
    end->AllocateOffsets(id, &offset);
  }
  m_dataSize = offset;
  CompileSection(id);
  InitPass(NewTriggerId(), true);
  InitPass(NewTriggerId(), false);
  m_processes.Allocate(4, &m_record, m_dataSize);
  m_scratch.Allocate(static_cast<size_t>(m_dataSize));
  engine->SetCompilingPoly(false);
}

void CInstVoicesToPoly::Recompile(TriggerId id) {
  IEngineServices* engine = GetEngine();
  IEngineAudio* audio = GetEngineAudio(engine);
  if (!audio || !audio->GetActiveSoundProcess() || engine->IsCompileHeld() || !audio->IsAudioActive() ||
      id == m_rebuildId)
    return;
  m_rebuildId = id;
  CSingleLock lock(&AudioLock(), true);
  engine->SetCompilingPoly(true);
  CollectEndPoints(id);
  for (IPolyStreamEndPoint* end : m_endPoints) end->AttachSection(this);
  CompileSection(id);
  InitPass(NewTriggerId(), true);
  InitPass(NewTriggerId(), false);
  // No offsets were handed out again, so the data layout still fits. A size of zero makes Allocate
  // renew the envelopes and code users but leave the template and processes alone.
  m_processes.Allocate(0, &m_record, 0);
  engine->SetCompilingPoly(false);
  for (IPolyStreamEndPoint* end : m_endPoints) {
    end->ReLink(id);
    end->Refresh(id);
  }
  const float four = 4.0f;
  for (CPolySoundProcess* p : m_processes.Active()) {
    for (int lane = 0; lane < 4; ++lane) {
      const SChannelRecord& c = p->Channel(lane);
      // Only released voices that still hold a lane are moved on. A stage of 1 or 3 becomes 4, the
      // value ReleaseVoice also writes, while 4.6 is kept. The test below asks for 16 bytes
      // because an offset names four floats, one per lane.
      if (c.free || c.noteOn) continue;
      for (const SEnvelopeRecord* e : m_processes.Envelopes()) {
        if (e->stageOffset < 0 || static_cast<size_t>(e->stageOffset) + 16 > p->GetDataSize()) continue;
        float* word = reinterpret_cast<float*>(p->GetData() + e->stageOffset) + lane;
        if (*word < four) *word = four;
      }
    }
  }
}

const void* CInstVoicesToPoly::TakeCodePointer(TriggerId id) {
  if (id == m_codeTakenId) return nullptr;
  m_codeTakenId = id;
  return m_main.code.IsExecutable() ? m_main.code.Code() : nullptr;
}

CString CInstVoicesToPoly::CodeSummary() const {
  if (!m_main.compiled) return CString("No compiled yet");
  CString text;
  text.Format("Data Size=%d\r\nInit Code Size=%d\r\nCode Size=%d\r\n", m_dataSize,
              static_cast<int>(m_init.code.Size()), static_cast<int>(m_main.code.Size()));
  text += "***** Init ***** \r\n";
  if (m_init.code.IsExecutable())
    text += DisassembleListing(reinterpret_cast<uintptr_t>(m_init.code.Code()),
                               static_cast<uint32_t>(m_init.code.Size()), 0, 400);
  text += "\r\n***** Sample Rate ***** \r\n";
  if (m_main.code.IsExecutable())
    text += DisassembleListing(reinterpret_cast<uintptr_t>(m_main.code.Code()),
                               static_cast<uint32_t>(m_main.code.Size()), 0, 400);
  return text;
}

void CInstVoicesToPoly::SetValueInAllVoices(int32_t offset, uint32_t value) {
  CSingleLock lock(&AudioLock(), true);
  m_processes.SetValueInAll(offset, value);
}

// --- Voice notices ---------------------------------------------------------------------------

bool CInstVoicesToPoly::RunInit(uint8_t* data) {
  if (m_init.empty || !m_init.code.IsExecutable() || !data) return false;
  IEngineServices* engine = GetEngine();
  return CallGeneratedCode(m_init.code.Code(), static_cast<uint32_t>(m_init.code.Size()), 0, data,
                           engine ? engine->GetCodeFaultRecord() : nullptr);
}

bool CInstVoicesToPoly::FindVoice(int32_t voice, CPolySoundProcess** process, int* lane) {
  for (CPolySoundProcess* p : m_processes.Active()) {
    for (int k = 0; k < 4; ++k) {
      // A freed lane keeps its last voice id, so without the test of free a notice could land on a
      // voice that has ended.
      const SChannelRecord& c = p->Channel(k);
      if (!c.free && c.voiceId == voice) {
        *process = p;
        *lane = k;
        return true;
      }
    }
  }
  return false;
}

void CInstVoicesToPoly::L2R_VoiceNew(TriggerId, int32_t voice, int32_t note, int32_t velocity, int32_t zone,
                                     IVoices* voices, int) {
  if (m_endPoints.empty() || !GetSynth()) return;
  CSingleLock lock(&AudioLock(), true);
  const int pitch = note & 0xFF;
  const int vel = velocity & 0xFF;
  for (CPolySoundProcess* p : m_processes.Active()) {
    for (int lane = 0; lane < 4; ++lane) {
      if (!p->Channel(lane).free) continue;
      p->StartVoice(lane, voice, pitch, vel, zone);
      const TriggerId pass = NewTriggerId();
      for (CVar* var : m_record.variables) var->StoreLane(pass, p->GetDataArea(), lane);
      // The other three voices keep running: initialise a copy and take back only this lane.
      if (!m_init.empty && m_scratch.data && m_scratch.size == p->GetDataSize()) {
        std::memcpy(m_scratch.data, p->GetData(), p->GetDataSize());
        RunInit(m_scratch.data);
        // Data lies in groups of four 32-bit words, one per lane. For lane 2 this takes bytes 8 to
        // 11, 24 to 27 and so on.
        for (size_t v = 0; v + 16 <= p->GetDataSize(); v += 16)
          std::memcpy(p->GetData() + v + 4 * lane, m_scratch.data + v + 4 * lane, 4);
      }
      return;
    }
  }
  CPolySoundProcess* p = m_processes.TakeProcess(voices);
  if (!p) return;
  p->StartVoice(0, voice, pitch, vel, zone);
  // Lanes 1 to 3 stay free but get their frequency and channel id before init runs over the whole
  // process. No other voice sounds in it yet, so no scratch copy is needed.
  for (int lane = 1; lane < 4; ++lane) p->WriteChannelInfo(lane);
  const TriggerId pass = NewTriggerId();
  for (CVar* var : m_record.variables) var->StoreValue(pass, p->GetDataArea());
  if (!m_init.empty) RunInit(p->GetData());
}

void CInstVoicesToPoly::L2R_VoiceAttack(TriggerId, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int) {
  CSingleLock lock(&AudioLock(), true);
  CPolySoundProcess* p = nullptr;
  int lane = 0;
  if (FindVoice(voice, &p, &lane)) p->AttackVoice(lane, note & 0xFF, velocity & 0xFF, zone);
}

void CInstVoicesToPoly::L2R_VoiceUpdate(TriggerId, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int) {
  CSingleLock lock(&AudioLock(), true);
  CPolySoundProcess* p = nullptr;
  int lane = 0;
  if (FindVoice(voice, &p, &lane)) p->UpdateVoice(lane, note & 0xFF, velocity & 0xFF, zone);
}

void CInstVoicesToPoly::L2R_VoiceRelease(TriggerId, int32_t voice, int32_t, int32_t, int32_t, int) {
  CSingleLock lock(&AudioLock(), true);
  CPolySoundProcess* p = nullptr;
  int lane = 0;
  if (FindVoice(voice, &p, &lane)) p->ReleaseVoice(lane);
}
