#include "audio/primitives/InstStreamDezip.h"

#include <cstdint>

#include "engine/core/EditStateData.h"
#include "engine/component/ConnectorIn.h"
#include "engine/core/EngineServices.h"
#include "platform/base/StringTable.h"

namespace {

// Truncation toward zero as the processor's conversion does it: out-of-range and NaN values give
// the integer indefinite value instead of undefined behaviour.
int32_t TruncateGlideBlocks(float value) {
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(value);
}
}  // namespace

CInstStreamDezip::CInstStreamDezip(int /*typeId*/, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstCustomPrimitive(kTypeId, synth, parent, x, y, kResourceId), ISampleRateListener(synth) {
  // Listening from the start, not only once inserted by the editor: a loaded plug-in's
  // de-zipper follows the host's sample-rate changes too.
  if (synth) ISampleRateListener::Register();
  UpdateGlideLength();
  QueueForRelink();
  AddToModuleNotifyList();
}

CInstStreamDezip::~CInstStreamDezip() { ISampleRateListener::Unregister(); }

int32_t CInstStreamDezip::GlideFrames(float milliseconds, float sampleRate) {
  const float t = milliseconds == 0.0f ? kDefaultMilliseconds : milliseconds;
  const float blocks = t * sampleRate / 128000.0f;
  // A shift of the 32-bit pattern, as the frame count is formed: no overflow of a signed shift.
  return static_cast<int32_t>(static_cast<uint32_t>(TruncateGlideBlocks(blocks)) << 7);
}

void CInstStreamDezip::OnRemove() {
  ISampleRateListener::Unregister();
  CInstCustomPrimitive::OnRemove();
}

void CInstStreamDezip::OnInsert() {
  CInstCustomPrimitive::OnInsert();
  ISampleRateListener::Register();
  UpdateGlideLength();
}

void CInstStreamDezip::RefreshLinks() {
  CInstCustomPrimitive::RefreshLinks();
  UpdateGlideLength();
}

void CInstStreamDezip::L2R_TriggerId(TriggerId id, int i) {
  CInstCustomPrimitive::L2R_TriggerId(id, i);
  if (i == DezipPins::In::kTime) UpdateGlideLength();
}

void CInstStreamDezip::UpdateGlideLength() {
  IEngineServices* engine = GetEngine();
  if (!CInstCustom::GetSynth() || !engine) return;
  CConnectorIn* time = GetInput(DezipPins::In::kTime);
  const float t = time ? time->GetFloat(NewTriggerId()) : 0.0f;
  CInst* box = FindChildByTypeRecursive(kEditBoxTypeId);
  if (!box) return;
  CEditStateData state(CString(FormatCLocale("%d", GlideFrames(t, engine->GetSampleRate())).c_str()));
  box->SetStateData(&state);
}
