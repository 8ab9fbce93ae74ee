/*
 * Builds a stream component from one row of an operation table. The constructor turns a retired id
 * into its row's current id for the stream base, then takes code cached under class name and
 * suffix, or compiles the row's text.
 */
#include "audio/primitives/InstStreamOperation.h"

#include "platform/base/StringTable.h"

const SStreamOperation* CInstStreamOperation::FindOperation(std::span<const SStreamOperation> table, int typeId) {
  for (const SStreamOperation& row : table) {
    if (row.typeId == typeId) return &row;
    // Unused slots are zero, so a type id of 0 must not match them.
    for (int retired : row.retiredIds)
      if (retired != 0 && retired == typeId) return &row;
  }
  return nullptr;
}

int CInstStreamOperation::CurrentId(std::span<const SStreamOperation> table, int typeId) {
  const SStreamOperation* row = FindOperation(table, typeId);
  // An unknown id falls back to the first row, so the table must not be empty.
  return row ? row->typeId : table.front().typeId;
}

// The id is resolved for the base and again for m_pOperation, because the base is built first.
CInstStreamOperation::CInstStreamOperation(const char* className, std::span<const SStreamOperation> table, int typeId,
                                           CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstStreamBase(static_cast<uint16_t>(CurrentId(table, typeId)), synth, parent, x, y),
      m_pOperation(FindOperation(table, CurrentId(table, typeId))) {
  CString key(className);
  key += ":";
  key += m_pOperation->suffix;
  if (!UseCachedCode(key)) SetCode(key, m_pOperation->text);
}

CString CInstStreamOperation::GetTypeName() { return LoadResString(m_pOperation->nameId); }
CString CInstStreamOperation::GetTypeHelp() { return LoadResString(m_pOperation->helpId); }
