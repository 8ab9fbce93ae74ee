#include "theme/settings/ThemeItemText.h"

CString FormatThemeItem(ThemeItemType type, const CThemeItem& item) {
  switch (type) {
    case ThemeItemType::Bool:
      return item.m_bool ? "yes" : "no";
    case ThemeItemType::Float:
      return FormatCLocale("%f", static_cast<double>(item.m_float));
    case ThemeItemType::Int:
      return FormatCLocale("%d", item.m_int);
    case ThemeItemType::String:
      return "\"" + item.m_text + "\"";
    case ThemeItemType::Colour:
      return FormatCLocale("#%02x%02x%02x%02x", item.m_argb >> 24, (item.m_argb >> 16) & 0xFF,
                           (item.m_argb >> 8) & 0xFF, item.m_argb & 0xFF);
    default:
      return CString();
  }
}
