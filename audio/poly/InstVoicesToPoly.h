#pragma once
// The head of a poly section: takes voice notices from an allocator, gives every voice its lane
// in a poly sound process, and compiles the section downstream of it (up to its end points)
// into code that computes four voices per call.
#include <cstdint>
#include <set>

#include "audio/poly/PolySoundProcess.h"
#include "audio/stream/PolyStreamEndPoint.h"
#include "engine/component/Inst.h"
#include "platform/base/ExecutableMemory.h"

namespace VoicesToPolyPins {
namespace In { enum : int { kVoices }; }
namespace Out { enum : int { kFrequency, kPitch, kVelocity, kGate, kTrigger, kTag, kChannelId, kGlobalNumber, kCount }; }
}  // namespace VoicesToPolyPins

class CInstVoicesToPoly : public CInst {
 public:
  CInstVoicesToPoly(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstVoicesToPoly() override;

  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, IVoices* voices,
                    int i) override;
  void L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;
  void L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;
  void L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;

  void Rebuild(TriggerId id);
  void Recompile(TriggerId id);
  const void* TakeCodePointer(TriggerId id);
  CString CodeSummary() const;
  void SetValueInAllVoices(int32_t offset, uint32_t value);
  // An end point that goes away leaves the section.
  void RemoveEndPoint(IPolyStreamEndPoint* end) { m_endPoints.erase(end); }

  CPolySoundProcessList& Processes() { return m_processes; }
  const std::set<IPolyStreamEndPoint*>& EndPoints() const { return m_endPoints; }
  int32_t GetDataSize() const { return m_dataSize; }
  const ExecutableMemory& MainCode() const { return m_main.code; }
  const ExecutableMemory& InitCode() const { return m_init.code; }
  bool IsInitEmpty() const { return m_init.empty; }

  // Texts shown once when a program does not fit (main, init).
  static const char* const kMainTooLarge;
  static const char* const kInitTooLarge;

 private:
  struct SProgram {
    ExecutableMemory code;
    uint8_t empty = 1;
    uint8_t compiled = 0;
  };
  void CollectEndPoints(TriggerId id);
  void CompileSection(TriggerId id);
  bool BuildProgram(bool main, SProgram* program);
  void InitPass(TriggerId id, bool first);
  bool FindVoice(int32_t voice, CPolySoundProcess** process, int* lane);
  bool RunInit(uint8_t* data);

  CPolyStreamEndPoints m_record;
  std::set<IPolyStreamEndPoint*> m_endPoints;
  CPolySoundProcessList m_processes;
  int32_t m_dataSize = 0;
  SProgram m_init;
  SProgram m_main;
  int32_t m_rebuildId = -1;
  int32_t m_codeTakenId = -1;
  SVoiceData m_scratch;  // one lane's initialisation runs on this copy
};
