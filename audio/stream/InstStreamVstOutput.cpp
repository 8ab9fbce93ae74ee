/*
 * Ends a stream chain in the buffers of the host. A relink request compiles the linked section and
 * runs its init code under the audio lock, and compiling also looks up where each input's value
 * lies in the process data. The values then reach the host either frame by frame through
 * StoreFrame or directly from the program, which gets its target rows from HostRows. Both depend
 * on the buffers and the mode last given to SetOutputs.
 */
#include "audio/stream/InstStreamVstOutput.h"

#include <algorithm>
#include <cstring>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineAudio.h"
#include "engine/core/EngineServices.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/Locks.h"

CInstStreamVstOutput::CInstStreamVstOutput(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x,
                                           uint16_t y)
    : CInst(typeId, synth, parent, x, y) {
  if (IEngineAudio* audio = GetEngineAudio(GetEngineServices(synth))) audio->SetVstOutput(this);
}

CInstStreamVstOutput::~CInstStreamVstOutput() {
  // The lock is held to the end of the destructor body, so the engine drops its pointer to this
  // component under it; without a synth it is not taken.
  CSingleLock lock(&AudioLock(), GetSynth() != nullptr);
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) audio->ClearVstOutput(this);
}

CString CInstStreamVstOutput::GetTypeName() { return LoadResString(26229); }
CString CInstStreamVstOutput::GetTypeHelp() { return LoadResString(26230); }

void CInstStreamVstOutput::DetachLinks() {
  CInst::DetachLinks();
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) audio->ClearVstOutput(this);
}

void CInstStreamVstOutput::ReattachLinks() {
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) audio->SetVstOutput(this);
  CInst::ReattachLinks();
}

void CInstStreamVstOutput::L2R_ReLink(TriggerId id, int) {
  IEngineServices* engine = GetEngine();
  // The id is stored only after the hold test, so a request turned away while compiling is held
  // can come again with the same id.
  if (!engine || engine->IsCompileHeld() || id == m_relinkId) return;
  m_relinkId = id;
  CSingleLock lock(&AudioLock(), true);
  Compile(id);
  RunInitCode();
}

void CInstStreamVstOutput::L2R_ReLink2(TriggerId, int i) {
  if (i < 0 || i >= GetInputCount()) return;
  // A fresh id lets the Mono type travel back through components that an earlier type pass has
  // already visited.
  GetInputs()[i]->R2L_SetInOutType(NewTriggerId(), CT_Mono);
}

// As the end of the chain it answers yes, which makes every component that leads here active.
bool CInstStreamVstOutput::L2R_StreamIsActive(TriggerId, int) { return true; }

void CInstStreamVstOutput::Compile(TriggerId id) {
  CAudioOutputStage::Compile(id);
  CMonoSoundProcess* process = CAudioOutputStage::GetSoundProcess();
  if (!process || !process->GetData()) return;
  m_inputValues.assign(GetInputs().size(), nullptr);
  for (size_t i = 0; i < GetInputs().size(); ++i) {
    const int32_t offset = GetInputs()[i]->GetOffset(id);
    // The sign is tested before the cast, which would turn a negative offset into a huge one. The
    // whole float must fit: with 64 bytes of data, offset 60 is accepted and 61 leaves the input
    // null.
    if (offset >= 0 && static_cast<size_t>(offset) + sizeof(float) <= process->GetDataSize())
      m_inputValues[i] = reinterpret_cast<const float*>(process->GetData() + offset);
  }
}

void CInstStreamVstOutput::StoreFrame(int index, int channels) {
  if (!m_hostOutputs) return;
  // Inputs beyond the host's channels are ignored, and channels beyond the inputs are left
  // untouched.
  const int count = std::min(channels, static_cast<int>(m_inputValues.size()));
  for (int i = 0; i < count; ++i) {
    const float* value = m_inputValues[static_cast<size_t>(i)];
    float* buffer = m_hostOutputs[i];
    if (!value || !buffer) continue;
    if (m_replacing)
      std::memcpy(buffer + index, value, sizeof(float));  // the 32 bits as they are
    else
      buffer[index] += *value;
  }
}

bool CInstStreamVstOutput::HostRows(int first, int, int channels, const std::vector<int>& inputs, float** rows,
                                    bool* accumulate) {
  // The rows StoreFrame would write: an input below the host's channel count whose value lies in
  // the data, into a buffer the host gave.
  const int count = std::min(channels, static_cast<int>(m_inputValues.size()));
  // rows runs parallel to inputs, so it needs room for inputs.size() pointers, and a null row
  // means that nothing is to be written for that input.
  for (size_t k = 0; k < inputs.size(); ++k) {
    const int i = inputs[k];
    const bool used = m_hostOutputs && i >= 0 && i < count && m_inputValues[static_cast<size_t>(i)] && m_hostOutputs[i];
    // The row starts at the stretch: with first = 32 the program's frame 0 lands in the host's
    // frame 32.
    rows[k] = used ? m_hostOutputs[i] + first : nullptr;
  }
  *accumulate = !m_replacing;
  return true;
}

int CInstStreamVstOutput::AppendChannel(const CString& name) {
  const int index = GetInputCount();
  auto* in = new CConnectorIn(this, static_cast<int16_t>(index), 0, static_cast<int16_t>(2 * index + 1));
  in->SetDataType(CT_Mono);
  in->SetName(name);
  Inputs().push_back(in);
  return index;
}

void CInstStreamVstOutput::SetOutputs(float** outputs, bool replacing) {
  // Only the pointer is kept, so the host's array must stay valid while frames are stored.
  m_hostOutputs = outputs;
  m_replacing = replacing;
}
