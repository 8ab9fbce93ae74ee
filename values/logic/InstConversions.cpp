/*
 * Converts between numbers and text when another component pulls a result. The pure operators
 * check the requested output with Answers, pull their input with the same trigger id and hand it
 * to a function in Conversions, keeping nothing between pulls. CInstFormatString instead caches
 * its text: a trigger rebuilds it and then fires, a pull fills it if it is empty, and a mutex
 * guards both. CInstIfThenElse walks two parallel lists and returns the result beside the first
 * case that passes its comparison.
 */
#include "values/logic/InstConversions.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"
#include "values/support/StringListSupport.h"

namespace ConversionsImpl {

// Keeps the low 16 bits, so -1 becomes 65535.
uint16_t Pos(int v) { return static_cast<uint16_t>(v); }

// A fixed set, so the answer does not depend on the locale, and a negative char needs no cast as
// it would for isspace.
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Calls piece(value) for every pair of characters of the text read as hexadecimal.
template <typename Piece>
void ForEachHexPair(const CString& text, Piece piece) {
  const std::string& s = text.str();
  // Testing at + 2 <= size() rather than at <= size() - 2 keeps the unsigned size of an empty text
  // from wrapping. Each pair is parsed alone, so "-1" gives -1 (low byte 0xFF) and "G1" gives 0.
  for (size_t at = 0; at + 2 <= s.size(); at += 2) piece(Conversions::HexToInt(std::string_view(s).substr(at, 2)));
}

int32_t TruncatedInt(float value) {
  if (std::isnan(value)) return 0;
  // As a float, 2147483647 is rounded to 2147483648, so this catches the first value the cast
  // below could not hold; such a cast is undefined.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A run of at most four decimal digits at s[at]; false when there are more.
bool SkipNumber(const std::string& s, size_t& at) {
  size_t digits = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at, ++digits;
  // An empty run passes too, which lets "%d" and "%.f" through.
  return digits <= 4;
}

}  // namespace ConversionsImpl

namespace Conversions {

int32_t HexToInt(std::string_view text) {
  using ConversionsImpl::HexDigit;
  size_t at = 0;
  // Without a zero byte find returns npos, the largest size_t, and the minimum is then the text
  // size.
  const size_t end = std::min(text.size(), text.find('\0'));
  while (at < end && ConversionsImpl::IsCSpace(text[at])) ++at;
  bool negative = false;
  if (at < end && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at + 1 < end && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    // The prefix is skipped when a digit follows: "0x1F" goes on at "1F" and gives 31.
    if (at + 2 < end && HexDigit(text[at + 2]) >= 0) at += 2;
    else return 0;  // "0x" without digits reads as 0
  }
  uint32_t value = 0;
  // The shift frees four low bits for the next digit and pushes the oldest out at the top:
  // "123456789" leaves 0x23456789.
  for (; at < end && HexDigit(text[at]) >= 0; ++at) value = (value << 4) | static_cast<uint32_t>(HexDigit(text[at]));
  // Negating as unsigned avoids signed overflow; "-1" becomes 0xFFFFFFFF and so -1.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

CString HexToBinary(const CString& text) {
  std::string out;
  ConversionsImpl::ForEachHexPair(text, [&out](int32_t v) {
    // Highest bit first, so "A5" appends 10100101.
    for (int bit = 7; bit >= 0; --bit) out += (static_cast<uint32_t>(v) >> bit) & 1u ? '1' : '0';
  });
  return CString(std::move(out));
}

CString HexToBytes(const CString& text) {
  std::string out;
  // The string can hold zero bytes: "4100" gives 'A' followed by a zero.
  ConversionsImpl::ForEachHexPair(text, [&out](int32_t v) { out += static_cast<char>(v & 0xFF); });
  return CString(std::move(out));
}

CString IntToHex(int32_t value) {
  std::string digits = FormatCLocale("%X", static_cast<unsigned>(value));
  // 10 formats as "A" and becomes "0A", which HexToBytes can read back as a whole pair.
  if (digits.size() % 2) digits.insert(0, 1, '0');
  return CString(std::move(digits));
}

// Walks the format once and sets accepted at the very end, so an early return refuses. A refused
// format may still carry a letter, as "%d %d" does, so callers must test accepted first.
NumberFormat CheckNumberFormat(const CString& format) {
  const std::string& s = format.str();
  NumberFormat result;
  // C formatting would stop at a zero byte while this scan went on, and strchr would match one as
  // its own terminator.
  if (s.find('\0') != std::string::npos) return result;
  for (size_t at = 0; at < s.size(); ++at) {
    if (s[at] != '%') continue;
    ++at;
    // The two signs must be adjacent; "%5%" goes on to the letter test and is refused.
    if (at < s.size() && s[at] == '%') continue;
    while (at < s.size() && std::strchr("-+ #0", s[at]) && s[at] != '\0') ++at;
    if (!ConversionsImpl::SkipNumber(s, at)) return result;
    if (at < s.size() && s[at] == '.') {
      ++at;
      if (!ConversionsImpl::SkipNumber(s, at)) return result;
    }
    // One argument is passed, so a second conversion is refused. '*', "%s", "%n" and length
    // modifiers as in "%ld" fail here too, since they would need another argument or type.
    if (at >= s.size() || !std::strchr("diouxXeEfFgGaAc", s[at]) || result.conversion) return result;
    result.conversion = s[at];
  }
  result.accepted = true;
  return result;
}

CString FormatNumber(const CString& format, float value) {
  const NumberFormat checked = CheckNumberFormat(format);
  if (!checked.accepted) return CString();
  const char c = checked.conversion;
  // strchr finds the terminator when c is 0, hence the test of c first. A format without a
  // conversion reaches the last call, where printf rules ignore the spare argument.
  if (c && std::strchr("eEfFgGaA", c)) return CString(FormatCLocale(format, static_cast<double>(value)));
  const int32_t number = ConversionsImpl::TruncatedInt(value);
  // These letters take an unsigned argument: -1 with "%X" prints FFFFFFFF.
  if (c && std::strchr("ouxX", c)) return CString(FormatCLocale(format, static_cast<unsigned>(number)));
  return CString(FormatCLocale(format, number));
}

}  // namespace Conversions

// --- Pure converters --------------------------------------------------------------------------

CInstAsciiToString::CInstAsciiToString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPureOperator(typeId, synth, parent, x, y, 20143, 20142) {}

CString CInstAsciiToString::R2L_GetString(TriggerId id, int o) {
  if (!Answers(o, CT_String)) return CString();
  // Larger codes keep their low eight bits: 321 is 0x141 and gives 'A'.
  return CString(static_cast<char>(InputInt(this, ConvertPins::In::kValue, id) & 0xFF), 1);
}

CInstHexToInt::CInstHexToInt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPureOperator(typeId, synth, parent, x, y, 22432, 22431) {}

int32_t CInstHexToInt::R2L_GetInt(TriggerId id, int o) {
  if (!Answers(o, CT_Int)) return 0;
  return Conversions::HexToInt(InputString(this, ConvertPins::In::kValue, id).str());
}

CInstHexToBinary::CInstHexToBinary(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPureOperator(typeId, synth, parent, x, y, 22430, 22429) {}

CString CInstHexToBinary::R2L_GetString(TriggerId id, int o) {
  if (!Answers(o, CT_String)) return CString();
  return Conversions::HexToBinary(InputString(this, ConvertPins::In::kValue, id));
}

CInstHexToString::CInstHexToString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPureOperator(typeId, synth, parent, x, y, 22434, 22433) {}

CString CInstHexToString::R2L_GetString(TriggerId id, int o) {
  if (!Answers(o, CT_String)) return CString();
  return Conversions::HexToBytes(InputString(this, ConvertPins::In::kValue, id));
}

CInstIntToHex::CInstIntToHex(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPureOperator(typeId, synth, parent, x, y, 22618, 22617) {}

CString CInstIntToHex::R2L_GetString(TriggerId id, int o) {
  if (!Answers(o, CT_String)) return CString();
  return Conversions::IntToHex(InputInt(this, ConvertPins::In::kValue, id));
}

// --- Format -----------------------------------------------------------------------------------

CInstFormatString::CInstFormatString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, ConversionsImpl::Pos(x), ConversionsImpl::Pos(y)) {}

void CInstFormatString::L2R_TriggerId(TriggerId id, int) {
  {
    std::lock_guard<CMutex> hold(m_mutex);
    // Format leaves a filled text alone, so emptying it is what forces a new one.
    m_text.Empty();
    Format(id);
  }
  // Fired after the lock above is released, so the components this sets off do not run under it.
  FireOutput(this, FormatStringPins::Out::kText, id);
}

CString CInstFormatString::R2L_GetString(TriggerId id, int o) {
  CConnectorOut* out = GetOutputAt(static_cast<int16_t>(o));
  if (!out || out->GetDataType() != CT_String) return CString();
  std::lock_guard<CMutex> hold(m_mutex);
  Format(id);
  // The return value is built before the lock ends. A changed input does not show here until a
  // trigger empties the text.
  return m_text;
}

// Both callers already hold the mutex when it is taken here again, so it must be one that its
// owning thread can lock repeatedly. An empty result does not count as done: after a refused
// format the next pull tries again.
void CInstFormatString::Format(TriggerId id) {
  std::lock_guard<CMutex> hold(m_mutex);
  if (!m_text.IsEmpty()) return;
  const CString format = InputString(this, FormatStringPins::In::kFormat, id);
  CConnectorIn* value = GetInput(FormatStringPins::In::kValue);
  if (!value || !value->HasLinks()) return;
  m_text = Conversions::FormatNumber(format, value->GetFloat(id));
}

// --- Case selection ---------------------------------------------------------------------------

CInstIfThenElse::CInstIfThenElse(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPureOperator(typeId, synth, parent, x, y, 22523, 22522) {}

namespace ConversionsImpl {

enum class CaseTest { kLess, kLessEqual, kGreaterEqual, kGreater, kEqual };

// Matches exactly; other text, such as "=" or "==", means equality.
CaseTest TestOf(const CString& op) {
  const std::string& s = op.str();
  if (s == "<") return CaseTest::kLess;
  if (s == "<=") return CaseTest::kLessEqual;
  if (s == ">=") return CaseTest::kGreaterEqual;
  if (s == ">") return CaseTest::kGreater;
  return CaseTest::kEqual;
}

// Both sides share one type T, so the function that converts a case must return the type of the
// value.
template <typename T>
bool Holds(const T& value, const T& test, CaseTest op) {
  switch (op) {
    case CaseTest::kLess: return value < test;
    case CaseTest::kLessEqual: return value <= test;
    case CaseTest::kGreaterEqual: return value >= test;
    case CaseTest::kGreater: return value > test;
    case CaseTest::kEqual: break;
  }
  return value == test;
}

// Changes A to Z without consulting the locale; other bytes stay as they are.
std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace ConversionsImpl

CString CInstIfThenElse::R2L_GetString(TriggerId id, int o) {
  using namespace IfThenElsePins;
  if (!Answers(o, CT_String)) return CString();
  const std::string kind = ConversionsImpl::AsciiLower(InputString(this, In::kKind, id).str());
  const ConversionsImpl::CaseTest op = ConversionsImpl::TestOf(InputString(this, In::kOperator, id));
  const StringArray* cases = InputStringArray(this, In::kCases, id);
  const StringArray* results = InputStringArray(this, In::kResults, id);
  const CString fallback = InputString(this, In::kDefault, id);
  if (!cases || !results) return fallback;
  // The shorter list sets the limit, which keeps both indexes in range: with three cases and two
  // results the third case is not tested.
  const size_t n = std::min(cases->size(), results->size());

  // The value stands left of the operator and list order decides: 5 with "<" and cases 3, 10, 20
  // takes the second result, though 20 would pass too.
  auto firstMatch = [&](auto value, auto convert) -> CString {
    for (size_t k = 0; k < n; ++k)
      if (ConversionsImpl::Holds(value, convert((*cases)[k]), op)) return (*results)[k];
    return fallback;
  };
  if (kind == "int")
    return firstMatch(InputInt(this, In::kValue, id), [](const CString& c) { return ParseInt32Saturated(c); });
  // The float is widened because cases are parsed as double; equality can hold for 0.5 but not for
  // 0.1, which a float stores inexactly.
  if (kind == "float")
    return firstMatch(static_cast<double>(InputFloat(this, In::kValue, id)),
                      [](const CString& c) { return ParseDoubleCLocale(c); });
  // Any other kind compares bytes, letter case included, so "10" is less than "9".
  return firstMatch(InputString(this, In::kValue, id).str(), [](const CString& c) { return c.str(); });
}
