/*
 * Looks up one static table in both directions: by type id through the map's key, and by letter
 * through a scan of its values.
 */
#include "engine/support/PrimitiveShortcuts.h"

#include <map>

namespace {

// Type id to letter, in ascending type id order.
const std::map<int, char>& ShortcutTable() {
  static const std::map<int, char> table = {
      {1, 'M'},   {11, 'F'},  {17, 'Z'},  {22, 'Q'},  {29, 'D'},   {88, 'S'},   {138, 'I'},  {139, 'O'},
      {154, 'C'}, {236, 'A'}, {401, 'T'}, {402, 'R'}, {406, 'B'},  {1110, 'E'}, {1191, 'G'}, {1192, 'P'},
  };
  return table;
}

}  // namespace

char GetPrimitiveShortcutKey(int typeId) {
  const auto& table = ShortcutTable();
  const auto it = table.find(typeId);
  return it == table.end() ? 0 : it->second;
}

// Only the low byte counts, so 0x4D and 0x14D both mean M and give type 1. A letter entered twice
// would give the lower type id.
int GetPrimitiveForShortcutKey(int keyCode) {
  const char letter = static_cast<char>(keyCode & 0xFF);
  for (const auto& [typeId, key] : ShortcutTable())
    if (key == letter) return typeId;
  return -1;
}
