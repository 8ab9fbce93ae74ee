/*
 * Turns bitmaps into encoded bytes or files and back, and prepares the paths used for them. Both
 * ways of encoding go through PrepareEncoding, which picks the encoder and, where needed, a
 * straight-alpha copy to hand to it. Decoding looks at the header first, so that a refused picture
 * never reaches the decoder. The path helpers take UTF-8, which SchematicPathToUtf8 makes from a
 * schematic's text. Failures come back as null, empty or false.
 */
#include "views/pictures/BitmapFormats.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/runtime/BitmapPool.h"
#include "platform/base/DebugOutput.h"
#include "platform/gdiplus/classes/Gdiplus.h"


std::unique_ptr<Gdiplus::Bitmap> NewArgbBitmap(int64_t width, int64_t height) {
  // The size is checked in 64 bits, before the casts to int below could cut a large value down to
  // a plausible one.
  if (!BitmapSizeAllowed(width, height)) return nullptr;
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(static_cast<int>(width), static_cast<int>(height),
                                                  Gdiplus::PixelFormat32bppARGB);
  if (!bitmap->IsValid()) return nullptr;
  return bitmap;
}

std::string ImageFormatName(const CString& text) {
  const std::string name = text.GetString();
  // The comparison is case-sensitive and knows no aliases, so "jpg" and "JPEG" both end as "png".
  for (const char* known : {"bmp", "jpeg", "gif", "tiff", "png"})
    if (name == known) return name;
  return "png";
}

namespace imageencoding {

// The encoder of the format and the bitmap handed to it: premultiplied pixels are given to the
// encoders as straight colours (they would take them as they are).
bool PrepareEncoding(Gdiplus::Bitmap* bitmap, const CString& format, Gdiplus::CLSID* clsid,
                     std::unique_ptr<Gdiplus::Bitmap>* straight) {
  if (!bitmap || !bitmap->IsValid()) return false;
  // The format name completes a MIME type such as "image/jpeg"; a negative result means that no
  // encoder was found for it.
  if (Gdiplus::FindImageEncoder("image/" + ImageFormatName(format), clsid) < 0) return false;
  if (bitmap->GetPixelFormat() == Gdiplus::PixelFormat32bppPARGB) {
    straight->reset(CopyBitmapStraight(bitmap));
    if (!*straight) return false;
  }
  return true;
}

}  // namespace imageencoding

std::vector<uint8_t> EncodeImage(Gdiplus::Bitmap* bitmap, const CString& format) {
  Gdiplus::CLSID clsid{};
  std::unique_ptr<Gdiplus::Bitmap> straight;
  if (!imageencoding::PrepareEncoding(bitmap, format, &clsid, &straight)) return {};
  // The straight copy exists only for premultiplied input; otherwise the caller's bitmap is
  // encoded directly. The caller keeps ownership of its bitmap in both cases.
  return (straight ? straight.get() : bitmap)->SaveToMemory(&clsid);
}

bool SaveImageFile(Gdiplus::Bitmap* bitmap, const std::string& utf8Path, const CString& format) {
  Gdiplus::CLSID clsid{};
  std::unique_ptr<Gdiplus::Bitmap> straight;
  if (utf8Path.empty() || !imageencoding::PrepareEncoding(bitmap, format, &clsid, &straight)) return false;
  return (straight ? straight.get() : bitmap)->Save(utf8Path, &clsid) == Gdiplus::Ok;
}

std::unique_ptr<Gdiplus::Bitmap> DecodeImage(const uint8_t* data, size_t size, const char* source) {
  if (!data || size == 0) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
  // A refused header leaves the pointer null, so refusal and a failed decode share the report
  // below.
  if (ImageHeaderAllowsDecoding(data, size, size)) bitmap = Gdiplus::Bitmap::FromMemory(data, size);
  if (!bitmap || !bitmap->IsValid() || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0) {
    ReportNotAnImage(source ? source : "(memory)");
    return nullptr;
  }
  return bitmap;
}

bool ImageFileSizeAllowed(const std::string& utf8Path) {
  FILE* f = std::fopen(utf8Path.c_str(), "rb");
  if (!f) return true;
  std::vector<uint8_t> head(65536);
  head.resize(std::fread(head.data(), 1, head.size(), f));
  struct stat st {};
  // The checker gets the size of the whole file besides the bytes read, because at most the first
  // 65536 bytes are in the buffer. If fstat fails, the number of bytes read stands in for it.
  const uint64_t fileSize = ::fstat(::fileno(f), &st) == 0 ? static_cast<uint64_t>(st.st_size) : head.size();
  std::fclose(f);
  if (!ImageHeaderAllowsDecoding(head.data(), head.size(), fileSize)) {
    ReportNotAnImage(utf8Path);
    return false;
  }
  return true;
}

void ReportNotAnImage(const std::string& source) { DebugOutput("not an image: " + source); }

bool IsExistingFile(const std::string& utf8Path) {
  struct stat st {};
  return !utf8Path.empty() && ::stat(utf8Path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string SchematicPathToUtf8(const CString& path) {
  std::string utf8 = Cp1252ToUtf8(path.GetString());
  // Replacing single bytes is sound after the conversion: in UTF-8 every byte of a multi-byte
  // character is 0x80 or above, so none can equal a backslash.
  for (char& c : utf8)
    if (c == '\\') c = '/';
  return utf8;
}

bool MakeFoldersForFile(const std::string& utf8Path) {
  const size_t slash = utf8Path.find_last_of("/\\");
  if (slash == std::string::npos || slash == 0) return true;  // no folder part (or the root)
  const std::string folder = utf8Path.substr(0, slash);
  // Makes the folders from the outermost inwards, as mkdir creates one level at a time. For
  // "a/b/c.png" the folder part is "a/b", and the loop makes "a" at i = 1 and "a/b" at i = 3.
  // Starting at 1 skips the slash of an absolute path.
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i != folder.size() && folder[i] != '/' && folder[i] != '\\') continue;
    const std::string part = folder.substr(0, i);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  // EEXIST is also reported when a plain file has the name, so the last part is checked to be a
  // folder.
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
