#pragma once
// The face of a Mem or MemArray input connector that a memory-reference code variable reads:
// the block (or list of blocks) of the first link's source.
#include "asm/code/AsmServices.h"

class CConnectorIn;

class CMemRefInput : public IAsmInputConnector {
 public:
  explicit CMemRefInput(CConnectorIn* connector) : m_connector(connector) {}

  int GetDataType() const override;
  const std::vector<float>* GetFloatArray(AsmPass) override { return nullptr; }
  const std::vector<int32_t>* GetIntArray(AsmPass) override { return nullptr; }
  std::optional<SAsmMemBlock> GetMemBlock(AsmPass pass) override;
  bool GetMemBlockList(AsmPass pass, std::vector<std::optional<SAsmMemBlock>>* blocks) override;

 private:
  CConnectorIn* m_connector;
};
