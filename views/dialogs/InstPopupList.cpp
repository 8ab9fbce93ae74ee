/*
 * Draws the selected text in an area of a view and opens a list under the control of mouse presses
 * there. The selection is held as text, and its index is searched for when pulled, so the item
 * list can change around it. A left press inside the area opens the list through OpenPopup;
 * CommitSelection later takes the text from the list, fires both outputs and repaints. Drawing,
 * cursor and mouse calls are also passed along the view chain, and each begins from the area
 * pulled from the input when it needs one.
 */
#include "views/dialogs/InstPopupList.h"

#include <algorithm>
#include <memory>

#include "engine/core/EngineEditor.h"
#include "engine/core/EngineServices.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/moduletypes/SchematicControlArea.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CArchive.h"
#include "theme/drawing/DrawingText.h"
#include "views/dialogs/DropListItems.h"

namespace {

constexpr const char* kDefaultFace = "Arial";

// ARGB to COLORREF: red and blue exchanged, alpha dropped.
uint32_t ToColorRef(uint32_t argb) { return (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16; }

bool Contains(const Gdiplus::RectF& area, Gdiplus::PointF p) {
  // The right and bottom edges are outside, so two areas that touch never both contain a point.
  return p.X >= area.X && p.X < area.X + area.Width && p.Y >= area.Y && p.Y < area.Y + area.Height;
}

}  // namespace

CInstGuiPopupList::CInstGuiPopupList(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)), m_list(this) {
  QueueForRelink();
}
CInstGuiPopupList::~CInstGuiPopupList() = default;

// The text is saved and not an index; ReadItems checks it against the items once they are read.
void CInstGuiPopupList::LoadState(CArchive& ar, int) { ar >> m_selectedText; }
void CInstGuiPopupList::SaveState(CArchive& ar) { ar << m_selectedText; }

void CInstGuiPopupList::RefreshLinks() { L2R_TriggerId(1, PopupListPins::In::kItems); }

void CInstGuiPopupList::ReadItems(TriggerId id) {
  m_items = SplitItemText(GetInput(PopupListPins::In::kItems)->GetString(id));
  m_list.SetItems(m_items);
  // The selection survives a new item list if its text is still there, wherever it moved.
  // Otherwise the first item takes over, or an empty text when there are no items. No output
  // fires.
  if (std::find(m_items.begin(), m_items.end(), m_selectedText) == m_items.end())
    m_selectedText = m_items.empty() ? CString() : m_items.front();
}

void CInstGuiPopupList::L2R_TriggerId(TriggerId id, int i) {
  namespace In = PopupListPins::In;
  if (i == In::kItems) {
    ReadItems(id);
  } else if (i == In::kSelect) {
    CConnectorIn* in = GetInput(In::kSelect);
    if (!in->HasLinks()) return;
    const int32_t index = in->GetInt(id);
    // With no items the upper bound is 0, so this also turns away each index for an empty list.
    if (index < 0 || index >= static_cast<int32_t>(m_items.size())) return;
    m_selectedText = m_items[static_cast<size_t>(index)];
    m_list.SetCurrent(m_selectedText);
  }
}

CString CInstGuiPopupList::R2L_GetString(TriggerId, int i) {
  return i == PopupListPins::Out::kText ? m_selectedText : CString();
}

int32_t CInstGuiPopupList::R2L_GetInt(TriggerId, int i) {
  if (i != PopupListPins::Out::kIndex) return 0;
  // Equal texts cannot be told apart: with items a, b, b, choosing the last one answers 1. A text
  // that is not found answers 0, the same as the first item.
  const auto hit = std::find(m_items.begin(), m_items.end(), m_selectedText);
  return hit == m_items.end() ? 0 : static_cast<int32_t>(hit - m_items.begin());
}

bool CInstGuiPopupList::PullArea(TriggerId id, Gdiplus::RectF* area) {
  const AreaValue* pulled = GetInput(PopupListPins::In::kArea)->R2L_GetArea(id);
  if (!pulled) return false;
  *area = *pulled;
  return true;
}

CMousePositionInfo* CInstGuiPopupList::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int) {
  // An answer from the rest of the chain wins; this area counts only when there is none.
  if (CMousePositionInfo* below = viewchain::PassGetMousePositionInfo(this, id, point)) return below;
  Gdiplus::RectF area;
  if (!PullArea(id, &area) || !Contains(area, point)) return nullptr;
  m_hitInfo.cursor = 0;
  return AsPositionInfo(&m_hitInfo);
}

void CInstGuiPopupList::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  IEngineEditor* editor = GetEngineEditor(GetEngine());
  Gdiplus::RectF area;
  // The tests run in this order so that a null event is never read and the area is pulled only for
  // a left press that no capture holder claims. Whatever fails a test goes on down the chain.
  if (event && event->kind == GMEK_LeftDown && !(editor && editor->GetCaptureHolder()) && PullArea(id, &area) &&
      Contains(area, event->position)) {
    event->handled = true;
    OpenPopup();
    viewchain::PassCaptureMouse(this, NewTriggerId());
    return;
  }
  viewchain::PassMouseEvent(this, id, event);
}

void CInstGuiPopupList::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                                       const Gdiplus::RectF* clip) {
  namespace In = PopupListPins::In;
  Gdiplus::RectF area;
  if (!PullArea(stamp, &area)) return;  // without an area the call is not passed on either
  const ViewDrawContext c{stamp, g, x, y, scale, i, clip};
  if (g) {
    const float s = scale;
    const float e = s / 8.0f;
    // Area units become pixels by the scale, less the draw origin, and the top moves down by an
    // eighth of a unit. At scale 8 and origin 0, the area 2, 3, 10, 4 gives the box 16, 25, 80, 31
    // and, below, a font size of 31 - 4 + 1 = 28.
    const Gdiplus::RectF box(area.X * s - x, area.Y * s - y + e, area.Width * s, area.Height * s - e);
    CString face = kDefaultFace;
    int style = Gdiplus::FontStyleRegular;
    if (const Gdiplus::Font* font = GetInput(In::kFont)->R2L_GetFont(NewTriggerId(), 1.0f)) {
      face = Utf8ToCp1252(font->GetFamilyName()).c_str();
      style = font->GetStyle();
    }
    std::unique_ptr<Gdiplus::Font> font(CreateFontFromName(face, box.Height - s / 2.0f + e, style));
    const ARGBValue* colour = GetInput(In::kTextColour)->GetColor(NewTriggerId());
    const Gdiplus::SolidBrush brush(Gdiplus::Color(colour ? *colour : 0xFF000000u));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    // Font creation can yield null; the text is then left out but the draw call still goes on.
    if (font) {
      const std::u16string wide = AnsiToWide(m_selectedText);
      g->DrawString(wide.c_str(), static_cast<Gdiplus::INT>(wide.size()), font.get(), box,
                    &format, &brush);
    }
  }
  // Reached without a Graphics too, so the chain gets the call even when nothing is drawn here.
  viewchain::PassDraw(this, c);
}

void CInstGuiPopupList::OpenPopup() {
  namespace In = PopupListPins::In;
  IEngineServices* engine = GetEngine();
  Gdiplus::RectF area;
  // A further press while the list is open ends here and changes nothing.
  if (!engine || m_list.IsOpen() || !PullArea(NewTriggerId(), &area)) return;
  CWndArea* wndArea = GetInput(In::kView)->R2L_GetWndArea(NewTriggerId(), &area, 1.0f);
  if (!wndArea) return;

  CString face = kDefaultFace;
  int style = 0;
  if (const Gdiplus::Font* font = GetInput(In::kFont)->R2L_GetFont(NewTriggerId(), 1.0f)) {
    const std::string family = font->GetFamilyName();
    // An empty family name keeps the default face.
    if (!family.empty()) face = Utf8ToCp1252(family).c_str();
    style = font->GetStyle();
  }
  const ARGBValue* text = GetInput(In::kTextColour)->GetColor(NewTriggerId());
  const ARGBValue* back = GetInput(In::kBackColour)->GetColor(NewTriggerId());
  // Without colour values the list is black on white.
  m_list.SetColours(text ? ToColorRef(*text) : 0x000000u, back ? ToColorRef(*back) : 0xFFFFFFu);
  CConnectorIn* rows = GetInput(In::kMaxRows);
  // A linked count below 1 is raised to 1; unlinked, the list shows up to 8 rows.
  m_list.SetMaxRows(rows->HasLinks() ? std::max<int32_t>(1, rows->GetInt(NewTriggerId())) : 8);

  const Gdiplus::RectF px = wndArea->GetRect();
  // The rectangle is one pixel shorter at top and bottom and one wider on the right: an area at
  // 10, 20.4 sized 80 by 31 gives left 10, top 21, right 91, bottom 50.
  const CRect rect(static_cast<int>(px.X), static_cast<int>(px.Y + 0.5f) + 1, static_cast<int>(px.X + px.Width) + 1,
                   static_cast<int>(px.Y + px.Height + 0.5f) - 1);
  m_list.SetCurrent(m_selectedText);
  // The list belongs to the window that shows the view, whose client pixels the area gives (a
  // view window needs no schematic window); an area without one falls back to the schematic window.
  IEngineEditor* editor = engine->GetEditor();
  ISchematicWindow* schematic = editor ? editor->GetSchematicWindow() : nullptr;
  ISchematicControlParent* host = wndArea->GetParent();
  if (!host && schematic) host = schematic->GetControlParent();
  Window* parent = host ? host->GetWnd() : nullptr;
  // With no window to own it, the list is not shown and the selection stays as it was.
  if (parent) m_list.Show(parent, rect, face, style);
}

void CInstGuiPopupList::CommitSelection() {
  // Stored before the outputs fire, because a receiver may pull text or index straight away and
  // both derive from this member.
  m_selectedText = m_list.GetCurrentText();
  GetOutputAt(PopupListPins::Out::kText)->Trigger(NewTriggerId());
  GetOutputAt(PopupListPins::Out::kIndex)->Trigger(NewTriggerId());
  IEngineServices* engine = GetEngine();
  if (!engine) return;
  if (IEngineEditor* editor = engine->GetEditor())
    if (ISchematicWindow* window = editor->GetSchematicWindow()) window->UpdateNavigator(true);
  // Runs with or without a schematic window, unlike the navigator update above.
  engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, true, false);
}
