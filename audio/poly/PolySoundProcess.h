#pragma once
// The voices of a poly section: one process holds the section's data once with four lanes, one
// voice per SSE lane; the list keeps the processes in use and a few spare ones for reuse.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "asm/code/AsmServices.h"
#include "audio/stream/PolyStreamEndPoint.h"
#include "platform/mfc/CString.h"

class CSynth;
class CPolySoundProcessList;
class IVoices;

// Per-lane voice values in the voice data, read by the section head's outputs.
namespace PolyVoiceData {
constexpr int32_t kFrequency = 4256;
constexpr int32_t kPitch = 4272;
constexpr int32_t kVelocity = 4288;
constexpr int32_t kTag = 4304;
constexpr int32_t kChannelId = 4320;
constexpr int32_t kDataTableSize = 1024;
}  // namespace PolyVoiceData

// The note frequency table (Hz), built once for the process.
const float* NoteFrequencyTable();
// The next global voice number: 1, 2, 3 ... and 1 again after passing 16500000.
float NextGlobalVoiceNumber();
// Sets the counter (the number last given out); for a fresh start.
void SetGlobalVoiceNumber(float value);

// A 16-byte-aligned zeroed block of voice data.
struct SVoiceData {
  uint8_t* data = nullptr;
  size_t size = 0;
  uint8_t poly = 1;

  bool Allocate(size_t bytes);
  void Free();
};

struct SChannelRecord {
  uint8_t free = 1;
  uint8_t noteOn = 0;
  int16_t pitch = 1;
  int16_t velocity = 100;
  int32_t tag = 0;
  int32_t voiceId = 0;
};

class CPolySoundProcess {
 public:
  CPolySoundProcess(CPolySoundProcessList* list, const SVoiceData& source);
  virtual ~CPolySoundProcess();
  CPolySoundProcess(const CPolySoundProcess&) = delete;
  CPolySoundProcess& operator=(const CPolySoundProcess&) = delete;

  void StartVoice(int lane, int32_t voiceId, int pitch, int velocity, int32_t tag);
  void AttackVoice(int lane, int pitch, int velocity, int32_t tag);
  void UpdateVoice(int lane, int pitch, int velocity, int32_t tag);
  void ReleaseVoice(int lane);
  void WriteChannelInfo(int lane);

  int32_t GetIndex() const { return m_index; }
  void SetIndex(int32_t index) { m_index = index; }
  IVoices* GetOwner() const { return m_owner; }
  void SetOwner(IVoices* owner) { m_owner = owner; }
  uint8_t* GetData() const { return m_data.data; }
  size_t GetDataSize() const { return m_data.size; }
  AsmDataArea GetDataArea() const { return &m_data.data; }
  SChannelRecord& Channel(int lane) { return m_channels[lane & 3]; }
  const SChannelRecord& Channel(int lane) const { return m_channels[lane & 3]; }
  // The template's data copied over this process's (sizes must match).
  void CopyFrom(const SVoiceData& source);
  void ResetChannels();
  // Sets the lane word at offset of every envelope that has one.
  void SetEnvelopeWords(int lane, bool stage, uint32_t bits);

 private:
  // The lane's record and header words of a sounding voice: mask and gate on.
  void OpenLane(int lane, int pitch, int velocity, int32_t tag);
  // A strike of the lane: its trigger count, a new global number and, on a restrike, every
  // envelope back to stage 1.
  void StrikeLane(int lane, float trigger, bool restartEnvelopes);
  float LaneFloat(int32_t offset, int lane) const;
  void SetLaneWord(int32_t offset, int lane, uint32_t bits);
  void SetLaneFloat(int32_t offset, int lane, float value) ;

  int32_t m_index = 0;
  SVoiceData m_data;
  IVoices* m_owner = nullptr;
  SChannelRecord m_channels[4];
  const std::vector<const SEnvelopeRecord*>* m_envelopes = nullptr;
  CPolySoundProcessList* m_list = nullptr;
  friend class CPolySoundProcessList;
};

class CPolySoundProcessList : public IAsmPolyUser {
 public:
  explicit CPolySoundProcessList(CSynth* synth);
  ~CPolySoundProcessList() override;
  CPolySoundProcessList(const CPolySoundProcessList&) = delete;
  CPolySoundProcessList& operator=(const CPolySoundProcessList&) = delete;

  void Clear();
  // Takes up the record's code blocks and envelopes; with a data size, a new template and count
  // new spare processes.
  void Allocate(int count, CPolyStreamEndPoints* record, int32_t dataSize);
  CPolySoundProcess* TakeProcess(IVoices* owner);
  void CollectFinishedVoices();
  CString DebugText() const;
  // The value in the four lanes at offset of every process in use and of the template.
  void SetValueInAll(int32_t offset, uint32_t bits);
  // An allocator that goes away is no longer told about its voices.
  void ForgetOwner(IVoices* owner);

  void RemoveCodeUser(CAsmMem* block) override { m_codeUsers.erase(block); }
  void StoreVarInVoices(AsmPass pass, CVar* var) override;

  CSynth* GetSynth() const { return m_synth; }
  const std::vector<CPolySoundProcess*>& Active() const { return m_active; }
  const std::vector<CPolySoundProcess*>& Free() const { return m_free; }
  const SVoiceData& Template() const { return m_template; }
  const std::vector<const SEnvelopeRecord*>& Envelopes() const { return m_envelopes; }
  // The data table the ends' code loops over: addresses, then the count.
  uint8_t* const* DataTable() const { return m_dataTable.addresses; }
  const int32_t* DataCount() const { return &m_dataTable.count; }

  static constexpr size_t kMaxFree = 16;

 private:
  void RefreshDataTable();
  void ForgetCodeUsers();

  std::vector<CPolySoundProcess*> m_free;
  std::vector<CPolySoundProcess*> m_active;
  SVoiceData m_template;
  std::vector<const SEnvelopeRecord*> m_envelopes;
  CSynth* m_synth;
  struct {
    uint8_t* addresses[PolyVoiceData::kDataTableSize] = {};
    int32_t count = 0;
  } m_dataTable;
  std::set<CAsmMem*> m_codeUsers;
};
