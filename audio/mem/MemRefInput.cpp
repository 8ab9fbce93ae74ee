/*
 * Describes the blocks behind an input connector by data, byte count and kind for the code
 * variables that read them. Without a connector or a source block the answer is none, not an empty
 * description.
 */
#include "audio/mem/MemRefInput.h"

#include "engine/component/ConnectorIn.h"

namespace {
SAsmMemBlock Describe(const CMemBlock* block) {
  return SAsmMemBlock{block->GetData(), static_cast<int32_t>(block->GetSize()), block->GetKind()};
}
}  // namespace

int CMemRefInput::GetDataType() const { return m_connector ? m_connector->GetDataType() : 0; }

std::optional<SAsmMemBlock> CMemRefInput::GetMemBlock(AsmPass pass) {
  CMemBlock* block = m_connector ? m_connector->R2L_GetMem(pass) : nullptr;
  if (!block) return std::nullopt;
  return Describe(block);
}

bool CMemRefInput::GetMemBlockList(AsmPass pass, std::vector<std::optional<SAsmMemBlock>>* blocks) {
  MemArray* array = m_connector ? m_connector->R2L_GetMemArray(pass) : nullptr;
  // The caller's list is left as it was when there is no array.
  if (!array) return false;
  blocks->clear();
  blocks->reserve(array->size());
  for (CMemBlock* block : *array) {
    // A null entry keeps its place, so positions in the list match those in the array.
    if (block) blocks->emplace_back(Describe(block));
    else blocks->emplace_back(std::nullopt);
  }
  return true;
}
