#pragma once
// CInstBitmapFile: a picture set while designing (from an image file, the clipboard or its
// property module), shared through the bitmap pool with every other component showing the same
// pixels. In a schematic whose pool is written with it, the component stores its entry's pool
// position; otherwise (module files, copies) it carries its picture as PNG.
#include <cstdint>

#include "engine/panels/InstProperty.h"

class CBitmapPool;
class CPooledBitmap;

// 105 CInstBitmapFile
namespace BitmapFilePins {
namespace In { enum : int { kPath, kLoad, kPaste, kClear }; }
namespace Out { enum : int { kBitmap, kWidth, kHeight }; }
}  // namespace BitmapFilePins

class CInstBitmapFile : public CInstProperty {
 public:
  static constexpr int kEditorResourceId = 4009;
  // File versions: the pooled byte appears with 79, the property state with 160.
  static constexpr int kPooledVersion = 79;
  static constexpr int kPropertyVersion = 160;

  CInstBitmapFile(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstBitmapFile() override;

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  bool TriggerOnLinkChange(int i) override;
  void SetPropertyValue(int32_t id, int32_t index) override;
  void CreatePropertyModule() override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  // Loads the image file (a schematic path, Windows-1252) into a pool entry; null when the file
  // is missing or is not a picture (the component then has no picture and fires nothing).
  CPooledBitmap* LoadImageFile(const CString& path);
  // Takes a copy of the bitmap (the caller keeps it) as the picture; null for null.
  CPooledBitmap* SetImageFromBitmap(Gdiplus::Bitmap* bitmap);
  // The registered clipboard format of pictures ("PNG").
  static unsigned PictureClipboardFormat();

  CPooledBitmap* GetEntry() const { return m_entry; }
  CBitmapPool& Pool();

 private:
  void ReleaseEntry();
  // The entry of a copy of the bitmap (straight colours drawn, premultiplied kept), or none.
  void AdoptCopyOf(Gdiplus::Bitmap* bitmap);
  void FireAll();
  void RememberAndRelease();
  void TakeRemembered();

  CPooledBitmap* m_entry = nullptr;
  int32_t m_rememberedIndex = -1;
};
