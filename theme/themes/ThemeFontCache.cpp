#include "theme/themes/ThemeFontCache.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <tuple>

#include "platform/gdiplus/classes/Font.h"

namespace {

// A size changes with every zoom step; past this many fonts the cache starts afresh rather than
// grow without bound while the user zooms.
constexpr size_t kMaxFonts = 256;

struct FontKey {
  std::u16string face, fallback;
  uint32_t sizeBits;  // the float's bits: sizes match exactly
  int style;
  bool operator<(const FontKey& o) const {
    return std::tie(face, fallback, sizeBits, style) < std::tie(o.face, o.fallback, o.sizeBits, o.style);
  }
};

class CThemeFontCache {
 public:
  std::shared_ptr<Gdiplus::Font> Get(const char16_t* face, const char16_t* fallback, float size, int style) {
    uint32_t bits = 0;
    std::memcpy(&bits, &size, sizeof bits);
    FontKey key{face ? face : u"", fallback ? fallback : u"", bits, style};
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_fonts.find(key);
    if (found != m_fonts.end()) return found->second;
    Gdiplus::FontFamily* family = FamilyLocked(key.face, key.fallback);
    if (!family) return nullptr;
    std::shared_ptr<Gdiplus::Font> font(new (std::nothrow) Gdiplus::Font(family, size, style, Gdiplus::UnitPixel));
    if (!font) return nullptr;
    if (m_fonts.size() >= kMaxFonts) m_fonts.clear();
    m_fonts.emplace(std::move(key), font);
    return font;
  }

  Gdiplus::Font* Create(const char16_t* face, const char16_t* fallback, float size, int style) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Gdiplus::FontFamily* family = FamilyLocked(face ? face : u"", fallback ? fallback : u"");
    return family ? new (std::nothrow) Gdiplus::Font(family, size, style, Gdiplus::UnitPixel) : nullptr;
  }

  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fonts.clear();
    m_families.clear();
  }

  size_t Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fonts.size();
  }

 private:
  // The face chosen for the pair, looked up once; null only when it cannot be allocated.
  Gdiplus::FontFamily* FamilyLocked(const std::u16string& face, const std::u16string& fallback) {
    auto key = std::make_pair(face, fallback);
    auto found = m_families.find(key);
    if (found != m_families.end()) return found->second.get();
    std::unique_ptr<Gdiplus::FontFamily> family(CreateFontFamilyWithFallback(face.c_str(), fallback.c_str()));
    if (!family) return nullptr;
    return m_families.emplace(std::move(key), std::move(family)).first->second.get();
  }

  std::mutex m_mutex;
  std::map<std::pair<std::u16string, std::u16string>, std::unique_ptr<Gdiplus::FontFamily>> m_families;
  std::map<FontKey, std::shared_ptr<Gdiplus::Font>> m_fonts;
};

CThemeFontCache& Cache() {
  static CThemeFontCache cache;
  return cache;
}

}  // namespace

std::shared_ptr<Gdiplus::Font> GetCachedFont(const char16_t* face, const char16_t* fallback, float sizePixels,
                                             int style) {
  return Cache().Get(face, fallback, sizePixels, style);
}

void ReleaseThemeFonts() { Cache().Release(); }
size_t GetCachedThemeFontCount() { return Cache().Count(); }

Gdiplus::Font* CreateFontOfCachedFace(const char16_t* face, const char16_t* fallback, float sizePixels, int style) {
  return Cache().Create(face, fallback, sizePixels, style);
}
