/*
 * Converts between the text of assembler operands and their numeric form, in both directions:
 * register names and numbers, immediates and displacements, and memory operands. The parsing
 * functions share one pattern: a hexadecimal literal is taken as a raw bit pattern, while other
 * text is read as a signed decimal or floating-point number. Out-of-range integers saturate rather
 * than wrap, and integer text without digits gives 0, so callers get no error signal. The
 * formatting functions write special floating-point values in the hexadecimal form that the
 * parsers read back bit for bit. Nothing here keeps state between calls.
 */
#include "asm/assembler/AsmOperand.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Indexed by the register number used in x86 encodings, so the order must not change. In the 8-bit
// row, 4 to 7 are ah, ch, dh and bh, so "ah" shares number 4 with "esp".
const char* const kNames32[8] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
const char* const kNames64[8] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi"};
const char* const kNames8[8] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};

bool IsHexText(const CString& text) { return text.GetLength() > 2 && text[1] == 'x'; }

// Hexadecimal digits from p; saturates at max.
uint64_t ReadHex(const char* p, uint64_t max) {
  uint64_t value = 0;
  for (; *p; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9') digit = *p - '0';
    else if (*p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
    else break;
    // Tests value * 16 + digit > max without overflowing. With max 0xFFFFFFFF, "100000000" reaches
    // 0x10000000 after eight digits; the ninth exceeds the limit 0x0FFFFFFF and max is returned.
    if (value > (max - static_cast<uint64_t>(digit)) / 16) return max;
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  return value;
}

// Leading signed decimal number, saturating at the 64-bit range; 0 without digits.
int64_t ReadDecimal(const char* p) {
  errno = 0;
  long long v = std::strtoll(p, nullptr, 10);
  return v;
}

int32_t SaturateTo32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

// The range need not be null-terminated, since lengths are compared before characters. The result
// drops the operand size: "eax", "rax", "al" and "xmm0" all give 0.
uint8_t RegisterNumberFromName(const char* first, const char* last) {
  size_t n = static_cast<size_t>(last - first);
  if (n == 4 && std::strncmp(first, "xmm", 3) == 0 && first[3] >= '0' && first[3] <= '7')
    return static_cast<uint8_t>(first[3] - '0');
  for (uint8_t i = 0; i < 8; ++i) {
    for (const char* name : {kNames32[i], kNames64[i], kNames8[i]}) {
      if (std::strlen(name) == n && std::strncmp(first, name, n) == 0) return i;
    }
  }
  return kNoRegister;
}

uint8_t RegisterNumberFromName(const CString& name) {
  return RegisterNumberFromName(name.GetString(), name.GetString() + name.GetLength());
}

CString RegisterName(unsigned number, int sizeClass) {
  if (number > 7) return CString();
  CString text;
  switch (sizeClass) {
    case ARC_8: return CString(kNames8[number]);
    case ARC_32: return CString(kNames32[number]);
    case ARC_64: return CString(kNames64[number]);
    case ARC_XMM: text.Format("xmm%u", number); return text;
    case ARC_ST: text.Format("st(%u)", number); return text;
    default: return CString();
  }
}

// "true" becomes a mask with all bits set. The base matters for large values: "0xFFFFFFFF" gives
// -1, but "4294967295" saturates to 2147483647.
int32_t ParseAsmImmediate(const CString& text) {
  if (text == "true") return -1;
  if (text == "false") return 0;
  if (IsHexText(text)) return static_cast<int32_t>(static_cast<uint32_t>(ReadHex(text.GetString() + 2, 0xFFFFFFFFu)));
  return SaturateTo32(ReadDecimal(text.GetString()));
}

float ParseAsmImmediateFloat(const CString& text) {
  if (text == "true") {
    uint32_t bits = 0xFFFFFFFFu;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  if (text == "false") return 0.0f;
  // The digits are the float's bits, not its value: "0x3f800000" gives 1.0f.
  if (IsHexText(text)) {
    uint32_t bits = static_cast<uint32_t>(ReadHex(text.GetString() + 2, 0xFFFFFFFFu));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  return static_cast<float>(ParseDoubleCLocale(text.GetString()));
}

double ParseAsmImmediateDouble(const CString& text) {
  if (text == "true") {
    uint64_t bits = ~0ull;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  if (text == "false") return 0.0;
  // Here the pattern is 64 bits wide, so 1.0 is "0x3ff0000000000000"; a 32-bit float pattern is
  // not widened.
  if (IsHexText(text)) {
    uint64_t bits = ReadHex(text.GetString() + 2, ~0ull);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  return ParseDoubleCLocale(text.GetString());
}

// Unlike the 32-bit parser, "0xFFFFFFFF" stays 4294967295 here, because no sign extension takes
// place.
int64_t ParseOperandImmediate(const CString& text) {
  if (text == "true") return -1;
  if (text == "false") return 0;
  if (IsHexText(text)) return static_cast<int64_t>(ReadHex(text.GetString() + 2, ~0ull));
  return ReadDecimal(text.GetString());
}

int32_t ParseOperandDisplacement(const CString& text) {
  // A hexadecimal displacement is a 32-bit pattern, like a hexadecimal immediate.
  if (IsHexText(text)) return static_cast<int32_t>(static_cast<uint32_t>(ReadHex(text.GetString() + 2, 0xFFFFFFFFu)));
  return SaturateTo32(ReadDecimal(text.GetString()));
}

CString FormatAsmInt(int value) {
  CString text;
  text.Format("%d", value);
  return text;
}

namespace {

// "%g" with trailing zeros and a trailing point removed when there is no exponent.
CString FormatTrimmed(double value) {
  CString text;
  text.Format("%g", value);
  // The exponent check protects values such as "1.5e+10", whose final zero is significant. The
  // point check does the same for whole numbers such as "100".
  if (text.Find('e') < 0 && text.Find('.') >= 0) {
    text.TrimRight('0');
    text.TrimRight('.');
  }
  return text;
}

}  // namespace

CString FormatAsmImmediate32(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  CString text;
  // Hexadecimal keeps the sign of negative zero and the exact NaN bits, so the all-ones mask
  // prints as "0xffffffff" and parses back unchanged.
  if (bits == 0x80000000u || std::isinf(f) || std::isnan(f)) {
    text.Format("0x%lx", static_cast<unsigned long>(bits));
    return text;
  }
  return FormatTrimmed(static_cast<double>(f));
}

CString FormatAsmImmediate64(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, 8);
  CString text;
  if (bits == 0x8000000000000000ull || std::isinf(d) || std::isnan(d)) {
    text.Format("0x%llx", static_cast<unsigned long long>(bits));
    return text;
  }
  return FormatTrimmed(d);
}

// An operand with no registers, no table name and displacement 0 counts as absent, so a plain
// address of zero cannot be expressed.
bool HasMemoryOperand(const SAsmMemoryOperand& m) {
  return m.base != kNoRegister || m.index != kNoRegister || m.displacement != 0 || !m.tableName.IsEmpty();
}

// Parts are always joined with "+", even before a negative displacement: base 0, index 1, scale
// '4' and displacement -8 with ARC_32 give "[eax+ecx*4+-8]".
CString MemoryOperandToText(const SAsmMemoryOperand& m, int registerClass) {
  if (!HasMemoryOperand(m)) return CString();
  CString text;
  auto join = [&text](const CString& part) {
    if (!text.IsEmpty()) text += "+";
    text += part;
  };
  if (m.base != kNoRegister) join(RegisterName(m.base, registerClass));
  if (m.index != kNoRegister) {
    CString part = RegisterName(m.index, registerClass);
    if (m.scale != '1') part.AppendFormat("*%c", m.scale);
    join(part);
  }
  if (m.displacement != 0) join(FormatAsmInt(m.displacement));
  if (!m.tableName.IsEmpty()) join(m.tableName);
  return "[" + text + "]";
}

// Maps the two-bit SIB scale field to the digit character that MemoryOperandToText prints, so 2
// becomes '4'. Values above 3 fall back to '1'.
void SetScaleFromBits(SAsmMemoryOperand& m, unsigned bits) {
  switch (bits) {
    case 1: m.scale = '2'; break;
    case 2: m.scale = '4'; break;
    case 3: m.scale = '8'; break;
    default: m.scale = '1'; break;
  }
}
