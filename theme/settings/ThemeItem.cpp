#include "theme/settings/ThemeItem.h"

CThemeItem CThemeItem::MakeColour(uint32_t argb) {
  CThemeItem item;
  item.m_isSet = true;
  item.m_argb = argb;
  return item;
}

CThemeItem CThemeItem::MakeFloat(float value) {
  CThemeItem item;
  item.m_isSet = true;
  item.m_float = value;
  return item;
}

CThemeItem CThemeItem::MakeInt(int32_t value) {
  CThemeItem item;
  item.m_isSet = true;
  item.m_int = value;
  return item;
}

CThemeItem CThemeItem::MakeText(const CString& text) {
  CThemeItem item;
  item.m_isSet = true;
  item.m_text = text;
  return item;
}

CThemeItem CThemeItem::MakeBool(bool value) {
  CThemeItem item;
  item.m_isSet = true;
  item.m_bool = value;
  return item;
}

CThemeItemDef CThemeItemDef::MakeValue(int32_t id, const CString& name, ThemeItemType type, const CThemeItem& value) {
  CThemeItemDef def;
  def.m_id = id;
  def.m_defaultLinkId = -1;
  def.m_name = name;
  def.m_type = type;
  def.m_default = value;
  return def;
}

CThemeItemDef CThemeItemDef::MakeAlias(int32_t id, const CString& name, int32_t targetId) {
  CThemeItemDef def;
  def.m_id = id;
  def.m_defaultLinkId = targetId;
  def.m_name = name;
  def.m_type = ThemeItemType::Alias;
  return def;
}
