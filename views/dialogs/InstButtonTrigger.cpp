/*
 * Fires one trigger output from two places: a click on the symbol's button and a press in the
 * properties panel.
 */
#include "views/dialogs/InstButtonTrigger.h"

#include "catalogue/GraphicsObj.h"
#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"

namespace {
constexpr int kDefaultCursor = -1;
}  // namespace

CInstButtonTrigger::CInstButtonTrigger(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstProperty(typeId, synth, parent, x, y) {}

void CInstButtonTrigger::OnMouseEvent(CGuiMouseEvent* event) {
  // A click starts a trigger pass of its own, hence the new id.
  if (event && event->kind == GMEK_LeftDown) GetOutputAt(ButtonTriggerPins::Out::kTrigger)->Trigger(NewTriggerId());
}

int CInstButtonTrigger::HitTestGui(Gdiplus::PointF point) {
  const CPrimitiveSymbol* symbol = GetSymbol();
  const CGraphicsObj* button = symbol ? symbol->FindGraphicsObj(GOID_TriggerPrimitiveButton) : nullptr;
  if (!button) return 0;
  const Gdiplus::RectF r = button->GetRect();
  // Right and bottom edges are excluded: a button at x 10 with width 20 takes 10 up to just under
  // 30.
  const bool inside = point.X >= r.X && point.X < r.X + r.Width && point.Y >= r.Y && point.Y < r.Y + r.Height;
  return inside ? kDefaultCursor : 0;
}

void CInstButtonTrigger::SetPropertyValue(int32_t requestId, int32_t) {
  // Fires under the caller's request id, and only while property items exist.
  if (GetPropertyItems()) GetOutputAt(ButtonTriggerPins::Out::kTrigger)->Trigger(requestId);
}

void CInstButtonTrigger::CreatePropertyModule() { BuildPropertyModule(kPropertyModuleId); }
