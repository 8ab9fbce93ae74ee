#pragma once
// CTimedEventBase: a piece of work for one component at a time on the engine's event clock (a
// value, a MIDI message, a GUI action, a script work item). The timed-event queue orders events by
// time and then by serial number, runs them through Execute and disposes of them afterwards.
#include <cstdint>

#include "platform/mfc/CString.h"

class CInst;
class CConnectorOut;
class CMidiMessage;

// Type codes (CTimedEventBase::GetTypeCode).
enum TimedEventType : int32_t {
  TET_None = 0,         // the base; script global-value work items
  TET_GuiAction = 1,    // deferred GUI actions
  TET_String = 4,
  TET_Midi = 6,
  TET_ScriptSetup = 14, // script globals and input variables
  TET_ScriptValue = 21, // a script value, a scheduled script method
  TET_ScriptWork = 22,  // work items run on the script thread
};

class CTimedEventBase {
 public:
  // Takes the next serial number of the process-wide counter.
  explicit CTimedEventBase(CInst* target = nullptr, double time = 0.0);
  CTimedEventBase(const CTimedEventBase&) = delete;
  CTimedEventBase& operator=(const CTimedEventBase&) = delete;

  virtual ~CTimedEventBase() = default;
  virtual int32_t GetTypeCode() const { return TET_None; }
  virtual CString GetTypeName() const { return "None"; }
  virtual CInst* GetInst() const { return m_pTarget; }
  // Keeps the value as posted / puts it back before each delivery over several links.
  virtual void SaveValue() {}
  virtual void RestoreValue() {}
  // Through the source connector when set, else to the target's T_Event, else nothing.
  virtual void Execute();
  // The work of a script work item, run on the script thread with the host's current target set
  // to GetInst (empty for other events).
  virtual void ExecuteOnRubyThread() {}
  virtual void Discard() {}

  // The MIDI message of a MIDI event; null for other events.
  virtual const CMidiMessage* GetMidiMessage() const { return nullptr; }
  // For a script value event whose value is a wrapped "Midi" object: its message; else null.
  virtual const CMidiMessage* GetScriptMidiMessage() const { return nullptr; }

  int32_t GetType() const { return GetTypeCode(); }

  int32_t GetSerial() const { return m_serial; }
  CInst* GetTarget() const { return m_pTarget; }
  void SetTarget(CInst* target) { m_pTarget = target; }
  double GetTime() const { return m_time; }
  void SetTime(double time) { m_time = time; }
  CConnectorOut* GetSource() const { return m_pSource; }
  void SetSource(CConnectorOut* source) { m_pSource = source; }
  uint16_t GetIndex() const { return m_index; }
  void SetIndex(uint16_t index) { m_index = index; }
  bool GetReleaseOnScriptThread() const { return m_releaseOnScriptThread; }
  void SetReleaseOnScriptThread(bool release) { m_releaseOnScriptThread = release; }

  // The component the event concerns: the source connector's owner, else GetInst.
  CInst* GetConcernedInst() const;

  // True when this event runs after other (later time, or equal time and greater serial).
  bool RunsAfter(const CTimedEventBase& other) const {
    return m_time > other.m_time || (m_time == other.m_time && m_serial > other.m_serial);
  }

 private:
  int32_t m_serial;
  CInst* m_pTarget;
  double m_time;
  CConnectorOut* m_pSource = nullptr;
  uint16_t m_index = 0;
  bool m_releaseOnScriptThread = false;
};

// Hands events that hold script objects to the script thread. The script host installs it.
class ITimedEventDisposer {
 public:
  virtual ~ITimedEventDisposer() = default;
  // Takes the event over and deletes it on the script thread.
  virtual void DisposeOnScriptThread(CTimedEventBase* event) = 0;
};
// Installs the disposer (null removes it) and returns the previous one.
ITimedEventDisposer* SetTimedEventDisposer(ITimedEventDisposer* disposer);

// After an event has run, or when it is dropped: deleted at once unless it holds script objects
// and discard is false; those go to the script thread (deleted at once when no script host is
// installed).
void DisposeTimedEvent(CTimedEventBase* event, bool discard);
