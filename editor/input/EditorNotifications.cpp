// Input of the schematic window: WM_NOTIFY from the parts around it. A finished single-line edit
// becomes an undoable text change (then Tab steps on, or the click that ended it is replayed); a
// finished code edit becomes an undoable code change made under the audio lock, the window taking
// over both states; a tooltip about to show has the back buffer rebuilt first.
#include "editor/input/EditorNotifications.h"

#include <memory>

#include "codeedit/editor/CodeEditNotify.h"
#include "editor/undo/StateActions.h"
#include "editor/window/SchematicWnd.h"
#include "engine/component/Inst.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "theme/controls/ToolTip.h"
#include "values/support/EditNotifications.h"

namespace {

bool InModule(const CInstCustom* module, const CInst* component, int depth) {
  if (!module || !module->GetContents() || depth > 4096) return false;
  for (CInst* child : module->GetContents()->GetChildren()) {
    if (child == component) return true;
    if (auto* inner = dynamic_cast<CInstCustom*>(child))
      if (InModule(inner, component, depth + 1)) return true;
  }
  return false;
}

bool SameStates(const CMultiLineStateData& a, const CMultiLineStateData& b) {
  return a.text == b.text && a.lineFlags == b.lineFlags && a.topLine == b.topLine;
}

}  // namespace

bool IsComponentOfEngine(CSynth* engine, const CInst* component) {
  if (!engine || !component) return false;
  CInstCustom* root = engine->GetRootModule();
  return component == root || InModule(root, component, 0);
}

bool IsOwnNoticeSender(Window* window, Window* sender) {
  if (!Window::IsWindow(window) || !Window::IsWindow(sender)) return false;
  for (Window* w = sender; w && Window::IsWindow(w); w = w->GetParent())
    if (w == window) return true;
  return false;
}

bool CSchematicWnd::OnNotify(WPARAM id, LPARAM lParam, LRESULT* result) {
  *result = 0;
  if (id == kToolTipShowCode) {
    RebuildBackBuffer();
    *result = 1;
    return true;
  }
  if (id == kEditFinishedNotifyCode) {
    const auto* record = reinterpret_cast<const SEditFinishedNotify*>(lParam);
    if (!record || !IsOwnNoticeSender(m_hWnd, record->header.hwndFrom) ||
        !IsComponentOfEngine(m_view.GetEngine(), record->component))
      return true;  // not this window's edit: nothing is recorded
    const CInstHandle h(record->component);
    if (record->startText.str() != record->finalText.str())
      ExecuteAction(new CActionChangeEdit(&m_view, h, record->startText, record->finalText));
    if (record->tab) {
      RebuildBackBuffer();
      if (WindowSystem::Instance().IsKeyDown(VK_SHIFT))
        m_view.GoToPreviousEditBoxOrCopy(h);
      else
        m_view.GoToNextEditBoxOrCopy(h);
    } else if (record->clickedOutside) {
      RebuildBackBuffer();
      if (Window::IsWindow(m_hWnd)) OnLButtonDown(0, m_hWnd->ScreenToClient(WindowSystem::Instance().GetCursorPos()));
      m_pressPending = false;
    } else {
      RedrawAll();
    }
    *result = 1;
    return true;
  }
  if (id == kCodeEditNotify) {
    auto* record = reinterpret_cast<SCodeEditNotify*>(lParam);
    if (!record || !record->before || !record->after || !IsOwnNoticeSender(m_hWnd, record->header.hwndFrom) ||
        !IsComponentOfEngine(m_view.GetEngine(), record->component))
      return true;  // refused: the sender keeps and frees its states
    RebuildBackBuffer();
    // Answering 1 takes both states over: from here they belong to the action or are freed here.
    std::unique_ptr<CMultiLineStateData> before(record->before), after(record->after);
    record->before = record->after = nullptr;
    *result = 1;
    if (!SameStates(*before, *after)) {
      CSynth* engine = m_view.GetEngine();
      if (engine) engine->LockAudio();
      ExecuteAction(new CActionChangeCode(&m_view, CInstHandle(record->component), before.release(), after.release()));
      if (engine) engine->UnlockAudio();
    }
    RedrawAll();
    return true;
  }
  return false;
}
