#pragma once
// The clipboard, kept in the process: formats by number, text as ANSI bytes (CF_TEXT) and UTF-16
// (CF_UNICODETEXT), and formats registered by name. A window system back end may mirror it later.
#include <cstdint>
#include <string>
#include <vector>

using ClipboardFormat = unsigned int;
enum : ClipboardFormat { CF_TEXT = 1, CF_BITMAP = 2, CF_DIB = 8, CF_UNICODETEXT = 13, CF_HDROP = 15 };

namespace Clipboard {

void Clear();
void SetData(ClipboardFormat format, std::vector<uint8_t> data);
bool GetData(ClipboardFormat format, std::vector<uint8_t>* data);
bool IsFormatAvailable(ClipboardFormat format);
std::vector<ClipboardFormat> AvailableFormats();
// The same name always gives the same number (0xC000 and up).
ClipboardFormat RegisterFormat(const std::string& name);
// Text: ANSI (Windows-1252) bytes stored as CF_TEXT and as CF_UNICODETEXT.
void SetText(const std::string& ansi);
bool GetText(std::string* ansi);
// Grows by one on every change.
uint32_t SequenceNumber();

}  // namespace Clipboard
