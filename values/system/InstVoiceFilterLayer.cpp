/*
 * Replaces the layer number in passing voice notices with one found from note and velocity.
 * Triggers on the list inputs copy the incoming arrays into members and recount the layers; the
 * voice methods search those copies through LayerValue and pull no input themselves. The layer is
 * looked up again for each notice, so a list changed while a voice sounds can give its release
 * another value than its start.
 */
#include "values/system/InstVoiceFilterLayer.h"

#include <algorithm>

#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "values/support/StringListSupport.h"

namespace {

namespace VflIn = VoiceFilterLayerPins::In;
namespace VflOut = VoiceFilterLayerPins::Out;

// True when the list has no element i or the test holds for it.
template <typename Test>
bool LayerBoundHolds(const IntArray& list, size_t i, Test test) {
  // A missing bound is no limit: with low notes {0, 60} and high notes {59}, layer 1 holds every
  // note from 60 up.
  return i >= list.size() || test(list[i]);
}

}  // namespace

CInstVoiceFilterLayer::CInstVoiceFilterLayer(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}

void CInstVoiceFilterLayer::RefreshLinks() {
  CInst::RefreshLinks();
  const TriggerId id = NewTriggerId();
  // Loads all five lists through the trigger handler, so the copies match the links without
  // waiting for a trigger from outside.
  for (int i : {VflIn::kLowNotes, VflIn::kHighNotes, VflIn::kLowVelocities, VflIn::kHighVelocities, VflIn::kLayerValues})
    L2R_TriggerId(id, i);
}

void CInstVoiceFilterLayer::L2R_TriggerId(TriggerId id, int i) {
  IntArray* list = nullptr;
  switch (i) {
    case VflIn::kLowNotes: list = &m_lowNotes; break;
    case VflIn::kHighNotes: list = &m_highNotes; break;
    case VflIn::kLowVelocities: list = &m_lowVelocities; break;
    case VflIn::kHighVelocities: list = &m_highVelocities; break;
    case VflIn::kLayerValues: list = &m_layerValues; break;
    default: return;
  }
  // A null source empties the copy, so old bounds do not outlive their source and that limit no
  // longer applies.
  const IntArray* source = InputIntArray(this, i, id);
  if (source)
    *list = *source;
  else
    list->clear();
  // Layer values only rename layers and do not create them, so surplus entries leave the count
  // alone.
  if (i == VflIn::kLayerValues) return;
  // The longest bound list sets the count: sizes 2, 1, 0 and 0 give two layers. With all four
  // empty there are none, and LayerValue answers -1 for any voice.
  m_layerCount = static_cast<int32_t>(
      std::max({m_lowNotes.size(), m_highNotes.size(), m_lowVelocities.size(), m_highVelocities.size()}));
}

int32_t CInstVoiceFilterLayer::LayerValue(int32_t note, int32_t velocity) const {
  // Masking maps 300 to 44 and -1 to 255 before the comparison.
  const int32_t k = note & 0xFF;
  const int32_t v = velocity & 0xFF;
  // Bounds are inclusive and the lowest index wins where layers overlap. With low notes {0, 60}
  // and high notes {64, 127}, note 62 lies in both and gets layer 0, while note 70 gets layer 1.
  // With layer values {5}, these answer 5 and, for want of a second entry, 1.
  for (int32_t layer = 0; layer < m_layerCount; ++layer) {
    const size_t i = static_cast<size_t>(layer);
    if (LayerBoundHolds(m_lowNotes, i, [k](int32_t low) { return low <= k; }) &&
        LayerBoundHolds(m_highNotes, i, [k](int32_t high) { return k <= high; }) &&
        LayerBoundHolds(m_lowVelocities, i, [v](int32_t low) { return low <= v; }) &&
        LayerBoundHolds(m_highVelocities, i, [v](int32_t high) { return v <= high; }))
      return i < m_layerValues.size() ? m_layerValues[i] : layer;
  }
  return -1;
}

// The incoming zone is ignored and the looked-up value takes its place; the other arguments pass
// through unchanged. Without an output connector the notice ends here, as in the three methods
// below.
void CInstVoiceFilterLayer::L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t,
                                         IVoices* voices, int) {
  if (CConnectorOut* out = GetOutputAt(VflOut::kVoices))
    out->L2R_VoiceNew(id, voice, note, velocity, LayerValue(note, velocity), voices);
}

void CInstVoiceFilterLayer::L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t,
                                            int) {
  if (CConnectorOut* out = GetOutputAt(VflOut::kVoices))
    out->L2R_VoiceAttack(id, voice, note, velocity, LayerValue(note, velocity));
}

void CInstVoiceFilterLayer::L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t,
                                            int) {
  if (CConnectorOut* out = GetOutputAt(VflOut::kVoices))
    out->L2R_VoiceUpdate(id, voice, note, velocity, LayerValue(note, velocity));
}

void CInstVoiceFilterLayer::L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t,
                                             int) {
  if (CConnectorOut* out = GetOutputAt(VflOut::kVoices))
    out->L2R_VoiceRelease(id, voice, note, velocity, LayerValue(note, velocity));
}
