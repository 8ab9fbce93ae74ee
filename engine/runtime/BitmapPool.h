#pragma once
// The bitmap pool: bitmaps that components hold as settings, shared by pixel content and counted
// by hand. A component refers to its entry by the entry's position in the pool. Each engine owns
// one pool; a process-wide pool serves components without an engine. The pool is written once per
// exported schematic, as PNG images ahead of the module tree. Pictures read back from a schematic
// stay as their stored bytes until their bitmaps are first asked for (a drawing, a pixel read, a
// comparison, a save), so a schematic that is loaded and never drawn starts no drawing library.
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"

namespace Gdiplus {
class Bitmap;
}
class CArchive;


// True when the two bitmaps look the same on opaque white: equal size and equal colours of
// every pixel composited over white. Two bitmaps without image compare equal.
bool BitmapsHaveSamePixels(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b);
// Copies of the whole bitmap as 32-bit premultiplied or straight ARGB (the caller owns them);
// null when the bitmap has no image.
Gdiplus::Bitmap* CopyBitmapPremultiplied(Gdiplus::Bitmap* source);
Gdiplus::Bitmap* CopyBitmapStraight(Gdiplus::Bitmap* source);

// While on (the default), bitmap components in a schematic store the position of their pool
// entry; the editor turns it off around copies into module files, which carry no pool.
bool BitmapPoolRefsAllowed();
void SetBitmapPoolRefsAllowed(bool allowed);

class CPooledBitmap {
 public:
  // An entry whose working bitmap is the given one (taken over); no stored bitmap.
  explicit CPooledBitmap(Gdiplus::Bitmap* bitmap);
  // An entry loaded from an image file (see LoadFromFile).
  explicit CPooledBitmap(const CString& path);
  // Entry built from both bitmaps (taken over).
  CPooledBitmap(Gdiplus::Bitmap* stored, Gdiplus::Bitmap* working);
  // An entry for stored picture bytes, kept as they are and decoded on the first request of a
  // bitmap: the stored bitmap is the decoded picture, the working bitmap a 32-bit premultiplied
  // copy of it. Width and height come from the picture's header when it states them plainly
  // (ReadTrustedImageSize); else the first request of the size decodes as well. Bytes that do not
  // decode leave an entry without bitmaps, width and height 0 from then on; so do bytes whose
  // header claims more than the decoder may allocate (ImageHeaderAllowsDecoding), never decoded.
  explicit CPooledBitmap(std::vector<uint8_t> pictureBytes);
  ~CPooledBitmap();
  CPooledBitmap(const CPooledBitmap&) = delete;
  CPooledBitmap& operator=(const CPooledBitmap&) = delete;

  // Decodes the file named by the entry, turns it by its EXIF orientation, keeps its PNG form as
  // the stored bitmap and a 32-bit premultiplied copy as the working bitmap. A file that does not
  // decode leaves an entry without bitmaps (width and height 0).
  void LoadFromFile();
  bool HasSamePixels(const CPooledBitmap* other) const;

  const CString& GetName() const { return m_name; }
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  int32_t GetRefCount() const { return m_refCount; }
  void AddRef() { ++m_refCount; }
  int32_t DropRef() { return --m_refCount; }
  Gdiplus::Bitmap* GetStoredBitmap() const;
  Gdiplus::Bitmap* GetWorkingBitmap() const;
  // PNG bytes of the stored bitmap (of the working one when there is no stored bitmap); empty
  // when there is none or encoding fails.
  std::vector<uint8_t> EncodePng() const;

 private:
  // Decodes the stored picture bytes, once (the first request may come from the script thread).
  void DecodeOnce() const;
  void DecodePictureBytes() const;

  CString m_name;
  // Atomic: a decode on one thread may correct the header's size while another reads it.
  mutable std::atomic<int32_t> m_width{0};
  mutable std::atomic<int32_t> m_height{0};
  int32_t m_refCount = 0;
  mutable Gdiplus::Bitmap* m_pStored = nullptr;
  mutable Gdiplus::Bitmap* m_pWorking = nullptr;
  // Entries made from stored bytes: the bytes until decoded, and whether the header gave the size.
  bool m_deferred = false;
  bool m_sizeFromHeader = false;
  mutable std::vector<uint8_t> m_pictureBytes;
  mutable std::once_flag m_decoded;
};

class CBitmapPool {
 public:
  CBitmapPool() = default;
  // Deletes every entry whatever its count.
  ~CBitmapPool();
  CBitmapPool(const CBitmapPool&) = delete;
  CBitmapPool& operator=(const CBitmapPool&) = delete;

  // The first entry with the same pixels gains a reference (the bitmap stays the caller's);
  // otherwise a new entry takes the bitmap over. Null for null.
  CPooledBitmap* AddBitmap(Gdiplus::Bitmap* bitmap);
  // The first entry with the same pixels gains a reference and the given entry is deleted;
  // otherwise the given entry is appended with count 1. Null for null.
  CPooledBitmap* AddUnique(CPooledBitmap* entry);
  // Null unless the path names an existing file that is not a folder.
  CPooledBitmap* AddFromFile(const CString& path);
  // The entry at the position with a reference added; null out of range.
  CPooledBitmap* GetAt(int position);
  // The working bitmap at the position, no reference added; null out of range.
  Gdiplus::Bitmap* GetBitmapAt(int position) const;
  // Position of the entry (identity); -1 when it is not in the pool.
  int IndexOf(const CPooledBitmap* entry) const;
  // Position of the first entry with the same pixels; -1 when none.
  int IndexOfBitmap(Gdiplus::Bitmap* bitmap) const;
  // Drops one reference. False when the entry is not in the pool or references remain. At 0 the
  // editor keeps the entry in place; the exported run times delete it.
  bool Release(CPooledBitmap* entry);
  // Takes every unreferenced entry out of the list (and deletes it with the flag).
  void PurgeUnused(bool deleteEntries);
  void Clear();

  void BeginSave();
  // Writes the count and, per entry, the PNG length and bytes (0 for an unreferenced entry or
  // one without bitmap).
  void Save(CArchive& ar);
  void EndSave();
  // Appends the archived bitmaps as new entries with count 0. An empty item becomes an empty
  // placeholder entry, so that later items keep their positions. Counts and lengths are checked
  // against the bytes left. The pictures are kept as read and decoded when first asked for.
  void Load(CArchive& ar, int version);

  // True between BeginSave and EndSave: the pool is being written into the file being saved.
  bool IsSaving() const { return m_saving; }
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  const std::vector<CPooledBitmap*>& Entries() const { return m_entries; }

 private:
  std::vector<CPooledBitmap*> m_entries;
  std::vector<CPooledBitmap*> m_setAside;
  bool m_saving = false;
};

// The process-wide pool of components without an engine (start-up builds it, shut-down frees it).
CBitmapPool* GetFallbackBitmapPool();
void CreateFallbackBitmapPool();
void DestroyFallbackBitmapPool();
