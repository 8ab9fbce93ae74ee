/*
 * Turns the view area of a chain into values and sets the size of the panel at its head. The two
 * value components ask up the chain on each pull and store no size for later use; when the area
 * changes they only trigger their outputs, so that receivers can pull again. The resize component
 * works in the other direction: it looks up the panel, writes the new rectangle and then requests
 * the repaints.
 */
#include "views/draw/InstViewArea.h"

#include <cmath>

#include "engine/core/EngineServices.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/ModuleEngine.h"
#include "engine/modules/InstModuleGui.h"
#include "platform/base/StringTable.h"

// --- View area ----------------------------------------------------------------------------------------

CInstViewArea::CInstViewArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
CInstViewArea::~CInstViewArea() = default;

// Drops the position: a view at (30, 40) of 200 by 100 is answered as (0, 0, 200, 100). The
// pointer refers to m_answer, which the next pull overwrites, so callers should copy what they
// need to keep. Null when the chain has no view area.
AreaValue* CInstViewArea::R2L_GetArea(TriggerId id, int) {
  const Gdiplus::RectF* view = viewchain::PassGetViewArea(this, id);
  if (!view) return nullptr;
  m_answer = Gdiplus::RectF(0.0f, 0.0f, view->Width, view->Height);
  return &m_answer;
}

void CInstViewArea::L2R_ViewAreaChanged(TriggerId, int) {
  if (CConnectorOut* out = GetOutputAt(ViewAreaPins::Out::kArea)) out->Trigger(NewTriggerId());
}

// --- View size -------------------------------------------------------------------------------------------

CInstViewSize::CInstViewSize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
CInstViewSize::~CInstViewSize() = default;

float CInstViewSize::R2L_GetFloat(TriggerId id, int i) {
  const Gdiplus::RectF* view = viewchain::PassGetViewArea(this, id);
  if (!view) return 0.0f;
  return i == ViewSizePins::Out::kWidth ? view->Width : view->Height;
}

// Both outputs fire, width first, even if just one of the two values has changed.
void CInstViewSize::L2R_ViewAreaChanged(TriggerId, int) {
  if (CConnectorOut* out = GetOutputAt(ViewSizePins::Out::kWidth)) out->Trigger(NewTriggerId());
  if (CConnectorOut* out = GetOutputAt(ViewSizePins::Out::kHeight)) out->Trigger(NewTriggerId());
}

// --- View resize -------------------------------------------------------------------------------------------

CInstViewResize::CInstViewResize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
bool CInstViewResize::TriggerOnLinkChange(int) { return false; }

void CInstViewResize::L2R_TriggerId(TriggerId, int i) {
  namespace In = ViewResizePins::In;
  if (i != In::kResize) return;
  const TriggerId id = NewTriggerId();
  CInstModuleGui* panel = viewchain::PassGetView(this, id);
  if (!panel) return;
  const float width = GetInput(In::kWidth)->GetFloat(id);
  const float height = GetInput(In::kHeight)->GetFloat(id);
  // Both values are checked before the panel is touched, so one bad value leaves width and height
  // alike unchanged.
  if (!std::isfinite(width) || !std::isfinite(height)) return;
  const Gdiplus::RectF r = panel->GetViewRect();
  panel->SetViewRect(false, Gdiplus::RectF(r.X, r.Y, width, height));
  // The size is set first, so that whatever handles this request already finds the new rectangle.
  if (CConnectorIn* in = panel->GetInput(0)) in->R2L_RedrawView(id);
  CInstCustom* module = panel->GetParent();
  IModuleEngine* engine = module ? GetModuleEngine(module->GetSynth()) : nullptr;
  // The engine comes from the panel's own module, and a redraw is queued there only if that module
  // belongs to the current one.
  if (engine && module->IsInCurrentModule()) engine->QueueViewRedraw(nullptr, Gdiplus::RectF(), 1);
}
