#pragma once
// The voice allocators: MIDI notes in, voice notices out to a poly section head. The single
// allocator gives each note one voice; the multi allocator one voice per matching zone.
#include <cstdint>
#include <vector>

#include "audio/poly/Voices.h"
#include "engine/component/Inst.h"
#include "engine/core/Listeners.h"
#include "engine/midi/MidiMessage.h"

namespace MidiToVoicesPins {
namespace In { enum : int { kMidi, kLimit, kRemember, kStolenAttack, kReturnAttack, kCut, kPedalRestrike }; }
namespace Out { enum : int { kVoices }; }
}  // namespace MidiToVoicesPins

namespace MidiToMultiVoicePins {
namespace In {
enum : int { kMidi, kLimit, kLowKeys, kHighKeys, kLowVelocities, kHighVelocities, kRemember, kStolenAttack,
             kReturnAttack, kCut, kPedalRestrike };
}
namespace Out { enum : int { kVoices }; }
}  // namespace MidiToMultiVoicePins

struct CVoiceEntry {
  int32_t voiceId = 0;
  int32_t note = 0;
  float velocity = 0;
  int32_t zone = 0;
};

struct SStolenNote {
  int32_t note = 0;
  uint8_t velocity = 0;
  int32_t zone = 0;
};

// What both allocators share: the voice list, key flags, the stolen-note stack, the pedal and
// its queue of note-offs, the MIDI dispatch and the voice notices.
class CVoiceAllocatorBase : public CInst, public IPreCompileListener, public IVoices {
 public:
  CVoiceAllocatorBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CVoiceAllocatorBase() override;

  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  void L2R_MidiAllNotesOff(TriggerId id, int i) override;
  void OnInsert() override;
  void OnRemove() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnPreCompile() override { ResetVoices(); }
  void VoiceFinished(int32_t voiceId) override;

  virtual void StartNote(int note, int velocity) = 0;
  // The voices of the note are released, or take back the latest remembered note.
  void ReleaseNote(int note, int velocity);
  virtual void AllNotesOff() = 0;
  void ResetVoices();

  const std::vector<CVoiceEntry>& Voices() const { return m_voices; }
  const std::vector<SStolenNote>& StolenNotes() const { return m_stolen; }
  const std::vector<CMidiMessage>& PendingNoteOffs() const { return m_pending; }
  bool IsSustained() const { return m_sustain != 0; }
  bool IsKeyDown(int note) const { return m_keyDown[note & 127]; }

 protected:
  // The pedal re-strike input of the class.
  virtual int PedalRestrikeInput() const = 0;
  // The input that makes a voice taking back a remembered note attack.
  virtual int ReturnAttackInput() const = 0;
  // The multi allocator releases the voices of a note from the back of the list to the front.
  virtual bool ReleasesNewestFirst() const = 0;
  // For a type id without a symbol row: the connectors of the class's own id.
  void EnsureConnectors(const std::vector<int>& inputTypes);
  bool InputBool(int index);
  int32_t InputInt(int index);
  bool Linked(int index);
  void SendNew(const CVoiceEntry& v);
  void SendAttack(const CVoiceEntry& v, bool attack);
  void SendRelease(const CVoiceEntry& v, int note, int velocity);
  void ClearSoundOffLatch();
  void MoveToBack(size_t index);
  void MoveToFront(size_t index);
  void PlayPending(int note, bool onlyThisNote);

  std::vector<CVoiceEntry> m_voices;
  bool m_keyDown[128] = {};
  std::vector<SStolenNote> m_stolen;
  std::vector<CMidiMessage> m_pending;
  uint8_t m_sustain = 0;
};

class CInstMidiToVoices : public CVoiceAllocatorBase {
 public:
  CInstMidiToVoices(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  CString R2L_GetString(TriggerId, int) override { return CString(); }
  void StartNote(int note, int velocity) override;
  void AllNotesOff() override;
  // The next voice id of the class: 1, 2, 3 ... and 1 again after the largest int.
  static int32_t NextVoiceId();

 protected:
  int PedalRestrikeInput() const override { return MidiToVoicesPins::In::kPedalRestrike; }
  int ReturnAttackInput() const override { return MidiToVoicesPins::In::kReturnAttack; }
  bool ReleasesNewestFirst() const override { return false; }
};

class CInstMidiToMultiVoice : public CVoiceAllocatorBase {
 public:
  CInstMidiToMultiVoice(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void SaveState(CArchive& ar) override;
  void LoadState(CArchive& ar, int version) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void RefreshLinks() override;
  void StartNote(int note, int velocity) override;
  void AllNotesOff() override;
  static int32_t NextVoiceId();
  int32_t ZoneCount() const { return m_zoneCount; }

 protected:
  int PedalRestrikeInput() const override { return MidiToMultiVoicePins::In::kPedalRestrike; }
  int ReturnAttackInput() const override { return MidiToMultiVoicePins::In::kReturnAttack; }
  bool ReleasesNewestFirst() const override { return true; }

 private:
  void PullArray(int input, TriggerId id);
  void UpdateZoneCount();
  bool ZoneMatches(size_t zone, int note, int velocity) const;

  IntArray m_arrays[4];  // lowest key, highest key, lowest velocity, highest velocity
  int32_t m_zoneCount = 0;
};
