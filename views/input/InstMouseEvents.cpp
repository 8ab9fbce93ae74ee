/*
 * Mouse events come in as one shared CGuiMouseEvent pointer and are handed on from output to
 * input, so a kind or flag that one component writes is seen by those after it and, once the call
 * returns, by those before it. Components with values of their own store them first and then fire
 * outputs, and the receivers pull the values back through the R2L getters. The mouse area filters
 * events by position, and the capture component rewrites their kind while a drag runs. A component
 * that uses an event up sets handled, which an enclosing mouse area turns into stop.
 */
#include "views/input/InstMouseEvents.h"

#include <cmath>
#include <limits>

#include "engine/core/EngineEditor.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/ui/window/Window.h"
#include "views/base/InstViewBase.h"

namespace mouseinput {

// Two areas that touch never both claim a point: with X = 2 and Width = 3, x = 2 is inside and x =
// 5 is not. A zero width or height contains nothing.
bool Inside(const Gdiplus::RectF& area, float x, float y) {
  return area.X <= x && x < area.X + area.Width && area.Y <= y && y < area.Y + area.Height;
}

void TakeMouse(CInst* inst) {
  // The engine may have no editor; the request still goes up input 0 then.
  if (IEngineEditor* editor = GetEngineEditor(inst->GetEngine())) {
    editor->SetCaptureHolder(inst);
    editor->AddMouseUpWaiter(inst);
  }
  if (CConnectorIn* in = inst->GetInput(0)) in->R2L_CaptureMouse(inst->NewTriggerId());
}

// Undoes TakeMouse step by step, with a fresh id for the release.
void GiveBackMouse(CInst* inst) {
  if (IEngineEditor* editor = GetEngineEditor(inst->GetEngine())) {
    editor->SetCaptureHolder(nullptr);
    editor->RemoveMouseUpWaiter(inst);
  }
  if (CConnectorIn* in = inst->GetInput(0)) in->R2L_ReleaseMouse(inst->NewTriggerId());
}

void Fire(CInst* inst, int output, TriggerId id) {
  if (CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(output))) out->Trigger(id);
}

void Fire(CInst* inst, int output) { Fire(inst, output, inst->NewTriggerId()); }

// Examples: 2.9 gives 2, -2.9 gives -2, 3e9 gives 2147483647.
int32_t TruncateToInt(float value) {
  // NaN must go first: each comparison below is false for it, and it would reach a cast that is
  // undefined for NaN.
  if (std::isnan(value)) return 0;
  // A double holds both int limits exactly, while a float would round 2147483647 up to 2147483648.
  const double t = std::trunc(static_cast<double>(value));
  if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

}  // namespace mouseinput

namespace {

// The Area on an input, pulled with the id; false without one.
bool PullArea(CInst* inst, int input, TriggerId id, Gdiplus::RectF* area) {
  CConnectorIn* in = inst->GetInput(input);
  const AreaValue* value = in ? in->R2L_GetArea(id) : nullptr;
  // A missing input and an input that yields no Area look the same to callers, and *area is left
  // untouched in both cases.
  if (!value) return false;
  *area = *value;
  return true;
}

// Replaces each backslash followed by the letter n with one newline character, so a tooltip typed
// on one line can show several. Other backslashes are copied as they are, including one at the
// very end.
CString ExpandLineBreaks(const CString& text) {
  std::string s(text.GetString());
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      // Skips the n, which is already covered by the newline.
      ++i;
    } else {
      out += s[i];
    }
  }
  return CString(out.c_str());
}

}  // namespace

// --- Mouse area --------------------------------------------------------------------------------------

CInstMouseArea::CInstMouseArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

// The area keeps no capture state; both requests are handed on with the id they came with.
void CInstMouseArea::R2L_CaptureMouse(TriggerId id, CLink*, int) { viewchain::PassCaptureMouse(this, id); }
int32_t CInstMouseArea::R2L_ReleaseMouse(TriggerId id, int) { return viewchain::PassReleaseMouse(this, id); }

CMousePositionInfo* CInstMouseArea::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int) {
  namespace P = MouseAreaPins;
  // What is linked behind the area answers first, and its answer wins even where the point lies
  // outside this Area.
  if (CConnectorOut* out = GetOutputAt(P::Out::kMouse))
    if (CMousePositionInfo* below = out->L2R_GetMousePositionInfo(id, point)) return below;
  Gdiplus::RectF area;
  if (!PullArea(this, P::In::kArea, id, &area)) return nullptr;
  // Hit queries count the edges as inside.
  if (!(area.X <= point.X && point.X <= area.X + area.Width && area.Y <= point.Y && point.Y <= area.Y + area.Height))
    return nullptr;
  CConnectorIn* tip = GetInput(P::In::kTooltip);
  // The answer lives in a member because a pointer to it is returned; the next query that gets
  // this far overwrites it.
  m_hit.cursor = 0;
  m_hit.tooltip = ExpandLineBreaks(tip ? tip->GetString(id) : CString());
  return AsPositionInfo(&m_hit);
}

// Moves and the capture end skip the Area test, so components behind the area also learn that the
// pointer has left and a drag can end outside. Other kinds are passed on only when they fall
// inside the Area.
void CInstMouseArea::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  namespace P = MouseAreaPins;
  if (!event) return;
  CConnectorOut* out = GetOutputAt(P::Out::kMouse);
  switch (event->kind) {
    case GMEK_CaptureEnd:
    case GMEK_Move:
    case GMEK_CapturedMove:
      // For these kinds only handling that took place before the event got here counts, since the
      // test comes before the event is passed on.
      if (event->handled) event->stop = true;
      if (!out) return;
      // The kind is read again after this call. A capturing CInstMouseCapture behind the output
      // has by then rewritten it to GMEK_Move in place, and the extra move below is not sent.
      out->L2R_TriggerId3(id, event);
      if (event->kind == GMEK_CapturedMove) {
        // Components that follow plain moves see the drag as moves; what they do to the copy's
        // flags stays with the copy.
        CGuiMouseEvent copy(*event);
        copy.kind = GMEK_Move;
        // A CInstMouseMove accepts both kinds, so when linked directly it is reached twice for one
        // drag step.
        out->L2R_TriggerId3(id, &copy);
      }
      return;
    default: {
      Gdiplus::RectF area;
      if (!PullArea(this, P::In::kArea, id, &area)) return;
      if (!mouseinput::Inside(area, event->position.X, event->position.Y)) return;
      if (out) out->L2R_TriggerId3(id, event);
      // Must follow the call above, because the receivers set handled during it.
      if (event->handled) event->stop = true;
      return;
    }
  }
}

// --- Mouse capture ------------------------------------------------------------------------------------

CInstMouseCapture::CInstMouseCapture(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

void CInstMouseCapture::L2R_TriggerId(TriggerId id, int i) {
  namespace P = MouseCapturePins;
  // One trigger can arrive over several paths with the same id; only its first arrival counts. The
  // id is shared by both inputs, so capture and release under one id do whichever comes first.
  if (id == m_lastId) return;
  m_lastId = id;
  IEngineEditor* editor = GetEngineEditor(GetEngine());
  if (i == P::In::kCapture) {
    m_capturing = 1;
    if (editor) editor->CaptureMouse();
    mouseinput::TakeMouse(this);
  } else if (i == P::In::kRelease) {
    WindowSystem::Instance().ReleaseCapture();
    mouseinput::GiveBackMouse(this);
    // Cleared last, so an event that arrives during the release calls is still translated.
    m_capturing = 0;
  }
}

// Rewrites the kind in the sender's event, not in a copy. A CInstMouseLUp behind it can therefore
// react to the end of a drag, which it would ignore as GMEK_CaptureEnd.
void CInstMouseCapture::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  if (!event) return;
  if (m_capturing) {
    if (event->kind == GMEK_CapturedMove) event->kind = GMEK_Move;
    else if (event->kind == GMEK_CaptureEnd) event->kind = GMEK_LeftUp;
  }
  if (CConnectorOut* out = GetOutputAt(MouseCapturePins::Out::kMouse)) out->L2R_TriggerId3(id, event);
}

// --- One-event components -------------------------------------------------------------------------------

CInstMouseOneEvent::CInstMouseOneEvent(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int kindA,
                                       int kindB, int nameId, int helpId, bool takesEvent)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)),
      m_kindA(kindA), m_kindB(kindB), m_nameId(nameId), m_helpId(helpId), m_takesEvent(takesEvent) {}
CString CInstMouseOneEvent::GetTypeName() { return LoadResString(m_nameId).c_str(); }
CString CInstMouseOneEvent::GetTypeHelp() { return LoadResString(m_helpId).c_str(); }

float CInstMouseOneEvent::R2L_GetFloat(TriggerId, int i) {
  if (i == MouseClickPins::Out::kX) return m_x;
  if (i == MouseClickPins::Out::kY) return m_y;
  return 0.0f;
}

// Both coordinates are stored before the first output fires, so a receiver triggered by X that
// also pulls Y gets the new pair. The trigger comes last.
void CInstMouseOneEvent::L2R_TriggerId3(TriggerId, CGuiMouseEvent* event, int) {
  namespace Out = MouseClickPins::Out;
  if (!event || (event->kind != m_kindA && event->kind != m_kindB)) return;
  m_x = event->position.X;
  m_y = event->position.Y;
  mouseinput::Fire(this, Out::kX);
  mouseinput::Fire(this, Out::kY);
  // False for CInstMouseMove, which has no trigger output and leaves the event unhandled for
  // others.
  if (m_takesEvent) {
    mouseinput::Fire(this, Out::kTrigger);
    event->handled = true;
  }
}

CInstMouseLDown::CInstMouseLDown(int t, CSynth* s, CInstCustom* p, int x, int y)
    : CInstMouseOneEvent(t, s, p, x, y, GMEK_LeftDown, GMEK_LeftDown, 23563, 23562, true) {}
CInstMouseLUp::CInstMouseLUp(int t, CSynth* s, CInstCustom* p, int x, int y)
    : CInstMouseOneEvent(t, s, p, x, y, GMEK_LeftUp, GMEK_LeftUp, 23565, 23564, true) {}
CInstMouseRDown::CInstMouseRDown(int t, CSynth* s, CInstCustom* p, int x, int y)
    : CInstMouseOneEvent(t, s, p, x, y, GMEK_RightDown, GMEK_RightDown, 23577, 23576, true) {}
CInstMouseRUp::CInstMouseRUp(int t, CSynth* s, CInstCustom* p, int x, int y)
    : CInstMouseOneEvent(t, s, p, x, y, GMEK_RightUp, GMEK_RightUp, 23579, 23578, true) {}
CInstMouseLDoubleClick::CInstMouseLDoubleClick(int t, CSynth* s, CInstCustom* p, int x, int y)
    : CInstMouseOneEvent(t, s, p, x, y, GMEK_LeftDoubleClick, GMEK_LeftDoubleClick, 23561, 23560, true) {}
CInstMouseRDoubleClick::CInstMouseRDoubleClick(int t, CSynth* s, CInstCustom* p, int x, int y)
    : CInstMouseOneEvent(t, s, p, x, y, GMEK_RightDoubleClick, GMEK_RightDoubleClick, 23575, 23574, true) {}
// The second kind keeps the coordinates following the pointer during a drag.
CInstMouseMove::CInstMouseMove(int t, CSynth* s, CInstCustom* p, int x, int y)
    : CInstMouseOneEvent(t, s, p, x, y, GMEK_Move, GMEK_CapturedMove, 23567, 23566, false) {}

int32_t CInstMouseMove::R2L_GetInt(TriggerId id, int i) { return mouseinput::TruncateToInt(R2L_GetFloat(id, i)); }

// --- Mouse over -----------------------------------------------------------------------------------------------

CInstMouseOver::CInstMouseOver(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
bool CInstMouseOver::R2L_GetBoolean(TriggerId, int) { return m_over != 0; }

// Other kinds of event leave the state alone, and the event is never marked as handled.
void CInstMouseOver::L2R_TriggerId3(TriggerId, CGuiMouseEvent* event, int) {
  if (!event || (event->kind != GMEK_Move && event->kind != GMEK_CapturedMove)) return;
  const uint8_t before = m_over;
  Gdiplus::RectF area;
  // Without an Area the last state stays, so nothing fires.
  if (PullArea(this, MouseOverPins::In::kArea, NewTriggerId(), &area))
    m_over = mouseinput::Inside(area, event->position.X, event->position.Y) ? 1 : 0;
  // Ten moves inside the Area fire once, at the first.
  if (m_over != before) mouseinput::Fire(this, MouseOverPins::Out::kOver);
}

// --- Wheel ------------------------------------------------------------------------------------------------------

CInstMouseWheel::CInstMouseWheel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
float CInstMouseWheel::R2L_GetFloat(TriggerId, int i) { return i == MouseWheelPins::Out::kWheel ? m_wheel : 0.0f; }
// Part of a notch is lost here: 0.5 reads as 0 and -1.5 as -1.
int32_t CInstMouseWheel::R2L_GetInt(TriggerId id, int i) { return mouseinput::TruncateToInt(R2L_GetFloat(id, i)); }

void CInstMouseWheel::L2R_TriggerId3(TriggerId, CGuiMouseEvent* event, int) {
  if (!event || (event->kind != GMEK_Wheel && event->kind != GMEK_CapturedWheel)) return;
  // Holds the latest event's amount, not a running sum; it is set before the output fires so that
  // receivers pull the new value.
  m_wheel = event->wheel;
  event->handled = true;
  mouseinput::Fire(this, MouseWheelPins::Out::kWheel);
}
