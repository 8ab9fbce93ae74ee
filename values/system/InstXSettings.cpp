/*
 * Offers six settings in a list and answers the chosen one's value. A selection goes to the base
 * class and then fires the output; the receiver pulls it as float or int, and both ways read the
 * engine or the ASIO values through CurrentValue at that moment.
 */
#include "values/system/InstXSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineAudio.h"
#include "engine/core/EngineServices.h"
#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"

namespace {

namespace XsOut = XSettingsPins::Out;

}  // namespace

CInstXSettings::CInstXSettings(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOptionSelector(typeId, synth, parent, x, y) {
  // The texts must keep the order of the Option enum, because the selected index is compared with
  // its values.
  Options() = {"Default Zoom Level",      "Sample Rate",          "ASIO Frames Prefered Size",
               "ASIO Frames Min Size",    "ASIO Frames Max Size", "ASIO Frames Granularity"};
}

CString CInstXSettings::GetNoOptionsText() { return "<no devices>"; }

float CInstXSettings::GetRowsHeight() {
  // Sets a minimum height that grows with the outputs: one output gives 2 * 1 + 3 = 5.
  return std::max(CInstOptionSelector::GetRowsHeight(), 2.0f * static_cast<float>(GetOutputCount()) + 3.0f);
}

void CInstXSettings::Select(int32_t position, int notify) {
  // The base class goes first, so a pull caused by the firing finds the new selection.
  CInstOptionSelector::Select(position, notify);
  FireOutput(this, XsOut::kValue, NewTriggerId());
}

double CInstXSettings::CurrentValue() {
  const int32_t chosen = GetSelectedIndex();
  // The zoom level is a constant and is answered before the engine test, so it works without an
  // engine.
  if (chosen == kDefaultZoom) return kDefaultZoomLevel;
  if (chosen < kSampleRate || chosen > kAsioGranularity || !GetEngine()) return 0.0;
  switch (chosen) {
    case kSampleRate:
      return GetEngine()->GetSampleRate();
    case kAsioPreferredSize:
      return GetAsioPreferredBufferSize();
    case kAsioMinSize:
      return GetAsioMinBufferSize();
    case kAsioMaxSize:
      return GetAsioMaxBufferSize();
    default:
      return GetAsioBufferGranularity();
  }
}

float CInstXSettings::R2L_GetFloat(TriggerId, int i) {
  return i == XsOut::kValue ? static_cast<float>(CurrentValue()) : 0.0f;
}

int32_t CInstXSettings::R2L_GetInt(TriggerId, int i) {
  if (i != XsOut::kValue) return 0;
  const double value = CurrentValue();
  // Converting NaN or infinity to an integer is undefined, so those give 0. Fractions are cut
  // toward zero: 44100.7 gives 44100.
  return std::isfinite(value) ? static_cast<int32_t>(std::trunc(value)) : 0;
}
