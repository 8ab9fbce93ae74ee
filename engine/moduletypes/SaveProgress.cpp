/*
 * Tracks load or save progress for an engine and mirrors it in an attached progress view. The
 * constructor registers the record with the engine and the destructor takes it off again, but only
 * if the engine still points to this record.
 */
#include "engine/moduletypes/SaveProgress.h"

#include "engine/moduletypes/ModuleEngine.h"

CSaveProgress::CSaveProgress(CSynth* engine, int32_t total)
    : m_total(total), m_step(total / 100), m_pEngine(engine) {
  if (IModuleEngine* e = GetModuleEngine(m_pEngine)) e->SetSaveProgress(this);
}

CSaveProgress::~CSaveProgress() {
  IModuleEngine* e = GetModuleEngine(m_pEngine);
  if (e && e->GetSaveProgress() == this) e->SetSaveProgress(nullptr);
}

void CSaveProgress::Advance(int32_t n) {
  if (n < 1 || m_current >= m_total) return;
  const int32_t before = Stage();
  // Added in 64 bits so that a large n cannot overflow before the clamp to the total.
  const int64_t next = static_cast<int64_t>(m_current) + n;
  m_current = next > m_total ? m_total : static_cast<int32_t>(next);
  // Redraws only on a new stage or at the end: with total 250 the step is 2, so going from 2 to 3
  // stays in stage 1 and returns. Below 100 the step is 0 and every advance counts.
  if (before == Stage() && m_current != m_total) return;
  UpdateWindow();
  if (!m_pWindow) return;
  while (m_pWindow->PumpWaitingMessage()) {
  }
}

void CSaveProgress::Finish() {
  m_current = m_total;
  UpdateWindow();
}

void CSaveProgress::AttachWindow(IProgressView* window) {
  m_pWindow = window;
  UpdateWindow();
}

void CSaveProgress::UpdateWindow() {
  if (!m_pWindow) return;
  if (m_current != 0 && m_current != m_total) {
    m_pWindow->SetPos(m_current);
    return;
  }
  // The bar jumps to the start or the end at once instead of animating there.
  m_pWindow->SetRange32(0, m_total + 1);
  // Moving one past and back avoids the animation, and the widened range makes that extra position
  // valid at the end.
  m_pWindow->SetPos(m_current + 1);
  m_pWindow->SetPos(m_current);
  m_pWindow->SetRange32(0, m_total);
}

CSaveProgress* GetSaveProgressOf(CSynth* engine) {
  IModuleEngine* e = GetModuleEngine(engine);
  return e ? e->GetSaveProgress() : nullptr;
}
