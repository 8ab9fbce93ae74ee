/*
 * Provides the zeroed memory block behind a data area, with the header as its minimum size.
 */
#include "asm/code/CodeDataArea.h"

#include <cstdlib>
#include <cstring>
#include <new>

CCodeDataArea::CCodeDataArea(size_t size) {
  m_size = size < static_cast<size_t>(SoundDataHeader::kSize) ? SoundDataHeader::kSize : size;
  // aligned_alloc needs a multiple of the alignment, so 12609 becomes 12624.
  const size_t allocated = (m_size + kAlignment - 1) / kAlignment * kAlignment;
  m_data = static_cast<uint8_t*>(std::aligned_alloc(kAlignment, allocated));
  if (!m_data) throw std::bad_alloc();
  std::memset(m_data, 0, allocated);
}

CCodeDataArea::~CCodeDataArea() { std::free(m_data); }
