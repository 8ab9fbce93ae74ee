#pragma once
// Pictures as the bitmap components handle them: format names to encoders, encoding to memory and
// to files, decoding from memory with a size check before the decoder allocates (the header
// readers and the size limit are in ImageHeader.h), and file names from schematics (Windows-1252)
// made into UTF-8.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/base/ImageHeader.h"
#include "platform/mfc/CString.h"

namespace Gdiplus {
class Bitmap;
}

// A new transparent 32-bit ARGB bitmap, or null when the size is not allowed.
std::unique_ptr<Gdiplus::Bitmap> NewArgbBitmap(int64_t width, int64_t height);

// "bmp", "jpeg", "gif", "tiff" and "png" (exact) name themselves; anything else is "png".
std::string ImageFormatName(const CString& text);
// The picture in the named format (ImageFormatName applies); empty on failure.
std::vector<uint8_t> EncodeImage(Gdiplus::Bitmap* bitmap, const CString& format);
// Writes the picture to a UTF-8 path in the named format; false on failure.
bool SaveImageFile(Gdiplus::Bitmap* bitmap, const std::string& utf8Path, const CString& format);

// Decodes any picture the decoder knows; null for bytes that are not a picture, whose header
// claims a size above the limit (for a GIF, any of its images), or (BMP) a palette longer than the
// bytes hold. A failure names the source in the debug output.
std::unique_ptr<Gdiplus::Bitmap> DecodeImage(const uint8_t* data, size_t size, const char* source);
// True unless the file's header claims a size above the limit (any image of a GIF) or a palette
// longer than the file (unreadable files pass: the decoder reports them).
bool ImageFileSizeAllowed(const std::string& utf8Path);

// "not an image: " and the source, to the debug output.
void ReportNotAnImage(const std::string& source);
// True for a path naming an existing file that is not a folder.
bool IsExistingFile(const std::string& utf8Path);

// A schematic's file name (Windows-1252) as a UTF-8 path.
std::string SchematicPathToUtf8(const CString& path);
// Makes every missing folder of the path's folder part; nothing for a path without one.
bool MakeFoldersForFile(const std::string& utf8Path);
