/*
 * Turns the host's reports of tempo and time signature changes into triggers and answers pulls
 * with the current playback value. The base class registers itself for the value kinds its
 * subclass names, and ends or renews that registration as the component leaves or rejoins the
 * schematic. A report fires the matching output, and the receiver's pull then asks
 * GetPlaybackValue, since no value is stored here.
 */
#include "values/system/InstTempo.h"

#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"

CInstPlaybackListener::CInstPlaybackListener(int typeId, CSynth* synth, CInstCustom* parent, int x, int y,
                                             std::initializer_list<int> kinds)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_kinds(kinds) {
  // Listen walks m_kinds, so the list has to be filled first, as the initialiser above does.
  Listen(true);
  AddToModuleNotifyList();
}

// Takes the object off both lists before its memory goes. OnRemove or DetachLinks may have done so
// already, so the removal calls must accept an object that is no longer listed.
CInstPlaybackListener::~CInstPlaybackListener() {
  Listen(false);
  RemoveFromModuleNotifyList();
}

void CInstPlaybackListener::Listen(bool on) {
  for (int kind : m_kinds) {
    if (on)
      AddPlaybackInfoListener(kind, this);
    else
      RemovePlaybackInfoListener(kind, this);
  }
}

// Ends the playback registration but keeps the module notify entry, which only DetachLinks and the
// destructor drop. OnInsert therefore restores listening alone.
void CInstPlaybackListener::OnRemove() {
  CInst::OnRemove();
  Listen(false);
}

void CInstPlaybackListener::OnInsert() {
  CInst::OnInsert();
  Listen(true);
}

void CInstPlaybackListener::DetachLinks() {
  CInst::DetachLinks();
  Listen(false);
  RemoveFromModuleNotifyList();
}

// Mirrors DetachLinks: both registrations dropped there are made again here.
void CInstPlaybackListener::ReattachLinks() {
  CInst::ReattachLinks();
  Listen(true);
  AddToModuleNotifyList();
}

IEngineServices* CInstPlaybackListener::GetPlaybackEngine() { return GetEngine(); }

// --- CInstTempo ---------------------------------------------------------------------------------

CInstTempo::CInstTempo(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPlaybackListener(typeId, synth, parent, x, y, {kPlaybackTempo}) {}

void CInstTempo::OnPlaybackInfoChanged(int, TriggerId id) { FireOutput(this, TempoPins::Out::kTempo, id); }

float CInstTempo::R2L_GetFloat(TriggerId, int) { return static_cast<float>(GetPlaybackValue(kPlaybackTempo)); }

// --- CInstTimeSignature -------------------------------------------------------------------------

CInstTimeSignature::CInstTimeSignature(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPlaybackListener(typeId, synth, parent, x, y, {kPlaybackTimeSigNumerator, kPlaybackTimeSigDenominator}) {}

// Each kind has its own output, so a changed numerator does not fire the denominator.
void CInstTimeSignature::OnPlaybackInfoChanged(int kind, TriggerId id) {
  if (kind == kPlaybackTimeSigNumerator) FireOutput(this, TimeSignaturePins::Out::kNumerator, id);
  if (kind == kPlaybackTimeSigDenominator) FireOutput(this, TimeSignaturePins::Out::kDenominator, id);
}

float CInstTimeSignature::R2L_GetFloat(TriggerId, int i) {
  if (i == TimeSignaturePins::Out::kNumerator) return static_cast<float>(GetPlaybackValue(kPlaybackTimeSigNumerator));
  if (i == TimeSignaturePins::Out::kDenominator)
    return static_cast<float>(GetPlaybackValue(kPlaybackTimeSigDenominator));
  return 0.0f;
}
