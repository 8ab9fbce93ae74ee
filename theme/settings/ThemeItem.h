#pragma once
// One typed theme entry value and the definition of an entry (its id, name, type and default).
#include <cstdint>

#include "platform/mfc/CString.h"

enum class ThemeItemType : int32_t {
  Alias = 0,   // takes another entry's value
  Bool = 1,
  Float = 2,
  Int = 3,
  String = 4,
  Colour = 5,
};

// The value of one entry. Only the field of the entry's type carries the value; the others stay
// 0, false or empty. A default-constructed item is the empty item (unset, colour transparent black).
class CThemeItem {
 public:
  CThemeItem() = default;
  static CThemeItem MakeColour(uint32_t argb);
  static CThemeItem MakeFloat(float value);
  static CThemeItem MakeInt(int32_t value);
  static CThemeItem MakeText(const CString& text);
  static CThemeItem MakeBool(bool value);
  static CThemeItem MakeUnset() { return CThemeItem(); }

  bool m_isSet = false;
  int32_t m_linkId = -1;
  bool m_bool = false;
  float m_float = 0.0f;
  int32_t m_int = 0;
  CString m_text;
  uint32_t m_argb = 0;
};

// The definition of one entry of a table: a value definition (m_defaultLinkId -1) or an alias of
// another entry (type Alias until a store settles it to its target's type).
class CThemeItemDef {
 public:
  static CThemeItemDef MakeValue(int32_t id, const CString& name, ThemeItemType type, const CThemeItem& value);
  static CThemeItemDef MakeAlias(int32_t id, const CString& name, int32_t targetId);

  int32_t m_id = 0;
  int32_t m_defaultLinkId = -1;
  CString m_name;
  ThemeItemType m_type = ThemeItemType::Alias;
  CThemeItem m_default;
};
