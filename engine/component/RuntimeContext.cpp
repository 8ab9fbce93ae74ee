/*
 * Holds one engine's play state, play position and loaded libraries. Play-state changes and
 * listener calls run under the audio lock, while the position sits in two atomically written cells
 * that can be read without it. Libraries are kept by name in a map, filled on first use and cut
 * back when the editor unloads one.
 */
#include "engine/component/RuntimeContext.h"

#include <dlfcn.h>

#include <algorithm>
#include <ctime>

#include "engine/core/EngineServices.h"
#include "engine/core/EngineSettings.h"
#include "engine/component/Inst.h"
#include "engine/core/RunMode.h"
#include "engine/component/Link.h"
#include "engine/core/Listeners.h"
#include "engine/core/UserLibrary.h"

CRuntimeContext::CRuntimeContext(CMutex* audioLock)
    : m_audioLock(audioLock ? audioLock : &GlobalAudioLock()), m_startTime(static_cast<int64_t>(std::time(nullptr))) {
  // The limits are shared by the process, so a new context also sets them for engines that already
  // exist.
  SetTriggerLimitMode(EngineSettings().GetTriggerLimit());
}

CRuntimeContext::~CRuntimeContext() = default;

void CRuntimeContext::SetTriggerLimitMode(int mode) {
  m_triggerLimitMode = mode;
  if (mode == 1)
    SetTriggerLimits(1000, 10);
  else
    SetTriggerLimits(20, 1);
}

void CRuntimeContext::AddPlayStateListener(IPlayStateListener* listener) {
  if (std::find(m_playStateListeners.begin(), m_playStateListeners.end(), listener) == m_playStateListeners.end())
    m_playStateListeners.push_back(listener);
}

void CRuntimeContext::RemovePlayStateListener(IPlayStateListener* listener) { m_playStateListeners.remove(listener); }

void CRuntimeContext::SetPlayPosition(double quarterNotes) {
  // Each cell is stored whole, but the two stores are separate: a reader may briefly see the new
  // double beside the old float.
  std::atomic_ref<double>(m_position.value).store(quarterNotes, std::memory_order_relaxed);
  std::atomic_ref<float>(m_position.single).store(static_cast<float>(quarterNotes), std::memory_order_relaxed);
}

void CRuntimeContext::StepPlayPosition(double quarterNotes) {
  // Load, add and store are separate steps, so writers must hold the audio lock or a step could be
  // lost.
  SetPlayPosition(GetPlayPosition() + quarterNotes);
}

double CRuntimeContext::GetPlayPosition() const {
  return std::atomic_ref<double>(const_cast<double&>(m_position.value)).load(std::memory_order_relaxed);
}

void CRuntimeContext::SetHostPlaying(bool playing) {
  CSingleLock lock(m_audioLock, true);
  // Setting the same state again leaves the latch alone and posts nothing.
  if (playing == m_hostPlaying) return;
  m_hostPlaying = playing;
  m_allSoundOff = false;
  for (IPlayStateListener* listener : m_playStateListeners) {
    listener->MarkPlayStateChanged();
    CInst* component = listener->GetPlayStateComponent();
    IEngineServices* engine = component ? component->GetEngine() : nullptr;
    if (engine) engine->PostPlayStateEvent(component, playing);
  }
}

void CRuntimeContext::NotifyPlayStateListeners() {
  CSingleLock lock(m_audioLock, true);
  for (IPlayStateListener* listener : m_playStateListeners) listener->OnPlayStateChanged();
}

void CRuntimeContext::AddLoadedLibrary(const CString& name, void* handle) {
  if (handle && !m_libraries.count(name)) m_libraries[name] = handle;
}

void* CRuntimeContext::GetDllFunction(const CString& name, const char* function, bool* loaded,
                                     std::string* refusal) {
  auto it = m_libraries.find(name);
  if (it == m_libraries.end()) {
    void* handle = LoadUserLibrary(ResolveUserLibraryPath(name, m_schematicFolder), refusal);
    // A failed load leaves no entry, so the next call for that name tries again.
    if (handle) it = m_libraries.emplace(name, handle).first;
  }
  const bool haveHandle = it != m_libraries.end();
  if (loaded) *loaded = haveHandle;
  // A null function just loads the library; loaded tells a missing library from a missing
  // function, as both return null.
  if (!haveHandle || !function) return nullptr;
  return ::dlsym(it->second, function);
}

void CRuntimeContext::UnloadDll(const CString& name, IEngineServices* engine) {
  if (!IsEditorRunMode()) return;
  auto it = m_libraries.find(name);
  if (it != m_libraries.end()) {
    ::dlclose(it->second);
    m_libraries.erase(it);
  }
  // Sent even when the name had no entry; function addresses taken from an unloaded library must
  // no longer be called.
  if (engine) engine->NotifyDllUnloaded(name);
}
