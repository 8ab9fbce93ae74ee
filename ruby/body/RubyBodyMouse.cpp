/*
 * Turns mouse events on the component's body into button actions and drags. A left press finds the
 * zone under the pointer and, for a drag, captures the mouse and sets one flag in the component's
 * m_body; later moves act on that flag until the capture ends and clears it. Presses and drags
 * come in the module's grid units, so zones are first placed at the component's position, whereas
 * the cursor test takes points relative to the component. Scrolling relies on the content height
 * that the pane's painting stores in the same state.
 */
#include "ruby/body/RubyBodyMouse.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/EngineEditor.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/ui/window/Window.h"
#include "ruby/component/InstRubyEdit.h"

namespace {

// Grip drags snap to whole connector rows of 2 grid units.
constexpr float kGripRow = 2.0f;

Gdiplus::RectF BodyZoneAt(CInstRubyEdit* c, const Gdiplus::RectF& zone) {
  return PlaceRubyZone(zone, Gdiplus::PointF(c->GetX(), c->GetY()), 1.0f, Gdiplus::PointF());
}

// Null when the engine has no editor or its schematic window does not offer the connector
// commands; DragGrip then changes nothing.
ISchematicConnectorCommands* BodyConnectorCommands(CInstRubyEdit* c) {
  IEngineEditor* editor = GetEngineEditor(c->GetEngine());
  return editor ? dynamic_cast<ISchematicConnectorCommands*>(editor->GetSchematicWindow()) : nullptr;
}

// Less than half a row is nothing, more than one and a half is a whole row.
float SnapGripRows(float t) {
  // 0.4 gives 0, 1.0 stays 1.0 and -3.2 gives -2. The result never passes one row, so a single
  // mouse move adds or deletes at most one connector.
  if (std::fabs(t) < 0.5f) return 0.0f;
  if (std::fabs(t) > 1.5f) return std::copysign(kGripRow, t);
  return t;
}

}  // namespace

// --- The component's mouse operations --------------------------------------------------------------

int CInstRubyEdit::HitTestGui(Gdiplus::PointF point) {
  const int cursor = CRubyBodyMouse::CursorAt(this, point);
  // Off the zones the stored cursor is left as it was and only the 0 is returned.
  if (cursor) m_hitInfo.cursor = cursor;
  return cursor;
}

void CInstRubyEdit::OnMouseEvent(CGuiMouseEvent* event) {
  if (!event || !GetSynth()) return;
  switch (event->kind) {
    case GMEK_LeftDown: CRubyBodyMouse::LeftDown(this, event->position); break;
    case GMEK_CapturedMove: CRubyBodyMouse::Drag(this, event->position); break;
    case GMEK_CaptureEnd: CRubyBodyMouse::CaptureEnd(this); break;
    case GMEK_LeftDoubleClick: CRubyBodyMouse::DoubleClick(this, event->position); break;
    default: break;
  }
}

// --- Zones --------------------------------------------------------------------------------------------

int CRubyBodyMouse::CursorAt(CInstRubyEdit* c, Gdiplus::PointF p) {
  const SRubyBodyGeometry geo = c->GetBodyGeometry();
  if (RubyZoneContains(geo.OnOffButton(), p)) return kRubyCursorHandPointer;
  // The height limit matches the one in LeftDown and in DrawBody, so the hand shows only where the
  // button is drawn and can be pressed.
  if (geo.height > 2.0f && RubyZoneContains(geo.SnippetButton(), p)) return kRubyCursorHandPointer;
  if (RubyZoneContains(geo.CodeArea(), p)) return kRubyCursorIBeam;
  if (!geo.HasPane()) return 0;
  if (RubyZoneContains(geo.Splitter(), p)) return kRubyCursorResizeNS;
  if (RubyZoneContains(geo.InputGrip(), p) || RubyZoneContains(geo.OutputGrip(), p)) return kRubyCursorSmallPointer;
  if (geo.HasScrollBar() && RubyZoneContains(geo.Pane(), p) && p.X > geo.width - 0.5f) return kRubyCursorPointer;
  return 0;
}

// The first zone that contains the point wins and ends the call, so where zones overlap the
// buttons come before the code, and the code before the pane's parts.
void CRubyBodyMouse::LeftDown(CInstRubyEdit* c, Gdiplus::PointF p) {
  const SRubyBodyGeometry geo = c->GetBodyGeometry();
  SRubyBodyMouseState& mouse = c->m_body;
  if (RubyZoneContains(BodyZoneAt(c, geo.OnOffButton()), p)) {
    c->SetHalted(!c->IsHalted(), false);
    return;
  }
  if (geo.height > 2.0f && RubyZoneContains(BodyZoneAt(c, geo.SnippetButton()), p)) {
    c->LoadSnippets();
    c->ShowSnippetsMenu();
    return;
  }
  if (RubyZoneContains(BodyZoneAt(c, geo.CodeArea()), p)) {
    c->OpenEditor(&p);
    return;
  }
  if (!geo.HasPane()) return;
  // The splitter takes presses 2 pixels around it.
  CInstCustom* module = c->GetParent();
  // Zoom is pixels per grid unit: at zoom 4 the margin is 0.5 units, at zoom 8 it is 0.25. Without
  // a module or a positive zoom, 8 is used, which also avoids dividing by zero.
  const float grow = 2.0f / (module && module->GetZoom() > 0.0f ? module->GetZoom() : 8.0f);
  Gdiplus::RectF splitter = BodyZoneAt(c, geo.Splitter());
  splitter.Inflate(grow, grow);
  if (RubyZoneContains(splitter, p)) {
    Capture(c);
    mouse.splitterDrag = true;
    Redraw(c);
    return;
  }
  for (const bool outputs : {false, true}) {
    if (!RubyZoneContains(BodyZoneAt(c, outputs ? geo.OutputGrip() : geo.InputGrip()), p)) continue;
    Capture(c);
    (outputs ? mouse.outputGripDrag : mouse.inputGripDrag) = true;
    mouse.dragStart = 0.0f;
    // The distance from the grip's resting place to the pointer. With the component at Y 10, three
    // inputs and a press at 16.4 it is 0.4; DragGrip subtracts it, so a press without movement
    // changes nothing.
    mouse.grabOffset = p.Y - c->GetY() - kGripRow * static_cast<float>(outputs ? geo.outputs : geo.inputs);
    if (IEngineEditor* editor = GetEngineEditor(c->GetEngine())) editor->ShowInstanceInSchematic(c, false, false);
    return;
  }
  if (!geo.HasScrollBar() || !RubyZoneContains(BodyZoneAt(c, geo.Pane()), p)) return;
  const Gdiplus::RectF thumb = BodyZoneAt(c, geo.ScrollThumb());
  if (RubyZoneContains(thumb, p)) {
    Capture(c);
    mouse.scrollDrag = true;
    // Here grabOffset holds the pointer's own Y, not a distance as for the grips, and dragStart
    // the scroll at the press; Drag needs both.
    mouse.grabOffset = p.Y;
    mouse.dragStart = mouse.scroll;
    Redraw(c);
    return;
  }
  if (!RubyZoneContains(BodyZoneAt(c, geo.ScrollTrack()), p)) return;
  // A click on the track pages by one pane height.
  const float pane = geo.PaneHeight();
  // With pane 4, content 10 and scroll 3, a click below the thumb's top gives min(6, 7) = 6, and
  // one above it gives max(0, -1) = 0.
  if (thumb.Y > p.Y)
    mouse.scroll = std::max(0.0f, mouse.scroll - pane);
  else
    mouse.scroll = std::min(mouse.content - pane, mouse.scroll + pane);
  Redraw(c);
}

void CRubyBodyMouse::Drag(CInstRubyEdit* c, Gdiplus::PointF p) {
  SRubyBodyMouseState& mouse = c->m_body;
  const SRubyBodyGeometry geo = c->GetBodyGeometry();
  if (mouse.splitterDrag) {
    // The pane hangs from the bottom edge: Y 10, height 12 and the pointer at 17 give a pane of 5.
    // The limit that keeps room for the connectors is applied last, so it wins over the minimum of
    // 0.5.
    float d = static_cast<float>(c->GetY()) + geo.height - p.Y;
    d = std::max(d, 0.5f);
    d = std::min(d, geo.height - geo.ConnectorHeight());
    if (d != c->m_paneHeight) {
      c->m_paneHeight = d;
      Redraw(c);
    }
    ResetScrollWhenAllShown(c);
  } else if (mouse.inputGripDrag || mouse.outputGripDrag) {
    DragGrip(c, p, mouse.outputGripDrag);
  } else if (mouse.scrollDrag) {
    const float pane = geo.PaneHeight();
    // Written as a negation so that a NaN height is refused along with zero, before the division
    // below.
    if (!(pane > 0.0f)) return;
    // Pointer travel is scaled from pane to content: with pane 4 and content 12, one unit of
    // movement scrolls three.
    float v = (p.Y - mouse.grabOffset) * mouse.content / pane + mouse.dragStart;
    v = std::min(v, mouse.content - pane);
    // The lower limit comes second, so content shorter than the pane, whose upper limit is
    // negative, still ends at 0.
    v = std::max(v, 0.0f);
    if (v != mouse.scroll) {
      mouse.scroll = v;
      Redraw(c);
    }
  }
}

void CRubyBodyMouse::DragGrip(CInstRubyEdit* c, Gdiplus::PointF p, bool outputs) {
  // The counts are read again on each move, so after an added connector the grip's resting place
  // is one row lower and the next move is measured from there.
  const SRubyBodyGeometry geo = c->GetBodyGeometry();
  const int count = outputs ? geo.outputs : geo.inputs;
  float d = p.Y - static_cast<float>(c->GetY()) - c->m_body.grabOffset;
  d = std::min(d, geo.height - 1.0f);
  d = std::max(d, 0.0f);
  float t = SnapGripRows(d - kGripRow * static_cast<float>(count));
  ISchematicConnectorCommands* commands = BodyConnectorCommands(c);
  if (!commands) return;
  // The command index counts inputs first; -2 is the place before the first output.
  int index = count - 1;
  // With 3 inputs and 2 outputs the last output has index 4. With no inputs, the input index is
  // -1.
  if (outputs) index = count > 0 ? geo.inputs + count - 1 : -2;
  bool linkedDeleted = false;
  while (t >= kGripRow) {
    commands->DoConnectorCommand(c, index, "*Add");
    t -= kGripRow;
  }
  while (t <= -kGripRow && (outputs ? c->GetOutputCount() : c->GetInputCount()) > 0) {
    const int i = outputs ? c->GetOutputCount() - 1 : c->GetInputCount() - 1;
    // The links must be looked up before the delete command, after which the connector may be
    // gone.
    const bool linked = outputs ? c->GetOutputs()[static_cast<size_t>(i)]->HasLinks()
                                : c->GetInputs()[static_cast<size_t>(i)]->HasLinks();
    linkedDeleted = linkedDeleted || linked;
    commands->DoConnectorCommand(c, outputs ? c->GetInputCount() + i : i, "*Delete");
    t += kGripRow;
  }
  // Links reach beyond the component's own area, so losing one repaints the whole view.
  if (linkedDeleted)
    RedrawView(c);
  else
    Redraw(c);
}

void CRubyBodyMouse::CaptureEnd(CInstRubyEdit* c) {
  Release(c);
  SRubyBodyMouseState& mouse = c->m_body;
  // The flags are read here before they are cleared below; otherwise the end of a splitter drag
  // would go unnoticed.
  if (mouse.splitterDrag) {
    // Makes the next swap in DoubleClick collapse the pane to 0.5. A pane already at 0.5 keeps its
    // earlier alternative, since swapping equal heights would do nothing.
    if (c->m_paneHeight != 0.5f) c->m_paneAltHeight = 0.5f;
    ResetScrollWhenAllShown(c);
  }
  mouse.splitterDrag = mouse.inputGripDrag = mouse.outputGripDrag = mouse.scrollDrag = false;
  mouse.dragStart = 0.0f;
  RedrawView(c);
}

void CRubyBodyMouse::DoubleClick(CInstRubyEdit* c, Gdiplus::PointF p) {
  const SRubyBodyGeometry geo = c->GetBodyGeometry();
  if (!geo.HasPane() || !RubyZoneContains(BodyZoneAt(c, geo.Splitter()), p)) return;
  const float content = c->m_body.content;
  // With content 6 and pane 3 the first double click opens the pane to 6. The next finds nothing
  // hidden and swaps with the alternative height, for example 0.5.
  if (content > c->m_paneHeight)
    c->m_paneHeight = content;
  else
    std::swap(c->m_paneHeight, c->m_paneAltHeight);
  ResetScrollWhenAllShown(c);
  Redraw(c);
}

// --- Capture and repaint ---------------------------------------------------------------------------

void CRubyBodyMouse::Capture(CInstRubyEdit* c) {
  IEngineEditor* editor = GetEngineEditor(c->GetEngine());
  if (!editor) return;
  editor->CaptureMouse();
  editor->SetCaptureHolder(c);
  editor->AddMouseUpWaiter(c);
}

void CRubyBodyMouse::Release(CInstRubyEdit* c) {
  WindowSystem::Instance().ReleaseCapture();
  IEngineEditor* editor = GetEngineEditor(c->GetEngine());
  if (!editor) return;
  // Only this component's own hold is cleared, so a holder that took over meanwhile keeps it.
  if (editor->GetCaptureHolder() == c) editor->SetCaptureHolder(nullptr);
  editor->RemoveMouseUpWaiter(c);
}

void CRubyBodyMouse::Redraw(CInstRubyEdit* c) {
  if (IEngineServices* engine = c->GetEngine()) engine->RefreshSchematicView(c, false, 0, 0, 0, 0, false, false);
}

void CRubyBodyMouse::RedrawView(CInstRubyEdit* c) {
  if (IEngineServices* engine = c->GetEngine()) engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, false, false);
}

void CRubyBodyMouse::ResetScrollWhenAllShown(CInstRubyEdit* c) {
  // Once everything fits, no scroll bar is left to bring a scrolled text back, so the offset must
  // return to 0.
  if (c->GetPaneHeight() >= c->m_body.content) c->m_body.scroll = 0.0f;
}
