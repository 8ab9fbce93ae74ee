#pragma once
// Central tickers: one shared window-less timer per period (10, 25 and 40 ms) that ticks every
// subscribed component on the UI thread. A ticker's timer runs exactly while it has subscribers.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/window/WindowsTimer.h"

class CSynth;

// How a tick holds the engine's own mutex; the engine installs these (none: no locking).
using TickerEngineLockFn = void (*)(CSynth* engine);
void SetTickerEngineLock(TickerEngineLockFn lock, TickerEngineLockFn unlock);

// A subscriber of the central ticker of period N.
template <int N>
class IWindowsTicker {
 public:
  class CentralTicker : public IWindowsTimer {
   public:
    CentralTicker() = default;
    ~CentralTicker() override;
    CentralTicker(const CentralTicker&) = delete;
    CentralTicker& operator=(const CentralTicker&) = delete;

    // Any thread (a component joins while its schematic loads or a host call inserts it).
    // Appends the ticker (no test for duplicates); the first subscriber starts the timer.
    void Subscribe(IWindowsTicker* ticker);
    // Removes every occurrence; the timer stops when no subscriber is left. Called holding the
    // ticker's engine mutex (or on the UI thread), no tick of the ticker starts afterwards.
    void Unsubscribe(IWindowsTicker* ticker);
    // Ticks every subscriber in order, each holding its own engine's mutex (taken once for a run
    // of subscribers of one engine).
    void OnTimer() override;

    // A copy: other threads may subscribe meanwhile.
    std::vector<IWindowsTicker*> Subscribers() const;
    bool HasTimer() const;

   private:
    size_t Count(IWindowsTicker* ticker) const;

    mutable std::mutex m_mutex;  // the list and the timer; never held while a subscriber ticks
    std::vector<IWindowsTicker*> m_tickers;
    CWindowsTimer* m_pTimer = nullptr;
  };

  explicit IWindowsTicker(CSynth* engine = nullptr) : m_pSynth(engine) {}
  virtual ~IWindowsTicker() = default;
  virtual void OnTick() = 0;
  CSynth* GetSynth() const { return m_pSynth; }

  // The process-wide central ticker of this period (built by the start-up tables, or on first use).
  static CentralTicker& Central();
  static void CreateCentral();
  static void DestroyCentral();
  static bool CentralExists();

 protected:
  CSynth* m_pSynth;
};

extern template class IWindowsTicker<10>;
extern template class IWindowsTicker<25>;
extern template class IWindowsTicker<40>;

using IWindowsTicker10 = IWindowsTicker<10>;
using IWindowsTicker25 = IWindowsTicker<25>;
using IWindowsTicker40 = IWindowsTicker<40>;
