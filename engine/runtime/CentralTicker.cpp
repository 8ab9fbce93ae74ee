#include "engine/runtime/CentralTicker.h"

#include <algorithm>
#include <memory>

namespace {
TickerEngineLockFn g_lock = nullptr;
TickerEngineLockFn g_unlock = nullptr;

template <int N>
std::unique_ptr<typename IWindowsTicker<N>::CentralTicker>& Instance() {
  static std::unique_ptr<typename IWindowsTicker<N>::CentralTicker> instance;
  return instance;
}
}  // namespace

void SetTickerEngineLock(TickerEngineLockFn lock, TickerEngineLockFn unlock) {
  g_lock = lock;
  g_unlock = unlock;
}

template <int N>
IWindowsTicker<N>::CentralTicker::~CentralTicker() {
  m_tickers.clear();
  delete m_pTimer;
  m_pTimer = nullptr;
}

template <int N>
void IWindowsTicker<N>::CentralTicker::Subscribe(IWindowsTicker* ticker) {
  if (!m_pTimer) m_pTimer = new CWindowsTimer(N, this);
  m_tickers.push_back(ticker);
}

template <int N>
void IWindowsTicker<N>::CentralTicker::Unsubscribe(IWindowsTicker* ticker) {
  m_tickers.erase(std::remove(m_tickers.begin(), m_tickers.end(), ticker), m_tickers.end());
  if (m_tickers.empty() && m_pTimer) {
    delete m_pTimer;
    m_pTimer = nullptr;
  }
}

template <int N>
void IWindowsTicker<N>::CentralTicker::OnTimer() {
  if (m_tickers.empty()) return;
  CSynth* engine = m_tickers.front()->m_pSynth;
  const bool locked = engine && g_lock;
  if (locked) g_lock(engine);
  // A subscriber may unsubscribe itself or others while ticking: tick a snapshot and skip those
  // that left meanwhile. A ticker listed twice ticks twice.
  std::vector<IWindowsTicker*> snapshot = m_tickers;
  for (size_t i = 0; i < snapshot.size(); ++i) {
    IWindowsTicker* t = snapshot[i];
    size_t before = static_cast<size_t>(std::count(snapshot.begin(), snapshot.begin() + static_cast<ptrdiff_t>(i), t));
    if (static_cast<size_t>(std::count(m_tickers.begin(), m_tickers.end(), t)) <= before) continue;
    t->OnTick();
  }
  if (locked && g_unlock) g_unlock(engine);
}

template <int N>
typename IWindowsTicker<N>::CentralTicker& IWindowsTicker<N>::Central() {
  if (!Instance<N>()) CreateCentral();
  return *Instance<N>();
}

template <int N>
void IWindowsTicker<N>::CreateCentral() {
  if (!Instance<N>()) Instance<N>() = std::make_unique<CentralTicker>();
}

template <int N>
void IWindowsTicker<N>::DestroyCentral() {
  Instance<N>().reset();
}

template <int N>
bool IWindowsTicker<N>::CentralExists() {
  return Instance<N>() != nullptr;
}

template class IWindowsTicker<10>;
template class IWindowsTicker<25>;
template class IWindowsTicker<40>;
