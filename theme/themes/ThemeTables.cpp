/*
 * Turns an array of theme table rows into item definitions, one per row in the same order, with
 * the row's type choosing between an alias and a value.
 */
#include "theme/themes/ThemeTables.h"

std::vector<CThemeItemDef> BuildThemeDefinitions(const ThemeTableRow* rows, size_t count) {
  std::vector<CThemeItemDef> definitions;
  definitions.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const ThemeTableRow& row = rows[i];
    if (row.type == ThemeItemType::Alias) {
      definitions.push_back(CThemeItemDef::MakeAlias(row.id, row.name, row.target));
    } else {
      // Value rows of a type other than Float take argb.
      const CThemeItem value =
          row.type == ThemeItemType::Float ? CThemeItem::MakeFloat(row.value) : CThemeItem::MakeColour(row.argb);
      definitions.push_back(CThemeItemDef::MakeValue(row.id, row.name, row.type, value));
    }
  }
  return definitions;
}
