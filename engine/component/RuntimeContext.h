#pragma once
// Per-engine run-time state that does not belong to the schematic: the trigger-limit mode, the
// host's play state and play position and the components that follow them, the all-sound-off
// latch, the user libraries that components loaded, and the lock of the engine's redraw requests.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "platform/mfc/CString.h"
#include "platform/mfc/Locks.h"

class IEngineServices;
class IPlayStateListener;

class CRuntimeContext {
 public:
  // The mode comes from the setting "Trigger Limit" and is applied to the process-wide limits.
  // audioLock: the engine's audio lock, which guards the play state (null: the process-wide one).
  explicit CRuntimeContext(CMutex* audioLock = nullptr);
  CRuntimeContext(const CRuntimeContext&) = delete;
  CRuntimeContext& operator=(const CRuntimeContext&) = delete;
  // Forgets the library map without unloading (libraries stay loaded for the process).
  ~CRuntimeContext();

  // 1 selects the extended limits (1000 and 10); any other value the standard ones (20 and 1).
  void SetTriggerLimitMode(int mode);
  int GetTriggerLimitMode() const { return m_triggerLimitMode; }

  CMutex& GetLock() { return m_lock; }
  bool IsCounting() const { return m_counting; }
  // Set while the preset manager applies a program (the redraw limiter lets triggers through).
  bool IsProgramChange() const { return m_programChange; }
  void SetProgramChange(bool changing) { m_programChange = changing; }
  void SetCounting(bool counting) { m_counting = counting; }
  bool IsPropertyBuild() const { return m_propertyBuild; }
  void SetPropertyBuild(bool building) { m_propertyBuild = building; }
  bool GetAllSoundOffLatch() const { return m_allSoundOff; }
  void SetAllSoundOffLatch(bool latched) { m_allSoundOff = latched; }
  int64_t GetStartTime() const { return m_startTime; }

  // Host play state
  void AddPlayStateListener(IPlayStateListener* listener);
  void RemovePlayStateListener(IPlayStateListener* listener);
  // Under the audio lock: on a change, clears the all-sound-off latch and has every listener's
  // component send the new state at the current event time.
  void SetHostPlaying(bool playing);
  // Any thread: the ticks and pulls of the UI thread read it too.
  bool IsHostPlaying() const { return m_hostPlaying.load(); }
  // Under the audio lock: every listener fires its output.
  void NotifyPlayStateListeners();

  // The host's play position in quarter notes, the engine's own: each block sets it from the
  // host's time information and the engine's output stage moves it on frame by frame, so that
  // engines that hosts run side by side never move one another's. Written under the engine's
  // audio lock; read on any thread, and by the engine's generated code through the cells.
  void SetPlayPosition(double quarterNotes);
  void StepPlayPosition(double quarterNotes);
  double GetPlayPosition() const;
  const double* GetPlayPositionCell() const { return &m_position.value; }
  const float* GetPlayPositionFloatCell() const { return &m_position.single; }

  // User libraries. Names are resolved to absolute paths (ResolveUserLibraryPath) against the
  // schematic folder set here and the plug-in's folder, and loaded only by that path.
  void SetSchematicFolder(const CString& folder) { m_schematicFolder = folder; }
  const CString& GetSchematicFolder() const { return m_schematicFolder; }
  // Adds a library already loaded (the plug-in payload's libraries) under its name.
  void AddLoadedLibrary(const CString& name, void* handle);
  // The function's address or null; loaded tells whether the library is loaded now. A library is
  // loaded once per name and stays loaded until UnloadDll. With refusal given, why a library that
  // is not loaded could not be loaded goes there instead of to the debug output.
  void* GetDllFunction(const CString& name, const char* function, bool* loaded, std::string* refusal = nullptr);
  // In the editor only: unloads the library of that name; the engine's external-DLL components
  // with that name forget it.
  void UnloadDll(const CString& name, IEngineServices* engine);
  bool IsDllLoaded(const CString& name) const { return m_libraries.count(name) != 0; }

 private:
  CMutex* m_audioLock;
  int m_triggerLimitMode = 0;
  CMutex m_lock;
  bool m_counting = false;
  bool m_programChange = false;
  std::list<IPlayStateListener*> m_playStateListeners;
  bool m_allSoundOff = false;
  bool m_propertyBuild = false;
  std::map<CString, void*> m_libraries;  // byte-wise ordered by name
  int64_t m_startTime = 0;
  std::atomic<bool> m_hostPlaying{false};
  CString m_schematicFolder;
  // A cache line of their own: written every frame while the host plays.
  struct alignas(64) SPositionCells {
    double value = 0.0;
    float single = 0.0f;
  } m_position;
};
