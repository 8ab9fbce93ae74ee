/*
 * Allocates, clears and frees the data area of a stream section and keeps two lists of pointers it
 * does not own: remove listeners and code blocks. NotifyRemoved empties both, so the destructor
 * does not release the same blocks again.
 */
#include "engine/core/MonoSoundProcess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "asm/code/AsmMem.h"
#include "engine/core/EngineServices.h"

CMonoSoundProcess::CMonoSoundProcess(size_t size) { Allocate(size); }

CMonoSoundProcess::CMonoSoundProcess(CSynth* owner, int size, bool poly) : m_pOwner(owner), m_poly(poly ? 1 : 0) {
  if (size < 1) return;
  Allocate(static_cast<size_t>(size));
  // Must follow Allocate, whose clearing would wipe the mark.
  if (m_poly && size > 4255 && m_pData) std::memset(m_pData + SoundDataHeader::kPolyFlag, 0xFF, 16);
}

void CMonoSoundProcess::Allocate(size_t size) {
  // Never smaller than the header, which the code and the probe always address.
  m_size = std::max(size, static_cast<size_t>(SoundDataHeader::kSize));
  // aligned_alloc wants a multiple of the alignment: 100001 bytes become 100016, while m_size
  // stays 100001.
  const size_t rounded = (m_size + 15) / 16 * 16;
  m_pData = static_cast<uint8_t*>(std::aligned_alloc(16, rounded));
  // A failed allocation does not throw: the object remains, with null data and size 0.
  if (!m_pData) {
    m_size = 0;
    return;
  }
  std::memset(m_pData, 0, rounded);
  // Gate and trigger lanes stay zero; no lane has a global voice number yet.
  std::memset(m_pData + SoundDataHeader::kGlobalChannelId, 0xFF, 16);
}

CMonoSoundProcess::~CMonoSoundProcess() {
  // The blocks keep a pointer back; the remove listeners are the engine's to notify.
  for (CAsmMem* block : m_codeBlocks) block->RemoveMonoUser(this);
  std::free(m_pData);
}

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
  // Swapping first lets a listener add or remove listeners without disturbing the loop, and a
  // second call tells nobody twice.
  listeners.swap(m_removeListeners);
  IEngineServices* engine = GetEngineServices(m_pOwner);
  // Without an owner or its services the listeners are still told. A closing engine drops them
  // untold, but the blocks below are released either way.
  if (!m_pOwner || !engine || !engine->IsClosing())
    for (auto* listener : listeners) listener->OnProcessRemoved(this);
  std::vector<CAsmMem*> blocks;
  blocks.swap(m_codeBlocks);
  for (CAsmMem* block : blocks) block->RemoveMonoUser(this);
}

void CMonoSoundProcess::AttachCodeBlock(CAsmMem* block) {
  if (block && std::find(m_codeBlocks.begin(), m_codeBlocks.end(), block) == m_codeBlocks.end())
    m_codeBlocks.push_back(block);
}

void CMonoSoundProcess::DetachCodeBlock(CAsmMem* block) {
  m_codeBlocks.erase(std::remove(m_codeBlocks.begin(), m_codeBlocks.end(), block), m_codeBlocks.end());
}
