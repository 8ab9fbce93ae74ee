/*
 * Feeds a component's stream code into a sound process; each step remembers the last trigger id it
 * handled, so repeat calls within one pass do nothing.
 */
#include "audio/devices/StreamCodePasses.h"

#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"
#include "engine/core/MonoSoundProcess.h"

void CStreamCodePasses::Compile(CAsmMem* code, TriggerId id, int stage, uint8_t* buffer, int32_t* size) {
  // Sizing and copying one stage need different ids, because the first call uses the id up.
  if (stage < 1 || stage > 3 || m_stageIds[stage] == id) return;
  m_stageIds[stage] = id;
  if (!code) return;
  *size += buffer ? code->CopyStageCode(buffer + *size, static_cast<uint32_t>(stage))
                  : code->GetStageSize(static_cast<uint32_t>(stage));
}

void CStreamCodePasses::InitData(CAsmMem* code, TriggerId id, CMonoSoundProcess* process) {
  if (id == m_dataId) return;
  m_dataId = id;
  if (!code || !process) return;
  code->AddMonoUser(process);
  for (CVar* var : code->Vars()) var->StoreValue(id, process->GetDataArea());
}
