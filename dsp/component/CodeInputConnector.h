#pragma once
// The face of an input connector that a code variable reads its start data from: array inputs
// of a code component hand their lists to the array variables of the same name, Mem and MemArray
// inputs their blocks to the memory and memory-reference variables.
#include "asm/code/AsmServices.h"
#include "audio/mem/MemRefInput.h"

class CConnectorIn;

class CCodeInputConnector : public IAsmInputConnector {
 public:
  explicit CCodeInputConnector(CConnectorIn* connector) : m_connector(connector), m_memory(connector) {}

  int GetDataType() const override;
  const std::vector<float>* GetFloatArray(AsmPass pass) override;
  const std::vector<int32_t>* GetIntArray(AsmPass pass) override;
  std::optional<SAsmMemBlock> GetMemBlock(AsmPass pass) override { return m_memory.GetMemBlock(pass); }
  bool GetMemBlockList(AsmPass pass, std::vector<std::optional<SAsmMemBlock>>* blocks) override {
    return m_memory.GetMemBlockList(pass, blocks);
  }

  CConnectorIn* GetConnector() const { return m_connector; }

 private:
  CConnectorIn* m_connector;
  CMemRefInput m_memory;
};
