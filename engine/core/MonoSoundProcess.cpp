#include "engine/core/MonoSoundProcess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CMonoSoundProcess::CMonoSoundProcess(size_t size) {
  m_size = std::max(size, static_cast<size_t>(SStreamProbeRecord::kSize));
  const size_t rounded = (m_size + 15) / 16 * 16;
  m_pData = static_cast<uint8_t*>(std::aligned_alloc(16, rounded));
  if (m_pData) std::memset(m_pData, 0, rounded);
  else m_size = 0;
}

CMonoSoundProcess::~CMonoSoundProcess() { std::free(m_pData); }

void CMonoSoundProcess::AddRemoveListener(IRemoveListener<CMonoSoundProcess>* listener) {
  if (std::find(m_removeListeners.begin(), m_removeListeners.end(), listener) == m_removeListeners.end())
    m_removeListeners.push_back(listener);
}

void CMonoSoundProcess::RemoveRemoveListener(IRemoveListener<CMonoSoundProcess>* listener) {
  m_removeListeners.erase(std::remove(m_removeListeners.begin(), m_removeListeners.end(), listener),
                          m_removeListeners.end());
}

void CMonoSoundProcess::NotifyRemoved() {
  std::vector<IRemoveListener<CMonoSoundProcess>*> listeners;
  listeners.swap(m_removeListeners);
  for (auto* listener : listeners) listener->OnProcessRemoved(this);
}
