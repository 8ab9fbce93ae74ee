/*
 * Lays the caller's bytes between two runs of one fixed value, so that a later scan shows whether
 * a write crossed either edge.
 */
#include "tools/twhost/GuardedBuffer.h"

#include <cstring>

void GuardedBuffer::Resize(size_t size) {
  m_size = size;
  // An 8-byte buffer takes 64 + 8 + 64 = 136 bytes.
  m_bytes.assign(size + 2 * kGuardBytes, 0);
  std::memset(m_bytes.data(), kGuardValue, kGuardBytes);
  std::memset(m_bytes.data() + kGuardBytes + size, kGuardValue, kGuardBytes);
}

void GuardedBuffer::Clear() { std::memset(Data(), 0, m_size); }

bool GuardedBuffer::Intact() const {
  for (size_t i = 0; i < kGuardBytes; ++i)
    if (m_bytes[i] != kGuardValue || m_bytes[kGuardBytes + m_size + i] != kGuardValue) return false;
  return true;
}

std::string GuardedBuffer::TextValue() const {
  const char* p = reinterpret_cast<const char*>(Data());
  size_t n = 0;
  while (n < m_size && p[n]) ++n;
  return std::string(p, n);
}
