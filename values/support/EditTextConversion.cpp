/*
 * Turns edit box text into numbers, items, areas, colours and the records for pens, fonts and
 * string formats, and turns MIDI messages into text. Pen, font and format texts are split by
 * SplitEditItems and read by position, so a missing item leaves its default. The parsers report no
 * errors; they fall back to defaults instead. The Make functions then build GDI+ objects from the
 * records, and the caller owns the result.
 */
#include "values/support/EditTextConversion.h"

#include <cctype>
#include <cmath>

#include "engine/midi/MidiMessage.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/gdiplus/classes/StringFormat.h"
#include "theme/drawing/DrawingText.h"

namespace {

constexpr const char* kEditWhiteSpace = " \t\r\n\v\f";

CString EditTrimmed(const CString& text) {
  CString copy = text;
  copy.Trim(kEditWhiteSpace);
  return copy;
}

CString EditUpper(const CString& text) {
  CString copy = text;
  copy.MakeUpper();
  return copy;
}

// Finds the word anywhere in the text, so one item can name several styles or flags. The text must
// already be upper case.
bool EditContains(const CString& upper, const char* word) { return upper.Find(word) >= 0; }

// The longest prefix of s that forms a decimal number (sign, digits, point, exponent); its length,
// 0 when there are no digits.
size_t EditDecimalPrefix(const char* s) {
  size_t n = 0;
  if (s[n] == '+' || s[n] == '-') ++n;
  size_t digits = 0;
  while (std::isdigit(static_cast<unsigned char>(s[n]))) ++n, ++digits;
  if (s[n] == '.') {
    ++n;
    while (std::isdigit(static_cast<unsigned char>(s[n]))) ++n, ++digits;
  }
  // A lone sign or point is no number, while ".5" and "5." both count with length 2.
  if (!digits) return 0;
  if (s[n] == 'e' || s[n] == 'E') {
    // The exponent is looked at with a separate index and taken only when a digit follows: "2e+3"
    // has length 4, but "2e+" has length 1.
    size_t e = n + 1;
    if (s[e] == '+' || s[e] == '-') ++e;
    if (std::isdigit(static_cast<unsigned char>(s[e]))) {
      while (std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
      n = e;
    }
  }
  return n;
}

// One field of an area text: the part before the first comma; the rest stays in *rest. Without a
// comma the field is empty and the rest stays whole.
CString EditTakeField(CString* rest) {
  const int comma = rest->Find(',');
  if (comma < 0) return CString();
  CString field = rest->Left(comma);
  *rest = rest->Mid(comma + 1);
  return field;
}

struct EditColourWord {
  const char* name;
  uint8_t a, r, g, b;
};
// Names are upper case because the text is converted before the comparison. A leading T marks the
// half-transparent form with alpha 128.
constexpr EditColourWord kEditColourWords[] = {
    {"BLACK", 255, 0, 0, 0},        {"TBLACK", 128, 0, 0, 0},       {"WHITE", 255, 255, 255, 255},
    {"TWHITE", 128, 255, 255, 255}, {"RED", 255, 255, 0, 0},        {"TRED", 128, 255, 0, 0},
    {"GREEN", 255, 0, 255, 0},      {"TGREEN", 128, 0, 255, 0},     {"BLUE", 255, 0, 0, 255},
    {"TBLUE", 128, 0, 0, 255},      {"YELLOW", 255, 255, 255, 0},   {"TYELLOW", 128, 255, 255, 0},
    {"GREY", 255, 128, 128, 128},   {"TGREY", 128, 128, 128, 128},
};

struct EditDashWord {
  const char* digit;
  const char* word;
  int32_t style;
};
// The styles are the GDI+ dash style values. Words are compared whole, so DASHDOT is not taken for
// DASH.
constexpr EditDashWord kEditDashWords[] = {{"1", "DASH", 1}, {"2", "DOT", 2}, {"3", "DASHDOT", 3}, {"4", "DASHDOTDOT", 4}};

struct EditStyleWord {
  const char* word;
  int32_t bit;
};
// The bits are those of GDI+ font styles and add up: bold and italic give 3.
constexpr EditStyleWord kEditStyleWords[] = {{"BOLD", 1}, {"ITALIC", 2}, {"UNDERLINE", 4}, {"STRIKE", 8}};

uint8_t EditClampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

double ReadEditNumber(const CString& text, EditNumberRule rule) {
  const char* s = text.GetString();
  // This rule hands over the whole text. The other one skips white space and passes on only the
  // decimal prefix, so "12px" reads as 12, "0x10" as 0 and a text without leading digits as 0.
  if (rule == EditNumberRule::Atof) return ParseDoubleCLocale(s);
  while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
  const size_t n = EditDecimalPrefix(s);
  if (!n) return 0.0;
  return ParseDoubleCLocale(std::string(s, n).c_str());
}

int32_t ReadEditInt(const CString& text) { return ParseInt32Saturated(text.GetString()); }

StringArray SplitEditItems(const CString& text) {
  StringArray items;
  CString rest = EditTrimmed(text);
  if (rest.IsEmpty()) return items;
  // Must come before the next replacement: a comma at a line end would otherwise become two commas
  // and add an empty item. "a,\r\nb" gives two items.
  rest.Replace(",\r\n", ",");
  rest.Replace("\r\n", ",");
  int start = 0;
  for (;;) {
    const int comma = rest.Find(',', start);
    CString item = comma < 0 ? rest.Mid(start) : rest.Mid(start, comma - start);
    // Stored before the test for the last comma, so the text after that comma is kept even when
    // empty: "a," gives "a" and an empty item.
    items.push_back(EditTrimmed(item));
    if (comma < 0) break;
    start = comma + 1;
  }
  return items;
}

AreaValue ParseEditArea(const CString& text, EditNumberRule rule) {
  CString rest = EditTrimmed(text);
  const CString x = EditTakeField(&rest);
  const CString y = EditTakeField(&rest);
  const CString w = EditTakeField(&rest);
  auto number = [rule](const CString& field) { return static_cast<float>(ReadEditNumber(field, rule)); };
  // The height takes all that is left after the fields before it, as it has no closing comma.
  // "1,2,3,4" leaves "4" for it.
  return AreaValue(number(x), number(y), number(w), number(rest));
}

ARGBValue ParseEditColour(const CString& text) {
  const CString upper = EditUpper(text);
  // Opaque white is the answer for an unknown word and for brackets that do not hold exactly four
  // parts.
  int32_t a = 255, r = 255, g = 255, b = 255;
  if (upper.GetLength() > 0 && upper[0] == '(') {
    CString inner = upper;
    inner.TrimLeft('(');
    inner.TrimRight(')');
    if (!inner.IsEmpty()) {
      StringArray parts;
      // Split at ':' with each part trimmed, as the item list does at commas.
      int start = 0;
      for (;;) {
        const int colon = inner.Find(':', start);
        parts.push_back(EditTrimmed(colon < 0 ? inner.Mid(start) : inner.Mid(start, colon - start)));
        if (colon < 0) break;
        start = colon + 1;
      }
      if (parts.size() == 4) {
        // The parts are alpha, red, green and blue, each limited to 0 to 255: "(128:300:0:0)"
        // gives 0x80FF0000.
        a = EditClampByte(ReadEditInt(parts[0]));
        r = EditClampByte(ReadEditInt(parts[1]));
        g = EditClampByte(ReadEditInt(parts[2]));
        b = EditClampByte(ReadEditInt(parts[3]));
      }
    }
  } else {
    for (const EditColourWord& word : kEditColourWords) {
      if (upper == word.name) {
        a = word.a, r = word.r, g = word.g, b = word.b;
        break;
      }
    }
  }
  // Each part becomes unsigned before the shift, since 255 << 24 does not fit a signed 32-bit
  // integer.
  return static_cast<ARGBValue>(a) << 24 | static_cast<ARGBValue>(r) << 16 | static_cast<ARGBValue>(g) << 8 |
         static_cast<ARGBValue>(b);
}

EditPenSpec ParseEditPen(const CString& text, float scale, ARGBValue* colour, EditNumberRule rule) {
  EditPenSpec pen;
  pen.width = 0.2f * scale;
  const StringArray items = SplitEditItems(text);
  // An empty text has no items and leaves the caller's colour untouched, so the caller should set
  // it beforehand.
  if (items.size() >= 1) *colour = ParseEditColour(items[0]);
  // The scale is applied here and not again in MakeEditPen: "RED,2,DOT" at scale 1.5 gives width 3
  // and style 2.
  if (items.size() >= 2) pen.width = static_cast<float>(ReadEditNumber(items[1], rule)) * scale;
  if (items.size() >= 3) {
    const CString dash = EditUpper(items[2]);
    for (const EditDashWord& word : kEditDashWords)
      if (dash == word.digit || dash == word.word) pen.dashStyle = word.style;
  }
  return pen;
}

EditFontSpec ParseEditFont(const CString& text, bool faceNeedsSize, EditNumberRule rule) {
  EditFontSpec font;
  const StringArray items = SplitEditItems(text);
  // With faceNeedsSize a lone face name is ignored and the default face stays; the name counts
  // only once a second item follows.
  const size_t faceItems = faceNeedsSize ? 2 : 1;
  if (items.size() >= faceItems) font.face = items[0];
  if (items.size() >= 2) font.size = static_cast<float>(ReadEditNumber(items[1], rule));
  if (items.size() >= 3) {
    font.style = ReadEditInt(items[2]);
    // A number is taken as the style bits directly; only a result of 0 leads to the search for
    // words. Each word is tested once, so adding never counts a bit twice.
    if (font.style == 0) {
      const CString upper = EditUpper(items[2]);
      for (const EditStyleWord& word : kEditStyleWords)
        if (EditContains(upper, word.word)) font.style += word.bit;
    }
  }
  return font;
}

EditFormatSpec ParseEditStringFormat(const CString& text) {
  EditFormatSpec format;
  const StringArray items = SplitEditItems(text);
  if (items.size() >= 1) {
    format.flags = ReadEditInt(items[0]);
    // As with font styles, words count only when the number is 0. "VERT NOWRAP" gives 2 + 4096 =
    // 4098, the sum of the GDI+ flags.
    if (format.flags == 0) {
      const CString upper = EditUpper(items[0]);
      if (EditContains(upper, "RIGHTTO")) format.flags = 1;
      if (EditContains(upper, "VERT")) format.flags += 2;
      if (EditContains(upper, "NOWRAP")) format.flags += 4096;
    }
  }
  if (items.size() >= 2) {
    format.alignment = ReadEditInt(items[1]);
    if (format.alignment == 0) {
      const CString upper = EditUpper(items[1]);
      // 1 is centre and 2 is far in GDI+. CENT is tested first and wins when both appear; a text
      // with none of the words stays at 0, near.
      if (EditContains(upper, "CENT"))
        format.alignment = 1;
      else if (EditContains(upper, "RIGHT") || EditContains(upper, "FAR"))
        format.alignment = 2;
    }
  }
  if (items.size() >= 3) {
    format.lineAlignment = ReadEditInt(items[2]);
    if (format.lineAlignment == 0) {
      const CString upper = EditUpper(items[2]);
      if (EditContains(upper, "CENT"))
        format.lineAlignment = 1;
      else if (EditContains(upper, "BOTT") || EditContains(upper, "DOWN") || EditContains(upper, "FAR"))
        format.lineAlignment = 2;
    }
  }
  return format;
}

Gdiplus::Pen* MakeEditPen(ARGBValue colour, const EditPenSpec& spec) {
  auto* pen = new Gdiplus::Pen(Gdiplus::Color(colour), spec.width);
  pen->SetDashStyle(static_cast<Gdiplus::DashStyle>(spec.dashStyle));
  return pen;
}

Gdiplus::Font* MakeEditFont(const EditFontSpec& spec, float scale) {
  // Unlike the pen's width, the font's size is still unscaled in its record, so the scale belongs
  // here.
  return CreateFontFromName(spec.face, spec.size * scale, spec.style);
}

Gdiplus::StringFormat* MakeEditStringFormat(const EditFormatSpec& spec) {
  auto* format = new Gdiplus::StringFormat(0, 0);
  format->SetFormatFlags(spec.flags);
  format->SetAlignment(static_cast<Gdiplus::StringAlignment>(spec.alignment));
  format->SetLineAlignment(static_cast<Gdiplus::StringAlignment>(spec.lineAlignment));
  return format;
}

bool MidiMessageText(const CMidiMessage& message, CString* text) {
  const int d1 = message.GetData1(), d2 = message.GetData2(), ch = message.GetChannel();
  // The cases expect the status without its channel bits; the channel is printed separately. A
  // 0x90 status is written as NOTEON whatever its velocity, 0 included.
  switch (message.GetStatus()) {
    case 0x80: text->Format("NOTEOFF note=%d vel=%d ch=%d", d1, d2, ch); return true;
    case 0x90: text->Format("NOTEON note=%d vel=%d ch=%d", d1, d2, ch); return true;
    case 0xB0: text->Format("CC data1=%d data2=%d ch=%d", d1, d2, ch); return true;
    case 0xC0: text->Format("PROGCHG data1=%d data2=%d ch=%d", d1, d2, ch); return true;
    case 0xD0: text->Format("ATOUCH data1=%d data2=%d ch=%d", d1, d2, ch); return true;
    case 0xE0: text->Format("PBEND bend=%d ch=%d", d2, ch); return true;
    // Other statuses leave *text as it was, so the caller has to check the answer before using it.
    default: return false;
  }
}
