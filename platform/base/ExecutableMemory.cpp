/*
 * Owns one anonymous mapping and moves it between a writable and an executable state. Allocate
 * maps the pages, Write fills them, MakeExecutable switches them, and Load chains the three.
 * m_executable records the current state, which Write checks before it touches the bytes. Moving
 * an object hands the mapping over and leaves the source empty.
 */
#include "platform/base/ExecutableMemory.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {
size_t PageSize() {
  static const size_t size = [] {
    const long value = sysconf(_SC_PAGESIZE);
    return value > 0 ? static_cast<size_t>(value) : size_t{4096};
  }();
  return size;
}
}  // namespace

ExecutableMemory::~ExecutableMemory() { Release(); }

ExecutableMemory::ExecutableMemory(ExecutableMemory&& other) noexcept
    : m_base(std::exchange(other.m_base, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_executable(std::exchange(other.m_executable, false)) {}

ExecutableMemory& ExecutableMemory::operator=(ExecutableMemory&& other) noexcept {
  // Without this test a self-move would unmap the very pages it is about to take over.
  if (this != &other) {
    Release();
    m_base = std::exchange(other.m_base, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_executable = std::exchange(other.m_executable, false);
  }
  return *this;
}

bool ExecutableMemory::Allocate(size_t size) {
  Release();
  if (size == 0) return false;
  const size_t page = PageSize();
  // Keeps the rounding below from wrapping. With 4096-byte pages, 5000 bytes become (5000 + 4095)
  // / 4096 * 4096 = 8192.
  if (size > SIZE_MAX - page) return false;
  const size_t capacity = (size + page - 1) / page * page;
  void* p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  m_base = static_cast<uint8_t*>(p);
  m_size = size;
  m_capacity = capacity;
  m_executable = false;
  return true;
}

bool ExecutableMemory::Write(size_t offset, const void* bytes, size_t count) {
  // The range test subtracts because offset + count could wrap; offset is checked first, so the
  // difference cannot go below zero.
  if (!m_base || m_executable || offset > m_size || count > m_size - offset) return false;
  if (count > 0) std::memcpy(m_base + offset, bytes, count);
  return true;
}

bool ExecutableMemory::MakeExecutable() {
  if (!m_base) return false;
  if (m_executable) return true;
  if (mprotect(m_base, m_capacity, PROT_READ | PROT_EXEC) != 0) return false;
  m_executable = true;
  return true;
}

bool ExecutableMemory::MakeWritable() {
  if (!m_base) return false;
  if (!m_executable) return true;
  if (mprotect(m_base, m_capacity, PROT_READ | PROT_WRITE) != 0) return false;
  m_executable = false;
  return true;
}

bool ExecutableMemory::Load(const void* code, size_t size) {
  // A failure at any step leaves the object empty, and the mapping held before the call is gone as
  // well.
  if (!Allocate(size) || !Write(0, code, size) || !MakeExecutable()) {
    Release();
    return false;
  }
  return true;
}

void ExecutableMemory::Release() {
  if (m_base) munmap(m_base, m_capacity);
  m_base = nullptr;
  m_size = 0;
  m_capacity = 0;
  m_executable = false;
}
