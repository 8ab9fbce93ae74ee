/*
 * Wraps libgdiplus image handles: pictures come in from a path or from bytes, their pixels are
 * read, written or locked, and they go out again through an encoder. The library works with paths
 * here, so bytes travel through an anonymous file named by its /proc/self/fd path, in both
 * directions. A load that fails still gives an object, but with a null handle, so callers must ask
 * IsValid. Pictures refused from memory are remembered for the whole process in one table under a
 * mutex.
 */
#include "platform/gdiplus/classes/Image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/base/WideText.h"

namespace Gdiplus {

namespace {

// An anonymous in-memory file that libgdiplus can open by path; closed on destruction.
class MemoryFile {
 public:
  // Close-on-exec keeps the descriptor out of programs this process starts. The name is only a
  // label, so many files may carry it at once.
  MemoryFile() : m_fd(memfd_create("tw-image", MFD_CLOEXEC)) {}
  ~MemoryFile() {
    if (m_fd >= 0) close(m_fd);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  bool ok() const { return m_fd >= 0; }
  // Names a descriptor of this process, for example /proc/self/fd/7 for descriptor 7, so the path
  // is good only while this object lives.
  std::u16string Path() const { return Utf8ToWide("/proc/self/fd/" + std::to_string(m_fd)); }
  // One write may take fewer bytes than asked, so it goes on from where the last one stopped and
  // retries after a signal. Success also needs the final rewind to the start.
  bool Write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t n = write(m_fd, p, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      size -= static_cast<size_t>(n);
    }
    return lseek(m_fd, 0, SEEK_SET) == 0;
  }
  // Takes the length from fstat and reads at explicit offsets, so the descriptor's own position
  // neither matters nor moves. An error or an early end gives an empty vector, not a partial one.
  std::vector<uint8_t> ReadAll() const {
    struct stat st {};
    std::vector<uint8_t> out;
    if (fstat(m_fd, &st) != 0 || st.st_size <= 0) return out;
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = pread(m_fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        out.clear();
        break;
      }
      done += static_cast<size_t>(n);
    }
    return out;
  }

 private:
  int m_fd;
};

// failure (when not null) receives the status of a refusal.
GpImage* LoadNative(const std::u16string& path, Status* failure = nullptr) {
  GdiplusStartupOnce();
  GpImage* image = nullptr;
  const Status loaded = CheckStatus(GdipLoadImageFromFile(path.c_str(), &image), "GdipLoadImageFromFile");
  if (loaded != Ok) {
    if (failure) *failure = loaded;
    return nullptr;
  }
  // A damaged file can load as an image without a single frame, which the library's other calls
  // then dereference: such an image counts as not loaded.
  UINT dimensions = 0, frames = 0;
  // Room for one GUID, the first frame dimension; the list call below is told to write just one.
  unsigned char first[16] = {};
  // The order matters: the frame count is asked for the dimension that the call before it filled
  // in, and a failure at any step stops the chain.
  if (GdipImageGetFrameDimensionsCount(image, &dimensions) != Ok || dimensions == 0 ||
      GdipImageGetFrameDimensionsList(image, first, 1) != Ok || GdipImageGetFrameCount(image, first, &frames) != Ok ||
      frames == 0) {
    // The handle exists by now although the load counts as failed, so it must be released before
    // returning null.
    GdipDisposeImage(image);
    CheckStatus(OutOfMemory, "GdipLoadImageFromFile");
    if (failure) *failure = OutOfMemory;
    return nullptr;
  }
  return image;
}

// Pictures in memory that the library refused, with its status: each refusal costs a few bytes the
// library's picture loaders keep, so the same damaged bytes are not handed to it again (a host
// opening a damaged plug-in again and again, a fuzz pass running each input twice). Small pictures
// only, and forgotten all at once when they fill the budget.
class CRefusedPictures {
 public:
  // The key is the full content, not just a hash, so two different pictures cannot be confused.
  // The status is written only on a hit, and pictures over the size limit skip the lock and the
  // copy.
  bool Find(const void* data, size_t size, Status* status) {
    if (size > kLargest) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_refused.find(std::string(static_cast<const char*>(data), size));
    if (it == m_refused.end()) return false;
    *status = it->second;
    return true;
  }
  void Add(const void* data, size_t size, Status status) {
    if (size > kLargest) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // 64 pictures of 64 KiB fill the 4 MiB exactly; one more empties the table and then becomes
    // its first entry.
    if (m_bytes + size > kBudget) {
      m_refused.clear();
      m_bytes = 0;
    }
    // Two threads can both miss in Find and then add the same bytes; the size counts only when the
    // entry is new, which keeps m_bytes equal to the sum of the keys.
    if (m_refused.emplace(std::string(static_cast<const char*>(data), size), status).second) m_bytes += size;
  }

 private:
  static constexpr size_t kLargest = 64 * 1024;
  static constexpr size_t kBudget = 4 * 1024 * 1024;
  std::mutex m_mutex;
  std::unordered_map<std::string, Status> m_refused;
  // Total size of the keys in m_refused, changed only under m_mutex.
  size_t m_bytes = 0;
};

// The object is never deleted, so code running during static destruction can still use it.
CRefusedPictures& RefusedPictures() {
  static CRefusedPictures* refused = new CRefusedPictures;  // used until the process ends
  return *refused;
}

// Known refusals are answered first, before a file is made or the library sees the bytes, with the
// same status as the first time.
GpImage* LoadNativeFromMemory(const void* data, size_t size) {
  if (!data || size == 0) {
    CheckStatus(InvalidParameter, "GdipLoadImageFromFile");
    return nullptr;
  }
  Status refused = Ok;
  if (RefusedPictures().Find(data, size, &refused)) {
    CheckStatus(refused, "GdipLoadImageFromFile");
    return nullptr;
  }
  MemoryFile file;
  // Failing to make or fill the file says nothing about the picture, so this is not entered in the
  // table.
  if (!file.ok() || !file.Write(data, size)) {
    CheckStatus(Win32Error, "GdipLoadImageFromFile");
    return nullptr;
  }
  GpImage* image = LoadNative(file.Path(), &refused);
  if (!image) RefusedPictures().Add(data, size, refused);
  return image;
}

}  // namespace

// Asks for the sizes first, then for the records. Any failure gives an empty list, which
// FindImageEncoder turns into "not found".
std::vector<ImageEncoder> GetImageEncoderList() {
  GdiplusStartupOnce();
  std::vector<ImageEncoder> out;
  UINT count = 0, size = 0;
  if (CheckStatus(GdipGetImageEncodersSize(&count, &size), "GdipGetImageEncodersSize") != Ok || count == 0 || size == 0) return out;
  // Sized by the byte count the library gave, not by count times the record size.
  std::vector<uint8_t> buffer(size);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
  if (CheckStatus(GdipGetImageEncoders(count, size, codecs), "GdipGetImageEncoders") != Ok) return out;
  for (UINT i = 0; i < count; ++i) {
    ImageEncoder e;
    e.clsid = codecs[i].Clsid;
    e.formatId = codecs[i].FormatID;
    // The names are copied as UTF-8 so that an entry does not depend on the library's pointers; a
    // missing name becomes empty.
    e.mimeType = codecs[i].MimeType ? WideToUtf8(codecs[i].MimeType) : std::string();
    e.codecName = codecs[i].CodecName ? WideToUtf8(codecs[i].CodecName) : std::string();
    out.push_back(e);
  }
  return out;
}

// Writes clsid only on a match, and accepts null when just the index is wanted.
int FindImageEncoder(const std::string& mimeType, CLSID* clsid) {
  std::vector<ImageEncoder> encoders = GetImageEncoderList();
  for (size_t i = 0; i < encoders.size(); ++i) {
    if (encoders[i].mimeType == mimeType) {
      if (clsid) *clsid = encoders[i].clsid;
      return static_cast<int>(i);
    }
  }
  return -1;
}

Image::~Image() {
  if (m_native) CheckReleaseStatus(GdipDisposeImage(m_native), "GdipDisposeImage");
}

std::unique_ptr<Image> Image::FromFile(const std::string& path) {
  return std::unique_ptr<Image>(new Image(LoadNative(Utf8ToWide(path))));
}

std::unique_ptr<Image> Image::FromMemory(const void* data, size_t size) {
  return std::unique_ptr<Image>(new Image(LoadNativeFromMemory(data, size)));
}

// Returns a new object the caller must delete, or null on failure. The result is a plain Image
// even when called on a Bitmap.
Image* Image::Clone() const {
  GpImage* clone = nullptr;
  if (TW_GDIP(GdipCloneImage, m_native, &clone) != Ok) return nullptr;
  return new Image(clone);
}

UINT Image::GetWidth() const {
  UINT v = 0;
  TW_GDIP(GdipGetImageWidth, m_native, &v);
  return v;
}
UINT Image::GetHeight() const {
  UINT v = 0;
  TW_GDIP(GdipGetImageHeight, m_native, &v);
  return v;
}
PixelFormat Image::GetPixelFormat() const {
  PixelFormat v = PixelFormatUndefined;
  TW_GDIP(GdipGetImagePixelFormat, m_native, &v);
  return v;
}
ImageType Image::GetType() const {
  ImageType v = ImageTypeUnknown;
  TW_GDIP(GdipGetImageType, m_native, &v);
  return v;
}
Status Image::GetRawFormat(GUID* format) const { return TW_GDIP(GdipGetImageRawFormat, m_native, format); }
REAL Image::GetHorizontalResolution() const {
  REAL v = 0;
  TW_GDIP(GdipGetImageHorizontalResolution, m_native, &v);
  return v;
}
REAL Image::GetVerticalResolution() const {
  REAL v = 0;
  TW_GDIP(GdipGetImageVerticalResolution, m_native, &v);
  return v;
}

// The null last argument means no encoder parameters, so the encoder uses its defaults.
Status Image::Save(const WCHAR* path, const CLSID* encoder) const {
  return TW_GDIP(GdipSaveImageToFile, m_native, path, encoder, nullptr);
}

Status Image::SetPalette(const ColorPalette* palette) { return TW_GDIP(GdipSetImagePalette, m_native, palette); }

Status Image::Save(const std::string& path, const CLSID* encoder) const { return Save(Utf8ToWide(path).c_str(), encoder); }

// The library opens the anonymous file by path and writes the encoded picture there; ReadAll then
// fetches it through the descriptor held here.
std::vector<uint8_t> Image::SaveToMemory(const CLSID* encoder) const {
  MemoryFile file;
  if (!file.ok()) {
    SetStatus(Win32Error, "GdipSaveImageToFile");
    return {};
  }
  if (Save(file.Path().c_str(), encoder) != Ok) return {};
  return file.ReadAll();
}

std::vector<uint8_t> Image::SaveToPngMemory() const {
  CLSID png;
  if (FindImageEncoder("image/png", &png) < 0) {
    SetStatus(UnknownImageFormat, "GdipGetImageEncoders");
    return {};
  }
  return SaveToMemory(&png);
}

Status Image::SavePng(const std::string& path) const {
  CLSID png;
  if (FindImageEncoder("image/png", &png) < 0) return SetStatus(UnknownImageFormat, "GdipGetImageEncoders");
  return Save(path, &png);
}

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
  GdiplusStartupOnce();
  // Only sizes and formats that can be computed here get memory of their own: positive, at most
  // 32767 each way, and not indexed.
  if (width > 0 && height > 0 && (format & PixelFormatIndexed) == 0 && GetPixelFormatSize(format) > 0 &&
      width <= 0x7FFF && height <= 0x7FFF) {
    // Rows are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes.
    INT stride = static_cast<INT>(((static_cast<int64_t>(width) * GetPixelFormatSize(format) + 31) / 32) * 4);
    // One spare row: libgdiplus's copy of a 24-bit bitmap reads some bytes past the last row.
    m_pixels.assign(static_cast<size_t>(stride) * (static_cast<size_t>(height) + 1), 0);
    TW_GDIP(GdipCreateBitmapFromScan0, width, height, stride, format, m_pixels.data(), &m_native);
  } else {
    // Everything else goes to the library without pixels, so it decides whether to accept or
    // refuse the request.
    TW_GDIP(GdipCreateBitmapFromScan0, width, height, 0, format, nullptr, &m_native);
  }
}

Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateBitmapFromScan0, width, height, stride, format, scan0, &m_native);
}

Bitmap::Bitmap(const WCHAR* path) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateBitmapFromFile, path, &m_native);
}

Bitmap::Bitmap(const std::string& path) : Bitmap(Utf8ToWide(path).c_str()) {}

// The base destructor runs after this one and would dispose the handle again if it were not set to
// null. m_pixels is freed between the two, when the native bitmap is already gone.
Bitmap::~Bitmap() {
  if (m_native) CheckReleaseStatus(GdipDisposeImage(m_native), "GdipDisposeImage");
  m_native = nullptr;
}

std::unique_ptr<Bitmap> Bitmap::FromFile(const std::string& path) { return std::make_unique<Bitmap>(path); }

std::unique_ptr<Bitmap> Bitmap::FromMemory(const void* data, size_t size) {
  return std::unique_ptr<Bitmap>(new Bitmap(LoadNativeFromMemory(data, size)));
}

Bitmap* Bitmap::Clone(const RectF& r, PixelFormat format) const {
  GpBitmap* clone = nullptr;
  if (TW_GDIP(GdipCloneBitmapArea, r.X, r.Y, r.Width, r.Height, format, m_native, &clone) != Ok) return nullptr;
  return new Bitmap(clone);
}

Bitmap* Bitmap::Clone(INT x, INT y, INT width, INT height, PixelFormat format) const {
  return Clone(RectF(REAL(x), REAL(y), REAL(width), REAL(height)), format);
}

// Leaves color untouched when the read fails.
Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
  ARGB argb = 0;
  Status s = TW_GDIP(GdipBitmapGetPixel, m_native, x, y, &argb);
  if (s == Ok) color->SetValue(argb);
  return s;
}

// A failed read gives Color(0), which looks the same as a fully transparent black pixel; use the
// other overload to tell them apart.
Color Bitmap::GetPixel(INT x, INT y) const {
  Color c(0);
  GetPixel(x, y, &c);
  return c;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) { return TW_GDIP(GdipBitmapSetPixel, m_native, x, y, color.GetValue()); }
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data) {
  // One lock at a time, since there is a single m_wholeLock record. An existing lock is reported
  // before a null data.
  if (!data || m_locked) return SetStatus(m_locked ? WrongState : InvalidParameter, "GdipBitmapLockBits");
  const INT width = static_cast<INT>(GetWidth()), height = static_cast<INT>(GetHeight());
  Rect area = rect ? *rect : Rect(0, 0, width, height);
  if (area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0 || area.GetRight() > width || area.GetBottom() > height) {
    return SetStatus(InvalidParameter, "GdipBitmapLockBits");
  }
  Rect whole(0, 0, width, height);
  *m_wholeLock = WholeLock{};
  BitmapData& lock = m_wholeLock->data;
  const size_t bytesPerPixel = GetPixelFormatSize(format) / 8;
  if (flags & ImageLockModeUserInputBuf) {
    // The caller's buffer takes the whole bitmap, rows at the whole width (libgdiplus writes its
    // own stride), so that a caller locking again and again needs no new memory each time.
    const INT stride = static_cast<INT>(static_cast<size_t>(width) * bytesPerPixel);
    // The stride must match exactly: a bitmap 5 pixels wide at 32 bits needs 20. A taller buffer
    // is accepted, a shorter one is not.
    if (!data->Scan0 || bytesPerPixel == 0 || data->Stride != stride || static_cast<INT>(data->Height) < height) {
      return SetStatus(InvalidParameter, "GdipBitmapLockBits");
    }
    lock.Width = static_cast<UINT>(width);
    lock.Height = static_cast<UINT>(height);
    lock.Stride = stride;
    lock.PixelFormat = format;
    lock.Scan0 = data->Scan0;
  }
  Status s = TW_GDIP(GdipBitmapLockBits, m_native, &whole, flags, format, &lock);
  if (s != Ok) return s;
  // Set only after success, so a failed lock can simply be tried again.
  m_locked = true;
  *data = lock;
  data->Width = static_cast<UINT>(area.Width);
  data->Height = static_cast<UINT>(area.Height);
  // Moves from the bitmap's first pixel to the area's: with X = 2, Y = 3, a stride of 40 and 4
  // bytes per pixel the offset is 3 * 40 + 2 * 4 = 128. The stride handed out stays that of the
  // whole bitmap, so callers must step rows by it and not by the area's width.
  data->Scan0 = static_cast<uint8_t*>(lock.Scan0) + static_cast<ptrdiff_t>(area.Y) * lock.Stride +
                static_cast<ptrdiff_t>(static_cast<size_t>(area.X) * bytesPerPixel);
  return Ok;
}

// The caller's record is only checked for null; the library gets back the record it filled itself.
// The flag is cleared first, so the bitmap counts as unlocked even if the native call fails.
Status Bitmap::UnlockBits(BitmapData* data) {
  if (!data || !m_locked) return SetStatus(m_locked ? InvalidParameter : WrongState, "GdipBitmapUnlockBits");
  m_locked = false;
  return TW_GDIP(GdipBitmapUnlockBits, m_native, &m_wholeLock->data);
}
Status Bitmap::SetResolution(REAL xdpi, REAL ydpi) { return TW_GDIP(GdipBitmapSetResolution, m_native, xdpi, ydpi); }

CachedBitmap::CachedBitmap(const Bitmap* bitmap, const Graphics* /*graphics*/) {
  if (!bitmap || !bitmap->IsValid()) {
    SetStatus(InvalidParameter, "GdipCreateCachedBitmap");
    return;
  }
  // Clone returns null on failure, and GetBitmap then returns null too, so callers must check it.
  m_copy.reset(bitmap->Clone(0, 0, INT(bitmap->GetWidth()), INT(bitmap->GetHeight()), PixelFormat32bppPARGB));
}

}  // namespace Gdiplus
