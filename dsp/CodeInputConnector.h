#pragma once
// The face of an input connector that a code variable reads its start data from: array inputs
// of a code component hand their lists to the array variables of the same name.
#include "asm/AsmServices.h"

class CConnectorIn;

class CCodeInputConnector : public IAsmInputConnector {
 public:
  explicit CCodeInputConnector(CConnectorIn* connector) : m_connector(connector) {}

  int GetDataType() const override;
  const std::vector<float>* GetFloatArray(AsmPass pass) override;
  const std::vector<int32_t>* GetIntArray(AsmPass pass) override;
  // Memory blocks are not carried by links in this build: an input yields none.
  std::optional<SAsmMemBlock> GetMemBlock(AsmPass pass) override;
  bool GetMemBlockList(AsmPass pass, std::vector<std::optional<SAsmMemBlock>>* blocks) override;

  CConnectorIn* GetConnector() const { return m_connector; }

 private:
  CConnectorIn* m_connector;
};
