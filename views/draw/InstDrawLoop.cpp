/*
 * Repeats the draw call for the chain behind it, storing the loop value in m_value before each
 * pass so that R2L_GetFloat can answer with it while that pass draws.
 */
#include "views/draw/InstDrawLoop.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"

CInstDrawLoop::CInstDrawLoop(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstDrawLoop::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                                   const Gdiplus::RectF* clip) {
  namespace In = DrawLoopPins::In;
  const float start = GetInput(In::kStart)->GetFloat(NewTriggerId());
  const float step = GetInput(In::kStep)->GetFloat(NewTriggerId());
  const float end = GetInput(In::kEnd)->GetFloat(NewTriggerId());
  const ViewDrawContext c{stamp, g, x, y, scale, i, clip};
  CConnectorOut* value = GetOutputAt(DrawLoopPins::Out::kValue);
  int passes = 0;
  // Start 0, step 1, end 3 gives 0, 1 and 2. A zero step gives no pass.
  for (float v = start; v < end && step != 0.0f; v += step) {
    m_value = v;
    // Fired after m_value is set, so a listener that reads back gets the new value.
    if (value) value->Trigger(NewTriggerId());
    viewchain::PassDraw(this, c);
    if (++passes >= kMaxPasses) break;
  }
}

float CInstDrawLoop::R2L_GetFloat(TriggerId, int) { return m_value; }
