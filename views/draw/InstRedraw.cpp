/*
 * Sends repaint requests up a view chain and keeps trigger streams in bounds. A trigger on an
 * invalidate component either calls its Redraw() on the spot, when the immediate flag is set, or
 * hands the request to the ticker base through RequestRedraw(). Redraw() takes the engine mutex
 * before it pulls values or passes the request on, and the limiter fires its output under the same
 * lock. The limiter keeps its state in two flags, one for the open window and one for a trigger
 * that arrived during it.
 */
#include "views/draw/InstRedraw.h"

#include <algorithm>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/RuntimeContext.h"
#include "engine/core/EngineServices.h"
#include "platform/base/StringTable.h"

namespace {

// Smallest box holding both areas. For example (10, 10, 20, 20) and (50, 0, 10, 10) give (10, 0,
// 50, 30). An empty rectangle is not skipped: its position still stretches the result.
Gdiplus::RectF Union(const Gdiplus::RectF& a, const Gdiplus::RectF& b) {
  const float left = std::min(a.X, b.X);
  const float top = std::min(a.Y, b.Y);
  const float right = std::max(a.X + a.Width, b.X + b.Width);
  const float bottom = std::max(a.Y + a.Height, b.Y + b.Height);
  return Gdiplus::RectF(left, top, right - left, bottom - top);
}

// Holds the engine mutex of a component's engine (nothing without one).
class EngineMutexScope {
 public:
  explicit EngineMutexScope(IEngineServices* engine) : m_engine(engine) {
    if (m_engine) m_engine->GetEngineMutex().Lock();
  }
  ~EngineMutexScope() {
    if (m_engine) m_engine->GetEngineMutex().Unlock();
  }
  // A copy would unlock the mutex a second time when it is destroyed.
  EngineMutexScope(const EngineMutexScope&) = delete;
  EngineMutexScope& operator=(const EngineMutexScope&) = delete;

 private:
  IEngineServices* m_engine;
};

}  // namespace

// --- Redraw base with the view forwarders -------------------------------------------------------------

CInstViewRedrawBase::CInstViewRedrawBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y,
                                         int immediateInput)
    : TViewChainPassing<CInstDrawRedraw>(typeId, synth, parent, x, y), m_immediateInput(immediateInput) {}

// An input that does not exist counts as false, so the request is then not immediate.
void CInstViewRedrawBase::PullImmediate(TriggerId id) {
  CConnectorIn* in = GetInput(m_immediateInput);
  m_immediate = in && in->GetBoolean(id) ? 1 : 0;
}

void CInstViewRedrawBase::RefreshLinks() {
  CInstDrawRedraw::RefreshLinks();
  PullImmediate(NewTriggerId());
}

void CInstViewRedrawBase::L2R_ReLink2(TriggerId id, int i) {
  CInstDrawRedraw::L2R_ReLink2(id, i);
  if (i == m_immediateInput) PullImmediate(NewTriggerId());
}

// --- Whole-view invalidate -------------------------------------------------------------------------------

CInstDrawInvalidate::CInstDrawInvalidate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewRedrawBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y), DrawInvalidatePins::In::kImmediate) {}

void CInstDrawInvalidate::L2R_TriggerId(TriggerId id, int i) {
  namespace In = DrawInvalidatePins::In;
  if (i == In::kImmediate) {
    PullImmediate(id);
  } else if (i == In::kTrigger) {
    if (IsImmediate())
      Redraw();
    else
      RequestRedraw();
  }
}

void CInstDrawInvalidate::Redraw() {
  EngineMutexScope lock(GetEngine());
  viewchain::PassRedrawView(this, NewTriggerId());
}

// --- Area invalidate ----------------------------------------------------------------------------------------

CInstDrawInvalidateArea::CInstDrawInvalidateArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewRedrawBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y), DrawInvalidateAreaPins::In::kImmediate) {}

void CInstDrawInvalidateArea::L2R_TriggerId(TriggerId id, int i) {
  namespace In = DrawInvalidateAreaPins::In;
  if (i == In::kImmediate) {
    PullImmediate(id);
    return;
  }
  if (i != In::kTrigger) return;
  if (IsImmediate()) {
    Redraw();
    return;
  }
  // While a request is waiting, further triggers change nothing. The kept area stays the one of
  // the first trigger, and Redraw() joins it with the area pulled at that later time.
  if (IsRedrawPending()) return;
  if (MidiInputActive.load()) {
    if (const AreaValue* area = GetInput(In::kArea)->R2L_GetArea(id)) {
      m_keptArea = *area;
      m_areaKept = 1;
    }
  }
  RequestRedraw();
}

void CInstDrawInvalidateArea::Redraw() {
  EngineMutexScope lock(GetEngine());
  const TriggerId id = NewTriggerId();
  // When no area is pulled, m_keptArea goes up as it stands. The flag is cleared afterwards, so
  // the next request starts from its own area instead of growing the old one.
  if (const AreaValue* area = GetInput(DrawInvalidateAreaPins::In::kArea)->R2L_GetArea(id))
    m_keptArea = m_areaKept ? Union(m_keptArea, *area) : *area;
  m_areaKept = 0;
  // The request takes a mutable pointer, so it gets a copy and m_keptArea keeps its value.
  Gdiplus::RectF up = m_keptArea;
  viewchain::PassRedrawViewArea(this, id, &up);
}

// --- Limiter ---------------------------------------------------------------------------------------------------

CInstRedrawLimiter::CInstRedrawLimiter(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstTicker10(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y), true) {}

void CInstRedrawLimiter::Fire() {
  EngineMutexScope lock(GetEngine());
  if (CConnectorOut* out = GetOutputAt(RedrawLimiterPins::Out::kTrigger)) out->Trigger(NewTriggerId());
}

// The first trigger with a closed window fires at once and opens the window; later ones only set
// m_pending. Outside MIDI input, five quick triggers thus give two: the first directly and one
// from the tick.
void CInstRedrawLimiter::L2R_TriggerId(TriggerId, int) {
  IEngineServices* engine = GetEngine();
  CRuntimeContext* context = engine ? engine->GetRuntimeContext() : nullptr;
  // During a program change each trigger passes straight through and both flags stay as they are.
  if (context && context->IsProgramChange()) {
    Fire();
    return;
  }
  // During MIDI input the window counts as open already, so even a first trigger waits for the
  // tick.
  if (MidiInputActive.load()) m_windowOpen = 1;
  if (!engine) {
    m_windowOpen = 0;
    return;
  }
  if (m_windowOpen) {
    m_pending = 1;
  } else {
    Fire();
    m_pending = 0;
  }
  // No window opens while repaints are suspended, so no tick is requested then.
  m_windowOpen = engine->IsSuspended() ? 0 : 1;
  // Ticked only while a window is open: the tick closes it.
  if (m_windowOpen) TickFromNow();
}

void CInstRedrawLimiter::OnTick() {
  StopTicking();
  if (!m_windowOpen) return;
  IEngineServices* engine = GetEngine();
  if (engine && m_pending) {
    // A waiting trigger that meets a suspension is dropped, not kept for a later tick.
    if (!engine->IsSuspended()) Fire();
    m_pending = 0;
  }
  m_windowOpen = 0;
}

// --- Suspended status ----------------------------------------------------------------------------------------

CInstRedrawsSuspended::CInstRedrawsSuspended(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
CInstRedrawsSuspended::~CInstRedrawsSuspended() = default;

// Without an engine the answer is false.
bool CInstRedrawsSuspended::R2L_GetBoolean(TriggerId, int) {
  IEngineServices* engine = GetEngine();
  return engine && engine->IsSuspended();
}
