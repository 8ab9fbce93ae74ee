#pragma once
// GDI+ font families and fonts. A family keeps the name it was asked for, so that names stored in
// schematics survive a round trip even when fontconfig substitutes another face for it.
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/base/GdiplusFlat.h"
#include "platform/gdiplus/base/GdiplusStatus.h"

namespace Gdiplus {

class Graphics;

class FontFamily : public GdiplusBase {
 public:
  FontFamily();
  // Families are found among the installed fonts; a missing family leaves the object invalid
  // (IsAvailable false, last status FontFamilyNotFound).
  explicit FontFamily(const WCHAR* name);
  explicit FontFamily(const std::string& utf8Name);
  ~FontFamily();
  FontFamily(const FontFamily&) = delete;
  FontFamily& operator=(const FontFamily&) = delete;

  static std::unique_ptr<FontFamily> GenericSansSerif();
  static std::unique_ptr<FontFamily> GenericSerif();
  static std::unique_ptr<FontFamily> GenericMonospace();

  FontFamily* Clone() const;
  bool IsAvailable() const { return m_native != nullptr; }
  // The name asked for (the face that matched when the family was made otherwise).
  Status GetFamilyName(WCHAR name[32], LANGID language = 0) const;
  std::string GetName() const;
  // The name of the face that fontconfig chose.
  std::string GetActualName() const;
  bool IsStyleAvailable(INT style) const;
  uint16_t GetEmHeight(INT style) const;
  uint16_t GetCellAscent(INT style) const;
  uint16_t GetCellDescent(INT style) const;
  uint16_t GetLineSpacing(INT style) const;

  GpFontFamily* Native() const { return m_native; }

 private:
  friend class Font;
  FontFamily(GpFontFamily* native, std::u16string requested) : m_native(native), m_requested(std::move(requested)) {}
  void Create(const std::u16string& name);
  GpFontFamily* m_native = nullptr;
  std::u16string m_requested;
};

class Font : public GdiplusBase {
 public:
  Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
  Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
  Font(const std::string& utf8FamilyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  Font* Clone() const;
  bool IsAvailable() const { return m_native != nullptr; }
  // A family object of this font that keeps the requested family name.
  Status GetFamily(FontFamily* family) const;
  std::string GetFamilyName() const;
  REAL GetSize() const;
  INT GetStyle() const;
  Unit GetUnit() const;
  REAL GetHeight(const Graphics* graphics) const;
  REAL GetHeight(REAL dpi) const;

  GpFont* Native() const { return m_native; }

 private:
  Font() = default;
  void Create(const FontFamily* family, REAL emSize, INT style, Unit unit);
  GpFont* m_native = nullptr;
  std::u16string m_familyName;
};

// The fonts fontconfig offers, in its order.
class InstalledFontCollection : public GdiplusBase {
 public:
  InstalledFontCollection();
  INT GetFamilyCount() const;
  // Names of every installed family.
  std::vector<std::string> GetFamilyNames() const;

 private:
  GpFontCollection* m_native = nullptr;
};

}  // namespace Gdiplus
