/*
 * Turns captured mouse moves into output values. Each drag runs through the same three events: a
 * left-down takes the mouse and records the start, captured moves update the values and fire the
 * outputs, and the capture end gives the mouse back. An active flag in each component keeps moves
 * from being used before a left-down has started a drag. The accumulating drags compute their
 * value from the start value and the whole travel since the start, not from step to step, so start
 * value and start point must always belong together. Pointer hiding and recentring are shared
 * through one helper.
 */
#include "views/input/InstMouseDrags.h"

#include "engine/core/EngineEditor.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/Pointer.h"
#include "views/input/InstMouseEvents.h"
#include "views/base/InstViewBase.h"

namespace {

// A missing input reads as 0. Every pull uses a fresh trigger id of its own.
float PullFloat(CInst* inst, int input) {
  CConnectorIn* in = inst->GetInput(input);
  return in ? in->GetFloat(inst->NewTriggerId()) : 0.0f;
}

int32_t PullInt(CInst* inst, int input) {
  CConnectorIn* in = inst->GetInput(input);
  return in ? in->GetInt(inst->NewTriggerId()) : 0;
}

// The maximum first, then the minimum: the minimum wins when the two cross.
float Clamp(float value, float minimum, float maximum) {
  // With a minimum of 5 and a maximum of 2, a value of 3 first drops to 2 and is then raised to 5.
  if (value > maximum) value = maximum;
  if (value < minimum) value = minimum;
  return value;
}

}  // namespace

// --- Pointer during a drag ------------------------------------------------------------------------

void CDragCursor::Hide(CInst* inst, int modeInput) {
  // The position is saved before the pointer is hidden and in every mode. The mode is kept for the
  // whole drag, so a change at the input meanwhile cannot separate the hide from its matching
  // show.
  GetCursorPos(&m_saved);
  m_mode = PullInt(inst, modeInput);
  if (m_mode != 0) ShowCursor(false);
}

void CDragCursor::Unhide() {
  if (m_mode != 0) {
    ShowCursor(true);
    if (m_mode == 1) SetCursorPos(m_saved.x, m_saved.y);
  }
  // Back to 0, so that a second call does nothing. Windows counts ShowCursor calls, and an extra
  // show would leave the count one too high.
  m_mode = 0;
}

bool CDragCursor::RecentreAtEdge(const CRect& workArea, bool horizontal, bool vertical) {
  if (m_mode != 1) return false;
  CPoint p;
  GetCursorPos(&p);
  // The right and bottom edges of a rectangle lie just outside it, so the pointer never reaches
  // them exactly; the margin makes the test fire earlier. With right at 1920 it answers from x =
  // 1916 on, and with left at 0 from x = 0 down. Only the axes the caller drags along are tested.
  const bool atEdge = (horizontal && (p.x <= workArea.left || p.x > workArea.right - 5)) ||
                      (vertical && (p.y <= workArea.top || p.y > workArea.bottom - 5));
  if (!atEdge) return false;
  // Returns to the place saved when the drag began. The caller must then take its current value as
  // the new start value, because the travel begins again near zero.
  SetCursorPos(m_saved.x, m_saved.y);
  return true;
}

// --- Plain drag -------------------------------------------------------------------------------------

CInstMouseDrag::CInstMouseDrag(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

bool CInstMouseDrag::R2L_GetBoolean(TriggerId, int i) {
  return i == MouseDragPins::Out::kDragging && m_dragging != 0;
}
float CInstMouseDrag::R2L_GetFloat(TriggerId, int i) {
  if (i == MouseDragPins::Out::kX) return m_x;
  if (i == MouseDragPins::Out::kY) return m_y;
  return 0.0f;
}
int32_t CInstMouseDrag::R2L_GetInt(TriggerId id, int i) { return mouseinput::TruncateToInt(R2L_GetFloat(id, i)); }

void CInstMouseDrag::L2R_TriggerId3(TriggerId, CGuiMouseEvent* event, int) {
  namespace Out = MouseDragPins::Out;
  if (!event) return;
  if (event->kind == GMEK_LeftDown && !m_dragging) {
    event->handled = true;
    m_x = event->position.X;
    m_y = event->position.Y;
    mouseinput::TakeMouse(this);
    m_dragging = 1;
    // The position and the flag are already set here, so receivers that pull during these triggers
    // see the running drag.
    for (int out : {Out::kX, Out::kY, Out::kDragging, Out::kTrigger}) mouseinput::Fire(this, out);
    m_cursor.Hide(this, MouseDragPins::In::kCursorMode);
  } else if (event->kind == GMEK_CapturedMove && m_dragging) {
    event->handled = true;
    m_x = event->position.X;
    m_y = event->position.Y;
    for (int out : {Out::kX, Out::kY, Out::kTrigger}) mouseinput::Fire(this, out);
  } else if (event->kind == GMEK_CaptureEnd) {
    mouseinput::GiveBackMouse(this);
    // Cleared before the outputs fire, so that a pull from the dragging output already answers
    // false.
    m_dragging = 0;
    mouseinput::Fire(this, Out::kDragging);
    mouseinput::Fire(this, Out::kTrigger);
    m_cursor.Unhide();
  }
}

// --- Absolute drag ------------------------------------------------------------------------------------

CInstMouseDragAbs::CInstMouseDragAbs(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

float CInstMouseDragAbs::R2L_GetFloat(TriggerId, int i) {
  if (i == MouseDragAbsPins::Out::kX) return m_x;
  if (i == MouseDragAbsPins::Out::kY) return m_y;
  return 0.0f;
}
int32_t CInstMouseDragAbs::R2L_GetInt(TriggerId id, int i) { return mouseinput::TruncateToInt(R2L_GetFloat(id, i)); }

void CInstMouseDragAbs::L2R_TriggerId3(TriggerId, CGuiMouseEvent* event, int) {
  if (!event) return;
  IEngineEditor* editor = GetEngineEditor(GetEngine());
  // Starts only while no component holds the capture, so it does not take a drag away from another
  // one.
  if (event->kind == GMEK_LeftDown && !m_active && !(editor && editor->GetCaptureHolder())) {
    // Without the capture the panel would route no drag moves here.
    m_active = 1;
    mouseinput::TakeMouse(this);
  } else if (event->kind == GMEK_CapturedMove && m_active) {
    m_x = event->position.X;
    m_y = event->position.Y;
    mouseinput::Fire(this, MouseDragAbsPins::Out::kX);
    mouseinput::Fire(this, MouseDragAbsPins::Out::kY);
    // Asks the view chain on the Mouse input for a repaint after each move, since this component
    // draws nothing itself.
    if (CConnectorIn* in = GetInput(MouseDragAbsPins::In::kMouse)) in->R2L_RedrawView(NewTriggerId());
  } else if (event->kind == GMEK_CaptureEnd) {
    // The mouse is given back only if this component took it; a capture end that belongs to
    // another drag just leaves the flag at 0.
    if (m_active) mouseinput::GiveBackMouse(this);
    m_active = 0;
  }
}

// --- One accumulated value ------------------------------------------------------------------------------

CInstMouseDragAcu::CInstMouseDragAcu(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool vertical)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)), m_vertical(vertical) {}
CString CInstMouseDragAcu::GetTypeName() { return LoadResString(m_vertical ? 23559 : 23555).c_str(); }
CString CInstMouseDragAcu::GetTypeHelp() { return LoadResString(m_vertical ? 23558 : 23554).c_str(); }
CInstMouseDragAcuX::CInstMouseDragAcuX(int t, CSynth* s, CInstCustom* p, int x, int y)
    : CInstMouseDragAcu(t, s, p, x, y, false) {}
CInstMouseDragAcuY::CInstMouseDragAcuY(int t, CSynth* s, CInstCustom* p, int x, int y)
    : CInstMouseDragAcu(t, s, p, x, y, true) {}

// Only the value is stored. Start values, scale and dragging flag belong to a running drag and are
// set again at the next left-down.
void CInstMouseDragAcu::LoadState(CArchive& ar, int) { ar >> m_value; }
void CInstMouseDragAcu::SaveState(CArchive& ar) { ar << m_value; }

bool CInstMouseDragAcu::R2L_GetBoolean(TriggerId, int i) {
  return i == MouseDragAcuPins::Out::kDragging && m_dragging != 0;
}
float CInstMouseDragAcu::R2L_GetFloat(TriggerId, int i) { return i == MouseDragAcuPins::Out::kValue ? m_value : 0.0f; }
int32_t CInstMouseDragAcu::R2L_GetInt(TriggerId id, int i) { return mouseinput::TruncateToInt(R2L_GetFloat(id, i)); }

void CInstMouseDragAcu::L2R_TriggerId(TriggerId id, int i) {
  namespace In = MouseDragAcuPins::In;
  // A trigger id that was just handled is ignored. The value output below passes the same id on,
  // so a link that leads back to this component ends here instead of looping.
  if (id == m_lastId) return;
  m_lastId = id;
  if (i != In::kSetValue) return;
  const float minimum = PullFloat(this, In::kMinimum);
  const float maximum = PullFloat(this, In::kMaximum);
  // The set value passes through the same limits as a drag, so it cannot place the value outside
  // the range.
  m_value = Clamp(PullFloat(this, In::kSetValue), minimum, maximum);
  mouseinput::Fire(this, MouseDragAcuPins::Out::kValue, id);
}

// The value is the start value plus travel times scale, then clamped. From 0.5 with a scale of
// 0.01, 20 units of travel give 0.7, or 0.6 if that is the maximum. As travel counts from the
// start point, an overshoot has to be taken back first: at 15 units the result is 0.65 and still
// clamps to 0.6, at 5 units it is 0.55.
void CInstMouseDragAcu::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  namespace In = MouseDragAcuPins::In;
  namespace Out = MouseDragAcuPins::Out;
  if (!event) return;
  if (event->kind == GMEK_LeftDown && !m_dragging) {
    // Read once at the left-down and used for the edge test throughout the drag.
    m_workArea = GetMonitorWorkArea(nullptr);
    if (IEngineEditor* editor = GetEngineEditor(GetEngine())) {
      editor->SetCaptureHolder(this);
      editor->AddMouseUpWaiter(this);
    }
    m_startValue = m_value;
    m_scale = PullFloat(this, In::kScale);
    m_startPosition = Along(*event);
    event->handled = true;
    if (CConnectorIn* in = GetInput(In::kMouse)) in->R2L_CaptureMouse(NewTriggerId());
    // Set before the dragging output fires, so that a pull during the trigger reads true.
    m_dragging = 1;
    mouseinput::Fire(this, Out::kDragging, id);
    m_cursor.Hide(this, In::kCursorMode);
  } else if (event->kind == GMEK_CapturedMove && m_dragging) {
    const float minimum = PullFloat(this, In::kMinimum);
    const float maximum = PullFloat(this, In::kMaximum);
    const float scale = PullFloat(this, In::kScale);
    if (scale != m_scale) {
      // A new scale applies from here: the value so far becomes the base, the start point stays.
      m_startValue = m_value;
      m_scale = scale;
    }
    const float travel = Along(*event) - m_startPosition;
    // Fires while the old value is still in place, so receivers can read it before it changes.
    mouseinput::Fire(this, Out::kBeforeMove);
    m_value = Clamp(travel * scale + m_startValue, minimum, maximum);
    // After a jump back to the start point the travel is about zero again, so the value reached
    // becomes the new base. From 0 with a scale of 1, a value of 300 at the edge becomes the base,
    // and 2 units further give 302; with the old base the value would fall back to 2.
    if (m_cursor.RecentreAtEdge(m_workArea, !m_vertical, m_vertical)) m_startValue = m_value;
    mouseinput::Fire(this, Out::kValue);
    mouseinput::Fire(this, Out::kAfterMove);
    event->handled = true;
  } else if (event->kind == GMEK_CaptureEnd && m_dragging) {
    mouseinput::GiveBackMouse(this);
    // The end repeats the whole move sequence with the value unchanged, then reports the end while
    // the dragging output still reads true.
    for (int out : {Out::kBeforeMove, Out::kValue, Out::kAfterMove, Out::kEnded}) mouseinput::Fire(this, out);
    event->handled = true;
    m_dragging = 0;
    mouseinput::Fire(this, Out::kDragging, id);
    m_cursor.Unhide();
  }
}

// --- Two accumulated values ---------------------------------------------------------------------------------

CInstMouseDragAcuXY::CInstMouseDragAcuXY(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

// X comes before Y, in the order SaveState writes them; changing one without the other would swap
// the values in stored data.
void CInstMouseDragAcuXY::LoadState(CArchive& ar, int) { ar >> m_valueX >> m_valueY; }
void CInstMouseDragAcuXY::SaveState(CArchive& ar) { ar << m_valueX << m_valueY; }

bool CInstMouseDragAcuXY::R2L_GetBoolean(TriggerId, int i) {
  return i == MouseDragAcuXYPins::Out::kDragging && m_dragging != 0;
}
float CInstMouseDragAcuXY::R2L_GetFloat(TriggerId, int i) {
  if (i == MouseDragAcuXYPins::Out::kValueX) return m_valueX;
  if (i == MouseDragAcuXYPins::Out::kValueY) return m_valueY;
  return 0.0f;
}
int32_t CInstMouseDragAcuXY::R2L_GetInt(TriggerId id, int i) { return mouseinput::TruncateToInt(R2L_GetFloat(id, i)); }

void CInstMouseDragAcuXY::L2R_TriggerId(TriggerId id, int i) {
  namespace In = MouseDragAcuXYPins::In;
  namespace Out = MouseDragAcuXYPins::Out;
  if (i == In::kSetX) {
    // Each axis remembers its own last id, so one trigger that reaches both set inputs sets both
    // values, while a repeat on the same input is dropped.
    if (id == m_lastIdX) return;
    m_lastIdX = id;
    const float minimum = PullFloat(this, In::kMinimumX);
    const float maximum = PullFloat(this, In::kMaximumX);
    m_valueX = Clamp(PullFloat(this, In::kSetX), minimum, maximum);
    mouseinput::Fire(this, Out::kValueX, id);
    mouseinput::Fire(this, Out::kBeforeMove, id);
  } else if (i == In::kSetY) {
    if (id == m_lastIdY) return;
    m_lastIdY = id;
    const float minimum = PullFloat(this, In::kMinimumY);
    const float maximum = PullFloat(this, In::kMaximumY);
    m_valueY = Clamp(PullFloat(this, In::kSetY), minimum, maximum);
    mouseinput::Fire(this, Out::kValueY, id);
    mouseinput::Fire(this, Out::kBeforeMove, id);
  }
}

// Works like the drag of one value, with a start point, start value, scale and range for each
// axis. Both axes share the capture, the pointer handling and the before and after triggers.
void CInstMouseDragAcuXY::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  namespace In = MouseDragAcuXYPins::In;
  namespace Out = MouseDragAcuXYPins::Out;
  if (!event) return;
  if (event->kind == GMEK_LeftDown && !m_dragging) {
    m_workArea = GetMonitorWorkArea(nullptr);
    if (IEngineEditor* editor = GetEngineEditor(GetEngine())) {
      editor->SetCaptureHolder(this);
      editor->AddMouseUpWaiter(this);
    }
    m_startValueX = m_valueX;
    m_startValueY = m_valueY;
    m_scaleX = PullFloat(this, In::kScaleX);
    m_scaleY = PullFloat(this, In::kScaleY);
    m_startX = event->position.X;
    m_startY = event->position.Y;
    event->handled = true;
    if (CConnectorIn* in = GetInput(In::kMouse)) in->R2L_CaptureMouse(NewTriggerId());
    m_dragging = 1;
    mouseinput::Fire(this, Out::kDragging, id);
    m_cursor.Hide(this, In::kCursorMode);
  } else if (event->kind == GMEK_CapturedMove && m_dragging) {
    const float minimumX = PullFloat(this, In::kMinimumX);
    const float minimumY = PullFloat(this, In::kMinimumY);
    const float maximumX = PullFloat(this, In::kMaximumX);
    const float maximumY = PullFloat(this, In::kMaximumY);
    const float scaleX = PullFloat(this, In::kScaleX);
    const float scaleY = PullFloat(this, In::kScaleY);
    // The scales are compared separately, so a change on one axis leaves the base of the other
    // alone.
    if (scaleX != m_scaleX) {
      m_startValueX = m_valueX;
      m_scaleX = scaleX;
    }
    if (scaleY != m_scaleY) {
      m_startValueY = m_valueY;
      m_scaleY = scaleY;
    }
    const float dx = event->position.X - m_startX;
    const float dy = event->position.Y - m_startY;
    // Fires once for both axes, before either value changes.
    mouseinput::Fire(this, Out::kBeforeMove);
    m_valueX = Clamp(dx * scaleX + m_startValueX, minimumX, maximumX);
    m_valueY = Clamp(dy * scaleY + m_startValueY, minimumY, maximumY);
    // Either edge moves the pointer back on both axes, so both start values must be renewed, even
    // if only one axis reached its edge.
    if (m_cursor.RecentreAtEdge(m_workArea, true, true)) {
      m_startValueX = m_valueX;
      m_startValueY = m_valueY;
    }
    // Both values are final before the first of these fires, so a receiver of the X output that
    // also pulls Y gets a matching pair.
    for (int out : {Out::kValueX, Out::kValueY, Out::kAfterMove}) mouseinput::Fire(this, out);
    event->handled = true;
  } else if (event->kind == GMEK_CaptureEnd && m_dragging) {
    mouseinput::GiveBackMouse(this);
    for (int out : {Out::kBeforeMove, Out::kValueX, Out::kValueY, Out::kAfterMove, Out::kEnded})
      mouseinput::Fire(this, out);
    event->handled = true;
    // Cleared after the closing move sequence and before the dragging output fires, which then
    // reads false.
    m_dragging = 0;
    mouseinput::Fire(this, Out::kDragging, id);
    m_cursor.Unhide();
  }
}
