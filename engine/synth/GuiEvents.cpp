/*
 * Runs the GUI actions that scripts have queued as timed events. Events that need the script
 * component's window work go through the single installed IScriptGuiWork, while those that change
 * a front panel find it from a View input and then ask for a redraw. Each Execute checks its
 * targets first and does nothing when they are absent.
 */
#include "engine/synth/GuiEvents.h"

#include "engine/component/Inst.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/ui/window/Cursor.h"

namespace {

IScriptGuiWork*& ScriptWork() {
  static IScriptGuiWork* work = nullptr;
  return work;
}

// The panel a View input leads to, or null.
CInstModuleGui* PanelOf(CConnectorIn* view, TriggerId viewData) {
  return view ? view->R2L_GetView(viewData) : nullptr;
}

// A panel whose module is on screen asks for a repaint of the whole view.
void RedrawIfShown(CInstModuleGui* panel) {
  CInstCustom* module = panel->GetParent();
  CSynth* engine = module ? module->GetSynth() : nullptr;
  // The module is visible when its parent is the module now open. A non-null engine implies a
  // non-null module, so the second test can use it.
  if (engine && engine->GetCurrentModule() == module->GetParent())
    engine->QueueViewRedraw(nullptr, Gdiplus::RectF(), 0);
}

}  // namespace

IScriptGuiWork* SetScriptGuiWork(IScriptGuiWork* work) {
  IScriptGuiWork* old = ScriptWork();
  ScriptWork() = work;
  return old;
}

// The first target present wins: an output, then an input, then a component, which gets the event
// itself.
void CTimedEventTrigger::Execute() {
  if (CConnectorOut* source = GetSource()) {
    CInst* owner = source->GetOwner();
    // The value has to be set before the trigger goes out, so that receivers read the new one;
    // SetOutValue returns only once it is set. Without installed work the output still fires.
    if (IScriptGuiWork* work = ScriptWork()) work->SetOutValue(owner, source->GetIndex(), word0, word1);
    source->Trigger(owner->NewTriggerId());
  } else if (input) {
    input->Trigger(input->GetOwner()->NewTriggerId());
  } else if (CInst* target = GetTarget()) {
    target->T_Event(this, GetIndex());
  }
}

void CTimedEventMessageBox::Execute() {
  if (script && ScriptWork()) ScriptWork()->ShowMessageBox(script, handle, text, caption, style);
}

void CTimedEventShowCursor::Execute() { ShowCursor(m_show); }

void CTimedEventCreateDropList::Execute() {
  if (script && ScriptWork())
    ScriptWork()->ShowDropList(script, viewInput, handle, x, y, items, selected, indices, secondText);
}

CTimedEventCreateEdit::~CTimedEventCreateEdit() { delete m_font; }

void CTimedEventCreateEdit::SetFont(Gdiplus::Font* font) {
  delete m_font;
  m_font = font;
}

void CTimedEventCreateEdit::Execute() {
  if (script && ScriptWork())
    ScriptWork()->ShowEdit(script, a, b, rect, text, m_font, colour1, colour2, flag1, flag2);
  // The font is released here even when no edit box was shown, and the null keeps the destructor
  // from deleting it again.
  delete m_font;
  m_font = nullptr;
}

void CTimedEventSetViewSize::Execute() {
  CInstModuleGui* panel = PanelOf(m_view, m_viewData);
  if (!panel) return;
  // Starts from the current rectangle so that the panel keeps its position and only the size
  // changes.
  Gdiplus::RectF rect = panel->GetViewRect();
  rect.Width = m_width;
  rect.Height = m_height;
  panel->SetViewRect(true, rect);
  if (CConnectorIn* in = panel->GetInputAt(0)) in->R2L_RedrawView(m_viewData);
  RedrawIfShown(panel);
}

void CTimedEventSetShowInParent::Execute() {
  CInstModuleGui* panel = PanelOf(m_view, m_viewData);
  if (!panel) return;
  panel->SetShownInParent(m_show ? 1 : 0);
  RedrawIfShown(panel);
}

void CTimedEventRefreshRubyEditor::Execute() {
  if (CInst* script = GetTarget())
    if (IScriptGuiWork* work = ScriptWork()) work->RefreshEditor(script);
}
