#include "engine/runtime/CentralTicker.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {
// Installed by every engine as it is made, on whichever thread, while the UI thread ticks.
std::atomic<TickerEngineLockFn> g_lock{nullptr};
std::atomic<TickerEngineLockFn> g_unlock{nullptr};

template <int N>
std::unique_ptr<typename IWindowsTicker<N>::CentralTicker>& Instance() {
  static std::unique_ptr<typename IWindowsTicker<N>::CentralTicker> instance;
  return instance;
}

// Guards the instance of each period: the first use may come from several threads at once.
template <int N>
std::mutex& InstanceMutex() {
  static std::mutex mutex;
  return mutex;
}
}  // namespace

void SetTickerEngineLock(TickerEngineLockFn lock, TickerEngineLockFn unlock) {
  g_lock = lock;
  g_unlock = unlock;
}

template <int N>
IWindowsTicker<N>::CentralTicker::~CentralTicker() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_tickers.clear();
  delete m_pTimer;
  m_pTimer = nullptr;
}

template <int N>
void IWindowsTicker<N>::CentralTicker::Subscribe(IWindowsTicker* ticker) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (!m_pTimer) m_pTimer = new CWindowsTimer(N, this);
  m_tickers.push_back(ticker);
}

template <int N>
void IWindowsTicker<N>::CentralTicker::Unsubscribe(IWindowsTicker* ticker) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_tickers.erase(std::remove(m_tickers.begin(), m_tickers.end(), ticker), m_tickers.end());
  if (m_tickers.empty() && m_pTimer) {
    delete m_pTimer;
    m_pTimer = nullptr;
  }
}

template <int N>
std::vector<IWindowsTicker<N>*> IWindowsTicker<N>::CentralTicker::Subscribers() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_tickers;
}

template <int N>
bool IWindowsTicker<N>::CentralTicker::HasTimer() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_pTimer != nullptr;
}

template <int N>
size_t IWindowsTicker<N>::CentralTicker::Count(IWindowsTicker* ticker) const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return static_cast<size_t>(std::count(m_tickers.begin(), m_tickers.end(), ticker));
}

template <int N>
void IWindowsTicker<N>::CentralTicker::OnTimer() {
  // The subscribers and their engines as they are now; the engine of a ticker is set before it
  // subscribes.
  std::vector<std::pair<IWindowsTicker*, CSynth*>> snapshot;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    snapshot.reserve(m_tickers.size());
    for (IWindowsTicker* t : m_tickers) snapshot.emplace_back(t, t->m_pSynth);
  }
  const TickerEngineLockFn lock = g_lock.load(), unlock = g_unlock.load();
  CSynth* held = nullptr;
  // A subscriber may unsubscribe itself or others while ticking: tick a snapshot and skip those
  // that left meanwhile, checked once the engine is held (a ticker leaves holding it). A ticker
  // listed twice ticks twice.
  for (size_t i = 0; i < snapshot.size(); ++i) {
    auto [t, engine] = snapshot[i];
    if (engine != held && lock) {
      if (held && unlock) unlock(held);
      held = engine;
      if (held) lock(held);
    }
    size_t before = 0;
    for (size_t k = 0; k < i; ++k) before += snapshot[k].first == t ? 1 : 0;
    if (Count(t) <= before) continue;
    t->OnTick();
  }
  if (held && unlock) unlock(held);
}

template <int N>
typename IWindowsTicker<N>::CentralTicker& IWindowsTicker<N>::Central() {
  std::lock_guard<std::mutex> hold(InstanceMutex<N>());
  if (!Instance<N>()) Instance<N>() = std::make_unique<CentralTicker>();
  return *Instance<N>();
}

template <int N>
void IWindowsTicker<N>::CreateCentral() {
  std::lock_guard<std::mutex> hold(InstanceMutex<N>());
  if (!Instance<N>()) Instance<N>() = std::make_unique<CentralTicker>();
}

template <int N>
void IWindowsTicker<N>::DestroyCentral() {
  std::unique_ptr<CentralTicker> gone;
  {
    std::lock_guard<std::mutex> hold(InstanceMutex<N>());
    gone = std::move(Instance<N>());
  }
}

template <int N>
bool IWindowsTicker<N>::CentralExists() {
  std::lock_guard<std::mutex> hold(InstanceMutex<N>());
  return Instance<N>() != nullptr;
}

template class IWindowsTicker<10>;
template class IWindowsTicker<25>;
template class IWindowsTicker<40>;
