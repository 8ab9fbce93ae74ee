/*
 * Converts colours on demand. A trigger is only passed on to the outputs; the conversion runs when
 * an output is pulled, and reads the inputs afresh at that time. Colours are returned as a pointer
 * to the component's m_result, so the next pull overwrites the earlier answer.
 */
#include "views/values/ColorConversions.h"

#include <cstdio>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "theme/drawing/DrawingMath.h"
#include "views/values/ValueTextHelpers.h"

namespace {


void TriggerAllColorOutputs(CInst* inst, TriggerId id) {
  for (int o = 0; o < inst->GetOutputCount(); ++o)
    if (CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(o))) out->Trigger(id);
}

// A missing connector counts as 0, so the callers need no special case for it.
int32_t PullColorInt(CInst* inst, int input, TriggerId id) {
  CConnectorIn* in = inst->GetInput(input);
  return in ? in->GetInt(id) : 0;
}

}  // namespace

// The hue gives each channel a weight, saturation mixes the weights with white, and value scales
// the outcome. For hue 30 with saturation and value 255 the weights are 1.5 (capped to 1), 0.5 and
// 0, so the channels are 255, 127 and 0 and the result is 0xFFFF7F00.
uint32_t HsvToArgb(int32_t hue, int32_t saturation, int32_t value) {
  const float s = static_cast<float>(saturation) / 255.0f;
  const float v = static_cast<float>(value) / 255.0f;
  // Held in 64 bits because negating the lowest 32-bit hue would overflow an int32_t.
  int64_t h = hue;
  // Whole turns first, so that a huge hue needs no long loop; 360 stays 360.
  if (h < 0) h += (-h / 360 + 1) * 360;
  // Taking 1 off before the division leaves exact multiples at 360: 720 becomes 360, while 725
  // becomes 5. Hues 0 and 360 both weigh as pure red.
  if (h > 360) h -= ((h - 1) / 360) * 360;
  const float hf = static_cast<float>(h);
  float w[3];
  if (h < 120) {
    w[0] = (120.0f - hf) / 60.0f, w[1] = hf / 60.0f, w[2] = 0.0f;
  } else if (h < 240) {
    w[0] = 0.0f, w[1] = (240.0f - hf) / 60.0f, w[2] = (hf - 120.0f) / 60.0f;
  } else {
    w[0] = (hf - 240.0f) / 60.0f, w[1] = 0.0f, w[2] = (360.0f - hf) / 60.0f;
  }
  uint32_t channels[3];
  for (int c = 0; c < 3; ++c) {
    // The raw weight reaches 2 at a primary hue, so the cap holds that channel full for 60 degrees
    // on either side.
    const float weight = w[c] > 1.0f ? 1.0f : w[c];
    // With saturation 0 the weight drops out and all channels are equal, a grey. Inputs above 255
    // can take the level out of range: saturation 0 and value 510 give 510, which the mask below
    // turns into 254.
    const float level = (weight * s + (1.0f - s)) * v * 255.0f;
    // Truncated toward zero, low 8 bits kept (through 64 bits so large values wrap, not overflow).
    const int64_t whole = (level > -9.2e18f && level < 9.2e18f) ? static_cast<int64_t>(level) : 0;
    channels[c] = static_cast<uint32_t>(whole) & 0xFFu;
  }
  return 0xFF000000u | channels[0] << 16 | channels[1] << 8 | channels[2];
}

// --- CInstColorToHSV -----------------------------------------------------------------------------

CInstColorToHSV::CInstColorToHSV(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

bool CInstColorToHSV::PullHsv(TriggerId id, int32_t hsv[3]) {
  CConnectorIn* in = GetInput(ColorToHsvPins::In::kColour);
  const ARGBValue* colour = in ? in->GetColor(id) : nullptr;
  if (!colour) return false;
  RgbToHsv(*colour, hsv[0], hsv[1], hsv[2]);
  return true;
}

int32_t CInstColorToHSV::R2L_GetInt(TriggerId id, int i) {
  using namespace ColorToHsvPins::Out;
  // The text output has no number to give, so it answers 0 here, as does an input without a
  // colour.
  if (i != kHue && i != kSaturation && i != kValue) return 0;
  int32_t hsv[3];
  if (!PullHsv(id, hsv)) return 0;
  // Relies on the hue, saturation and value pins being consecutive: kSaturation is 2 and kHue is
  // 1, so it reads hsv[1].
  return hsv[i - kHue];
}

CString CInstColorToHSV::R2L_GetString(TriggerId id, int i) {
  if (i != ColorToHsvPins::Out::kText) return CString();
  int32_t hsv[3];
  if (!PullHsv(id, hsv)) return CString();
  // Large enough for any three values: 11 characters each at most, two commas and the terminator
  // make 36.
  char text[48];
  std::snprintf(text, sizeof text, "%d,%d,%d", hsv[0], hsv[1], hsv[2]);
  return CString(text);
}

void CInstColorToHSV::L2R_TriggerId(TriggerId id, int) { TriggerAllColorOutputs(this, id); }

// --- CInstHSVToColor -----------------------------------------------------------------------------

CInstHSVToColor::CInstHSVToColor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

ARGBValue* CInstHSVToColor::R2L_GetColor(TriggerId id, int) {
  using namespace HsvToColorPins::In;
  CConnectorIn* textIn = GetInput(kText);
  const CString text = textIn ? textIn->GetString(id) : CString();
  int32_t h, s, v;
  const std::vector<CString> pieces = text.IsEmpty() ? std::vector<CString>() : SplitCommaList(text);
  // Exactly three pieces override the numeric inputs. Any other count, or an empty text, falls
  // back to the three separate pins, which are not pulled otherwise.
  if (pieces.size() == 3) {
    h = LeadingDecimalInt(pieces[0]);
    s = LeadingDecimalInt(pieces[1]);
    v = LeadingDecimalInt(pieces[2]);
  } else {
    h = PullColorInt(this, kHue, id);
    s = PullColorInt(this, kSaturation, id);
    v = PullColorInt(this, kValue, id);
  }
  m_result = HsvToArgb(h, s, v);
  return &m_result;
}

void CInstHSVToColor::L2R_TriggerId(TriggerId id, int) {
  if (CConnectorOut* out = GetOutputAt(HsvToColorPins::Out::kColour)) out->Trigger(id);
}

// --- CInstColorToInt -----------------------------------------------------------------------------

CInstColorToInt::CInstColorToInt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

int32_t CInstColorToInt::R2L_GetInt(TriggerId id, int i) {
  using namespace ColorToIntPins::Out;
  if (i < kAlpha || i > kBlue) return 0;
  CConnectorIn* in = GetInput(ColorToIntPins::In::kColour);
  const ARGBValue* colour = in ? in->GetColor(id) : nullptr;
  if (!colour) return 0;
  // The pin order matches the byte order from the top: kAlpha shifts by 24 and kBlue by 0. For
  // 0x80FF4020, kRed shifts by 16 and gives 255.
  return static_cast<int32_t>((*colour >> (8 * (kBlue - i))) & 0xFFu);
}

void CInstColorToInt::L2R_TriggerId(TriggerId id, int) { TriggerAllColorOutputs(this, id); }

// --- CInstIntToColor -----------------------------------------------------------------------------

CInstIntToColor::CInstIntToColor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

ARGBValue* CInstIntToColor::R2L_GetColor(TriggerId id, int) {
  using namespace IntToColorPins::In;
  // Each channel is cut to its low 8 bits so that it cannot spill into its neighbours: 256 becomes
  // 0 and -1 becomes 255.
  const uint32_t a = static_cast<uint32_t>(PullColorInt(this, kAlpha, id)) & 0xFFu;
  const uint32_t r = static_cast<uint32_t>(PullColorInt(this, kRed, id)) & 0xFFu;
  const uint32_t g = static_cast<uint32_t>(PullColorInt(this, kGreen, id)) & 0xFFu;
  const uint32_t b = static_cast<uint32_t>(PullColorInt(this, kBlue, id)) & 0xFFu;
  m_result = a << 24 | r << 16 | g << 8 | b;
  return &m_result;
}

void CInstIntToColor::L2R_TriggerId(TriggerId id, int) {
  if (CConnectorOut* out = GetOutputAt(IntToColorPins::Out::kColour)) out->Trigger(id);
}
