/*
 * Keeps register numbers or a double's bits in one 64-bit field that kind gives its meaning; a
 * variable uses name instead. Accessors throw when kind does not match.
 */
#include "dsp/translator/DspStackItem.h"

#include <cstring>

CStackItem::CStackItem(const CString& itemName, int type) : kind(SI_VAR), valueType(type), name(itemName), value(0) {}

CStackItem::CStackItem(uint64_t bits) : kind(SI_CONST), valueType(VT_DOUBLE), value(bits) {}

CStackItem CStackItem::Xmm(int type, int first, int second) {
  CStackItem item(CString(), type);
  item.kind = SI_XMM;
  // Registers 3 and 5 pack to 0x50003; the masks stop a negative number's sign bits from spilling
  // into the other half.
  item.value = (static_cast<uint64_t>(first) & 0xFFFF) | ((static_cast<uint64_t>(second) & 0xFFFF) << 16);
  return item;
}

CStackItem CStackItem::Const(double v, int type) {
  CStackItem item(uint64_t{0});
  item.SetConstValue(v);
  // Only the tag changes: an int constant 3 still holds the bits of 3.0.
  item.valueType = type;
  return item;
}

CString CStackItem::GetName(int lane) const {
  CString text;
  switch (kind) {
    case SI_XMM:
      text.Format("xmm%d", GetXmm(lane));
      return text;
    case SI_VAR:
      if (lane < 0) throw "GetName called with negative index for SI_VAR";
      if (lane == 0) return name;
      text.Format("%s[%d]", name.GetString(), lane);
      return text;
    default:
      throw "GetName called for SI_CONST";
  }
}

int CStackItem::GetXmm(int lane) const {
  if (kind != SI_XMM) throw "GetXmm called on non XMM";
  if (lane == 0) return static_cast<int>(value & 0xFFFF);
  // An xmm register holds two doubles, so lane 2 starts the second one; lanes 1 and 3 throw.
  if (lane == 2 && valueType == VT_DOUBLE) return static_cast<int>((value >> 16) & 0xFFFF);
  throw "GetXmm called with invalid index?";
}

double CStackItem::GetConstValue() const {
  if (kind != SI_CONST) throw 42;
  double d;
  std::memcpy(&d, &value, sizeof d);
  return d;
}

void CStackItem::SetConstValue(double v) {
  if (kind != SI_CONST) throw 42;
  std::memcpy(&value, &v, sizeof v);
}

uint64_t CStackItem::GetConstBits() const {
  if (kind != SI_CONST) throw 42;
  return value;
}

void CStackItem::SetConstBits(uint64_t bits) {
  if (kind != SI_CONST) throw 42;
  // Stored unconverted: 1.0 needs 0x3FF0000000000000, not 1.
  value = bits;
}
