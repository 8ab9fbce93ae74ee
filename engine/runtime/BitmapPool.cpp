/*
 * Keeps one copy of each picture that looks the same, counts its users by hand, and moves pictures
 * to and from archives as PNG. Comparisons go through ReadPixels and ReadOnWhite, which turn both
 * pictures into 32-bit words over white, so differing formats do not matter. An entry holds a
 * stored and a working bitmap, or at first only bytes, which its getters decode on demand. A save
 * runs BeginSave, Save, EndSave in that order: the list is compacted for the archive and put back
 * afterwards.
 */
#include "engine/runtime/BitmapPool.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "engine/core/RunMode.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/gdiplus/base/ImageHeader.h"
#include "platform/gdiplus/classes/ImageOrientation.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

using Gdiplus::Bitmap;


namespace {

bool HasImage(Bitmap* b) { return b && b->IsValid() && b->GetWidth() > 0 && b->GetHeight() > 0; }

// The pixels of the whole bitmap as 32-bit ARGB words, row by row, premultiplied or not as the
// bitmap keeps them. Other formats are drawn onto a transparent 32-bit canvas first.
bool ReadPixels(Bitmap* bitmap, std::vector<uint32_t>* out, bool* premultiplied) {
  const int w = static_cast<int>(bitmap->GetWidth());
  const int h = static_cast<int>(bitmap->GetHeight());
  const Gdiplus::PixelFormat format = bitmap->GetPixelFormat();
  std::unique_ptr<Bitmap> canvas;
  Bitmap* source = bitmap;
  if (format != Gdiplus::PixelFormat32bppARGB && format != Gdiplus::PixelFormat32bppPARGB) {
    canvas = std::make_unique<Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(canvas.get());
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    // The target size is given in pixels because DrawImage without one scales by the image's
    // resolution. At 1:1 with nearest neighbour no pixel is blended with its neighbours.
    if (g.DrawImage(bitmap, Gdiplus::RectF(0, 0, static_cast<float>(w), static_cast<float>(h))) != Gdiplus::Ok)
      return false;
    source = canvas.get();
  }
  // Locking in the bitmap's own format avoids a conversion, so the caller needs the flag to know
  // how to read the colours.
  const Gdiplus::PixelFormat lockFormat = source->GetPixelFormat();
  *premultiplied = lockFormat == Gdiplus::PixelFormat32bppPARGB;
  Gdiplus::Rect rect(0, 0, w, h);
  Gdiplus::BitmapData data{};
  if (source->LockBits(&rect, Gdiplus::ImageLockModeRead, lockFormat, &data) != Gdiplus::Ok) return false;
  out->resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    // Stride is signed and may differ from w * 4, so each row is found by bytes from Scan0. The
    // output has no gaps between rows.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data.Scan0) +
                                                        static_cast<ptrdiff_t>(y) * data.Stride);
    std::copy(row, row + w, out->begin() + static_cast<ptrdiff_t>(y) * w);
  }
  source->UnlockBits(&data);
  return true;
}

// Opaque colours of every pixel composited over white.
bool ReadOnWhite(Bitmap* bitmap, std::vector<uint32_t>* out) {
  bool premultiplied = false;
  if (!ReadPixels(bitmap, out, &premultiplied)) return false;
  for (uint32_t& p : *out) {
    const uint32_t a = p >> 24;
    uint32_t c = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t v = (p >> shift) & 0xFF;
      // Colour 100 at alpha 128 gives (12800 + 32385 + 127) / 255 = 177. Stored premultiplied it
      // is 50, and 50 + 255 - 128 is 177 too. The clamp covers premultiplied colours larger than
      // their alpha.
      const uint32_t onWhite = premultiplied ? std::min<uint32_t>(255, v + 255 - a) : (v * a + 255 * (255 - a) + 127) / 255;
      c |= onWhite << shift;
    }
    // The top byte stays 0 whatever the alpha was, so a fully clear pixel equals an opaque white
    // one.
    p = c;
  }
  return true;
}

// The whole bitmap copied as 32-bit premultiplied ARGB; null when there is no image.
Bitmap* PremultipliedCopy(Bitmap* source) {
  if (!HasImage(source)) return nullptr;
  std::vector<uint32_t> pixels;
  bool premultiplied = false;
  if (!ReadPixels(source, &pixels, &premultiplied)) return nullptr;
  const int w = static_cast<int>(source->GetWidth());
  const int h = static_cast<int>(source->GetHeight());
  // Owned here until the copy is complete, so the early return below frees it; release() then
  // hands it to the caller.
  auto copy = std::make_unique<Bitmap>(w, h, Gdiplus::PixelFormat32bppPARGB);
  Gdiplus::Rect rect(0, 0, w, h);
  Gdiplus::BitmapData data{};
  if (!copy->IsValid() ||
      copy->LockBits(&rect, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppPARGB, &data) != Gdiplus::Ok)
    return nullptr;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      if (!premultiplied) {
        const uint32_t a = p >> 24;
        uint32_t c = a << 24;
        // Rounds to the nearest value: 100 at alpha 128 becomes (12800 + 127) / 255 = 50. Alpha
        // 255 leaves a colour unchanged and alpha 0 makes it 0.
        for (int shift = 0; shift <= 16; shift += 8) c |= ((((p >> shift) & 0xFF) * a + 127) / 255) << shift;
        p = c;
      }
      row[x] = p;
    }
  }
  copy->UnlockBits(&data);
  return copy.release();
}

// The whole bitmap copied as 32-bit straight (not premultiplied) ARGB; null when there is no image.
Bitmap* StraightCopy(Bitmap* source) {
  std::vector<uint32_t> pixels;
  bool premultiplied = false;
  if (!HasImage(source) || !ReadPixels(source, &pixels, &premultiplied)) return nullptr;
  const int w = static_cast<int>(source->GetWidth());
  const int h = static_cast<int>(source->GetHeight());
  auto copy = std::make_unique<Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Rect rect(0, 0, w, h);
  Gdiplus::BitmapData data{};
  if (!copy->IsValid() ||
      copy->LockBits(&rect, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data) != Gdiplus::Ok)
    return nullptr;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      const uint32_t a = p >> 24;
      // Alpha 0 would divide by zero and has no colour to recover; at 255 both forms are the same.
      // Those pixels are copied as they are.
      if (premultiplied && a != 0 && a != 255) {
        uint32_t c = a << 24;
        // Reverses the premultiplication with rounding: 50 at alpha 128 gives (12750 + 64) / 128 =
        // 100.
        for (int shift = 0; shift <= 16; shift += 8)
          c |= std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift;
        p = c;
      }
      row[x] = p;
    }
  }
  copy->UnlockBits(&data);
  return copy.release();
}

// Returns null for empty or undecodable bytes, which PremultipliedCopy accepts, so callers can
// chain the two without a check between. The caller owns the result.
Bitmap* DecodePng(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return nullptr;
  std::unique_ptr<Bitmap> bitmap = Bitmap::FromMemory(bytes.data(), bytes.size());
  if (!bitmap || !bitmap->IsValid()) return nullptr;
  return bitmap.release();
}

bool IsRegularFile(const CString& path) {
  struct stat st {};
  return !path.IsEmpty() && stat(path.GetString(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// EXIF orientation value to the turn that makes the image upright.
bool OrientationTurn(uint32_t orientation, Gdiplus::RotateFlipType* turn) {
  // Just the low byte is looked at. Value 1 (already upright) and unknown values return false and
  // leave the turn unset, so the caller must test the result first.
  switch (orientation & 0xFF) {
    case 2: *turn = Gdiplus::RotateNoneFlipX; return true;
    case 3: *turn = Gdiplus::Rotate180FlipNone; return true;
    case 4: *turn = Gdiplus::Rotate180FlipX; return true;
    case 5: *turn = Gdiplus::Rotate90FlipX; return true;
    case 6: *turn = Gdiplus::Rotate90FlipNone; return true;
    case 7: *turn = Gdiplus::Rotate270FlipX; return true;
    case 8: *turn = Gdiplus::Rotate270FlipNone; return true;
    default: return false;
  }
}

CBitmapPool* s_fallbackPool = nullptr;

}  // namespace

// Missing images are settled first, then the cheap size test avoids reading pixels. A failed read
// counts as different, so such pictures are not merged.
bool BitmapsHaveSamePixels(Bitmap* a, Bitmap* b) {
  const bool imageA = HasImage(a);
  const bool imageB = HasImage(b);
  if (!imageA || !imageB) return imageA == imageB;
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
  std::vector<uint32_t> pa, pb;
  if (!ReadOnWhite(a, &pa) || !ReadOnWhite(b, &pb)) return false;
  return pa == pb;
}

// --- CPooledBitmap ----------------------------------------------------------------------------

CPooledBitmap::CPooledBitmap(Bitmap* bitmap) : m_pWorking(bitmap) {
  if (bitmap && bitmap->IsValid()) {
    m_width = static_cast<int32_t>(bitmap->GetWidth());
    m_height = static_cast<int32_t>(bitmap->GetHeight());
  }
}

CPooledBitmap::CPooledBitmap(const CString& path) : m_name(path) {
  if (IsRegularFile(path)) LoadFromFile();
}

// The working bitmap decides the size; the stored one is asked only when there is no working
// bitmap.
CPooledBitmap::CPooledBitmap(Bitmap* stored, Bitmap* working) : m_pStored(stored), m_pWorking(working) {
  Bitmap* size = working ? working : stored;
  if (size && size->IsValid()) {
    m_width = static_cast<int32_t>(size->GetWidth());
    m_height = static_cast<int32_t>(size->GetHeight());
  }
}

// The bytes are moved into the member before the header checks, which therefore read the member
// and not the emptied parameter.
CPooledBitmap::CPooledBitmap(std::vector<uint8_t> pictureBytes)
    : m_deferred(true), m_pictureBytes(std::move(pictureBytes)) {
  if (!ImageHeaderAllowsDecoding(m_pictureBytes.data(), m_pictureBytes.size(), m_pictureBytes.size())) {
    // Refused before the decoder would allocate for it: an entry without bitmaps, 0 x 0.
    std::call_once(m_decoded, [this] { std::vector<uint8_t>().swap(m_pictureBytes); });
    // The once_flag is already used up, so later requests find null bitmaps without decoding.
    // Setting this lets the size getters answer 0 directly.
    m_sizeFromHeader = true;
    return;
  }
  int32_t w = 0, h = 0;
  m_sizeFromHeader = ReadTrustedImageSize(m_pictureBytes.data(), m_pictureBytes.size(), &w, &h);
  if (m_sizeFromHeader) {
    m_width = w;
    m_height = h;
  }
}

// Both bitmaps are deleted, so the two pointers must never name the same bitmap.
CPooledBitmap::~CPooledBitmap() {
  delete m_pWorking;
  delete m_pStored;
}

// A second thread arriving during the decode waits in call_once, so the bitmap pointers are set
// before its getter reads them. Entries not made from bytes skip this.
void CPooledBitmap::DecodeOnce() const {
  if (m_deferred) std::call_once(m_decoded, [this] { DecodePictureBytes(); });
}

void CPooledBitmap::DecodePictureBytes() const {
  m_pStored = DecodePng(m_pictureBytes);
  m_pWorking = PremultipliedCopy(m_pStored);
  // The decoded size replaces the one from the header, or becomes 0 x 0 on failure, so size and
  // bitmaps agree from here on.
  Bitmap* size = m_pWorking ? m_pWorking : m_pStored;
  const bool valid = size && size->IsValid();
  m_width = valid ? static_cast<int32_t>(size->GetWidth()) : 0;
  m_height = valid ? static_cast<int32_t>(size->GetHeight()) : 0;
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<uint8_t>().swap(m_pictureBytes);  // the bitmaps hold the picture now
}

int32_t CPooledBitmap::GetWidth() const {
  if (!m_sizeFromHeader) DecodeOnce();
  return m_width;
}

int32_t CPooledBitmap::GetHeight() const {
  if (!m_sizeFromHeader) DecodeOnce();
  return m_height;
}

Bitmap* CPooledBitmap::GetStoredBitmap() const {
  DecodeOnce();
  return m_pStored;
}

Bitmap* CPooledBitmap::GetWorkingBitmap() const {
  DecodeOnce();
  return m_pWorking;
}

// Bitmap pointers handed out earlier by the getters become invalid here. Everything is emptied
// before decoding, so the early return leaves an entry without bitmaps.
void CPooledBitmap::LoadFromFile() {
  // Stored bytes not yet decoded give way to the file.
  if (m_deferred) std::call_once(m_decoded, [this] { std::vector<uint8_t>().swap(m_pictureBytes); });
  delete m_pWorking;
  m_pWorking = nullptr;
  delete m_pStored;
  m_pStored = nullptr;
  m_width = m_height = 0;
  std::unique_ptr<Bitmap> decoded = Bitmap::FromFile(m_name.GetString());
  if (!HasImage(decoded.get())) return;
  uint32_t orientation = 0;
  Gdiplus::RotateFlipType turn;
  if (Gdiplus::GetImagePropertyValue(*decoded, Gdiplus::PropertyTagOrientation, &orientation) &&
      OrientationTurn(orientation, &turn))
    Gdiplus::RotateFlipImage(*decoded, turn);
  // Read after the turn, since a quarter turn swaps the sides: 4000 x 3000 with orientation 6
  // becomes 3000 x 4000.
  m_width = static_cast<int32_t>(decoded->GetWidth());
  m_height = static_cast<int32_t>(decoded->GetHeight());
  // If encoding yields no bytes, DecodePng and PremultipliedCopy pass null along and the size goes
  // back to 0 below.
  m_pStored = DecodePng(decoded->SaveToPngMemory());
  m_pWorking = PremultipliedCopy(m_pStored);
  if (!m_pWorking) m_width = m_height = 0;
}

// Entries without a working bitmap match nothing, not even each other, so empty placeholders stay
// separate. The getter calls also force the decode that makes reading the members directly valid.
bool CPooledBitmap::HasSamePixels(const CPooledBitmap* other) const {
  if (!other || !GetWorkingBitmap() || !other->GetWorkingBitmap()) return false;
  return BitmapsHaveSamePixels(m_pWorking, other->m_pWorking);
}

std::vector<uint8_t> CPooledBitmap::EncodePng() const {
  // A picture read back is written as before: decoded, then encoded again.
  Bitmap* source = GetStoredBitmap() ? m_pStored : m_pWorking;
  if (!HasImage(source)) return {};
  if (source->GetPixelFormat() != Gdiplus::PixelFormat32bppPARGB) return source->SaveToPngMemory();
  // The PNG encoder takes premultiplied pixels as they are: hand it straight colours.
  std::unique_ptr<Bitmap> straight(StraightCopy(source));
  return straight ? straight->SaveToPngMemory() : std::vector<uint8_t>();
}

// --- CBitmapPool ------------------------------------------------------------------------------

CBitmapPool::~CBitmapPool() { Clear(); }

// During a save the unreferenced entries are only in m_setAside, while entries added since
// BeginSave are only in m_entries. Joining both lists by pointer reaches each entry once.
void CBitmapPool::Clear() {
  // Entries set aside by a save in progress are deleted too (each once).
  std::vector<CPooledBitmap*> all = m_saving ? m_setAside : m_entries;
  for (CPooledBitmap* e : m_entries)
    if (std::find(all.begin(), all.end(), e) == all.end()) all.push_back(e);
  for (CPooledBitmap* e : all) delete e;
  m_entries.clear();
  m_setAside.clear();
  m_saving = false;
}

// On a match the caller must still free its bitmap. It can tell by comparing it with the returned
// entry's working bitmap, which is the same pointer only if it was taken over.
CPooledBitmap* CBitmapPool::AddBitmap(Bitmap* bitmap) {
  if (!bitmap) return nullptr;
  for (CPooledBitmap* e : m_entries) {
    if (e->GetWorkingBitmap() && BitmapsHaveSamePixels(e->GetWorkingBitmap(), bitmap)) {
      e->AddRef();
      return e;
    }
  }
  // The caller's bitmap becomes the working one and the copy the stored one. That copy is
  // premultiplied, which is the case EncodePng turns back to straight colours.
  auto* entry = new CPooledBitmap(PremultipliedCopy(bitmap), bitmap);
  entry->AddRef();
  m_entries.push_back(entry);
  return entry;
}

// The given entry may be deleted here, so callers must go on with the returned pointer.
CPooledBitmap* CBitmapPool::AddUnique(CPooledBitmap* entry) {
  if (!entry) return nullptr;
  for (CPooledBitmap* e : m_entries) {
    if (e != entry && e->HasSamePixels(entry)) {
      delete entry;
      e->AddRef();
      return e;
    }
  }
  entry->AddRef();
  m_entries.push_back(entry);
  return entry;
}

CPooledBitmap* CBitmapPool::AddFromFile(const CString& path) {
  if (!IsRegularFile(path)) return nullptr;
  return AddUnique(new CPooledBitmap(path));
}

CPooledBitmap* CBitmapPool::GetAt(int position) {
  if (position < 0 || position >= GetCount()) return nullptr;
  CPooledBitmap* e = m_entries[static_cast<size_t>(position)];
  e->AddRef();
  return e;
}

Bitmap* CBitmapPool::GetBitmapAt(int position) const {
  if (position < 0 || position >= GetCount()) return nullptr;
  return m_entries[static_cast<size_t>(position)]->GetWorkingBitmap();
}

// Compares pointers, so nothing is decoded. Between BeginSave and EndSave the result is the
// position in the compacted list, matching what Save writes.
int CBitmapPool::IndexOf(const CPooledBitmap* entry) const {
  auto it = std::find(m_entries.begin(), m_entries.end(), entry);
  return it == m_entries.end() ? -1 : static_cast<int>(it - m_entries.begin());
}

// Decodes entries in order until one matches, so the first search in a freshly loaded pool can be
// slow.
int CBitmapPool::IndexOfBitmap(Bitmap* bitmap) const {
  if (!bitmap) return -1;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    Bitmap* working = m_entries[i]->GetWorkingBitmap();
    if (working && BitmapsHaveSamePixels(working, bitmap)) return static_cast<int>(i);
  }
  return -1;
}

// Membership is tested before the entry is touched, so a pointer that is no longer in the pool is
// not dereferenced.
bool CBitmapPool::Release(CPooledBitmap* entry) {
  auto it = std::find(m_entries.begin(), m_entries.end(), entry);
  if (it == m_entries.end()) return false;
  if (entry->DropRef() > 0) return false;
  // Erasing moves later entries down: releasing A from A, B, C puts B at position 0. A kept entry
  // can gain references again through AddBitmap or GetAt.
  if (IsExportedRunTime()) {
    m_entries.erase(it);
    delete entry;
  }
  return true;
}

// Order is preserved, but positions close up. Without the flag the removed entries stay alive, so
// another list must still hold them, as m_setAside does during a save.
void CBitmapPool::PurgeUnused(bool deleteEntries) {
  std::vector<CPooledBitmap*> kept;
  for (CPooledBitmap* e : m_entries) {
    if (e->GetRefCount() > 0)
      kept.push_back(e);
    else if (deleteEntries)
      delete e;
  }
  m_entries.swap(kept);
}

void CBitmapPool::BeginSave() {
  // Copied before the purge, because afterwards this is the only list holding the unreferenced
  // entries. With counts 1, 0, 2 the third entry moves from position 2 to 1 until EndSave.
  m_setAside = m_entries;
  m_saving = true;
  PurgeUnused(false);
}

void CBitmapPool::Save(CArchive& ar) {
  ar << static_cast<int32_t>(m_entries.size());
  // An entry without data still writes its length of 0, so the number of items matches the count
  // and later positions hold.
  for (CPooledBitmap* e : m_entries) {
    std::vector<uint8_t> png;
    if (e->GetRefCount() > 0 && e->GetWorkingBitmap()) png = e->EncodePng();
    ar << static_cast<int32_t>(png.size());
    if (!png.empty()) ar.Write(png.data(), static_cast<unsigned>(png.size()));
  }
}

// Does nothing without a BeginSave; otherwise the empty m_setAside would replace the live list.
void CBitmapPool::EndSave() {
  if (!m_saving) return;
  m_entries = m_setAside;
  m_setAside.clear();
  m_saving = false;
}

// Entries are appended, so positions in the archive equal positions in the pool only if the pool
// was empty before.
void CBitmapPool::Load(CArchive& ar, int /*version*/) {
  int32_t count = 0;
  ar >> count;
  if (count <= 0) return;
  ar.CheckAvailable(static_cast<uint64_t>(count), 4);  // every item has at least its length
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0;
    ar >> length;
    if (length < 0) ThrowFileCorrupted();
    if (length == 0) {
      // Keeps the position of every later item.
      m_entries.push_back(new CPooledBitmap(static_cast<Bitmap*>(nullptr)));
      continue;
    }
    // Checked before the vector is made, so a corrupt length cannot cause a huge allocation.
    ar.CheckAvailable(static_cast<uint64_t>(length));
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    ar.ReadExact(bytes.data(), bytes.size());
    m_entries.push_back(new CPooledBitmap(std::move(bytes)));  // decoded when first asked for
  }
}

Bitmap* CopyBitmapPremultiplied(Bitmap* source) { return PremultipliedCopy(source); }
Bitmap* CopyBitmapStraight(Bitmap* source) { return StraightCopy(source); }

namespace {
// One switch for the whole process: turning it off applies to every engine's components until it
// is turned on again.
std::atomic<bool> s_poolRefsAllowed{true};
}
bool BitmapPoolRefsAllowed() { return s_poolRefsAllowed.load(); }
void SetBitmapPoolRefsAllowed(bool allowed) { s_poolRefsAllowed.store(allowed); }

CBitmapPool* GetFallbackBitmapPool() { return s_fallbackPool; }

// A repeated call keeps the existing pool, so pointers to its entries stay valid.
void CreateFallbackBitmapPool() {
  if (!s_fallbackPool) s_fallbackPool = new CBitmapPool();
}

// Entries go whatever their count, so components using this pool must be finished with it. The
// null lets a later create build a new pool.
void DestroyFallbackBitmapPool() {
  delete s_fallbackPool;
  s_fallbackPool = nullptr;
}
