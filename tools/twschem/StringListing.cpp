/*
 * Prints the string table, and finds the string ids that are used but have no text in it. For the
 * second job, ids from two sources go into one map: the lookups logged while components are built
 * and asked for their name and help, and the ids ShownTextIds gives with a source file. The ids
 * the table lacks are then printed with their places, the files shown relative to the source root.
 */
#include "tools/twschem/StringListing.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/Inst.h"
#include "platform/base/StringTable.h"

#ifndef TW_SOURCE_FROM_BUILD
#define TW_SOURCE_FROM_BUILD ".."
#endif

std::string SourceTreePath(const std::string& file, const std::string& sourceFromBuild) {
  std::string path = file;
  // The source root as the build's objects name it, then any "./" the build folder's own map left.
  std::string root = sourceFromBuild;
  while (!root.empty() && root.back() == '/') root.pop_back();
  // The '/' test keeps a mere name prefix from matching: with root "..", "../engine/A.cpp" becomes
  // "engine/A.cpp", but "..x/A.cpp" stays whole.
  if (!root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
      path[root.size()] == '/')
    path.erase(0, root.size());
  // A map to a root ending in '/' doubles the separator.
  while (!path.empty() && path[0] == '/') path.erase(0, 1);
  while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
  return path;
}

namespace {

std::string SourcePath(const char* file) { return SourceTreePath(file ? file : "", TW_SOURCE_FROM_BUILD); }

}  // namespace

void PrintStringTable(FILE* out) {
  for (const StringTableEntry& e : StringTableEntries())
    std::fprintf(out, "%u\t%s\n", e.id, EscapeStringTableText(e.text).c_str());
}

int PrintMissingStrings(FILE* out) {
  // The map and sets give output sorted by id and name a place once however often it looks the id
  // up.
  std::map<unsigned, std::set<std::string>> referenced;
  {
    StringLookupLog log;
    // The symbols are built again under the log, each lookup noted with its symbol.
    FreePrimitiveSymbols();
    GetPrimitiveSymbol(1);
    int count = 0;
    const PrimitiveFactoryRow* rows = GetPrimitiveFactoryRows(&count);
    const CPrimitiveFactoryTable* table = GetPrimitiveFactoryTable();
    for (int i = 0; i < count; ++i) {
      const PrimitiveFactoryRow& row = rows[i];
      if (!table->HasClass(row.id)) continue;
      // The place is set before the component is created, so lookups made during its construction
      // are noted under its class.
      StringLookupLog::SetPlace("type", row.id, row.className);
      std::unique_ptr<CInst> inst(CreatePrimitive(row.id, nullptr, nullptr, 0, 0));
      if (!inst) continue;
      StringLookupLog::SetPlace("type", row.id, (std::string(row.className) + " name").c_str());
      inst->GetTypeName();
      StringLookupLog::SetPlace("type", row.id, (std::string(row.className) + " help").c_str());
      inst->GetTypeHelp();
    }
    // The lookups are copied out before the log's scope ends.
    for (const StringLookupLog::Lookup& lookup : log.Lookups()) referenced[lookup.id].insert(lookup.place);
  }
  for (const ShownTextUse& use : ShownTextIds()) referenced[use.id].insert(SourcePath(use.where));
  int missing = 0;
  for (const auto& [id, places] : referenced) {
    // Id 0 is neither printed nor counted.
    if (id == 0 || StringTableHasId(id)) continue;
    ++missing;
    std::string where;
    for (const std::string& place : places) where += (where.empty() ? "" : "; ") + place;
    std::fprintf(out, "%u\t%s\n", id, where.c_str());
  }
  return missing;
}
