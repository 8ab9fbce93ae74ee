// The engine's services for the schematic window and for components that draw or edit: repaint
// requests, the current module, mouse-up waiters, idle tasks, teaching goals, key components,
// per-module export settings and the cached background colour.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "engine/core/EngineSettings.h"
#include "engine/component/ConnectorIn.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/modules/SchematicContents.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "engine/core/RunMode.h"
#include "engine/runtime/EngineFolders.h"
#include "engine/synth/InstKeyEvent.h"
#include "engine/component/RuntimeContext.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/TeachingGoals.h"
#include "platform/mfc/Locks.h"

namespace {

constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr int kBackgroundColorTypeId = 1055;

// One pointer for the whole process, shared by every engine and null until SetEngineFolders is
// called. Returning a reference lets the setter assign through it.
IEngineFolders*& Folders() {
  static IEngineFolders* folders = nullptr;
  return folders;
}

ITeachingGoalReader*& GoalReader() {
  static ITeachingGoalReader* reader = nullptr;
  return reader;
}

// Zero and negative sizes both count as empty. To the repaint methods an empty area means the
// whole instance, not nothing.
bool IsEmptyArea(const Gdiplus::RectF& area) { return area.Width <= kFloatEpsilon || area.Height <= kFloatEpsilon; }

// The open rectangles intersect.
bool Overlaps(const Gdiplus::RectF& a, const Gdiplus::RectF& b) {
  // The comparisons are strict, so rectangles that only share an edge do not overlap: spans 0 to
  // 10 and 10 to 20 fail on 10 < 10.
  return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

// The bounding box of both, which can cover ground in neither: (0, 0, 10, 10) and (5, 5, 10, 10)
// give (0, 0, 15, 15).
Gdiplus::RectF Union(const Gdiplus::RectF& a, const Gdiplus::RectF& b) {
  const float left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
  const float right = std::max(a.X + a.Width, b.X + b.Width), bottom = std::max(a.Y + a.Height, b.Y + b.Height);
  return Gdiplus::RectF(left, top, right - left, bottom - top);
}

// Read afresh on every call. Callers treat 0 as UpdateNavigator(false), 1 as
// UpdateNavigator(true), and 2 or more as no update.
int NavigatorSetting() { return EngineSettings().GetNavigatorUpdates(); }

// Resets the module itself, then descends into child modules. A null module or one without
// contents ends the recursion.
void ClearSyncIds(CInstCustom* module) {
  if (!module) return;
  module->SetSyncId(0);
  if (!module->GetContents()) return;
  for (CInst* child : module->GetContents()->GetChildren())
    if (child && child->IsModule()) ClearSyncIds(static_cast<CInstCustom*>(child));
}

// Depth first: the first background-colour component that answers a colour.
bool FindBackgroundColor(CInstCustom* module, int32_t* argb) {
  if (!module || !module->GetContents()) return false;
  for (CInst* child : module->GetContents()->GetChildren()) {
    if (!child) continue;
    // A component of the right type that answers no colour does not stop the search. Children are
    // taken in order, and a submodule is searched completely before its later siblings.
    if (child->HasTypeId(kBackgroundColorTypeId) && child->GetBackgroundColorValue(argb)) return true;
    if (child->IsModule() && FindBackgroundColor(static_cast<CInstCustom*>(child), argb)) return true;
  }
  return false;
}

}  // namespace

// Hands back the previous pointer so that a caller can restore it. Ownership does not pass in
// either direction.
IEngineFolders* SetEngineFolders(IEngineFolders* folders) {
  IEngineFolders* old = Folders();
  Folders() = folders;
  return old;
}

ITeachingGoalReader* SetTeachingGoalReader(ITeachingGoalReader* reader) {
  ITeachingGoalReader* old = GoalReader();
  GoalReader() = reader;
  return old;
}

ITeachingGoalReader* GetTeachingGoalReader() { return GoalReader(); }

CString FormatGoalCompletion(int32_t seconds) {
  char buffer[64];
  // 3725 seconds gives 01:02:05. Hours are not wrapped into days, so 360000 seconds gives
  // 100:00:00.
  std::snprintf(buffer, sizeof buffer, ", Completed in %02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60,
                seconds % 60);
  return buffer;
}

// --- Teaching goals --------------------------------------------------------------------------

int CSynth::CountCompletedGoals() {
  // Without a reader no goal can be asked, so none counts as reached.
  ITeachingGoalReader* reader = GoalReader();
  if (!reader) return 0;
  int count = 0;
  for (CInstAllTeachingGoal* goal : m_teachingGoals)
    if (reader->IsGoalReached(goal)) ++count;
  return count;
}

void CSynth::ResetGoals() {
  if (ITeachingGoalReader* reader = GoalReader())
    for (CInstAllTeachingGoal* goal : m_teachingGoals) reader->ClearGoal(goal);
}

// Appends to texts without clearing it. With no reader installed, every goal gets its numbered
// name and no completion time.
void CSynth::GetGoalTexts(std::vector<CString>& texts) {
  ITeachingGoalReader* reader = GoalReader();
  int position = 0;
  for (CInstAllTeachingGoal* goal : m_teachingGoals) {
    // Counts labelled goals too, so an unlabelled third goal is "Goal3" even when the first two
    // have labels of their own.
    ++position;
    CString text = reader ? reader->GetGoalLabel(goal) : CString();
    if (text.IsEmpty()) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "Goal%d", position);
      text = buffer;
    }
    if (reader && reader->IsGoalReached(goal)) text += FormatGoalCompletion(reader->GetGoalSeconds(goal));
    texts.push_back(text);
  }
}

// --- Current module --------------------------------------------------------------------------

void CSynth::SetCurrentModule(CInstCustom* module) {
  // The module being left is sorted while it is still current. Calling ActivateModule directly
  // skips this step.
  if (m_pCurrentModule) m_pCurrentModule->SortBoundaryPrimitives();
  ActivateModule(module);
}

void CSynth::ActivateModule(CInstCustom* module) {
  // Focus and pending notifications are dealt with before the pointer changes, so the handlers
  // still see the old module as current. A null module skips this and just clears the pointer.
  if (module && m_pSchematicWnd && m_pSchematicWnd->IsVisible()) {
    m_pSchematicWnd->TakeFocus();
    m_pSchematicWnd->ProcessPendingNotifications();
  }
  m_pCurrentModule = module;
}

// --- Export settings -------------------------------------------------------------------------

namespace {

using ExportSettingsMap = std::map<CInstCustom*, std::unique_ptr<IModuleExportSettings>>;

// The map keeps ownership. The answer is valid only until settings are stored again or forgotten
// for the same module.
const IModuleExportSettings* FindIn(const ExportSettingsMap& map, CInstCustom* module) {
  auto found = map.find(module);
  return found == map.end() ? nullptr : found->second.get();
}

void StoreIn(ExportSettingsMap& map, CInstCustom* module, const IModuleExportSettings& settings) {
  if (!module) return;
  // The map holds its own copy, so the caller's object may go away afterwards. A null clone leaves
  // any earlier entry in place; a good one replaces and destroys it.
  std::unique_ptr<IModuleExportSettings> copy = settings.Clone();
  if (copy) map[module] = std::move(copy);
}

}  // namespace

const IModuleExportSettings* CSynth::FindExeExportSettings(CInstCustom* module) const {
  return FindIn(m_exeExportSettings, module);
}
void CSynth::StoreExeExportSettings(CInstCustom* module, const IModuleExportSettings& settings) {
  StoreIn(m_exeExportSettings, module, settings);
}
// Keys are raw module addresses, so an entry must not outlive its module: a new module at the same
// address would find it. Forgetting a module with no entry does nothing.
void CSynth::ForgetExeExportSettings(CInstCustom* module) { m_exeExportSettings.erase(module); }

const IModuleExportSettings* CSynth::FindPluginExportSettings(CInstCustom* module) const {
  return FindIn(m_pluginExportSettings, module);
}
void CSynth::StorePluginExportSettings(CInstCustom* module, const IModuleExportSettings& settings) {
  StoreIn(m_pluginExportSettings, module, settings);
}
void CSynth::ForgetPluginExportSettings(CInstCustom* module) { m_pluginExportSettings.erase(module); }

// --- Keys and mouse --------------------------------------------------------------------------

void CSynth::SendKeyToKeyComponents(bool down, int keyCode, int repeatCount, int flags) {
  // A component may leave the list from its own trigger: walk a copy.
  if (down) {
    for (CInstKeyDown* c : std::vector<CInstKeyDown*>(m_keyDown)) c->OnKey(keyCode, repeatCount, flags);
  } else {
    for (CInstKeyUp* c : std::vector<CInstKeyUp*>(m_keyUp)) c->OnKey(keyCode, repeatCount, flags);
  }
}

void CSynth::CaptureMouse() {
  if (m_pSchematicWnd) m_pSchematicWnd->CaptureMouse();
}

void CSynth::OnLButtonUp() {
  // With nobody waiting, m_captureHolder is left as it is.
  if (m_mouseUpWaiters.empty()) return;
  // Walks a copy because a release trigger may change the list. Each waiter gets a trigger id of
  // its own, and the clear below also drops waiters added during the walk.
  const std::list<CInst*> waiters(m_mouseUpWaiters);
  for (CInst* inst : waiters)
    if (CConnectorIn* in = inst->GetInputAt(0)) in->R2L_ReleaseMouse(inst->NewTriggerId());
  m_mouseUpWaiters.clear();
  m_captureHolder = nullptr;
}

void CSynth::ClearModuleSyncIds() { ClearSyncIds(m_pRootModule); }

// --- Repaint ---------------------------------------------------------------------------------

void CSynth::QueueRedrawLocked(CInst* inst, const Gdiplus::RectF& area, bool merge) {
  // Takes no lock here, although it changes both redraw collections. An empty area queues the
  // whole instance and leaves its listed rectangles alone.
  if (IsEmptyArea(area)) {
    m_redrawWhole.insert(inst);
    return;
  }
  std::vector<Gdiplus::RectF>& list = m_redrawRequests[inst];
  if (list.empty() || !merge) {
    list.push_back(area);
    return;
  }
  bool merged = false;
  // The area is merged into every rectangle it overlaps, not just the first. The results are not
  // joined to each other: spans 0 to 10 and 20 to 30 with a new 5 to 25 become 0 to 25 and 5 to
  // 30.
  for (Gdiplus::RectF& stored : list)
    if (Overlaps(stored, area)) {
      stored = Union(stored, area);
      merged = true;
    }
  if (!merged) list.push_back(area);
}

void CSynth::RedrawInstanceArea(CInst* inst, const Gdiplus::RectF& area) {
  if (!m_pSchematicWnd || !m_pSchematicWnd->IsVisible() || m_suspendCounter > 0) return;
  if (!inst) {
    m_pSchematicWnd->RepaintView();
  } else {
    // Only the current module is on show, so an instance elsewhere needs neither a repaint nor a
    // navigator update.
    if (!inst->IsInCurrentModule()) return;
    if (IsEmptyArea(area)) {
      m_pSchematicWnd->RepaintInstance(inst);
    } else {
      CInstCustom* module = m_pCurrentModule;
      const float scale = module ? module->GetZoom() : 1.0f;
      const Gdiplus::PointF view = module ? module->GetViewOrigin() : Gdiplus::PointF();
      const float x = static_cast<float>(inst->GetX()), y = static_cast<float>(inst->GetY());
      // The area is relative to the instance: add its position, apply the zoom, then subtract the
      // view origin, which is already in zoomed units. For positive coordinates left and top round
      // down and right and bottom round up, so partly covered pixels are included. With area X
      // 1.2, width 2, instance X 10, zoom 1.5 and view X 4, the edges 12.8 and 15.8 become 12 and
      // 16.
      const CRect rect(static_cast<int>((area.X + x) * scale - view.X), static_cast<int>((area.Y + y) * scale - view.Y),
                       static_cast<int>((area.X + area.Width + x) * scale - view.X + 0.9999f),
                       static_cast<int>((area.Y + area.Height + y) * scale - view.Y + 0.9999f));
      m_pSchematicWnd->RepaintInstanceRect(inst, rect);
    }
  }
  const int navigator = NavigatorSetting();
  if (navigator == 0 || navigator == 1) m_pSchematicWnd->UpdateNavigator(navigator != 0);
}

int CSynth::RefreshSchematicView(CInst* inst, bool useArea, int left, int top, int right, int bottom,
                                 bool updateNavigator, bool forceNavigator) {
  // Answers 0 only when the refresh is refused here. A hidden window still gives 1, though nothing
  // is painted.
  if (m_viewUpdatesHeld || !m_pSchematicWnd || m_suspendCounter > 0) return 0;
  CSingleLock lock(&m_engineMutex, true);
  if (m_pSchematicWnd->IsVisible()) {
    if (!useArea) {
      if (inst)
        m_pSchematicWnd->RepaintInstance(inst);
      else
        m_pSchematicWnd->RepaintView();
    } else {
      // Unlike RedrawInstanceArea, no zoom or instance position is applied: only the view origin
      // is subtracted. It is rounded once, so the rectangle keeps its size: view X 10.6 moves 50
      // to 80 onto 39 to 69.
      const Gdiplus::PointF view = m_pCurrentModule ? m_pCurrentModule->GetViewOrigin() : Gdiplus::PointF();
      const int dx = static_cast<int>(std::lround(view.X)), dy = static_cast<int>(std::lround(view.Y));
      const CRect rect(left - dx, top - dy, right - dx, bottom - dy);
      if (inst)
        m_pSchematicWnd->RepaintInstanceRect(inst, rect);
      else
        m_pSchematicWnd->RedrawRect(rect);
    }
    // Forcing passes false whatever the setting says, even when the setting would suppress the
    // update.
    if (forceNavigator) {
      m_pSchematicWnd->UpdateNavigator(false);
    } else if (updateNavigator) {
      const int navigator = NavigatorSetting();
      if (navigator < 2) m_pSchematicWnd->UpdateNavigator(navigator != 0);
    }
  }
  return 1;
}

void CSynth::ShowInstanceInSchematic(CInst* inst, bool scroll, bool updateNavigator) {
  if (!m_pSchematicWnd) return;
  // Without an instance or the scroll flag only the navigator can change.
  if (inst && scroll) m_pSchematicWnd->ScrollToInstance(inst);
  const int navigator = NavigatorSetting();
  if (updateNavigator && navigator < 2) m_pSchematicWnd->UpdateNavigator(navigator != 0);
}

// --- Idle tasks ------------------------------------------------------------------------------

void CSynth::AddIdleTask(IIdleTask* task) {
  CSingleLock lock(&m_idleTaskMutex, true);
  // Null and repeated tasks are ignored, so a task runs once per pass however often it is added.
  if (task && std::find(m_idleTasks.begin(), m_idleTasks.end(), task) == m_idleTasks.end()) m_idleTasks.push_back(task);
}

void CSynth::RemoveIdleTask(IIdleTask* task) {
  // RunIdleTasks holds the same mutex for its whole pass, so a removal from another thread waits
  // for the pass to end. Once this returns, the list no longer holds the task.
  CSingleLock lock(&m_idleTaskMutex, true);
  m_idleTasks.erase(std::remove(m_idleTasks.begin(), m_idleTasks.end(), task), m_idleTasks.end());
}

void CSynth::RunIdleTasks() {
  CSingleLock lock(&m_idleTaskMutex, true);
  std::vector<IIdleTask*> kept;
  kept.reserve(m_idleTasks.size());
  // OnIdle answers true when the task is finished, which drops it from the list without deleting
  // it. It runs under the mutex while the list is being walked, so a task must end itself this way
  // and not through RemoveIdleTask.
  for (IIdleTask* task : m_idleTasks)
    if (!task->OnIdle()) kept.push_back(task);
  m_idleTasks.swap(kept);
}

// --- Background colour -----------------------------------------------------------------------

void CSynth::CacheBackgroundColor() {
  // Reset first, so a colour from a component that has since gone does not linger; -1 stands for
  // none found.
  m_backgroundColor = -1;
  int32_t argb = -1;
  if (FindBackgroundColor(m_pRootModule, &argb)) m_backgroundColor = argb;
}

// --- Counting and folders --------------------------------------------------------------------

void CSynth::CountSchematic(SchematicStatistics& stats, bool countWireless, bool testModules) {
  // Starts from fresh statistics, so repeated calls do not add up.
  stats = SchematicStatistics();
  if (m_pRootModule && m_pRootModule->GetContents()) m_pRootModule->GetContents()->CountContents(stats, testModules);
  if (!countWireless || !m_pRuntimeContext) return;
  // While the flag is set, each receiver is counted once however many outputs reach it.
  m_pRuntimeContext->SetCounting(true);
  for (CInstWirelessOut* output : std::vector<CInstWirelessOut*>(m_wirelessOutputs.begin(), m_wirelessOutputs.end()))
    stats.wirelessReceivers += output->CountReceivers();
  // Must be reached whenever the flag was set, or the context would stay in counting mode.
  m_pRuntimeContext->SetCounting(false);
}

CString CSynth::GetSchematicFolder() const {
  IEngineFolders* folders = Folders();
  if (!folders) return CString();
  // The order matters: an exported run uses the plug-in folder even if a schematic path is set.
  // Otherwise the schematic's own folder is used, and the application folder when there is no
  // path.
  if (IsExportedRunTime()) return folders->GetPluginFolder();
  if (!m_schematicPath.IsEmpty()) return folders->GetPathFolder(m_schematicPath);
  return folders->GetApplicationFolder();
}
