#pragma once
// The clipboard, kept in the process: formats by number, text as ANSI bytes (CF_TEXT) and UTF-16
// (CF_UNICODETEXT), and formats registered by name. With a window system the text is mirrored to
// its clipboard: text set here is offered to other programs, and text another program holds is
// what GetText answers (on the UI thread).
#include <cstdint>
#include <string>
#include <vector>

using ClipboardFormat = unsigned int;
enum : ClipboardFormat { CF_TEXT = 1, CF_BITMAP = 2, CF_DIB = 8, CF_UNICODETEXT = 13, CF_HDROP = 15 };

// A window system's clipboard that mirrors CF_TEXT; called on the UI thread only.
class IClipboardMirror {
 public:
  virtual ~IClipboardMirror() = default;
  // Text was set here: offer it to other programs.
  virtual void OnTextSet(const std::string& ansi) = 0;
  // The clipboard was emptied here: stop offering text.
  virtual void OnCleared() = 0;
  // True when another program holds the clipboard; *ansi then holds its text when it has any
  // (empty when it offers none).
  virtual bool ForeignText(std::string* ansi, bool* hasText) = 0;
  // True when another program holds the clipboard (no transfer).
  virtual bool IsForeignOwner() = 0;
  // A picture was set here: offer it to other programs as a PNG file (none: offer nothing).
  virtual void OnImageSet(const std::vector<uint8_t>& png) { (void)png; }
  // True when another program holds the clipboard; *png then holds its picture as a PNG file when
  // it offers one (empty when it does not).
  virtual bool ForeignImage(std::vector<uint8_t>* png) {
    (void)png;
    return false;
  }
};

namespace Clipboard {

// Installs the mirror (null removes it).
void SetMirror(IClipboardMirror* mirror);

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
// A picture, replacing everything else: CF_BITMAP holds it as a 32-bit device-independent bitmap
// (a 40-byte BITMAPINFOHEADER with BI_RGB, then the rows bottom-up as B, G, R, 0); png is the same
// picture as a PNG file, kept under the format "PNG" and offered to other programs as image/png.
void SetBitmap(int width, int height, const uint32_t* argbRows, std::vector<uint8_t> png);
// The size of the CF_BITMAP picture; false when there is none (or it is damaged).
bool GetBitmapSize(int* width, int* height);
// Grows by one on every change.
uint32_t SequenceNumber();

}  // namespace Clipboard
