/*
 * Keeps a Ruby component's code state, the view editor that paints it and the in-place editor the
 * user types in step with each other. Opening copies the component's state into a child window,
 * and each text change comes back through OnEditorTextChanged. Closing runs through
 * OnEditorClosed, which settles both editors, sends the code-edit notice and only then destroys
 * the window. RefreshEditor follows a changed error line, scrolling the view only while the
 * in-place editor is closed.
 */
#include "ruby/component/RubyEditorOwner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineEditor.h"
#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/ui/window/Window.h"
#include "ruby/component/InstRubyEdit.h"
#include "theme/themes/Theme.h"
#include "codeedit/editor/CodeEditNotify.h"

namespace {

// Editor colour index -> schematic theme entry of the Ruby code colours.
constexpr int kRubyEditorColourIds[25] = {424, 425, 426, 427, 428, 429, 430, 431, 432, 433, 434, 435, 436,
                                      437, 438, 439, 444, 440, 445, 441, 446, 442, 447, 443, 448};

int EditorNearest(float v) { return static_cast<int>(std::lround(v)); }

// The window that hosts the in-place editor and receives its notices; null without one.
Window* EditorControlWindow(CInst* component) {
  IEngineEditor* editor = GetEngineEditor(component->GetEngine());
  ISchematicWindow* window = editor ? editor->GetSchematicWindow() : nullptr;
  ISchematicControlParent* host = window ? window->GetControlParent() : nullptr;
  return host ? host->GetWnd() : nullptr;
}

CString EditorText(CMultiLineEditor& editor) {
  CString text;
  editor.GetText(text);
  return text;
}

int EditorLineCount(const CString& text) {
  // Counts line breaks plus one, so empty text has one line and the last line index, which
  // RefreshEditor takes from this, is never negative.
  const std::string& s = text.str();
  return 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

void RepaintRubyComponent(CInst* component) {
  IEngineServices* engine = component->GetEngine();
  if (engine && engine->IsCurrentModule(component->GetParent()))
    engine->RefreshSchematicView(component, false, 0, 0, 0, 0, false, false);
}

}  // namespace

// The theme entries don't run in step with the index: 15 gives 439, 16 gives 444 and 17 gives 440,
// so an offset can't replace the table.
int RubyEditorColourId(int index) { return index >= 0 && index < 25 ? kRubyEditorColourIds[index] : 0; }

CRubyEditorOwner::~CRubyEditorOwner() {
  // Must be set before DestroyWindow, so that an OnEditorClosed arriving from it returns without
  // touching the component.
  m_destroying = true;
  m_inPlace.DestroyWindow();
}

void CRubyEditorOwner::ReloadEditors() {
  const CMultiLineStateData& state = m_component->m_state;
  m_view.RestoreState(state);
  // An open editor that already shows the text keeps its caret (and reports no change).
  if (!IsInPlaceOpen() || EditorText(m_inPlace) != state.text) m_inPlace.RestoreState(state);
}

void CRubyEditorOwner::SyncViewEditor() {
  const CMultiLineStateData& state = m_component->m_state;
  // Only the text and first row are compared, which spares the view a reload when neither has
  // changed.
  if (EditorText(m_view) != state.text || m_view.GetTopRow() != state.topLine) m_view.RestoreState(state);
}

void CRubyEditorOwner::OpenEditor(const Gdiplus::PointF* point) {
  if (IsInPlaceOpen()) return;
  CInstRubyEdit* c = m_component;
  Window* parent = EditorControlWindow(c);
  if (!parent) return;
  CInstCustom* module = c->GetParent();
  const float zoom = module ? module->GetZoom() : 8.0f;
  const Gdiplus::PointF scroll = module ? module->GetViewOrigin() : Gdiplus::PointF();
  const Gdiplus::PointF position(c->GetX(), c->GetY());
  const Gdiplus::RectF r = PlaceRubyZone(c->GetBodyGeometry().CodeArea(), position, zoom, scroll);
  const CRect rect(EditorNearest(r.X), EditorNearest(r.Y), EditorNearest(r.X + r.Width), EditorNearest(r.Y + r.Height));
  if (!m_inPlace.Create(parent, rect, kEditorControlId)) return;
  m_inPlace.RestoreState(c->m_state);
  m_inPlace.Recolour();
  Window* editor = m_inPlace.GetWindow();
  editor->Show(true);
  WindowSystem::Instance().SetFocus(editor);
  m_errorOutlineShown = !c->GetErrorText().IsEmpty();
  if (point && point->X > 0.0f && point->Y > 0.0f) {
    // The point is taken relative to the component, less one grid unit on the left, and scaled to
    // pixels: at zoom 8, a click at (12.5, 6) on a component at (10, 4) gives (12, 16). The button
    // messages then let the editor place its caret as for a real click.
    const int x = EditorNearest((point->X - position.X - 1.0f) * zoom), y = EditorNearest((point->Y - position.Y) * zoom);
    editor->SendMessage(WM_LBUTTONDOWN, 1, MAKELPARAM(x, y));
    editor->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  RepaintRubyComponent(c);  // the snippets button hides while the editor is open
}

void CRubyEditorOwner::RefreshEditor() {
  CInstRubyEdit* c = m_component;
  const int errorLine = c->GetErrorLine();
  if (IsInPlaceOpen()) {
    // The window keeps its caret; the component and the view follow its text.
    m_inPlace.SaveState(c->m_state);
    m_view.RestoreState(c->m_state);
    // The body repaints only when the outline seen at opening has gone, not on each refresh.
    if (m_errorOutlineShown && c->GetErrorText().IsEmpty()) {
      m_errorOutlineShown = false;
      RepaintRubyComponent(c);
    }
    return;
  }
  if (errorLine >= 0) {
    // The view scrolls just enough to show the error line.
    SyncViewEditor();
    CMultiLineStateData state;
    m_view.SaveState(state);
    // An error line past the end of the text is clamped to the last line.
    const int line = std::min(errorLine, EditorLineCount(state.text) - 1);
    const SRubyBodyGeometry geo = c->GetBodyGeometry();
    const int shown = std::max(1, static_cast<int>(std::floor((geo.height - geo.PaneHeight() - 0.25f) / 2.0f)));
    if (line < state.topLine) state.topLine = line;
    if (line >= state.topLine + shown) state.topLine = line - shown + 1;
    c->m_state.topLine = state.topLine;
    m_view.RestoreState(c->m_state);
  }
  RepaintRubyComponent(c);
}

CMultiLineEditorParser* CRubyEditorOwner::GetParser() { return &m_parser; }

float CRubyEditorOwner::GetFontHeight() {
  CInstCustom* module = m_component->GetParent();
  return 2.0f * (module ? module->GetZoom() : 8.0f);
}

void CRubyEditorOwner::OnEditorTextChanged() {
  // The component must hold the new text before OnCodeChanged runs; colouring follows, as the
  // parser works through the component.
  m_inPlace.SaveState(m_component->m_state);
  m_component->OnCodeChanged();
  m_inPlace.Recolour();
}

void CRubyEditorOwner::OnEditorClosed(CMultiLineStateData* before, CMultiLineStateData* after) {
  if (m_destroying) return;
  // Copies: the editor's records go when its window does.
  const CMultiLineStateData first = *before, last = *after;
  CInstRubyEdit* c = m_component;
  m_inPlace.RestoreState(last);
  m_view.RestoreState(last);
  m_view.Recolour();
  Window* editorWindow = m_inPlace.GetWindow();
  if (editorWindow) editorWindow->Show(false);
  // Escape puts the starting text back: the component takes the text the editor ended with.
  if (c->m_state.text != last.text) {
    c->m_state.text = last.text;
    c->OnCodeChanged();
  }
  // The notice carries the editor's window along with the states before and after the edit, so the
  // window is hidden earlier but destroyed only after this call.
  if (Window* wnd = EditorControlWindow(c)) SendCodeEditNotify(wnd, editorWindow, kEditorControlId, c, 1, first, last);
  m_inPlace.DestroyWindow();
  RepaintRubyComponent(c);
}

uint32_t CRubyEditorOwner::GetEditorColour(int index) {
  const int id = RubyEditorColourId(index);
  // An index without a theme entry gives opaque red.
  return id ? GetSchematicThemeValue(id).m_argb : 0xFFFF0000u;
}
