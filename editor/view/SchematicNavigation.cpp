// The schematic view's navigation: the history of entered modules (going in, out, back and
// forward) and the module bookmarks on the function keys.
#include <algorithm>

#include "editor/view/SchematicView.h"
#include "editor/view/SchematicViewWindow.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"

using Gdiplus::PointF;

namespace {

// Keeps a list of modules ordered from outer to inner, with m_historyIndex marking the one shown.
// Going in either steps onto the next entry or replaces the entries after the index, while going
// out only lowers the index, so the way back in survives. Jumps go through ShowModule, which moves
// the index when the module is already listed and otherwise rebuilds the list from the module
// shown. Bookmarks map a key code to a module and jump the same way, and the top module limits how
// far out navigation can go.
constexpr int kFunctionKeyBase = 111;  // the virtual-key code of F1 less one

std::unique_ptr<CNavHistoryEntry> Entry(CInst* module) {
  auto entry = std::make_unique<CNavHistoryEntry>();
  entry->module = module;
  return entry;
}

// True when the component is the module or lies anywhere inside it.
bool IsWithin(CInst* inst, CInst* module) {
  // The module counts as being within itself. A null component or a null module gives false,
  // because the walk ends at null before comparing.
  for (CInst* at = inst; at; at = at->GetParent())
    if (at == module) return true;
  return false;
}

}  // namespace

void CSchematicView::SetTopModule(const CInstHandle& module) {
  m_top = module;
  RebuildHistory();
}

// An empty m_top stands for the root module, so setting an empty top lifts the limit.
CInstHandle CSchematicView::GetTopModule() const { return m_top.IsEmpty() ? GetRootModule() : m_top; }

bool CSchematicView::IsWithinTop(const CInstHandle& module) const {
  return !module.IsEmpty() && IsWithin(module.inst, GetTopModule().inst);
}

bool CSchematicView::OpenModule(const CInstHandle& module) {
  if (!m_pSynth || !module.IsModule()) return false;
  module.MakeCurrentModule();
  ClearSelection();
  PointF scroll;
  GetScroll(scroll);
  SetScroll(scroll.X, scroll.Y, false);
  CInst* current = m_pSynth->GetCurrentModule();
  const int last = static_cast<int>(m_history.size()) - 1;
  if (m_history.empty()) {
    m_history.push_back(Entry(current));
    m_historyIndex = 0;
  } else if (m_historyIndex >= last) {
    m_history.back()->preview.reset();
    m_history.push_back(Entry(current));
    m_historyIndex = last + 1;
  } else if (m_history[m_historyIndex + 1]->module == current) {
    ++m_historyIndex;  // the module the history led to before
  } else {
    // Another module was entered from the middle of the history, so the old way forward is
    // dropped. With A, B, C and index 0, opening D leaves A, D and index 1.
    m_history.resize(m_historyIndex + 1);
    m_history[m_historyIndex]->preview.reset();
    m_history.push_back(Entry(current));
    ++m_historyIndex;
  }
  // Only stepping onto an existing entry can leave a later one. That module is selected, which
  // marks the way further in.
  if (m_historyIndex + 1 < static_cast<int>(m_history.size()))
    SetSelected(CInstHandle(m_history[m_historyIndex + 1]->module), true);
  UpdatePanels();
  return true;
}

bool CSchematicView::GoToParentModule() {
  const CInstHandle left = GetShownModule();
  const CInstHandle parent = left.GetParent();
  if (parent.IsEmpty() || left == GetTopModule()) return false;
  parent.MakeCurrentModule();
  ClearSelection();
  SetSelected(left, true);
  // The entry of the module just left stays in the list, so OpenModule can step forward onto it
  // again.
  if (m_historyIndex > 0) --m_historyIndex;
  UpdatePanels();
  return true;
}

void CSchematicView::ShowModule(const CInstHandle& module) {
  if (!m_pSynth || !module.IsModule() || module == GetShownModule() || !IsWithinTop(module)) return;
  // This must precede RebuildHistory, which starts its walk at the synth's current module.
  module.MakeCurrentModule();
  auto found = std::find_if(m_history.begin(), m_history.end(), [&module](const auto& e) { return e->module == module.inst; });
  if (found == m_history.end())
    RebuildHistory();
  else
    m_historyIndex = static_cast<int>(found - m_history.begin());
  if (!m_selection.empty()) {
    m_selection.clear();
    NotifySelectionChanged();
  }
  UpdatePanels();
  if (m_pWnd) m_pWnd->RedrawAll();
}

bool CSchematicView::GoToHistoryEntry(int index) {
  if (!m_pSynth || index < 0 || index >= static_cast<int>(m_history.size())) return false;
  if (!IsWithinTop(CInstHandle(m_history[index]->module))) return false;
  CInstHandle(m_history[index]->module).MakeCurrentModule();
  ClearSelection(true);
  if (index + 1 < static_cast<int>(m_history.size())) SetSelected(CInstHandle(m_history[index + 1]->module), true);
  // While a wireless component is followed, its partner replaces the selection made above. The
  // source is preferred to the current partner. Failing both, an up output lying one level deeper
  // is represented by its parent module.
  if (IsFollowingWireless()) {
    ClearSelection(true);
    const CInstHandle shown = GetShownModule();
    const CInstHandle source(m_follow.source), current(m_follow.current);
    if (source.GetParent() == shown)
      SetSelected(source, true);
    else if (current.GetParent() == shown)
      SetSelected(current, true);
    else if (current.IsUpWirelessOutput() && current.GetParent().GetParent() == shown)
      SetSelected(current.GetParent(), true);
    else if (source.IsUpWirelessOutput() && source.GetParent().GetParent() == shown)
      SetSelected(source.GetParent(), true);
  }
  if (m_pWnd) m_pWnd->RedrawAll();
  m_historyIndex = index;
  UpdatePanels();
  return true;
}

void CSchematicView::RebuildHistory() {
  if (!IsEditorRunMode()) return;
  m_history.clear();
  // From the shown module up to the top module.
  CInst* top = GetTopModule().inst;
  // Inserting at the front turns the upward walk into outer-to-inner order: C inside B inside the
  // top A gives A, B, C and index 2. The walk stops after the top module.
  for (CInst* m = m_pSynth ? m_pSynth->GetCurrentModule() : nullptr; m; m = m == top ? nullptr : m->GetParent())
    m_history.insert(m_history.begin(), Entry(m));
  m_historyIndex = m_history.size() < 2 ? 0 : static_cast<int>(m_history.size()) - 1;
  UpdatePanels();
}

void CSchematicView::TrimHistoryFrom(const CInstHandle& module) {
  auto found = std::find_if(m_history.begin(), m_history.end(), [&module](const auto& e) { return e->module == module.inst; });
  if (found != m_history.end()) m_history.erase(found, m_history.end());
}

// --- Bookmarks ---------------------------------------------------------------------------------

void CSchematicView::SetBookmark(int key) {
  const CInstHandle shown = GetShownModule();
  if (shown.IsEmpty()) return;
  m_bookmarks.erase(key);
  // A module holds at most one key, so its former key is released before the new one is set. One
  // match is enough, and the loop must end there because the erased iterator can't be advanced.
  for (auto it = m_bookmarks.begin(); it != m_bookmarks.end(); ++it)
    if (it->second == shown) {
      m_bookmarks.erase(it);
      break;
    }
  m_bookmarks[key] = shown;
}

void CSchematicView::GoToBookmark(int key) {
  auto found = m_bookmarks.find(key);
  if (found == m_bookmarks.end()) return;
  const CInstHandle shown = GetShownModule();
  CInstHandle target = found->second;
  // Pressing the key again inside the bookmarked module returns to the place left. From A, the key
  // of B stores A and shows B; the second press shows A and stores B.
  if (target == shown && !m_bookmarkReturn.IsEmpty()) target = m_bookmarkReturn;
  m_bookmarkReturn = shown;
  ShowModule(target);
}

void CSchematicView::RemoveBookmarksOf(const CInstHandle& module) {
  if (module.IsEmpty()) return;
  // Bookmarks on modules nested at any depth inside the given one go with it.
  std::erase_if(m_bookmarks, [&module](const auto& entry) { return IsWithin(entry.second.inst, module.inst); });
}

CString CSchematicView::GetBookmarkName(const CInstHandle& module) const {
  CString name;
  for (const auto& [key, h] : m_bookmarks)
    if (!module.IsEmpty() && h == module) {
      // Key code 112 gives "F1" and 123 gives "F12".
      name.Format("F%d", key - kFunctionKeyBase);
      break;
    }
  return name;
}

CString CSchematicView::GetHistoryBookmarkName(int index) const {
  if (index < 0 || index >= static_cast<int>(m_history.size())) return CString();
  CInst* module = m_history[index]->module;
  // A module without children gets no name here, even when it has a bookmark.
  if (!module || !module->IsModule() || static_cast<CInstCustom*>(module)->GetChildCount() == 0) return CString();
  return GetBookmarkName(CInstHandle(module));
}
