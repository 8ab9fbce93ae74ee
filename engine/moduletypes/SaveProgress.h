#pragma once
// The engine's load and save progress record. While it exists the engine points to it: every
// module written or read advances it, and once its cancel flag is set every component's Load and
// Save returns at once. It keeps a progress bar up to date and lets waiting input messages run
// between two steps so that the Cancel button of the progress dialog can act.
#include <cstdint>

#include "engine/core/ProtocolTypes.h"

// The window that shows the progress: a progress bar taking the range and position messages, and
// the message pump of the thread it lives on.
class IProgressView {
 public:
  virtual ~IProgressView() = default;
  virtual void SetRange32(int32_t low, int32_t high) = 0;  // PBM_SETRANGE32
  virtual void SetPos(int32_t position) = 0;               // PBM_SETPOS
  // Handles one waiting message with an id up to WM_SYSCOMMAND; false when none is waiting.
  virtual bool PumpWaitingMessage() = 0;
};

class CSaveProgress {
 public:
  CSaveProgress(CSynth* engine, int32_t total);
  CSaveProgress(const CSaveProgress&) = delete;
  CSaveProgress& operator=(const CSaveProgress&) = delete;
  ~CSaveProgress();

  void Advance(int32_t n);
  void Finish();
  void AttachWindow(IProgressView* window);
  void UpdateWindow();

  void Cancel() { m_cancelled = true; }
  bool IsCancelled() const { return m_cancelled; }
  int32_t GetCurrent() const { return m_current; }
  int32_t GetTotal() const { return m_total; }
  int32_t GetStep() const { return m_step; }

 private:
  int32_t Stage() const { return m_step != 0 ? m_current / m_step : m_current; }

  int32_t m_current = 0;
  int32_t m_total;
  int32_t m_step;
  bool m_cancelled = false;
  CSynth* m_pEngine;
  IProgressView* m_pWindow = nullptr;
};

// The progress record of a component's engine, null without one.
CSaveProgress* GetSaveProgressOf(CSynth* engine);
