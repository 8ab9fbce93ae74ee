#pragma once
// A zero-filled buffer of a fixed number of elements, taken from calloc: a large one comes as fresh
// pages of the system, zero already and left untouched until used, so an instance that is only made
// to be listed (the toolbox makes one of every type) costs neither time nor memory for it. The
// allocator aligns every block for any standard type, 16 bytes on x86_64, as aligned SSE loads need.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

static_assert(alignof(std::max_align_t) >= 16, "calloc's blocks must take aligned SSE loads");

template <typename T>
class CZeroedBuffer {
 public:
  explicit CZeroedBuffer(size_t count) : m_data(static_cast<T*>(std::calloc(count, sizeof(T)))), m_count(count) {
    if (!m_data && count) throw std::bad_alloc();
  }
  ~CZeroedBuffer() { std::free(m_data); }
  CZeroedBuffer(const CZeroedBuffer&) = delete;
  CZeroedBuffer& operator=(const CZeroedBuffer&) = delete;

  T* data() { return m_data; }
  const T* data() const { return m_data; }
  size_t size() const { return m_count; }
  T& operator[](size_t i) { return m_data[i]; }
  // Zero again.
  void Clear() { std::memset(m_data, 0, m_count * sizeof(T)); }

 private:
  T* m_data;
  size_t m_count;
};
