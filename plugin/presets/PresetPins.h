#pragma once
// Connectors of the preset components by data type, added after those the primitive symbol
// supplied: when the symbol table lacks a symbol (or holds fewer pins), the component still has
// every pin its operations index.
#include <initializer_list>
#include <vector>

class CInst;
class CConnectorIn;
class CConnectorOut;

void AddMissingPins(CInst* owner, std::vector<CConnectorIn*>& inputs, std::vector<CConnectorOut*>& outputs,
                    std::initializer_list<int> inputTypes, std::initializer_list<int> outputTypes);
