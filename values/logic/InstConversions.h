#pragma once
// Conversions between numbers and text: a character code to a one-character text, hexadecimal
// text to an integer, to binary digits or to bytes, an integer to hexadecimal text (pure
// operators); a number to text through a printf-style format (keeps its last text); and a case
// table that picks a result text by comparing a value with a list of cases (pure operator).
#include <cstdint>
#include <string_view>

#include "platform/mfc/Locks.h"
#include "values/logic/InstPureOperator.h"

namespace ConvertPins {  // the one-input, one-output conversions
namespace In { enum : int { kValue }; }
namespace Out { enum : int { kResult }; }
}
namespace FormatStringPins {
namespace In { enum : int { kValue, kFormat }; }
namespace Out { enum : int { kText }; }
}
namespace IfThenElsePins {
namespace In { enum : int { kKind, kValue, kOperator, kCases, kResults, kDefault }; }
namespace Out { enum : int { kResult }; }
}

namespace Conversions {
// The text read as one hexadecimal number as the C library's "%X" conversion reads it (leading
// white space, an optional sign and "0x", then hex digits up to the first other character), the
// low 32 bits kept; 0 when it does not begin with a number. Reading stops at a zero byte.
int32_t HexToInt(std::string_view text);
// Pairs of characters from the start (an odd last one ignored), each read as above and written as
// eight binary digits of its low byte.
CString HexToBinary(const CString& text);
// The same pairs, each turned into the character of its low byte.
CString HexToBytes(const CString& text);
// Upper-case hexadecimal of the 32-bit pattern, a "0" put in front of an odd number of digits.
CString IntToHex(int32_t value);

// A printf-style format accepted for one number: literal text, "%%" and at most one conversion of
// d i o u x X e E f F g G a A c with flags "-+ #0", a decimal width and a precision (each at most
// 9999). The conversion letter is 0 when the format has none.
struct NumberFormat {
  bool accepted = false;
  char conversion = 0;
};
NumberFormat CheckNumberFormat(const CString& format);
// The format applied to the value: a double for the floating conversions, otherwise the value
// truncated toward zero to an int (clamped to the int range, NaN as 0). Empty for a refused format.
CString FormatNumber(const CString& format, float value);
}  // namespace Conversions

class CInstAsciiToString : public CInstPureOperator {
 public:
  CInstAsciiToString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int o) override;
};

class CInstHexToInt : public CInstPureOperator {
 public:
  CInstHexToInt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  int32_t R2L_GetInt(TriggerId id, int o) override;
};

class CInstHexToBinary : public CInstPureOperator {
 public:
  CInstHexToBinary(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int o) override;
};

class CInstHexToString : public CInstPureOperator {
 public:
  CInstHexToString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int o) override;
};

class CInstIntToHex : public CInstPureOperator {
 public:
  CInstIntToHex(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int o) override;
};

// Keeps its last text under a mutex of its own: a trigger empties it and formats again; a pull
// formats only while the text is empty.
class CInstFormatString : public CInst {
 public:
  CInstFormatString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int o) override;

 private:
  void Format(TriggerId id);
  CString m_text;
  CMutex m_mutex;
};

// The first case for which "value OP case" holds gives its result; else the default text.
class CInstIfThenElse : public CInstPureOperator {
 public:
  CInstIfThenElse(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int o) override;
};
