#pragma once
// Components ticked on the UI thread by the central ticker of their period (10, 25 or 40 ms):
// subscribed while they are part of a schematic with an engine, unsubscribed when removed,
// destroyed or when the schematic is about to close. The ticker primitives fire their first
// output on every tick; CInstDrawRedraw defers redraws asked for while MIDI input is dispatched.
#include <atomic>

#include "engine/component/Inst.h"
#include "engine/core/Listeners.h"
#include "engine/runtime/CentralTicker.h"

// Set while MIDI input from a device or the host, or a preset value, is passed into a schematic.
extern std::atomic<bool> MidiInputActive;

// Sets MidiInputActive for its lifetime and restores the previous value.
class CMidiInputActiveScope {
 public:
  CMidiInputActiveScope() : m_previous(MidiInputActive.exchange(true)) {}
  ~CMidiInputActiveScope() { MidiInputActive = m_previous; }
  CMidiInputActiveScope(const CMidiInputActiveScope&) = delete;
  CMidiInputActiveScope& operator=(const CMidiInputActiveScope&) = delete;

 private:
  bool m_previous;
};

template <int N>
class CInstTickerBase : public CInst, public IWindowsTicker<N>, public IAboutToCloseListener {
 public:
  CInstTickerBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstTickerBase() override;

  void DetachLinks() override;
  void ReattachLinks() override;
  // Leaves the central ticker only.
  void OnRemove() override;
  // Joins the central ticker when the component reaches an engine.
  void OnInsert() override;
  // Fires output 0 with a new trigger id.
  void OnTick() override;
  void OnAboutToClose() override;
  bool IsClosePending() override { return false; }

  using CInst::GetSynth;
  // The engine the ticker last subscribed with (read by the central ticker for its lock).
  CSynth* GetTickerEngine() const { return IWindowsTicker<N>::m_pSynth; }
};

extern template class CInstTickerBase<10>;
extern template class CInstTickerBase<25>;
extern template class CInstTickerBase<40>;

class CInstTicker10 : public CInstTickerBase<10> {
 public:
  CInstTicker10(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
      : CInstTickerBase<10>(typeId, synth, parent, x, y) {}
  ~CInstTicker10() override = default;
};

class CInstTicker25 : public CInstTickerBase<25> {
 public:
  CInstTicker25(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
      : CInstTickerBase<25>(typeId, synth, parent, x, y) {}
  ~CInstTicker25() override = default;
};

class CInstTicker40 : public CInstTickerBase<40> {
 public:
  CInstTicker40(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
      : CInstTickerBase<40>(typeId, synth, parent, x, y) {}
  ~CInstTicker40() override = default;
};

// Base of the redraw components: a redraw asked for while MIDI input is being dispatched waits
// for the next 10 ms tick.
class CInstDrawRedraw : public CInstTicker10 {
 public:
  CInstDrawRedraw(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
      : CInstTicker10(typeId, synth, parent, x, y) {}
  virtual void Redraw() {}
  // Redraws now, or defers to the next tick while MidiInputActive is set; dropped without an
  // engine or while the engine is suspended.
  void RequestRedraw();
  // Carries out a deferred redraw (in the plug-in only while its editor window is open).
  void OnTick() override;
  bool IsRedrawPending() const { return m_pending; }

 private:
  bool m_pending = false;
};
