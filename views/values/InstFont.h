#pragma once
// Font values of View chains: the font component builds a font description (face, size in grid
// units, style bits) from its inputs or its properties panel and hands out GDI+ fonts made at the
// asking component's scale; the font attributes component takes a font apart again.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/panels/InstProperty.h"
#include "values/support/AllValueHolder.h"

// 215 CInstFont
namespace FontPins {
namespace In { enum : int { kFace, kSize, kStyle, kFallbacks }; }
namespace Out { enum : int { kFont }; }
}  // namespace FontPins

// Style bits of a style text: an integer text as it stands, else the sum of the words bold (1),
// italic (2), underline (4) and strike (8) found anywhere in it, letter case ignored.
int32_t ParseFontStyleText(const CString& text);
// The style words of the bits 1, 2, 4 and 8 joined by ", "; the number itself when other bits are
// set; "" for 0.
CString FontStyleText(int32_t style);
// The face to use for a requested one: the requested face when installed, else the first
// installed face of the comma list, else "Arial" (also when no font is installed at all).
CString ChooseInstalledFace(const CString& requested, const CString& fallbacks, const std::vector<CString>& installed);
// A font description of a GDI+ font at scale 1 ({"Arial", 1, 0} without a font).
CFontSpec FontSpecOf(const Gdiplus::Font* font);

class CInstFont : public CInstProperty {
 public:
  static constexpr int kPropertyModuleResourceId = 4006;
  // First file version whose records carry the font value.
  static constexpr int kRecordVersion = 159;

  CInstFont(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstFont() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  void SetPropertyValue(int32_t requestId, int32_t index) override;
  void CreatePropertyModule() override;
  Gdiplus::Font* R2L_GetFont(TriggerId id, float scale, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  const CFontSpec& GetFontSpec() const { return m_font; }
  void SetFontSpec(const CFontSpec& spec) { m_font = spec; }
  bool NeedsLegacyRefresh() const { return m_legacyRefresh != 0; }

 private:
  void RebuildFromInputs(TriggerId id);

  uint8_t m_legacyRefresh = 0;
  std::unique_ptr<Gdiplus::Font> m_cached;
  CFontSpec m_font;
};

// 381 CInstFontAttributes
namespace FontAttributesPins {
namespace In { enum : int { kFont }; }
namespace Out { enum : int { kFace, kSize, kStyle }; }
}  // namespace FontAttributesPins

class CInstFontAttributes : public CInst {
 public:
  CInstFontAttributes(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  void TakeFont(TriggerId id);

  CString m_face;  // empty until the font was taken
  float m_size = 1.0f;
  int32_t m_style = 0;
};
