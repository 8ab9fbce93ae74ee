#pragma once
// Memory for generated machine code. Pages are mapped read+write, the code is written, and then
// they are switched to read+execute; they are never writable and executable at the same time.
#include <cstddef>
#include <cstdint>

class ExecutableMemory {
 public:
  ExecutableMemory() = default;
  ~ExecutableMemory();
  ExecutableMemory(const ExecutableMemory&) = delete;
  ExecutableMemory& operator=(const ExecutableMemory&) = delete;
  ExecutableMemory(ExecutableMemory&& other) noexcept;
  ExecutableMemory& operator=(ExecutableMemory&& other) noexcept;

  // Maps fresh zeroed read+write pages for size bytes (rounded up to whole pages), releasing
  // any previous mapping. False when size is 0 or the mapping fails.
  bool Allocate(size_t size);
  // Copies count bytes to offset while the memory is writable; false otherwise or out of range.
  bool Write(size_t offset, const void* bytes, size_t count);
  // The writable bytes, or null while the memory is executable or not allocated.
  uint8_t* WritableData() { return m_executable ? nullptr : m_base; }

  // Switches the pages to read+execute / back to read+write. False when the change fails.
  bool MakeExecutable();
  bool MakeWritable();

  // Allocates, copies the code in and makes it executable in one step.
  bool Load(const void* code, size_t size);

  const void* Code() const { return m_base; }
  size_t Size() const { return m_size; }
  size_t Capacity() const { return m_capacity; }
  bool IsExecutable() const { return m_executable; }
  void Release();

 private:
  uint8_t* m_base = nullptr;
  size_t m_size = 0;
  size_t m_capacity = 0;
  bool m_executable = false;
};
