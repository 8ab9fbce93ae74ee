/*
 * Translates mode words into GDI+ enum values by exact comparison, so a caller first folds the
 * case with UpperWord or LowerWord, whichever the lookup's parameter is named for in the header.
 * The lookups keep no state and never fail: an unknown word ends in a fixed fallback, which
 * differs from lookup to lookup. InterpolationModeName goes the other way, from a number back to
 * its word.
 */
#include "ruby/classes/RubyViewWords.h"

#include <cctype>

namespace rubyviewwords {

template <typename Map>
std::string Mapped(const CString& text, Map map) {
  std::string word = text.str();
  // toupper and tolower accept only EOF and unsigned char values, so a byte such as 0xE9 goes
  // through unsigned char instead of arriving as a negative int.
  for (char& c : word) c = static_cast<char>(map(static_cast<unsigned char>(c)));
  return word;
}

}  // namespace rubyviewwords

std::string UpperWord(const CString& text) { return rubyviewwords::Mapped(text, [](unsigned char c) { return std::toupper(c); }); }
std::string LowerWord(const CString& text) { return rubyviewwords::Mapped(text, [](unsigned char c) { return std::tolower(c); }); }

Gdiplus::CombineMode CombineModeOf(const std::string& w) {
  if (w == "1" || w == "INTERSECT") return Gdiplus::CombineModeIntersect;
  if (w == "2" || w == "UNION") return Gdiplus::CombineModeUnion;
  if (w == "3" || w == "XOR") return Gdiplus::CombineModeXor;
  if (w == "4" || w == "EXCLUDE") return Gdiplus::CombineModeExclude;
  if (w == "5" || w == "COMPLEMENT") return Gdiplus::CombineModeComplement;
  return Gdiplus::CombineModeReplace;
}

bool SmoothingWordIsOn(const std::string& w) { return !(w == "0" || w == "NONE" || w == "OFF"); }

// "DEFAULT" and an unknown word differ: the first is in the table and gives the system default,
// while "FOO" matches no entry and gives anti-alias.
Gdiplus::TextRenderingHint TextRenderingHintOf(const std::string& w) {
  struct Entry {
    const char* word;
    Gdiplus::TextRenderingHint hint;
  };
  static const Entry kWords[] = {
      {"0", Gdiplus::TextRenderingHintSystemDefault},
      {"NONE", Gdiplus::TextRenderingHintSystemDefault},
      {"OFF", Gdiplus::TextRenderingHintSystemDefault},
      {"DEFAULT", Gdiplus::TextRenderingHintSystemDefault},
      {"1", Gdiplus::TextRenderingHintSingleBitPerPixelGridFit},
      {"SINGLEBITPERPIXELGRIDFIT", Gdiplus::TextRenderingHintSingleBitPerPixelGridFit},
      {"SBPPGRIDFIT", Gdiplus::TextRenderingHintSingleBitPerPixelGridFit},
      {"2", Gdiplus::TextRenderingHintSingleBitPerPixel},
      {"SINGLEBITPERPIXEL", Gdiplus::TextRenderingHintSingleBitPerPixel},
      {"SBPP", Gdiplus::TextRenderingHintSingleBitPerPixel},
      {"3", Gdiplus::TextRenderingHintAntiAliasGridFit},
      {"ANTIALIASGRIDFIT", Gdiplus::TextRenderingHintAntiAliasGridFit},
      {"AAGRIDFIT", Gdiplus::TextRenderingHintAntiAliasGridFit},
      {"4", Gdiplus::TextRenderingHintAntiAlias},
      {"ANTIALIAS", Gdiplus::TextRenderingHintAntiAlias},
      {"AA", Gdiplus::TextRenderingHintAntiAlias},
      {"5", Gdiplus::TextRenderingHintClearTypeGridFit},
      {"CLEARTYPEGRIDFIT", Gdiplus::TextRenderingHintClearTypeGridFit},
      {"CLEARTYPE", Gdiplus::TextRenderingHintClearTypeGridFit},
  };
  for (const Entry& e : kWords)
    if (w == e.word) return e.hint;
  return Gdiplus::TextRenderingHintAntiAlias;
}

namespace rubyviewwords {

// The index is the GDI+ enum value, since the lookups convert between the two by position; the
// order can't change.
const char* const kInterpolationNames[] = {"default", "low",     "high",       "bilinear",
                                           "bicubic", "nearest", "hqbilinear", "hqbicubic"};

}  // namespace rubyviewwords

Gdiplus::InterpolationMode InterpolationModeOf(const std::string& w) {
  // Starts at 1 because "default" and "0" reach the fallback anyway, which is mode 0. Both
  // "bicubic" and "4" give mode 4, but "04" matches nothing.
  for (int mode = 1; mode < 8; ++mode)
    if (w == rubyviewwords::kInterpolationNames[mode] || w == std::to_string(mode))
      return static_cast<Gdiplus::InterpolationMode>(mode);
  return Gdiplus::InterpolationModeDefault;
}

const char* InterpolationModeName(int mode) { return mode >= 0 && mode < 8 ? rubyviewwords::kInterpolationNames[mode] : nullptr; }
