// The external library component's face in the schematic: its body follows the row count, each
// named row shows a tag with its name's first line, and a handle under the last input adds rows
// when dragged down and removes the last row when dragged up, one row per move, as undoable
// connector commands of the schematic window.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/GraphicsObj.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineEditor.h"
#include "engine/moduletypes/SchematicConnectorCommands.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "io/userlib/InstExternalDll.h"
#include "platform/ui/window/Window.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFontCache.h"

namespace XP = ExternalDllPins;

namespace {

// Schematic theme colours of the face.
constexpr int kTagFill = 136, kTagText = 137;
constexpr int kHandleFill = 267, kHandleOutline = 268, kHandleDots = 269;
constexpr int kHandleFillDragged = 270, kHandleOutlineDragged = 271, kHandleDotsDragged = 272;
// The hit kind of the handle: the arrow cursor.
constexpr int kHandleHitKind = 7;

Gdiplus::ARGB Colour(int id) { return GetSchematicThemeValue(id).m_argb; }

// Null without an editor, or when its window does not take connector commands; DragHandle then
// does nothing.
ISchematicConnectorCommands* ConnectorCommands(IEngineEditor* editor) {
  return editor ? dynamic_cast<ISchematicConnectorCommands*>(editor->GetSchematicWindow()) : nullptr;
}

}  // namespace

// In schematic units relative to the component's position. Each input moves the handle down by
// two: with 7 inputs its top is at 16.25 and its bottom at 17.25.
Gdiplus::RectF CInstExternalDll::GetHandleRect() {
  const float n = static_cast<float>(GetInputCount());
  return Gdiplus::RectF(-0.5f, 2.0f * n + 2.25f, 1.125f, 1.0f);
}

// The larger connector count decides the height. Seven inputs and seven outputs give 8 rows and 2
// * 8 + 2 = 18 units, enough to take in the handle; the left edge starts one unit early because
// the handle sticks out by half a unit.
Gdiplus::RectF CInstExternalDll::GetRect(float scale) {
  CPrimitiveSymbol* symbol = GetSymbol();
  if (!symbol) return CInst::GetRect(scale);
  const float rows = static_cast<float>(std::max(GetInputCount() + 1, GetOutputCount() + 1));
  return Gdiplus::RectF((static_cast<float>(GetX()) - 1.0f) * scale, static_cast<float>(GetY()) * scale,
                        symbol->m_bounds.Width * scale, (2.0f * rows + 2.0f) * scale);
}

void CInstExternalDll::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  CPrimitiveSymbol* symbol = GetSymbol();
  if (!symbol || scale == 0.0f) return;
  // The symbol's body and title are shared by every component of the type: sized before each draw.
  const float width = symbol->m_bounds.Width - 2.0f;
  // Seven inputs give 2 * 7 + 4 = 18 units, the height GetRect reports as long as there are no
  // more outputs than inputs.
  if (CGraphicsObj* body = symbol->FindGraphicsObj(GOID_StdPrimitiveBackground))
    body->SetRect(Gdiplus::RectF(0.0f, 0.0f, width, 2.0f * static_cast<float>(GetInputCount()) + 4.0f));
  if (CGraphicsObj* title = symbol->FindGraphicsObj(GOID_StdPrimitiveTitle))
    title->SetRect(Gdiplus::RectF(0.0f, 0.0f, width, 0.0f));
  CInst::Draw(g, origin, scale, clip);
}

// Drawing has a side effect: output names are brought in line with the input names here, even for
// rows that get no tag.
void CInstExternalDll::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  std::shared_ptr<Gdiplus::Font> font = GetCachedFont(u"Arial", u"Liberation Sans", 1.1f * scale, Gdiplus::FontStyleRegular);
  Gdiplus::SolidBrush fill{Gdiplus::Color(Colour(kTagFill))};
  for (int i = XP::In::kFirstRow; i < GetInputCount(); ++i) {
    const CString name = GetInputs()[i]->GetName();
    // An output shows its input's name.
    if (i < GetOutputCount()) GetOutputs()[i]->SetName(name);
    const std::string& full = name.str();
    // Without a line break find returns npos, and substr then takes the whole name.
    const CString line(full.substr(0, full.find('\n')).c_str());
    if (line.IsEmpty()) continue;
    // Rows are two units apart and a tag is 1.6 high, which leaves a gap of 0.4 between
    // neighbours.
    const float x = origin.X, y = origin.Y + 14.2f + 2.0f * static_cast<float>(i - XP::In::kFirstRow);
    // The tag grows with the digits of the index: 8 units up to 9, 8.4 from 10 to 99. The index
    // must be above 0, or the logarithm would not be finite.
    const float w = 8.0f + 0.4f * std::floor(std::log10(static_cast<float>(i)));
    const float L = x * scale, T = y * scale, W = w * scale, H = 1.6f * scale, D = 1.6f * scale;
    Gdiplus::GraphicsPath tag;
    tag.AddLine(L, T, L + W - D, T);
    // D equals the tag's height, so this half circle from top to bottom rounds off the whole right
    // end.
    tag.AddArc(L + W - D, T, D, D, -90.0f, 180.0f);
    tag.AddLine(L + W - D, T + H, L, T + H);
    tag.AddLine(L, T + H, L, T);
    tag.CloseFigure();
    g->FillPath(&fill, &tag);
    if (font) {
      const Gdiplus::RectF box((x + 1.0f) * scale, (y + 0.1f) * scale, (w - 1.5f) * scale, 1.6f * scale);
      DrawTextInRect(g, box, line, font.get(), Colour(kTagText), 1, 1, false);
    }
  }
}

// The handle is painted after the connectors and left out of the shadow pass.
void CInstExternalDll::DrawConnectors(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, bool shadowPass) {
  CInst::DrawConnectors(g, origin, scale, shadowPass);
  if (shadowPass) return;
  const Gdiplus::RectF h = GetHandleRect();
  // An eighth of a schematic unit. The handle measures 9 by 8 of these and its box 8 by 6, with
  // three dots across and two down inside it.
  const float u = scale / 8.0f;
  const float X = (origin.X + h.X) * scale, Y = (origin.Y + h.Y) * scale, W = h.Width * scale, Hh = h.Height * scale;
  const Gdiplus::RectF box(X, Y, W - u, Hh - 2.0f * u);
  Gdiplus::SolidBrush fill{Gdiplus::Color(Colour(m_dragging ? kHandleFillDragged : kHandleFill))};
  g->FillRectangle(&fill, box);
  Gdiplus::Pen outline(Gdiplus::Color(Colour(m_dragging ? kHandleOutlineDragged : kHandleOutline)), u);
  g->DrawRectangle(&outline, box);
  Gdiplus::SolidBrush dots{Gdiplus::Color(Colour(m_dragging ? kHandleDotsDragged : kHandleDots))};
  for (float across : {1.5f, 3.5f, 5.5f})
    for (float down : {1.5f, 3.5f}) g->FillRectangle(&dots, Gdiplus::RectF(X + across * u, Y + down * u, u, u));
}

// Takes a point relative to the component. The left and top edges count as inside, the right and
// bottom ones do not; 0 means no hit.
int CInstExternalDll::HitTestGui(Gdiplus::PointF point) {
  const Gdiplus::RectF h = GetHandleRect();
  if (point.X < h.X || point.X >= h.X + h.Width || point.Y < h.Y || point.Y >= h.Y + h.Height) return 0;
  m_hit.cursor = kHandleHitKind;
  return kHandleHitKind;
}

void CInstExternalDll::OnMouseEvent(CGuiMouseEvent* event) {
  IEngineEditor* editor = GetEngineEditor(GetEngine());
  if (!event || !editor) return;
  const Gdiplus::PointF p = event->position;
  switch (event->kind) {
    case GMEK_LeftDown: {
      const Gdiplus::PointF local(p.X - static_cast<float>(GetX()), p.Y - static_cast<float>(GetY()));
      if (HitTestGui(local) == 0) return;
      // The capture, the holder and the mouse-up waiter belong together; EndHandleDrag undoes all
      // three.
      editor->CaptureMouse();
      editor->SetCaptureHolder(this);
      editor->AddMouseUpWaiter(this);
      m_dragging = true;
      // Remembers where the handle was grabbed so that the press itself moves nothing: at 16.5
      // with 7 inputs the offset is 2.5, and DragHandle gets d = 14 and e = 0 until the pointer
      // moves.
      m_grabOffset = local.Y - 2.0f * static_cast<float>(GetInputCount());
      event->handled = true;
      RepaintFace(false);
      return;
    }
    case GMEK_CapturedMove:
      // Without a press on the handle m_dragging is false, and captured events are ignored.
      if (m_dragging) DragHandle(p.Y);
      return;
    case GMEK_CaptureEnd:
      if (m_dragging) EndHandleDrag();
      return;
    default:
      return;
  }
}

void CInstExternalDll::DragHandle(float pointerY) {
  ISchematicConnectorCommands* commands = ConnectorCommands(GetEngineEditor(GetEngine()));
  if (!commands) return;
  const int inputs = GetInputCount();
  // Never above the fixed rows: a drag up stops removing at the first row.
  const float d = std::max(pointerY - static_cast<float>(GetY()) - m_grabOffset, 12.0f);
  // How far the pointer is ahead of the current rows. The threshold of 1.5 is less than a row's 2
  // units but more than half of it, which prevents flicker: with 7 inputs, 1.6 down adds a row,
  // and then e is -0.4, too little to remove it again.
  const float e = d - 2.0f * static_cast<float>(inputs);
  bool linkedRemoved = false;
  if (e > 1.5f) {
    // A row at the end: an input after the last input, then an output after the last output
    // (connectors count inputs first), as one user step.
    commands->DoConnectorCommand(this, inputs - 1, "*Add");
    // The counts are read afresh because the first command changed them: from 7 and 7 there are
    // now 8 inputs and 7 outputs, so the last output has index 14.
    commands->DoConnectorCommand(this, GetInputCount() + GetOutputCount() - 1, "*Add$");
  } else if (e < -1.5f && inputs > XP::In::kFirstRow) {
    // Asked before the delete, while the input still exists.
    linkedRemoved = GetInputs()[inputs - 1]->HasLinks();
    // The output goes first, at index 7 + 7 - 1 = 13, which leaves the input indexes as they were;
    // the last input then goes at 6.
    commands->DoConnectorCommand(this, inputs + GetOutputCount() - 1, "*Delete");
    commands->DoConnectorCommand(this, GetInputCount() - 1, "*Delete$");
  } else {
    return;
  }
  SyncValueArrays();
  // Removing a linked row repaints the whole view, since its links can run outside the component's
  // own area.
  RepaintFace(linkedRemoved);
}

void CInstExternalDll::EndHandleDrag() {
  WindowSystem::Instance().ReleaseCapture();
  if (IEngineEditor* editor = GetEngineEditor(GetEngine())) {
    // Cleared only while it is still this component, so a holder set by another one is kept.
    if (editor->GetCaptureHolder() == this) editor->SetCaptureHolder(nullptr);
    editor->RemoveMouseUpWaiter(this);
  }
  // Reset even without an editor; otherwise the handle would keep its dragged colours and go on
  // following captured moves.
  m_dragging = false;
  RepaintFace(true);
}

void CInstExternalDll::RepaintFace(bool wholeView) {
  IEngineServices* engine = GetEngine();
  if (!engine) return;
  // A null component stands for the whole view; otherwise the refresh is limited to this one.
  engine->RefreshSchematicView(wholeView ? nullptr : this, false, 0, 0, 0, 0, false, false);
  if (!wholeView)
    if (IEngineEditor* editor = GetEngineEditor(engine)) editor->ShowInstanceInSchematic(this, false, false);
}
