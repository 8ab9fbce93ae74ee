/*
 * Looks up a component's type name from its type id through one constant table of string resource
 * ids.
 */
#include "audio/mem/InstMemValueBase.h"

#include "platform/base/StringTable.h"

namespace {
struct SMemTypeName {
  uint16_t typeId;
  unsigned nameId;
};
constexpr SMemTypeName kMemTypeNames[] = {
    {344, 23307},  {346, 22190},  {361, 22209}, {1182, 20132}, {378, 24985}, {380, 26238}, {1181, 23340},
    {1180, 23329}, {1179, 23318}, {347, 23461}, {537, 25253},  {362, 23012}, {448, 23470}, {1178, 25672},
    {451, 24940},  {532, 24992},  {1183, 24930}, {1184, 24964}, {355, 24948}, {345, 24955}, {227, 23006},
    {233, 22252},  {553, 22259},  {554, 22271}, {555, 22289},
};
}  // namespace

CString MemComponentTypeName(uint16_t typeId) {
  // The rows follow no sorted order, so the search is linear; the string is loaded anew on each
  // call.
  for (const SMemTypeName& row : kMemTypeNames)
    if (row.typeId == typeId) return CString(LoadResString(row.nameId).c_str());
  return CString();
}

CString CInstMemValueBase::GetTypeName() { return MemComponentTypeName(GetTypeId()); }
