// The schematic window's timers: the engine's GUI events and queued redraws, the hover and idle
// tick, the check for a fault in generated code, the recovery-save tick and the automatic-link
// run (delay, blink, commit).
#include <algorithm>

#include "asm/run/CodeFaultRecord.h"
#include "editor/undo/LinkActions.h"
#include "editor/undo/StateActions.h"
#include "editor/window/SchematicWnd.h"
#include "engine/core/RunMode.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/runtime/TimedEventQueue.h"
#include "engine/synth/Synth.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "plugin/base/AppSettings.h"

namespace {

constexpr UINT kFirstBlinkMs = 100;
constexpr UINT kBlinkMs = 50;
constexpr int kBlinksBeforeCommit = 5;

}  // namespace

void CSchematicWnd::OnTimer(UINT_PTR id) {
  CSynth* engine = m_view.GetEngine();
  switch (id) {
    case kGuiEventTimer:
      if (engine) {
        if (CTimedEventQueue* queue = engine->GetTimedEventQueue()) queue->RunGuiEvents();
      }
      if (m_timersResting) SleepGuiTimerWhenIdle();
      return;
    case kPanelTimer: {
      // The hover animations: the pulsing link and connector, the readouts fading in.
      const CRect link = TickLinkHover(), connector = TickConnectorHover();
      CRect both;
      both.UnionRect(link, connector);
      if (!both.IsRectEmpty()) RedrawRect(both.left, both.top, both.Width(), both.Height());
      if (engine) engine->RunIdleTasks();
      return;
    }
    case kCrashCheckTimer:
      CheckCodeFault();
      return;
    case kAutoSaveTimer:
      OnAutoSaveTimer();
      return;
    case kAutoLinkDelayTimer:
    case kAutoLinkBlinkTimer:
    case kAutoLinkCommitTimer:
      break;
    default:
      // Only the automatic-link ids run the automatic links: any other would commit candidates
      // nobody accepted.
      return;
  }
  if (!Window::IsWindow(m_hWnd)) return;
  if (m_autoLinkTimerId) m_hWnd->KillTimer(m_autoLinkTimerId);
  m_autoLinkTimerId = 0;
  if (id == kAutoLinkCommitTimer) {
    for (const SLinkCandidate& c : m_autoLinkCandidates) {
      bool known = false;
      for (const SLinkCandidate& a : m_autoLinksAccepted) known = known || a.Equals(c);
      if (!known) m_autoLinksAccepted.push_back(c);
    }
    CommitAutoLinks();
    return;
  }
  if (id == kAutoLinkBlinkTimer) {
    ++m_autoLinkBlinkCount;
    if (!m_autoLinkCandidates.empty()) RedrawAutoLinkCandidates();
    const UINT_PTR next = m_autoLinkBlinkCount < kBlinksBeforeCommit ? kAutoLinkBlinkTimer : kAutoLinkCommitTimer;
    m_autoLinkTimerId = m_hWnd->SetTimer(next, kBlinkMs);
    return;
  }
  m_autoLinkTimerId = m_hWnd->SetTimer(kAutoLinkBlinkTimer, kFirstBlinkMs);
}

void CSchematicWnd::CheckCodeFault() {
  if (Window::IsWindow(m_hWnd)) m_hWnd->KillTimer(kCrashCheckTimer);
  m_crashCheckTimerId = 0;
  if (CSynth* engine = m_view.GetEngine()) {
    SCodeFaultRecord* record = engine->GetCodeFaultRecord();
    if (record && record->faultAddress.load() != 0) engine->GetAudio().ReportStreamCodeCrash();
  }
  if (Window::IsWindow(m_hWnd)) m_crashCheckTimerId = m_hWnd->SetTimer(kCrashCheckTimer, kCrashCheckPeriod);
}

void CSchematicWnd::UpdateAutoLinkCandidates() {
  const CAppSettings& settings = CAppSettings::Instance();
  if (!settings.m_enableAutoLink || !Window::IsWindow(m_hWnd)) return;
  if (m_autoLinkTimerId) m_hWnd->KillTimer(m_autoLinkTimerId);
  m_autoLinkTimerId = 0;
  m_autoLinkBlinkCount = 0;
  if (settings.m_autoComplete)
    m_autoLinkTimerId = m_hWnd->SetTimer(kAutoLinkDelayTimer, static_cast<UINT>(std::max(0, settings.m_completeDelay)));
  std::vector<SLinkCandidate> proposed = m_view.ProposeAutoLinks(m_draggedHandles);
  bool same = proposed.size() == m_autoLinkCandidates.size();
  for (size_t i = 0; same && i < proposed.size(); ++i) same = proposed[i].Equals(m_autoLinkCandidates[i]);
  if (!same) m_autoLinkCandidates = std::move(proposed);
}

// Ends the automatic-link run: no candidates, no timer, the blink count back at 0.
void CSchematicWnd::EndAutoLinkSequence() {
  m_autoLinkCandidates.clear();
  m_autoLinksAccepted.clear();
  if (m_autoLinkTimerId && Window::IsWindow(m_hWnd)) m_hWnd->KillTimer(m_autoLinkTimerId);
  m_autoLinkTimerId = 0;
  m_autoLinkBlinkCount = 0;
}

// The accepted candidates become link actions: while a drag runs (live) they are done at once and
// kept for the release, else executed.
void CSchematicWnd::CommitAutoLinks() {
  std::vector<CAction*> built;
  for (size_t i = 0; i < m_autoLinksAccepted.size(); ++i) {
    const SLinkCandidate& c = m_autoLinksAccepted[i];
    built.push_back(new CActionCreateNewLink(&m_view, c.source, c.sourceIndex - c.source.GetInputCount(), c.target,
                                             c.targetIndex, i > 0, true));
  }
  for (CAction* action : built) {
    if (m_autoLinkLive) {
      action->Do();
      action->SetDone(true);
      m_deferredLinkActions.push_back(action);
    } else {
      ExecuteAction(action);
    }
  }
  m_autoLinksAccepted.clear();
  m_autoLinkCandidates.clear();
  m_autoLinkBlinkCount = 0;
  if (!built.empty()) {
    m_autoLinkLive = true;
    RedrawSelectionArea();
  }
}

// Runs an edit the one way edits enter the schematic (synchronised copies, recompile, modified
// notice, auto-save); the hover and rename marks may name components the edit takes away.
void CSchematicWnd::ExecuteAction(CAction* action) {
  m_renameHandle = CInstHandle();
  m_hoverHandle = CInstHandle();
  m_runner.Execute(action);
}

void CSchematicWnd::RecordStateChange(CInst* inst, CStateData* state) {
  ExecuteAction(new CActionStateChange(&m_view, CInstHandle(inst), state));
}

// Not while it runs or while a pass writes.
void CSchematicWnd::ArmAutoSaveTimer() {
  m_autoSaveSkip = false;
  if (m_autoSaveTimerId || m_autoSaveOff || m_autoSaveRunning || !Window::IsWindow(m_hWnd)) return;
  const int seconds = std::max(1, CAppSettings::Instance().m_recoverySaveFrequency);
  m_autoSaveTimerId = m_hWnd->SetTimer(kAutoSaveTimer, static_cast<UINT>(seconds) * 1000u);
}

// Without an attached recovery writer a tick writes and reports nothing and leaves "Enable Auto
// Recovery" as it is; a writer that fails switches it off and says so once.
void CSchematicWnd::OnAutoSaveTimer() {
  if (!IsEditorRunMode()) return;
  m_autoSaveOff = true;
  if (Window::IsWindow(m_hWnd)) m_hWnd->KillTimer(kAutoSaveTimer);
  m_autoSaveTimerId = 0;
  CAppSettings& settings = CAppSettings::Instance();
  if (settings.m_enableAutoRecovery && !m_autoSaveSkip && m_pAutoSaveHandler) {
    m_autoSaveRunning = true;
    const bool saved = m_pAutoSaveHandler->SaveRecoveryCopy();
    m_autoSaveRunning = false;
    settings.m_enableAutoRecovery = saved;
    if (!saved)
      AfxMessageBox("The recovery copy of the schematic could not be written: automatic recovery is switched off.",
                    MB_OK | MB_ICONWARNING);
  }
  if (settings.m_enableAutoRecovery) {
    m_autoSaveOff = false;
    if (Window::IsWindow(m_hWnd) && WindowSystem::Instance().GetFocus() == m_hWnd) {
      ArmAutoSaveTimer();
      m_autoSaveSkip = true;
    }
    return;
  }
  if (m_pAutoSaveHandler) m_pAutoSaveHandler->DiscardRecoveryCopy();
}
