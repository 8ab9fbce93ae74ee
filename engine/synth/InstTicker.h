#pragma once
// Components ticked on the UI thread by the central ticker of their period (10, 25 or 40 ms):
// subscribed while they are part of a schematic with an engine, unsubscribed when removed,
// destroyed or when the schematic is about to close. The ticker primitives fire their first
// output on every tick; CInstDrawRedraw defers redraws asked for while MIDI input is dispatched.
#include <atomic>
#include <mutex>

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
  // onDemand: ticked only from TickFromNow until the tick calls StopTicking (work that waits for
  // a tick), never while nothing waits; otherwise ticked while the component is in a schematic.
  CInstTickerBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y,
                  bool onDemand = false);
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

 protected:
  // On demand, any thread: ticked from the next tick on while the component is in a schematic.
  void TickFromNow();
  // On demand, in a tick or on the UI thread: no more ticks until the next TickFromNow.
  void StopTicking();

 private:
  void Join();
  void Leave();

  const bool m_onDemand;
  std::mutex m_tickMutex;  // the two flags against TickFromNow on other threads
  bool m_placed = false;   // on demand: in a schematic with an engine
  bool m_joined = false;   // on demand: subscribed
};

extern template class CInstTickerBase<10>;
extern template class CInstTickerBase<25>;
extern template class CInstTickerBase<40>;

class CInstTicker10 : public CInstTickerBase<10> {
 public:
  CInstTicker10(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y, bool onDemand = false)
      : CInstTickerBase<10>(typeId, synth, parent, x, y, onDemand) {}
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
// for the next 10 ms tick; the component is ticked only while such a redraw waits.
class CInstDrawRedraw : public CInstTicker10 {
 public:
  CInstDrawRedraw(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
      : CInstTicker10(typeId, synth, parent, x, y, true) {}
  virtual void Redraw() {}
  // Redraws now, or defers to the next tick while MidiInputActive is set; dropped without an
  // engine, while the engine is suspended, and deferred in a plug-in whose editor is closed.
  void RequestRedraw();
  // Carries out a deferred redraw (in the plug-in only while its editor window is open).
  void OnTick() override;
  bool IsRedrawPending() const { return m_pending; }

 private:
  std::atomic<bool> m_pending{false};
};
