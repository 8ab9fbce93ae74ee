/*
 * Keeps one string, m_text, and either draws it or lets an edit control, m_edit, stand over the
 * same area. OpenEdit creates and fills the control; its owner callbacks then bring the text back,
 * OnEditChanged while the user types and OnEditFinished at the end. Triggers on the text output go
 * through NotifyTextChanged, which m_suppressChange can silence. Mouse, cursor and draw calls that
 * this component does not take itself are handed on along the view chain.
 */
#include "views/text/InstEditBox.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/EditStateData.h"
#include "engine/core/EngineEditor.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/SchematicControlArea.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CArchive.h"
#include "theme/drawing/DrawingText.h"
#include "values/support/EditNotifications.h"
#include "views/base/ViewDrawing.h"

namespace {
namespace GuiEditIn = GuiEditPins::In;
namespace GuiEditOut = GuiEditPins::Out;

// Drawn in place of each character of a password text, so the text's length shows but not its
// content.
constexpr char16_t kGuiEditPasswordDot = u'\u25CF';
}  // namespace

CInstGuiEdit::CInstGuiEdit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

CInstGuiEdit::~CInstGuiEdit() = default;

// The record is the text alone, whatever the version, so LoadState and SaveState must keep reading
// and writing the same single field.
void CInstGuiEdit::LoadState(CArchive& ar, int) { ar >> m_text; }
void CInstGuiEdit::SaveState(CArchive& ar) { ar << m_text; }

// Both tests are needed: m_finished turns true inside OnEditFinished, when the control's window
// may still exist, and m_edit has no window before the first edit.
bool CInstGuiEdit::IsEditing() const { return m_edit.GetWindow() != nullptr && !m_finished; }

// A missing connector reads as false, so callers need no null check of their own.
bool CInstGuiEdit::ReadBool(int input, TriggerId id) {
  CConnectorIn* in = GetInput(input);
  return in && in->GetBoolean(id);
}

CString CInstGuiEdit::R2L_GetString(TriggerId, int i) { return i == GuiEditOut::kText ? m_text : CString(); }

bool CInstGuiEdit::R2L_GetBoolean(TriggerId, int i) { return i == GuiEditOut::kEditing && IsEditing(); }

// The chain behind is asked first and its answer wins. Otherwise the own area counts with its left
// and top edges in and its right and bottom edges out: X 2 with width 5 covers 2 up to, but not
// including, 7. The result points at m_hitInfo, so it lives only as long as this component.
CMousePositionInfo* CInstGuiEdit::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int) {
  if (CMousePositionInfo* below = viewchain::PassGetMousePositionInfo(this, id, point)) return below;
  const AreaValue* area = GetInput(GuiEditIn::kArea)->R2L_GetArea(NewTriggerId());
  if (!area) return nullptr;
  if (point.X < area->X || point.Y < area->Y || point.X >= area->X + area->Width || point.Y >= area->Y + area->Height)
    return nullptr;
  m_hitInfo.cursor = 1;  // the text beam
  return AsPositionInfo(&m_hitInfo);
}

void CInstGuiEdit::L2R_TriggerId(TriggerId id, int i) {
  if (i == GuiEditIn::kText) {
    if (id == m_lastTextTrigger) return;  // the same request through several links
    m_lastTextTrigger = id;
    m_text = GetInput(GuiEditIn::kText)->GetString(id);
  } else if (i == GuiEditIn::kStartEdit) {
    OpenEdit();
  }
}

// A left press is taken only when nobody holds the mouse capture and it falls inside the area; a
// missing editor counts as no holder. Other events, null included, go on along the chain.
void CInstGuiEdit::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  if (event && event->kind == GMEK_LeftDown) {
    IEngineEditor* editor = GetEngineEditor(GetEngine());
    const AreaValue* area = GetInput(GuiEditIn::kArea)->R2L_GetArea(NewTriggerId());
    if ((!editor || !editor->GetCaptureHolder()) && area && area->Contains(event->position)) {
      event->handled = true;
      OpenEdit();
      GetInput(viewchain::kViewIn)->R2L_CaptureMouse(NewTriggerId());
      return;
    }
  }
  viewchain::PassMouseEvent(this, id, event);
}

void CInstGuiEdit::NotifyTextChanged() {
  if (m_suppressChange) return;
  if (CConnectorOut* out = GetOutputAt(GuiEditOut::kText)) out->Trigger(NewTriggerId());
}

void CInstGuiEdit::OnEditChanged(const CString& text) {
  // Stored before the trigger, because whoever receives it pulls the text back through
  // R2L_GetString. While triggers are held back m_text still follows the typing; just the signal
  // is withheld.
  m_text = text;
  NotifyTextChanged();
  if (IEngineEditor* editor = GetEngineEditor(GetEngine()))
    if (ISchematicWindow* window = editor->GetSchematicWindow()) window->UpdateNavigator(true);
}

void CInstGuiEdit::OnEditFinished(const CString& startText, const CString& finalText, bool, bool) {
  // With send-on-finish the typed changes fired nothing, so the gate is opened here for the single
  // trigger that reports the final text.
  if (m_sendOnFinish) {
    m_suppressChange = false;
    NotifyTextChanged();
  }
  // Set before the editing output fires, so that a receiver pulling it at once reads false.
  m_finished = true;
  if (CConnectorOut* out = GetOutputAt(GuiEditOut::kEditing)) out->Trigger(NewTriggerId());
  if (IEngineServices* engine = GetEngine()) engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, true, false);
  // The schematic window records the change as one undo step (the text is in place already).
  IEngineEditor* editor = GetEngineEditor(GetEngine());
  ISchematicWindow* window = editor ? editor->GetSchematicWindow() : nullptr;
  ISchematicControlParent* host = window ? window->GetControlParent() : nullptr;
  Window* wnd = host ? host->GetWnd() : nullptr;
  if (!wnd) return;
  SEditFinishedNotify record;
  record.header = NMHDR{wnd, wnd->GetDlgCtrlID(), 0};
  record.component = this;
  record.startText = startText;
  record.finalText = finalText;
  // SendMessage returns after the receiver has handled the record, which is why it can live on the
  // stack; a posted message would point at a dead record. The notify code travels in the first
  // parameter, while the header's own code field stays 0.
  wnd->SendMessage(WM_NOTIFY, kEditFinishedNotifyCode, reinterpret_cast<LPARAM>(&record));
}

void CInstGuiEdit::SetStateData(CStateData* state) {
  auto* edit = dynamic_cast<CEditStateData*>(state);
  if (!edit) return;
  m_text = edit->text;
  if (m_edit.GetWindow()) {
    m_suppressChange = true;
    m_edit.SetText(m_text.GetString());
  }
  // The gate is lowered for exactly one trigger, so an undo or redo reaches the output even while
  // typed changes are being held back, and then returns to the value it had.
  const bool held = m_suppressChange;
  m_suppressChange = false;
  NotifyTextChanged();
  m_suppressChange = held;
  if (IEngineServices* engine = GetEngine()) engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, true, false);
}

void CInstGuiEdit::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                                  const Gdiplus::RectF* clip) {
  const ViewDrawContext c{stamp, g, x, y, scale, i, clip};
  // While the control is open it shows the text; the chain behind stays undrawn too.
  if (IsEditing()) return;
  const AreaValue* area = GetInput(GuiEditIn::kArea)->R2L_GetArea(stamp);
  if (!area) return;
  // Without a graphics object the own text is skipped, but the draw call still goes on along the
  // chain below.
  if (g) {
    const float s = scale;
    // An eighth of a grid unit is taken off the top and the height alike, so the bottom edge stays
    // put. At scale 8 with no offset, an area with Y 3 and height 4 gives a top of 25 and a height
    // of 31, ending at 56, which is 7 * 8.
    const float e = s / 8.0f;
    const Gdiplus::RectF box(area->X * s - x, area->Y * s - y + e, area->Width * s, area->Height * s - e);
    const TriggerId id = NewTriggerId();
    const Gdiplus::Font* pulled = GetInput(GuiEditIn::kFont)->R2L_GetFont(id, 1.0f);
    const ARGBValue* colour = GetInput(GuiEditIn::kTextColour)->GetColor(id);
    const bool multiLine = ReadBool(GuiEditIn::kMultiLine, id);
    const bool password = ReadBool(GuiEditIn::kPassword, id);

    CString face = "Arial";
    int style = Gdiplus::FontStyleRegular;
    // Used when no font is linked or its size is not positive: the area's height less half a grid
    // unit, so height 2 at scale 8 gives 12 pixels.
    float size = (area->Height - 0.5f) * s;
    if (pulled) {
      const std::string family = pulled->GetFamilyName();
      if (!family.empty()) face = family.c_str();
      style = pulled->GetStyle();
      if (pulled->GetSize() > 0.0f) size = pulled->GetSize() * s;
    }
    std::unique_ptr<Gdiplus::Font> font(CreateFontFromName(face, size, style));
    Gdiplus::StringFormat format(0, 0);
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    std::u16string wide;
    // Password wins over multi-line, here as in OpenEdit, and the dots stay on one line.
    if (password) {
      format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsDisplayFormatControl);
      wide.assign(static_cast<size_t>(m_text.GetLength()), kGuiEditPasswordDot);
    } else {
      if (!multiLine) format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
      wide = AnsiToWide(m_text);
    }
    const Gdiplus::SolidBrush brush(viewdraw::ColorOf(colour ? *colour : 0xFF000000u));
    if (font) g->DrawString(wide.c_str(), static_cast<Gdiplus::INT>(wide.size()), font.get(), box, &format, &brush);
  }
  viewchain::PassDraw(this, c);
}

// Does nothing when a control is already open, or when the engine, the area, the window area or a
// parent window is missing. The editing flags change only after Create has succeeded, so a failed
// attempt leaves the component drawing its text as before.
void CInstGuiEdit::OpenEdit() {
  IEngineServices* engine = GetEngine();
  if (!engine || m_edit.GetWindow()) return;
  const AreaValue* area = GetInput(GuiEditIn::kArea)->R2L_GetArea(NewTriggerId());
  if (!area) return;
  // A copy, because the call below takes a pointer it could write through, and the pulled area
  // belongs to the connector's source.
  Gdiplus::RectF gridArea = *area;
  CWndArea* wndArea = GetInput(viewchain::kViewIn)->R2L_GetWndArea(NewTriggerId(), &gridArea, 1.0f);
  if (!wndArea) return;
  const TriggerId id = NewTriggerId();
  const bool multiLine = ReadBool(GuiEditIn::kMultiLine, id);
  const bool password = ReadBool(GuiEditIn::kPassword, id);
  const UINT style = password ? kPasswordStyle : multiLine ? kMultiLineStyle : kSingleLineStyle;
  const Gdiplus::RectF px = wndArea->GetRect();
  // Leaves about one pixel free on every side: X 10 with width 50 gives a left edge of 11 and a
  // right edge of 59.
  const CRect rect(static_cast<int>(std::trunc(px.X + 1.5f)), static_cast<int>(std::trunc(px.Y + 1.5f)),
                   static_cast<int>(std::trunc(px.X + px.Width - 0.5f)),
                   static_cast<int>(std::trunc(px.Y + px.Height - 0.5f)));
  ISchematicControlParent* host = wndArea->GetParent();
  Window* parent = host ? host->GetWnd() : nullptr;
  if (!parent) return;

  const TriggerId colourId = NewTriggerId();
  const ARGBValue* text = GetInput(GuiEditIn::kTextColour)->GetColor(colourId);
  const ARGBValue* back = GetInput(GuiEditIn::kBackColour)->GetColor(colourId);
  m_edit.m_textColor = text ? *text : 0xFF000000u;
  m_edit.m_backColor = back ? *back : 0xFFFFFFFFu;
  if (!m_edit.Create(style, rect, parent, kControlId)) return;

  if (const Gdiplus::Font* font = GetInput(GuiEditIn::kFont)->R2L_GetFont(NewTriggerId(), 1.0f)) {
    const std::string family = font->GetFamilyName();
    const CString face = family.empty() ? CString("Arial") : CString(family.c_str());
    IEngineEditor* editor = engine->GetEditor();
    CInstCustom* shown = editor ? editor->GetCurrentModule() : nullptr;
    // The zoom of the module on show turns grid units into pixels, with 8 as the fallback. A font
    // of size 2 at zoom 8 and area scale 1 becomes (2 + 0.25) * 8 = 18.
    const float grid = shown ? shown->GetZoom() : 8.0f;
    m_edit.SetStyledFont(face, font->GetStyle(), (font->GetSize() + 0.25f) * grid * wndArea->GetScale());
  } else {
    m_edit.SetStyledFont("Arial", Gdiplus::FontStyleRegular, 0.0f);
  }

  // Filling the control is not an edit by the user, so any change it reports must not reach the
  // text output.
  m_suppressChange = true;
  m_edit.SetText(m_text.GetString());
  WindowSystem::Instance().SetFocus(m_edit.GetWindow());
  m_edit.SetSel(0, -1);
  const bool sendOnFinish = ReadBool(GuiEditIn::kSendOnFinish, NewTriggerId());
  m_sendOnFinish = sendOnFinish;
  // From here typed changes fire at once, or wait for OnEditFinished when send-on-finish is set.
  // The input is read once per edit, so changing it midway has no effect until the next one.
  m_suppressChange = sendOnFinish;
  // Cleared before the trigger, so that a receiver pulling the editing output reads true.
  m_finished = false;
  if (CConnectorOut* out = GetOutputAt(GuiEditOut::kEditing)) out->Trigger(NewTriggerId());
}
