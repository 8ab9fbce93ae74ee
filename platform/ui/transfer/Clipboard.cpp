/*
 * Stores each clipboard format as a byte vector in one process-wide map and keeps an optional
 * mirror in step with it. Writers change the map and the sequence number under g_mutex, then call
 * the mirror once the lock is released. On the UI thread, text reads and GetData for the format
 * named "PNG" ask the mirror first and fall back to the map when it reports no foreign holder. The
 * mutex is not recursive, so nothing that locks it, RegisterFormat included, may be called while
 * it is held.
 */
#include "platform/ui/transfer/Clipboard.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/gdiplus/base/WideText.h"
#include "platform/mfc/CString.h"
#include "platform/ui/window/UiLoop.h"

namespace {
// Guards the two maps and the counter below; g_mirror is atomic instead, so it can be read without
// the lock.
std::mutex g_mutex;
std::map<ClipboardFormat, std::vector<uint8_t>> g_data;
std::map<std::string, ClipboardFormat> g_registered;
uint32_t g_sequence = 0;
std::atomic<IClipboardMirror*> g_mirror{nullptr};

// Tells the mirror of text set here; from another thread by way of the UI thread.
void Mirror(const std::string& ansi) {
  if (!g_mirror.load()) return;
  UiLoop& loop = UiLoop::Instance();
  if (loop.IsUiThread()) {
    g_mirror.load()->OnTextSet(ansi);
  } else if (loop.IsRunning()) {
    // The text is captured by value because the task may run after this call has returned; the
    // mirror is loaded again because SetMirror may have removed it meanwhile.
    loop.Post([ansi] {
      if (IClipboardMirror* mirror = g_mirror.load()) mirror->OnTextSet(ansi);
    });
  }
}

// The text another program holds: true when one does (*hasText tells whether it offered text).
bool Foreign(std::string* ansi, bool* hasText) {
  IClipboardMirror* mirror = g_mirror.load();
  // False sends the caller to the data stored in this process, so that is what other threads get.
  if (!mirror || !UiLoop::Instance().IsUiThread()) return false;
  return mirror->ForeignText(ansi, hasText);
}

bool IsTextFormat(ClipboardFormat format) { return format == CF_TEXT || format == CF_UNICODETEXT; }
}  // namespace

namespace Clipboard {

void SetMirror(IClipboardMirror* mirror) { g_mirror.store(mirror); }

void Clear() {
  {
    // The inner block drops the lock before OnCleared, so a mirror may call back into the
    // clipboard without deadlock.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_data.clear();
    ++g_sequence;
  }
  IClipboardMirror* mirror = g_mirror.load();
  if (mirror && UiLoop::Instance().IsUiThread()) mirror->OnCleared();
}

// Replaces this one format and leaves the others, unlike SetText and SetBitmap, which empty the
// map first.
void SetData(ClipboardFormat format, std::vector<uint8_t> data) {
  std::string text;
  if (format == CF_TEXT) text.assign(reinterpret_cast<const char*>(data.data()), data.size());
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_data[format] = std::move(data);
    ++g_sequence;
  }
  // c_str() ends the text at its first zero byte, so a stored terminator is not passed on: 48 69
  // 00 reaches the mirror as two characters.
  if (format == CF_TEXT) Mirror(text.c_str());
}

bool GetData(ClipboardFormat format, std::vector<uint8_t>* data) {
  // Another program's picture, asked for as the PNG file it is kept as here.
  if (IClipboardMirror* mirror = g_mirror.load(); mirror && UiLoop::Instance().IsUiThread() && format == RegisterFormat("PNG")) {
    std::vector<uint8_t> png;
    if (mirror->ForeignImage(&png)) {
      if (png.empty()) return false;
      if (data) *data = std::move(png);
      return true;
    }
  }
  if (IsTextFormat(format)) {
    std::string text;
    bool hasText = false;
    if (Foreign(&text, &hasText)) {
      // Another program holds the clipboard without text; failing here keeps older text stored in
      // this process from being returned.
      if (!hasText) return false;
      if (data) {
        if (format == CF_TEXT) {
          data->assign(text.begin(), text.end());
          data->push_back(0);
        } else {
          data->clear();
          for (char16_t c : Gdiplus::Utf8ToWide(Cp1252ToUtf8(text))) {
            // Low byte first: U+20AC becomes AC 20.
            data->push_back(static_cast<uint8_t>(c & 0xFF));
            data->push_back(static_cast<uint8_t>(c >> 8));
          }
          data->push_back(0);
          data->push_back(0);
        }
      }
      return true;
    }
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_data.find(format);
  if (it == g_data.end()) return false;
  if (data) *data = it->second;
  return true;
}

// True for text is no promise: GetData still fails when the other program turns out to offer none.
bool IsFormatAvailable(ClipboardFormat format) {
  IClipboardMirror* mirror = g_mirror.load();
  // Another program's clipboard is taken to hold text (asking would mean a transfer).
  if (IsTextFormat(format) && mirror && UiLoop::Instance().IsUiThread() && mirror->IsForeignOwner()) return true;
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_data.count(format) != 0;
}

std::vector<ClipboardFormat> AvailableFormats() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<ClipboardFormat> formats;
  for (const auto& [f, d] : g_data) formats.push_back(f);
  return formats;
}

ClipboardFormat RegisterFormat(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_registered.find(name);
  if (it != g_registered.end()) return it->second;
  // Names are never removed, so the count gives an unused number: 0xC000 for the first name,
  // 0xC001 for the second.
  ClipboardFormat f = 0xC000 + static_cast<ClipboardFormat>(g_registered.size());
  g_registered[name] = f;
  return f;
}

// "Hi" is stored as 3 bytes of CF_TEXT and 6 of CF_UNICODETEXT, terminators included.
void SetText(const std::string& ansi) {
  std::vector<uint8_t> bytes(ansi.begin(), ansi.end());
  bytes.push_back(0);
  std::u16string wide = Gdiplus::Utf8ToWide(Cp1252ToUtf8(ansi));
  std::vector<uint8_t> wideBytes;
  for (char16_t c : wide) {
    wideBytes.push_back(static_cast<uint8_t>(c & 0xFF));
    wideBytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  wideBytes.push_back(0);
  wideBytes.push_back(0);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_data.clear();
    g_data[CF_TEXT] = std::move(bytes);
    g_data[CF_UNICODETEXT] = std::move(wideBytes);
    ++g_sequence;
  }
  Mirror(ansi);
}

bool GetText(std::string* ansi) {
  std::string foreign;
  bool hasText = false;
  if (Foreign(&foreign, &hasText)) {
    if (hasText) *ansi = foreign;
    return hasText;
  }
  std::vector<uint8_t> data;
  if (GetData(CF_TEXT, &data)) {
    std::string s(data.begin(), data.end());
    ansi->assign(s.c_str());
    return true;
  }
  // Reached when only UTF-16 was stored, through SetData; the loop stops at the first zero unit
  // and ignores an odd last byte.
  if (GetData(CF_UNICODETEXT, &data)) {
    std::u16string wide;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
      char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
      if (c == 0) break;
      wide.push_back(c);
    }
    *ansi = Utf8ToCp1252(Gdiplus::WideToUtf8(wide));
    return true;
  }
  return false;
}

void SetBitmap(int width, int height, const uint32_t* argbRows, std::vector<uint8_t> png) {
  if (width <= 0 || height <= 0 || !argbRows) return;
  const ClipboardFormat pngFormat = RegisterFormat("PNG");
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  // 2 by 3 pixels take 40 + 24 = 64 bytes. The zero fill also supplies the header fields not set
  // below and the fourth byte of each pixel.
  std::vector<uint8_t> dib(40 + w * h * 4, 0);
  auto put32 = [&dib](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));  // positive: bottom-up rows
  dib[12] = 1;                              // planes
  dib[14] = 32;                             // bits per pixel; compression 0 (BI_RGB)
  put32(20, static_cast<uint32_t>(w * h * 4));
  for (size_t y = 0; y < h; ++y) {
    // Flips the rows: with h = 3, output row 0 comes from source row 2.
    const uint32_t* row = argbRows + (h - 1 - y) * w;
    uint8_t* out = dib.data() + 40 + y * w * 4;
    for (size_t x = 0; x < w; ++x) {
      out[4 * x] = static_cast<uint8_t>(row[x]);
      out[4 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
      out[4 * x + 2] = static_cast<uint8_t>(row[x] >> 16);
    }
  }
  // Copied for the mirror before png is moved into the map.
  std::vector<uint8_t> offered = png;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_data.clear();
    g_data[CF_BITMAP] = std::move(dib);
    if (!png.empty()) g_data[pngFormat] = std::move(png);
    ++g_sequence;
  }
  IClipboardMirror* mirror = g_mirror.load();
  if (!mirror) return;
  UiLoop& loop = UiLoop::Instance();
  if (loop.IsUiThread()) {
    mirror->OnImageSet(offered);
  } else if (loop.IsRunning()) {
    loop.Post([offered] {
      if (IClipboardMirror* m = g_mirror.load()) m->OnImageSet(offered);
    });
  }
}

bool GetBitmapSize(int* width, int* height) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_data.find(CF_BITMAP);
  if (it == g_data.end() || it->second.size() < 40) return false;
  auto get32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(it->second[at + static_cast<size_t>(i)]) << (8 * i);
    return static_cast<int32_t>(v);
  };
  const int32_t w = get32(4), h = get32(8);
  // SetData can store CF_BITMAP too, so the length must match the header exactly; a negative
  // height is refused.
  if (w <= 0 || h <= 0 || it->second.size() != 40 + static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return false;
  *width = w;
  *height = h;
  return true;
}

// Changes made by other programs do not move this number.
uint32_t SequenceNumber() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_sequence;
}

}  // namespace Clipboard
