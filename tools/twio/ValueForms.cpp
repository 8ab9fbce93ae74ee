/*
 * Converts connector values to and from the text that scripts read and print. ParseValue picks a
 * reader by input type and fills the ParsedValue fields that type uses, while QuoteText and
 * FloatForm write text. Array forms go through two stages: SplitArray cuts the elements without
 * decoding them, then UnquoteText or a number parser reads each one. The functions share no state,
 * and failure is a false result, to which ParseValue adds a reason.
 */
#include "tools/twio/ValueForms.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "platform/gdiplus/classes/Image.h"
#include "values/support/EditTextConversion.h"

std::string QuoteText(const std::string& text) {
  std::string out = "\"";
  // The bytes are taken unsigned so that those from 0x80 up compare above 0x7E and print as two
  // hex digits; a negative char would be sign-extended to more.
  for (unsigned char c : text) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20 || c > 0x7E) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

namespace {

// Answers -1 for a character that is no hex digit, which UnquoteText tests before it combines two
// digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ParseInt(const std::string& form, int32_t* value) {
  if (form.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(form.c_str(), &end, 10);
  // The whole form must be consumed, so "12x" fails. strtoll clamps on overflow to the long long
  // limits, which lie outside the int32 range, so huge numbers are refused here too.
  if (*end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

// The result is stored before the check for trailing characters, so *value may change even when
// the answer is false.
bool ParseFloat(const std::string& form, float* value) {
  if (form.empty()) return false;
  char* end = nullptr;
  *value = static_cast<float>(ParseDoubleCLocale(form.c_str(), &end));
  return end && *end == 0;
}

// Splits "[a|b]" at the bars outside quotes.
bool SplitArray(const std::string& form, std::vector<std::string>* items) {
  if (form.size() < 2 || form.front() != '[' || form.back() != ']') return false;
  const std::string inner = form.substr(1, form.size() - 2);
  // "[]" succeeds with no items; going on would push one empty item, which the number parsers
  // refuse.
  if (inner.empty()) return true;
  std::string item;
  bool quoted = false;
  for (size_t k = 0; k < inner.size(); ++k) {
    const char c = inner[k];
    // An escape pair is copied undecoded, so an escaped quote does not end the quoted part and
    // UnquoteText still finds the escape. For example ["a|b"|"c"] gives the two items "a|b" and
    // "c", quotes included.
    if (quoted && c == '\\' && k + 1 < inner.size()) {
      item += c;
      item += inner[++k];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == '|' && !quoted) {
      items->push_back(item);
      item.clear();
      continue;
    }
    item += c;
  }
  items->push_back(item);
  // A quote left open makes the whole array invalid, since bars after it were taken as text.
  return !quoted;
}

// The numbers of a text, cut at its commas, as floats and as ints.
void ReadNumberList(const CString& text, ParsedValue* out) {
  for (const CString& item : SplitEditItems(text)) {
    out->floats.push_back(static_cast<float>(ReadEditNumber(item, EditNumberRule::Atof)));
    out->ints.push_back(ReadEditInt(item));
  }
}

}  // namespace

// Decodes into *text as it goes, so after a false answer *text may hold the part read so far.
bool UnquoteText(const std::string& form, std::string* text) {
  if (form.size() < 2 || form.front() != '"' || form.back() != '"') return false;
  text->clear();
  for (size_t k = 1; k + 1 < form.size(); ++k) {
    char c = form[k];
    if (c == '"') return false;
    if (c != '\\') {
      *text += c;
      continue;
    }
    // The character after the backslash must lie before the closing quote; otherwise the escape
    // would swallow that quote.
    if (k + 2 >= form.size()) return false;
    c = form[++k];
    switch (c) {
      case 'r': *text += '\r'; break;
      case 'n': *text += '\n'; break;
      case 't': *text += '\t'; break;
      case '"': *text += '"'; break;
      case '\\': *text += '\\'; break;
      case 'x': {
        // Both digits must also lie before the closing quote. "\x41" gives 4 * 16 + 1 = 65, the
        // letter A.
        if (k + 3 >= form.size()) return false;
        const int high = HexDigit(form[k + 1]), low = HexDigit(form[k + 2]);
        if (high < 0 || low < 0) return false;
        *text += static_cast<char>(high * 16 + low);
        k += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

// Nine significant digits are enough to give back the same float: 0.1f becomes 0.100000001.
std::string FloatForm(float value) {
  return FormatCLocale("%.9g", static_cast<double>(value));
}

// A break out of the switch leads to the common "bad value" reason at the end; cases with a more
// exact reason return directly. The lists in *out are appended to and not cleared, so pass a fresh
// ParsedValue.
bool ParseValue(int inputType, const std::string& form, ParsedValue* out, std::string* reason) {
  out->type = inputType;
  switch (inputType) {
    case CT_Boolean:
    case CT_BooleanDisabled:
      if (form != "0" && form != "1") break;
      out->flag = form == "1";
      return true;
    case CT_Int:
      if (!ParseInt(form, &out->number)) break;
      return true;
    case CT_Float:
    case CT_FloatDisabled:
      if (!ParseFloat(form, &out->value)) break;
      return true;
    case CT_String: {
      std::string text;
      if (!UnquoteText(form, &text)) break;
      out->text = CString(text);
      // Inputs that read a number list from a text get it as an edit box gives it.
      ReadNumberList(out->text, out);
      return true;
    }
    case CT_Bitmap: {
      if (form.size() < 2 || form[0] != '@') break;
      std::unique_ptr<Gdiplus::Bitmap> bitmap = Gdiplus::Bitmap::FromFile(form.substr(1));
      // The comma operator stores the reason and then yields false as the returned value.
      if (!bitmap || !bitmap->IsValid()) return *reason = "cannot read the picture " + form.substr(1), false;
      out->bitmap = std::move(bitmap);
      return true;
    }
    case CT_Area: {
      float v[4];
      size_t start = 0;
      int n = 0;
      for (; n < 4; ++n) {
        const size_t comma = form.find(',', start);
        const std::string piece = form.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!ParseFloat(piece, &v[n])) break;
        // The last piece has no comma after it. It is counted here because the break skips the
        // loop's own increment: "1,2,3" ends with n at 3 and is refused.
        if (comma == std::string::npos) {
          ++n;
          break;
        }
        start = comma + 1;
      }
      if (n != 4) break;
      out->area = AreaValue(v[0], v[1], v[2], v[3]);
      return true;
    }
    case CT_FloatArray:
    case CT_IntArray:
    case CT_StringArray: {
      // A quoted text is a number list read as an edit box reads it ("1,2,3").
      std::string text;
      // A StringArray input skips this reading, so a bare quoted text falls through to SplitArray
      // and fails there for want of brackets.
      if (inputType != CT_StringArray && UnquoteText(form, &text)) {
        ReadNumberList(CString(text), out);
        out->type = inputType;
        return true;
      }
      std::vector<std::string> items;
      if (!SplitArray(form, &items)) break;
      // The first item alone decides between texts and numbers; a later item of the other kind
      // then fails in its own parser.
      const bool quoted = !items.empty() && !items[0].empty() && items[0][0] == '"';
      // An empty array has no item to judge by, so the input's type decides.
      if (quoted || (items.empty() && inputType == CT_StringArray)) {
        out->type = CT_StringArray;
        for (const std::string& item : items) {
          std::string text;
          if (!UnquoteText(item, &text)) {
            *reason = "bad text in array: " + item;
            return false;
          }
          out->strings.push_back(CString(text));
        }
        return true;
      }
      // The type follows the elements, not the input: [1|2] for a StringArray input becomes a
      // FloatArray.
      out->type = inputType == CT_IntArray ? CT_IntArray : CT_FloatArray;
      for (const std::string& item : items) {
        if (out->type == CT_IntArray) {
          int32_t v = 0;
          if (!ParseInt(item, &v)) {
            *reason = "bad number in array: " + item;
            return false;
          }
          out->ints.push_back(v);
        } else {
          float v = 0;
          if (!ParseFloat(item, &v)) {
            *reason = "bad number in array: " + item;
            return false;
          }
          out->floats.push_back(v);
        }
      }
      return true;
    }
    default:
      *reason = "inputs of type " + std::to_string(inputType) + " take no value";
      return false;
  }
  *reason = "bad value " + form;
  return false;
}
