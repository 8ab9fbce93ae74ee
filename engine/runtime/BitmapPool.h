#pragma once
// The bitmap pool: bitmaps that components hold as settings, shared by pixel content and counted
// by hand. A component refers to its entry by the entry's position in the pool. Each engine owns
// one pool; a process-wide pool serves components without an engine. The pool is written once per
// exported schematic, as PNG images ahead of the module tree.
#include <cstdint>
#include <list>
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
  ~CPooledBitmap();
  CPooledBitmap(const CPooledBitmap&) = delete;
  CPooledBitmap& operator=(const CPooledBitmap&) = delete;

  // Decodes the file named by the entry, turns it by its EXIF orientation, keeps its PNG form as
  // the stored bitmap and a 32-bit premultiplied copy as the working bitmap. A file that does not
  // decode leaves an entry without bitmaps (width and height 0).
  void LoadFromFile();
  bool HasSamePixels(const CPooledBitmap* other) const;

  const CString& GetName() const { return m_name; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  int32_t GetRefCount() const { return m_refCount; }
  void AddRef() { ++m_refCount; }
  int32_t DropRef() { return --m_refCount; }
  Gdiplus::Bitmap* GetStoredBitmap() const { return m_pStored; }
  Gdiplus::Bitmap* GetWorkingBitmap() const { return m_pWorking; }
  // PNG bytes of the stored bitmap (of the working one when there is no stored bitmap); empty
  // when there is none or encoding fails.
  std::vector<uint8_t> EncodePng() const;

 private:
  CString m_name;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_refCount = 0;
  Gdiplus::Bitmap* m_pStored = nullptr;
  Gdiplus::Bitmap* m_pWorking = nullptr;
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
  // against the bytes left.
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
