/*
 * Implements a family of text components as thin pulls over the functions in StringOps. The shared
 * base class handles triggers by a rule chosen in each constructor: pass on to one or two outputs,
 * pass on once per id, or do nothing. Triggers compute nothing; each pull reads its inputs again
 * with the id it was given and works out the result. Only the two components that answer an array
 * keep a result, because they return a pointer to it.
 */
#include "values/text/InstStringOps.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"
#include "values/support/StringListSupport.h"

namespace {

using StringRule = CInstStringOperation::TriggerRule;

}  // namespace

CInstStringOperation::CInstStringOperation(int typeId, CSynth* synth, CInstCustom* parent, int x, int y,
                                           TriggerRule rule, int nameId, int helpId)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_rule(rule),
      m_nameId(nameId),
      m_helpId(helpId) {}

CString CInstStringOperation::GetTypeName() { return LoadResString(m_nameId).c_str(); }
CString CInstStringOperation::GetTypeHelp() { return LoadResString(m_helpId).c_str(); }

bool CInstStringOperation::TriggerOnLinkChange(int i) {
  // With rule kNone a new link never triggers; with the other rules the base class decides.
  return m_rule != StringRule::kNone && CInst::TriggerOnLinkChange(i);
}

void CInstStringOperation::L2R_TriggerId(TriggerId id, int) {
  switch (m_rule) {
    case StringRule::kPassOn:
      FireOutput(this, 0, id);
      break;
    case StringRule::kPassOnToBoth:
      FireOutput(this, 0, id);
      FireOutput(this, 1, id);
      break;
    case StringRule::kOncePerId:
      // The id is checked against m_lastPassedId, and the output fires only when UpdateIfChanged
      // reports a change, so one trigger reaching several inputs is not passed on for each of
      // them.
      if (UpdateIfChanged(static_cast<int32_t>(id), m_lastPassedId)) FireOutput(this, 0, id);
      break;
    case StringRule::kNone:
      break;
  }
}

// --- The computations -------------------------------------------------------------------------

namespace StringOps {

int32_t Find(const CString& text, const CString& search, bool caseSensitive, bool fromEnd) {
  // Needed because std::string finds an empty needle at once and would answer a position instead
  // of -1.
  if (search.IsEmpty()) return -1;
  // Without case sensitivity both texts are upper-cased before comparing: searching "BC" in
  // "abcabc" gives 1 from the front and 4 from the end.
  const std::string haystack = caseSensitive ? text.str() : UpperCased(text).str();
  const std::string needle = caseSensitive ? search.str() : UpperCased(search).str();
  // rfind answers the largest start, so overlapping occurrences count.
  const size_t at = fromEnd ? haystack.rfind(needle) : haystack.find(needle);
  return at == std::string::npos ? -1 : static_cast<int32_t>(at);
}

CString Overwrite(const CString& text, int32_t position, const CString& replacement) {
  // The result keeps the length of the text; a position outside it returns the text unchanged. The
  // 64-bit type keeps the subtraction below from overflowing.
  const int64_t n = text.GetLength();
  if (position < 0 || position >= n) return text;
  std::string built = text.str().substr(0, static_cast<size_t>(position));
  built += replacement.str();
  // The tail is what remains behind the replacement. For "abcdef", position 2 and "XY" it is 6 - 2
  // - 2 = 2, so "ef" is added and the result is "abXYef".
  const int64_t tail = n - replacement.GetLength() - position;
  if (tail > 0) built += text.str().substr(static_cast<size_t>(n - tail));
  // Cuts a replacement that runs past the end: "abcdef", position 4 and "XYZ" first give
  // "abcdXYZ", then "abcdXY".
  built.resize(std::min<size_t>(built.size(), static_cast<size_t>(n)));
  return CString(std::move(built));
}

CString SubString(const CString& text, int32_t start, int32_t count) {
  // The start must be checked first, because substr throws when it lies beyond the end. A count
  // that is too large is harmless: "abcdef" from 4 with count 10 gives "ef".
  if (start < 0 || start >= text.GetLength() || count <= 0) return CString();
  return CString(text.str().substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

CString Left(const CString& text, int32_t position) {
  // Left and Right complement each other at every position: "hello" at 2 gives "he" and "llo".
  // Below 1 Left is empty and Right is the whole text; at or beyond the length it is the reverse.
  if (position < 1) return CString();
  return CString(text.str().substr(0, static_cast<size_t>(position)));
}

CString Right(const CString& text, int32_t position) {
  const int32_t from = std::max(position, 0);
  if (from >= text.GetLength()) return CString();
  return CString(text.str().substr(static_cast<size_t>(from)));
}

CString ToHex(const CString& text) {
  std::string out;
  out.reserve(text.str().size() * 2);
  char digits[8];
  for (char c : text.str()) {
    // The cast through unsigned char keeps bytes above 127 at two digits; a negative char would be
    // sign-extended, and E9 would print as FFFFFFE9.
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    out += digits;
  }
  return CString(std::move(out));
}

CString BinaryToHex(const CString& digits) {
  std::string rest = digits.str();
  std::string result;
  char group[16];
  // Works from the end in groups of eight, so only the leading group can be short. "101000001"
  // gives 41 for the last eight digits, then 01 for the remaining "1", together "0141".
  while (!rest.empty()) {
    const size_t take = std::min<size_t>(8, rest.size());
    unsigned value = 0;
    unsigned weight = 1;
    for (size_t k = 0; k < take; ++k, weight <<= 1) {
      const char c = rest[rest.size() - 1 - k];
      // Other characters add nothing but still take up a binary place, since the weight doubles
      // anyway: "1 1" counts as 101 and gives "05".
      if (c >= '0' && c <= '9') value += static_cast<unsigned>(c - '0') * weight;
    }
    std::snprintf(group, sizeof group, "%02X", value);
    // Groups are found from last to first, so each goes in front of the earlier ones.
    result.insert(0, group);
    rest.resize(rest.size() - take);
  }
  return CString(std::move(result));
}

namespace {

// Appends the text whole when the length is below 1 or not below the text's; else in parts of
// that many bytes, the last part shorter.
void AppendStringCut(const CString& text, int32_t length, StringArray& out) {
  const std::string& s = text.str();
  // A length of 0 must be caught here, as the loop below would never advance. An empty text also
  // ends here and adds one empty element.
  if (length < 1 || static_cast<size_t>(length) >= s.size()) {
    out.push_back(text);
    return;
  }
  // "abcdefg" with length 3 gives "abc", "def" and "g".
  for (size_t at = 0; at < s.size(); at += static_cast<size_t>(length))
    out.push_back(CString(s.substr(at, static_cast<size_t>(length))));
}

}  // namespace

void ToPieces(const CString& text, const CString& separator, int32_t pieceLength, StringArray& out) {
  // Without a separator the whole text is cut by length. Results are appended, so the caller has
  // to clear the list first.
  if (separator.IsEmpty()) {
    AppendStringCut(text, pieceLength, out);
    return;
  }
  StringArray pieces;
  SplitTrimmedPieces(text, separator, pieces);
  // The length applies to each piece on its own: pieces "abcd" and "ef" with length 3 give "abc",
  // "d" and "ef", never a part that spans two pieces.
  for (const CString& piece : pieces) AppendStringCut(piece, pieceLength, out);
}

}  // namespace StringOps

// --- The members --------------------------------------------------------------------------------

namespace StrFindIn = StringFindPins::In;
namespace StrReplaceIn = StringReplacePins::In;
namespace StrSubStrIn = StringSubStrPins::In;
namespace StrSplitIn = StringSplitPins::In;
namespace StrSplitOut = StringSplitPins::Out;
namespace StrConvertIn = StringConvertPins::In;
namespace StrToArray2In = StringToStringArray2Pins::In;
namespace StrToText2In = StringArrayToString2Pins::In;

CInstStringFind::CInstStringFind(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringOperation(typeId, synth, parent, x, y, StringRule::kPassOn, 25557, 25556) {}

int32_t CInstStringFind::R2L_GetInt(TriggerId id, int) {
  const CString search = InputString(this, StrFindIn::kSearch, id);
  // Answers before the other three inputs are pulled, as their values could not change the result.
  if (search.IsEmpty()) return -1;
  const CString text = InputString(this, StrFindIn::kText, id);
  const bool caseSensitive = InputBoolean(this, StrFindIn::kCaseSensitive, id);
  const bool fromEnd = InputBoolean(this, StrFindIn::kFromEnd, id);
  return StringOps::Find(text, search, caseSensitive, fromEnd);
}

CInstStringReplace::CInstStringReplace(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringOperation(typeId, synth, parent, x, y, StringRule::kPassOn, 25566, 25565) {}

CString CInstStringReplace::R2L_GetString(TriggerId id, int) {
  const CString text = InputString(this, StrReplaceIn::kText, id);
  const int32_t position = InputInt(this, StrReplaceIn::kPosition, id);
  const CString replacement = InputString(this, StrReplaceIn::kReplacement, id);
  return StringOps::Overwrite(text, position, replacement);
}

CInstStringSubStr::CInstStringSubStr(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringOperation(typeId, synth, parent, x, y, StringRule::kPassOn, 25572, 25571) {}

CString CInstStringSubStr::R2L_GetString(TriggerId id, int) {
  const CString text = InputString(this, StrSubStrIn::kText, id);
  const int32_t start = InputInt(this, StrSubStrIn::kStart, id);
  const int32_t count = InputInt(this, StrSubStrIn::kCount, id);
  return StringOps::SubString(text, start, count);
}

CInstStringSplit::CInstStringSplit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringOperation(typeId, synth, parent, x, y, StringRule::kPassOnToBoth, 25568, 25567) {}

CString CInstStringSplit::R2L_GetString(TriggerId id, int i) {
  const CString text = InputString(this, StrSplitIn::kText, id);
  const int32_t position = InputInt(this, StrSplitIn::kPosition, id);
  // Both outputs read the same inputs, and each pull computes only its own side.
  return i == StrSplitOut::kLeft ? StringOps::Left(text, position) : StringOps::Right(text, position);
}

CInstStringNewLine::CInstStringNewLine(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringOperation(typeId, synth, parent, x, y, StringRule::kNone, 23805, 23804) {}

// The text is constant and depends on no input, which fits the rule kNone given above.
CString CInstStringNewLine::R2L_GetString(TriggerId, int) { return "\r\n"; }

CInstStringToAscii::CInstStringToAscii(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringOperation(typeId, synth, parent, x, y, StringRule::kPassOn, 25574, 25573) {}

int32_t CInstStringToAscii::R2L_GetInt(TriggerId id, int) {
  const CString text = InputString(this, StrConvertIn::kText, id);
  // The unsigned cast gives 0 to 255 rather than negative codes: "A" gives 65. An empty text gives
  // 0, the same as a leading zero byte.
  return text.IsEmpty() ? 0 : static_cast<unsigned char>(text.str()[0]);
}

CInstStringToHex::CInstStringToHex(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringOperation(typeId, synth, parent, x, y, StringRule::kOncePerId, 25576, 25575) {}

CString CInstStringToHex::R2L_GetString(TriggerId id, int) {
  return StringOps::ToHex(InputString(this, StrConvertIn::kText, id));
}

CInstStringBinaryToHex::CInstStringBinaryToHex(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringOperation(typeId, synth, parent, x, y, StringRule::kOncePerId, 20301, 20300) {}

CString CInstStringBinaryToHex::R2L_GetString(TriggerId id, int) {
  return StringOps::BinaryToHex(InputString(this, StrConvertIn::kText, id));
}

CInstStringToStringArray::CInstStringToStringArray(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringOperation(typeId, synth, parent, x, y, StringRule::kPassOn, 25578, 25577) {}

StringArray* CInstStringToStringArray::R2L_GetStringArray(TriggerId id, int) {
  m_result.clear();
  const CString text = InputString(this, StrConvertIn::kText, id);
  m_result.reserve(text.str().size());
  // Splits by byte, so a character encoded in several bytes is spread over several elements.
  for (char c : text.str()) m_result.push_back(CString(c));
  return &m_result;
}

CInstStringToStringArray2::CInstStringToStringArray2(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringOperation(typeId, synth, parent, x, y, StringRule::kOncePerId, 25580, 25579) {}

StringArray* CInstStringToStringArray2::R2L_GetStringArray(TriggerId id, int) {
  // Required because ToPieces only appends; otherwise the pieces of earlier pulls would stay in
  // front.
  m_result.clear();
  const CString text = InputString(this, StrToArray2In::kText, id);
  const CString separator = InputString(this, StrToArray2In::kSeparator, id);
  const int32_t length = InputInt(this, StrToArray2In::kPieceLength, id);
  StringOps::ToPieces(text, separator, length, m_result);
  return &m_result;
}

CInstStringArrayToString::CInstStringArrayToString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringOperation(typeId, synth, parent, x, y, StringRule::kPassOn, 25553, 25552) {}

CString CInstStringArrayToString::R2L_GetString(TriggerId id, int) {
  CString text;
  // Without an array the text stays empty.
  if (const StringArray* array = InputStringArray(this, StrConvertIn::kText, id)) JoinTexts(*array, "", false, text);
  return text;
}

CInstStringArrayToString2::CInstStringArrayToString2(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStringOperation(typeId, synth, parent, x, y, StringRule::kOncePerId, 25555, 25554) {}

CString CInstStringArrayToString2::R2L_GetString(TriggerId id, int) {
  CString text;
  const StringArray* array = InputStringArray(this, StrToText2In::kArray, id);
  // The separator is not pulled when there is no array to join.
  if (!array) return text;
  const StringArray elements = *array;  // the separator pull may refill the source's list
  JoinTexts(elements, InputString(this, StrToText2In::kSeparator, id), true, text);
  return text;
}
