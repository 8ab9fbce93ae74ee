/*
 * Clamps, copies, then terminates: "Hello" into a size of 4 becomes "Hel" and a zero.
 */
#include "plugin/vst2/HostText.h"

#include <cstring>

void CopyHostText(char* buffer, size_t size, const CString& text) {
  if (!buffer || size == 0) return;
  size_t length = static_cast<size_t>(text.GetLength());
  if (length > size - 1) length = size - 1;
  std::memcpy(buffer, text.GetString(), length);
  buffer[length] = 0;
}
