#pragma once
// Redraw control: the invalidate components send repaint requests up their View chain when
// triggered (the whole view, or an area); requests made while the engine dispatches MIDI input
// wait for the next 10 ms tick and requests made while repaints are suspended are dropped. The
// limiter thins out fast trigger streams to at most two triggers per tick, and the suspended
// status tells whether repaints are being dropped.
#include "engine/synth/InstTicker.h"
#include "views/base/InstViewBase.h"

// 132 CInstDrawInvalidate
namespace DrawInvalidatePins {
namespace In { enum : int { kView, kTrigger, kImmediate }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawInvalidatePins

// 131 CInstDrawInvalidateArea
namespace DrawInvalidateAreaPins {
namespace In { enum : int { kView, kArea, kTrigger, kImmediate }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawInvalidateAreaPins

// 478 CInstRedrawLimiter
namespace RedrawLimiterPins {
namespace In { enum : int { kTrigger }; }
namespace Out { enum : int { kTrigger }; }
}  // namespace RedrawLimiterPins

// 477 CInstRedrawsSuspended
namespace RedrawsSuspendedPins {
namespace Out { enum : int { kSuspended }; }
}  // namespace RedrawsSuspendedPins

// A redraw component on the 10 ms ticker that passes every view-chain operation on as a
// CInstViewBase does. Its immediate flag follows a Boolean input: pulled after loading, when the
// input's links change and when it is triggered.
class CInstViewRedrawBase : public TViewChainPassing<CInstDrawRedraw> {
 public:
  CInstViewRedrawBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y, int immediateInput);

  void RefreshLinks() override;
  void L2R_ReLink2(TriggerId id, int i) override;
  bool IsImmediate() const { return m_immediate != 0; }

 protected:
  void PullImmediate(TriggerId id);

 private:
  int m_immediateInput;
  uint8_t m_immediate = 0;
};

class CInstDrawInvalidate : public CInstViewRedrawBase {
 public:
  CInstDrawInvalidate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  // Sends a whole-view repaint request up input 0 under the engine mutex.
  void Redraw() override;
};

// A trigger during MIDI input keeps the area of that moment, so the deferred request covers both
// where the area was and where it is when the request runs.
class CInstDrawInvalidateArea : public CInstViewRedrawBase {
 public:
  CInstDrawInvalidateArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void Redraw() override;

 private:
  Gdiplus::RectF m_keptArea;
  uint8_t m_areaKept = 0;
};

// Ticked only while its 10 ms window is open (from a trigger to the next tick).
class CInstRedrawLimiter : public CInstTicker10 {
 public:
  CInstRedrawLimiter(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnTick() override;

 private:
  void Fire();
  uint8_t m_windowOpen = 0;
  uint8_t m_pending = 0;
};

class CInstRedrawsSuspended : public CInst {
 public:
  CInstRedrawsSuspended(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstRedrawsSuspended() override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
};
