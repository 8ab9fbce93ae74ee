#pragma once
// A buffer handed to a plug-in with guard bytes on both sides, so that writes outside the size it
// was given are caught after the call.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GuardedBuffer {
 public:
  static constexpr size_t kGuardBytes = 64;
  static constexpr uint8_t kGuardValue = 0xA5;

  explicit GuardedBuffer(size_t size = 0) { Resize(size); }
  // Sets the size, zeroes the contents and writes fresh guards.
  void Resize(size_t size);
  void Clear();

  uint8_t* Data() { return m_bytes.data() + kGuardBytes; }
  const uint8_t* Data() const { return m_bytes.data() + kGuardBytes; }
  char* Text() { return reinterpret_cast<char*>(Data()); }
  float* Floats() { return reinterpret_cast<float*>(Data()); }
  size_t Size() const { return m_size; }

  // True when no guard byte was changed.
  bool Intact() const;
  // The text up to its first zero byte, never reading past the buffer.
  std::string TextValue() const;

 private:
  size_t m_size = 0;
  std::vector<uint8_t> m_bytes;
};
