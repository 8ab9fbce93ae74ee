/*
 * Finds regions within two colour bounds through the shim. Process reads the bounds and the
 * minimum area, has the shim fill the output image and a result record, and copies that record
 * into the members the getters answer from. The count decides whether the box is valid: at zero
 * the box reads as null.
 */
#include "io/vision/InstColorDetect.h"

#include "engine/component/ConnectorIn.h"
#include "io/base/IoPins.h"
#include "io/vision/VisionShim.h"

namespace CD = ColorDetectPins;

CInstColorDetect::CInstColorDetect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVProcessor(typeId, synth, parent, x, y) {}

AreaValue* CInstColorDetect::R2L_GetArea(TriggerId, int) { return m_count > 0 ? &m_box : nullptr; }

int32_t CInstColorDetect::R2L_GetInt(TriggerId, int o) {
  switch (o) {
    case CD::Out::kCount: return m_count;
    case CD::Out::kCentreX: return m_centreX;
    case CD::Out::kCentreY: return m_centreY;
    default: return 0;
  }
}

int CInstColorDetect::Process(CVisionImage& in, CVisionImage& out) {
  const TriggerId t = NewTriggerId();
  CConnectorIn* lowerIn = GetInput(CD::In::kLower);
  CConnectorIn* upperIn = GetInput(CD::In::kUpper);
  const FloatArray* lower = lowerIn ? lowerIn->GetFloatArray(t) : nullptr;
  const FloatArray* upper = upperIn ? upperIn->GetFloatArray(t) : nullptr;
  const int minArea = InInt(this, CD::In::kMinArea, t);
  // Cleared before the checks, so a missing or short bound, or an image with under three channels,
  // reads back as no regions.
  m_count = m_centreX = m_centreY = 0;
  if (!lower || !upper || lower->size() < 3 || upper->size() < 3 || in.Channels() < 3) return 0;
  // Just the first three values of each array count; longer arrays are accepted and the rest
  // ignored.
  const float l[3] = {(*lower)[0], (*lower)[1], (*lower)[2]};
  const float u[3] = {(*upper)[0], (*upper)[1], (*upper)[2]};
  const TwImage plainIn = in.Plain();
  TwImage plainOut = out.Plain();
  TwColorRegions found{};
  const int result = VisionShim().twcv_color_detect(&plainIn, l, u, minArea, &plainOut, &found);
  // The shim's error code goes to the caller with the count still zero and these outputs not
  // fired.
  if (result != 0) return result;
  m_count = found.count;
  m_box = AreaValue{};
  if (m_count > 0) {
    m_box = AreaValue(static_cast<float>(found.box[0]), static_cast<float>(found.box[1]),
                      static_cast<float>(found.box[2]), static_cast<float>(found.box[3]));
    m_centreX = found.centreX;
    m_centreY = found.centreY;
  }
  // Fired last, once the members hold the new result; the mask output is not among them.
  for (int o : {CD::Out::kBox, CD::Out::kCount, CD::Out::kCentreX, CD::Out::kCentreY}) FireOut(this, o, t);
  return 0;
}
