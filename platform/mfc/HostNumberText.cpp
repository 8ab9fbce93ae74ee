#include "platform/mfc/HostNumberText.h"

#include <clocale>
#include <cstring>
#include <string>

#include "platform/mfc/CString.h"

double ParseHostNumberText(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  const double value = ParseDoubleCLocale(text, &end);
  // The one reading of the host's locale: its decimal separator, where the C reading stopped.
  const char* separator = std::localeconv()->decimal_point;
  const size_t length = separator ? std::strlen(separator) : 0;
  if (length == 0 || std::strcmp(separator, ".") == 0 || std::strncmp(end, separator, length) != 0) return value;
  std::string pointed(text);
  pointed.replace(static_cast<size_t>(end - text), length, ".");
  return ParseDoubleCLocale(pointed.c_str());
}
