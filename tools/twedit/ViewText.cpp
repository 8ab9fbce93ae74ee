/*
 * Loads a file in binary mode, so its line breaks arrive unaltered, and gives each lone LF a CR;
 * on failure only the error text is set.
 */
#include "tools/twedit/ViewText.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

std::string ToViewText(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 32);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Existing CR LF pairs stay as they are: "a\nb\r\n" becomes "a\r\nb\r\n".
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) text += '\r';
    text += bytes[i];
  }
  return text;
}

bool ReadViewText(const std::string& path, std::string* text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = "cannot read " + path;
    return false;
  }
  *text = ToViewText(bytes);
  return true;
}
