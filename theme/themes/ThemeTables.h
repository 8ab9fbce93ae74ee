#pragma once
// The built-in definition tables of the two themes, kept as rows: a colour or float value with its
// default, or an alias that takes another entry's value.
#include <cstddef>
#include <vector>

#include "theme/settings/ThemeItem.h"

struct ThemeTableRow {
  int32_t id;
  const char* name;
  int32_t target;  // -1 for a value row, else the id whose value the alias takes
  ThemeItemType type;
  uint32_t argb;
  float value;
};

namespace theme_rows {
constexpr ThemeTableRow C(int32_t id, const char* name, uint32_t argb) {
  return {id, name, -1, ThemeItemType::Colour, argb, 0.0f};
}
constexpr ThemeTableRow F(int32_t id, const char* name, float value) {
  return {id, name, -1, ThemeItemType::Float, 0, value};
}
constexpr ThemeTableRow A(int32_t id, const char* name, int32_t target) {
  return {id, name, target, ThemeItemType::Alias, 0, 0.0f};
}
}  // namespace theme_rows

std::vector<CThemeItemDef> BuildThemeDefinitions(const ThemeTableRow* rows, size_t count);

// The schematic theme: 790 entries, ids 1 to 790 (SchematicThemeId).
std::vector<CThemeItemDef> BuildSchematicThemeDefinitions();
// The ui theme: 613 entries, ids 0 to 612 (UiThemeId).
std::vector<CThemeItemDef> BuildUiThemeDefinitions();
