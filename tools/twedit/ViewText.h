#pragma once
// The text twedit shows: a file's bytes as Windows-1252 text, each line break made CR LF (a lone
// LF gains a CR; the text view splits lines at CR LF only).
#include <string>

// Reads the file; false with a reason when it cannot be read.
bool ReadViewText(const std::string& path, std::string* text, std::string* error);
// The same conversion of bytes already read.
std::string ToViewText(const std::string& bytes);
