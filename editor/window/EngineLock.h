#pragma once
// Holds an engine's own mutex for a scope (nothing without an engine): painting, the mouse and the
// timers hold it so that component timers and redraw requests do not interleave with them.
#include "engine/synth/Synth.h"

class CEngineLock {
 public:
  explicit CEngineLock(CSynth* engine) : m_engine(engine) {
    if (m_engine) m_engine->LockEngine();
  }
  ~CEngineLock() {
    if (m_engine) m_engine->UnlockEngine();
  }
  CEngineLock(const CEngineLock&) = delete;
  CEngineLock& operator=(const CEngineLock&) = delete;

 private:
  CSynth* m_engine;
};
