/*
 * Holds a text with line flags and a top line in m_state, and shows it through two helpers:
 * m_painter while no window is open, m_editor while the user types. Text comes from the string
 * input or a MIDI message through SetText, from typing through OnEditorTextChanged and from undo
 * through SetStateData; these mark the cached arrays stale and then fire the text output.
 * Receivers pull the text back in the type they need, parsed on demand. An edit runs from
 * OnMouseEvent to OnEditorClosed, where the window is destroyed.
 */
#include "views/text/InstMultiLineEdit.h"

#include <cmath>

#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/midi/MidiMessage.h"
#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "engine/synth/InstTicker.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CArchive.h"
#include "theme/themes/Theme.h"
#include "values/support/EditTextConversion.h"

namespace {

// Rounded to the nearest integer, halves away from zero.
int MultiLineNearest(float v) { return static_cast<int>(std::lround(v)); }

// Schematic theme entries of the editor colour indices 0 to 24.
constexpr int kMultiLineEditorColourIds[25] = {349, 350, 351, 352, 353, 354, 355, 356, 357, 358, 359, 360, 361,
                                      362, 363, 364, 369, 365, 370, 366, 371, 367, 372, 368, 373};
constexpr int kMultiLineScrollUpColourId = 195;
constexpr int kMultiLineScrollDownColourId = 196;

// The whole text has to match, in any letter case: "yes" is true, while "1" or " on" with a
// leading space is false.
bool MultiLineTrueWord(const CString& text) {
  CString upper = text;
  upper.MakeUpper();
  return upper == "TRUE" || upper == "YES" || upper == "T" || upper == "Y" || upper == "ON";
}

}  // namespace

// The base class is given kTypeId whatever type was asked for; the requested one is kept so that
// LoadState can tell which record layout to read.
CInstMultiLineEdit::CInstMultiLineEdit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(kTypeId, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)), m_requestedTypeId(typeId) {}

// A queued idle task holds a pointer to this object, so it has to be withdrawn before the object
// goes.
CInstMultiLineEdit::~CInstMultiLineEdit() {
  if (m_idleQueued)
    if (IEngineEditor* editor = GetEngineEditor(GetEngine())) editor->RemoveIdleTask(this);
}

// --- Record --------------------------------------------------------------------------------------------

void CInstMultiLineEdit::LoadState(CArchive& ar, int version) {
  // A record of the retired type holds only the text, so width and height keep the values they
  // already have.
  if (m_requestedTypeId == kRetiredTypeId) {
    ar >> m_state.text;
  } else {
    float width = 0.0f, height = 0.0f;
    ar >> width >> height >> m_state.text;
    m_width = width;
    m_height = height;
    // The flags follow in one of two forms, chosen by version. Older records have none, and
    // nothing more may be read from the archive for them.
    if (version >= kFlagPairsVersion) {
      ReadLineFlagPairs(ar, &m_state.lineFlags);
    } else if (version >= kFlagWordsVersion) {
      m_state.lineFlags.clear();
      ReadLineFlagWords(ar, &m_state.lineFlags);
    }
  }
  // SetSize expects the outer size and takes the same 4 and 2 off again. A stored 20 by 6 goes in
  // as 24 by 8 and comes back as 20 by 6, with the output pins placed to match.
  SetSize(Gdiplus::SizeF(m_width + 4.0f, m_height + 2.0f));
  MarkArraysStale();
  m_painter.RestoreState(m_state);
}

// Writes the pair form of the flags, so the order here must match the kFlagPairsVersion branch of
// LoadState. The top line is not stored.
void CInstMultiLineEdit::SaveState(CArchive& ar) {
  ar << m_width << m_height << m_state.text;
  WriteLineFlagPairs(ar, m_state.lineFlags);
}

// --- Editor and geometry ---------------------------------------------------------------------------------

void CInstMultiLineEdit::DetachLinks() {
  CInst::DetachLinks();
  OnRemove();
}

// DetachLinks calls this too, so it may run more than once; clearing m_idleQueued makes a later
// run, and the destructor, leave the idle list alone.
void CInstMultiLineEdit::OnRemove() {
  CInst::OnRemove();
  if (m_idleQueued) {
    if (IEngineEditor* editor = GetEngineEditor(GetEngine())) editor->RemoveIdleTask(this);
    m_idleQueued = 0;
  }
}

// Takes the outer size, with 4 units of width and 2 of height around the text area. The outputs
// move to the new right edge: a text width of 20 puts them at 22, while their heights stay as they
// were.
void CInstMultiLineEdit::SetSize(Gdiplus::SizeF size) {
  m_width = StoredSizeOr(size.Width - 4.0f, 1.0f);
  m_height = StoredSizeOr(size.Height - 2.0f, 2.0f);
  int index = 0;
  for (CConnectorOut* out : GetOutputs()) {
    out->SetIndex(index++);
    out->SetPinOffset(static_cast<int16_t>(std::trunc(m_width + 2.0f)), out->GetPinY());
  }
}

// The outer rectangle starts one unit left of and above the position and carries the same 4 and 2
// unit margins that SetSize removes.
Gdiplus::RectF CInstMultiLineEdit::GetRect(float scale) {
  return Gdiplus::RectF((GetX() - 1.0f) * scale, (GetY() - 1.0f) * scale, (m_width + 4.0f) * scale,
                        (m_height + 2.0f) * scale);
}

Gdiplus::RectF CInstMultiLineEdit::GetLabelRect(Gdiplus::PointF point) {
  return Gdiplus::RectF(point.X, point.Y - 1.5f, std::trunc(m_width + 4.0f), 2.0f);
}

// Both the painted text and the editor window are placed with this, so the text does not jump when
// an edit starts. The size is rounded apart from the position: a width of 10.3 at scale 8 is 82
// pixels wherever the component stands.
CRect CInstMultiLineEdit::EditRectPixels(Gdiplus::PointF p, float s, Gdiplus::PointF offset) const {
  const int left = MultiLineNearest((p.X + 1.0f) * s - offset.X);
  const int top = MultiLineNearest(p.Y * s - offset.Y);
  return CRect(left, top, left + MultiLineNearest(m_width * s), top + MultiLineNearest(m_height * s));
}

// The point is relative to the component, whose text area begins one unit in from the left: with
// width 10, x from 1 up to but not including 11 hits.
int CInstMultiLineEdit::HitTestGui(Gdiplus::PointF point) {
  if (point.X >= 1.0f && point.X < m_width + 1.0f && point.Y >= 0.0f && point.Y < m_height) {
    m_hitInfo.cursor = 1;
    return 1;
  }
  return 0;
}

void CInstMultiLineEdit::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  // SetText only raises this flag, since it may run off the main thread; the painter takes the new
  // state here, at the next draw.
  if (m_painterReload) {
    m_painterReload = 0;
    m_painter.RestoreState(m_state);
  }
  if (CPrimitiveSymbol* symbol = GetSymbol()) {
    // Refitted on each draw because the size can change between draws. The background reaches 0.4
    // units beyond the text area above and below.
    if (CGraphicsObj* back = symbol->FindGraphicsObj(GOID_EditPrimitiveBackground))
      back->SetRect(Gdiplus::RectF(0.0f, -0.4f, m_width + 2.0f, m_height + 0.8f));
    if (CGraphicsObj* area = symbol->FindGraphicsObj(GOID_EditPrimitiveEditArea))
      area->SetRect(Gdiplus::RectF(1.0f, 0.0f, m_width, m_height));
  }
  CInst::Draw(g, origin, scale, clip);
}

// The text is painted first so that the scroll marks lie on top of it. Without a synth or an edit
// area graphic the marks are left out.
void CInstMultiLineEdit::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF p, float s) {
  if (!g) return;
  // In the graphics' own coordinates: a view offset is already in its transform.
  m_painter.DrawWithoutWindow(*g, EditRectPixels(p, s, Gdiplus::PointF()), s);
  CPrimitiveSymbol* symbol = GetSymbol();
  CGraphicsObj* area = symbol ? symbol->FindGraphicsObj(GOID_EditPrimitiveEditArea) : nullptr;
  if (!GetSynth() || !area) return;
  const Gdiplus::RectF r = area->GetRect();
  const float x0 = r.X + p.X + 0.5f, y0 = r.Y + p.Y + 0.5f, w1 = r.Width - 1.0f, h1 = r.Height - 1.0f;
  const float gap = 0.8f * s;
  // Puts the right corner of a mark on the right edge of the area inset by half a unit. At scale
  // 10 with the component at 0 and an area from 1 to 11, that edge is 105 and the mark starts at
  // 97.
  const float left = s * (x0 + w1 - 0.8f);
  if (m_painter.GetTopRow() > 0) {
    const float top = s * y0;
    const Gdiplus::PointF up[3] = {{left, top + gap}, {left + gap, top + gap}, {left + gap / 2, top}};
    const Gdiplus::SolidBrush brush(Gdiplus::Color(GetSchematicThemeColour(kMultiLineScrollUpColourId)));
    g->FillPolygon(&brush, up, 3);
  }
  if (m_painter.HasLinesBelow()) {
    const float bottom = s * (y0 + h1 - 0.8f);
    const Gdiplus::PointF down[3] = {{left, bottom}, {left + gap, bottom}, {left + gap / 2, bottom + gap}};
    const Gdiplus::SolidBrush brush(Gdiplus::Color(GetSchematicThemeColour(kMultiLineScrollDownColourId)));
    g->FillPolygon(&brush, down, 3);
  }
}

// --- Text ---------------------------------------------------------------------------------------------------

bool CInstMultiLineEdit::InShownModule() {
  IEngineServices* engine = GetEngine();
  return engine && engine->IsCurrentModule(GetParent());
}

void CInstMultiLineEdit::SetText(const CString& text, TriggerId id) {
  if (m_editor.GetWindow()) return;  // the user is typing: input waits
  // Equal text stops here without a trigger, so a loop of links that hands back the same text
  // comes to rest.
  if (text == m_state.text) return;
  m_state.text = text;
  // The flags and the scroll position belong to the old lines and would mark or show the wrong
  // ones in the new text.
  m_state.lineFlags.clear();
  m_state.topLine = 0;
  m_painterReload = 1;
  MarkArraysStale();
  // Fired after the state is in place, because receivers pull the text during the trigger. The
  // incoming id is passed on, so one request keeps one id along its way.
  if (CConnectorOut* out = GetOutputAt(MultiLineEditPins::Out::kText)) out->Trigger(id);
  if (InShownModule()) RequestRedraw();
}

void CInstMultiLineEdit::RequestRedraw() {
  IEngineServices* engine = GetEngine();
  if (!engine) return;
  if (!MidiInputActive) {
    engine->RefreshSchematicView(this, false, 0, 0, 0, 0, false, false);
    return;
  }
  // MIDI arrives off the main thread: the repaint waits for the idle tasks there.
  IEngineEditor* editor = engine->GetEditor();
  if (!m_idleQueued && editor) {
    // The flag keeps the task queued once, so a burst of messages costs one repaint. It is raised
    // before the task is added: if OnIdle ran first on the other thread, raising it afterwards
    // would leave it set and block later repaints.
    m_idleQueued = 1;
    editor->AddIdleTask(this);
  }
}

bool CInstMultiLineEdit::OnIdle() {
  // Asked again here, as the user may have moved to another module since the task was queued.
  if (InShownModule())
    if (IEngineServices* engine = GetEngine()) engine->RefreshSchematicView(this, false, 0, 0, 0, 0, false, false);
  m_idleQueued = 0;
  return true;
}

void CInstMultiLineEdit::L2R_TriggerId(TriggerId id, int i) {
  if (i != MultiLineEditPins::In::kText) return;
  // A missing connector counts as an empty text, which clears the component.
  CConnectorIn* in = GetInput(i);
  SetText(in ? in->GetString(id) : CString(), id);
}

void CInstMultiLineEdit::L2R_TriggerId2(TriggerId, CMidiMessage* message, int) {
  CString text;
  // A MIDI message brings no trigger id, so a new one is made. Messages that yield no text leave
  // the present text alone.
  if (message && MidiMessageText(*message, &text)) SetText(text, NewTriggerId());
}

// --- Editing in place --------------------------------------------------------------------------------------

void CInstMultiLineEdit::OnMouseEvent(CGuiMouseEvent* event) {
  if (!event || event->kind != GMEK_LeftDown || m_editor.GetWindow()) return;
  IEngineEditor* engineEditor = GetEngineEditor(GetEngine());
  ISchematicWindow* window = engineEditor ? engineEditor->GetSchematicWindow() : nullptr;
  ISchematicControlParent* host = window ? window->GetControlParent() : nullptr;
  Window* parent = host ? host->GetWnd() : nullptr;
  if (!parent) return;  // the editor opens only inside a schematic window
  CInstCustom* module = GetParent();
  const float z = module ? module->GetZoom() : 8.0f;
  const Gdiplus::PointF offset = module ? module->GetViewOrigin() : Gdiplus::PointF();
  // The module's zoom and view origin turn the grid position into pixels of the parent window; the
  // painter passes no offset because its graphics already carries it.
  const CRect rect = EditRectPixels(Gdiplus::PointF(GetX(), GetY()), z, offset);
  if (!m_editor.Create(parent, rect, kEditorControlId)) return;
  m_editor.RestoreState(m_state);
  m_editor.Recolour();
  Window* editor = m_editor.GetWindow();
  editor->Show(true);
  WindowSystem::Instance().SetFocus(editor);
  const Gdiplus::PointF p = event->position;
  // The press that opened the editor came before its window existed, so it is replayed as a press
  // and release to put the caret where the user clicked. A position that is not positive on both
  // axes opens the editor without this.
  if (p.X > 0.0f && p.Y > 0.0f) {
    // Relative to the editor's own corner, which lies one unit right of the component: a press at
    // 14 on a component at 10 with zoom 8 gives (14 - 10 - 1) * 8 = 24.
    const int cx = MultiLineNearest((p.X - GetX() - 1.0f) * z), cy = MultiLineNearest((p.Y - GetY()) * z);
    editor->SendMessage(WM_LBUTTONDOWN, 1, MAKELPARAM(cx, cy));
    editor->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cx, cy));
  }
}

void CInstMultiLineEdit::OnEditorTextChanged() {
  // The editor's text goes into m_state first, because the trigger below makes receivers pull from
  // there.
  m_editor.SaveState(m_state);
  m_editor.Recolour();
  MarkArraysStale();
  if (GetSynth())
    if (CConnectorOut* out = GetOutputAt(MultiLineEditPins::Out::kText)) out->Trigger(NewTriggerId());
}

void CInstMultiLineEdit::OnEditorClosed(CMultiLineStateData* before, CMultiLineStateData* after) {
  // Copies: the editor's records go when its window does.
  const CMultiLineStateData first = *before, last = *after;
  m_editor.RestoreState(last);
  m_painter.RestoreState(last);
  Window* editorWindow = m_editor.GetWindow();
  if (editorWindow) editorWindow->Show(false);
  IEngineEditor* engineEditor = GetEngineEditor(GetEngine());
  ISchematicWindow* window = engineEditor ? engineEditor->GetSchematicWindow() : nullptr;
  ISchematicControlParent* host = window ? window->GetControlParent() : nullptr;
  // The receiver gets the states before and after the edit together with the editor's window, so
  // this must come before the window is destroyed.
  if (Window* wnd = host ? host->GetWnd() : nullptr)
    SendCodeEditNotify(wnd, editorWindow, static_cast<unsigned>(wnd->GetDlgCtrlID()), this, 1, first, last);
  // Comes last; while the window lasts, SetText and OnMouseEvent turn back at their first check.
  m_editor.DestroyWindow();
}

// A state of another type is ignored. Editor and painter are both reloaded, so whichever is on
// show matches m_state before the output fires.
void CInstMultiLineEdit::SetStateData(CStateData* state) {
  auto* data = dynamic_cast<CMultiLineStateData*>(state);
  if (!data) return;
  m_state.text = data->text;
  m_state.lineFlags = data->lineFlags;
  m_state.topLine = data->topLine;
  m_editor.RestoreState(m_state);
  m_painter.RestoreState(m_state);
  MarkArraysStale();
  if (CConnectorOut* out = GetOutputAt(MultiLineEditPins::Out::kText)) out->Trigger(NewTriggerId());
}

CStateData* CInstMultiLineEdit::GetStateData() { return m_state.Clone(); }

// Two grid units in pixels, so 16 at the fallback zoom of 8.
float CInstMultiLineEdit::GetFontHeight() {
  CInstCustom* module = GetParent();
  return 2.0f * (module ? module->GetZoom() : 8.0f);
}

// An index outside the table gives opaque red. The table is not a plain offset: index 15 maps to
// entry 364, 16 to 369 and 17 to 365.
uint32_t CInstMultiLineEdit::GetEditorColour(int index) {
  if (index < 0 || index > 24) return 0xFFFF0000u;
  return GetSchematicThemeColour(kMultiLineEditorColourIds[index]);
}

// --- Pulls -------------------------------------------------------------------------------------------------

bool CInstMultiLineEdit::R2L_GetBoolean(TriggerId, int) { return MultiLineTrueWord(m_state.text); }

CString CInstMultiLineEdit::R2L_GetString(TriggerId, int) { return m_state.text; }

// Parsed again at every pull into a member, so the returned pointer stays valid but its content
// changes with the next pull.
AreaValue* CInstMultiLineEdit::R2L_GetArea(TriggerId, int) {
  m_area = ParseEditArea(m_state.text, EditNumberRule::Decimal);
  return &m_area;
}

ARGBValue* CInstMultiLineEdit::R2L_GetColor(TriggerId, int) {
  m_colour = ParseEditColour(m_state.text);
  return &m_colour;
}

// The parser is handed m_colour, the field R2L_GetColor also returns a pointer to, so a colour
// pulled earlier may change with a pen pull.
Gdiplus::Pen* CInstMultiLineEdit::R2L_GetPen(TriggerId, float scale, int) {
  const EditPenSpec spec = ParseEditPen(m_state.text, scale, &m_colour, EditNumberRule::Decimal);
  // The component owns the pen: a pointer from an earlier pull is dead from here on. Fonts and
  // string formats below follow the same rule.
  m_pen.reset();
  m_pen.reset(MakeEditPen(m_colour, spec));
  return m_pen.get();
}

Gdiplus::Font* CInstMultiLineEdit::R2L_GetFont(TriggerId, float scale, int) {
  const EditFontSpec spec = ParseEditFont(m_state.text, true, EditNumberRule::Decimal);
  m_font.reset();
  m_font.reset(MakeEditFont(spec, scale));
  return m_font.get();
}

Gdiplus::StringFormat* CInstMultiLineEdit::R2L_GetStringFormat(TriggerId, int) {
  m_format.reset();
  m_format.reset(MakeEditStringFormat(ParseEditStringFormat(m_state.text)));
  return m_format.get();
}

IntArray* CInstMultiLineEdit::R2L_GetIntArray(TriggerId, int) {
  // Pulls reuse the array until the text changes. The flag is cleared before splitting, so a text
  // without items is remembered as null and not split again each time.
  if (m_intStale) {
    m_intStale = 0;
    m_ints.reset();
    const StringArray items = SplitEditItems(m_state.text);
    if (!items.empty()) {
      m_ints = std::make_unique<IntArray>();
      for (const CString& item : items) m_ints->push_back(ReadEditInt(item));
    }
  }
  return m_ints.get();
}

// Has its own stale flag, as the int and string arrays do, so pulling one type neither builds nor
// refreshes the others.
FloatArray* CInstMultiLineEdit::R2L_GetFloatArray(TriggerId, int) {
  if (m_floatStale) {
    m_floatStale = 0;
    m_floats.reset();
    const StringArray items = SplitEditItems(m_state.text);
    if (!items.empty()) {
      m_floats = std::make_unique<FloatArray>();
      for (const CString& item : items)
        m_floats->push_back(static_cast<float>(ReadEditNumber(item, EditNumberRule::Decimal)));
    }
  }
  return m_floats.get();
}

StringArray* CInstMultiLineEdit::R2L_GetStringArray(TriggerId, int) {
  if (m_stringStale) {
    m_stringStale = 0;
    m_strings.reset();
    StringArray items = SplitEditItems(m_state.text);
    // The split items are moved, not copied, into the cached array; with no items the result stays
    // null, and receivers have to expect that.
    if (!items.empty()) m_strings = std::make_unique<StringArray>(std::move(items));
  }
  return m_strings.get();
}
