#pragma once
// Per-input stores created on first use: the merge cache (stream mix slot and the arrays merged
// from several links) and the bus map of a bus input fed by several links.
#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/ProtocolTypes.h"

class CConnectorMergeCache {
 public:
  int32_t lastStreamPassId = -1;
  int32_t mixSlotOffset = 0;
  // Created on first use; the array handed out stays valid until the next merge of its kind.
  std::unique_ptr<FloatArray> floats;
  std::unique_ptr<IntArray> ints;
  std::unique_ptr<StringArray> strings;
};

class CConnectorBusMap {
 public:
  int32_t baseOffset = 0;
  std::map<CString, int32_t> slots;  // element name -> data offset
  CString lastInitName;
  int32_t lastInitId = -1;
  bool hasLastInit = false;
};
